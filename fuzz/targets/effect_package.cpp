// An effect package's block walk, then each embedded stream it finds.
#include "audio/formats/EffectPackage.h"
#include "audio/formats/QuavStream.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    auto blocks = OV::Audio::WalkEffectPackage(std::span(data, size));
    if (!blocks) return;
    for (const OV::Audio::EffectStreamBlock& block : *blocks) (void)OV::Audio::ValidateQuavStream(block.payload);
}
