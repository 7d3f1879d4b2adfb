// An SFZ instrument file beside a small valid WAV sample.
#include "audio/SfzLoad.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    static const bool wavWritten = (OV::Fuzz::WriteInput("sample.wav", OV::Fuzz::SmallWav()), true);
    (void)wavWritten;
    (void)OV::Audio::ParseSfzRegion(OV::Fuzz::AsText(data, size), "instrument.sfz");
    (void)OV::Audio::LoadSfzInstrument(OV::Fuzz::WriteInput("instrument.sfz", std::span(data, size)));
}
