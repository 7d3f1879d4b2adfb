// A WAV sample file: RIFF chunks, format and data.
#include "audio/SfzLoad.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    (void)OV::Audio::LoadWavSample(OV::Fuzz::WriteInput("sample.wav", std::span(data, size)));
}
