// The intro movie's soundtrack: a whole FLAC stream as the movie player decodes it.
// What comes out must be whole frames of the channels it reports, within the bound.
#include "fuzz/FuzzTarget.h"
#include "render/movie/MovieSoundtrack.h"

OV_FUZZ_TARGET(data, size) {
    // A smaller bound than the player's, so that one input stays quick.
    constexpr size_t kBound = size_t(16) << 20;
    const auto sound = OV::Render::DecodeFlacSoundtrack(std::span(data, size), kBound);
    if (!sound) return;
    if (sound->channels < 1 || sound->sampleRate < 1) FuzzFail("a soundtrack without channels or rate was accepted");
    if (sound->samples.size() % size_t(sound->channels) != 0) FuzzFail("the soundtrack ends inside a frame");
    if (sound->samples.size() * sizeof(int16_t) > kBound) FuzzFail("the soundtrack exceeds its bound");
}
