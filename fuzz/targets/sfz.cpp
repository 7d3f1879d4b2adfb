// An SFZ instrument file beside a small valid WAV sample: the player's loader and the
// converter's reader of the sample name.
#include "audio/SfzLoad.h"
#include "audio/formats/SampleFiles.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    static const bool wavWritten = (OV::Fuzz::WriteInput("sample.wav", OV::Fuzz::SmallWav()), true);
    (void)wavWritten;
    (void)OV::Audio::ParseSfzRegion(OV::Fuzz::AsText(data, size), "instrument.sfz");
    const auto path = OV::Fuzz::WriteInput("instrument.sfz", std::span(data, size));
    (void)OV::Audio::LoadSfzInstrument(path);
    (void)OV::Audio::ReadSfzSamplePath(path);
}
