#pragma once
// XA tracks (interleaved disc audio: voice and ending music), played from the FLAC files
// the extractor converted them to. The whole track is decoded to 16-bit PCM at start;
// an SDL source stream on the mix device is fed from the audio thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace OV::Audio {

// The disc file holding a sector, as the content store knows it.
struct XaTrackEntry {
    std::string discPath;             // normalised disc path, "/" separators
    int64_t firstSector = 0;          // the file's first sector
    std::filesystem::path dataRoot;   // the folder that holds files.tsv
};
// Installed at start-up over the content store's sector lookup; without one (no data
// folder loaded) every request is refused.
using XaTrackLookup = std::function<std::optional<XaTrackEntry>(int64_t sector)>;
void SetXaTrackLookup(XaTrackLookup lookup);

// The sound driver's side: its CD volume command, which StartXaPlayback calls with the
// request's volume, and the state the packed volume word is built from. Without a hook
// the volume is taken as the CD volume directly.
using XaCdVolumeHook = void (*)(int32_t volume);
void SetXaCdVolumeHook(XaCdVolumeHook hook);
void SetXaVolumeSource(int16_t cdVolume, bool mono);
// Called when a track stops, so the disc request machine can leave its XA states.
using XaStopHook = void (*)();
void SetXaStopHook(XaStopHook hook);

bool StartXaPlayback(int64_t sector, int32_t volume);
// 0 idle or finished, 1 playing or draining, -1 failed.
int PollXaPlayback();
void StopXaPlayback();
int SetXaMixAttenuation(uint32_t value);
void PublishXaVolume();

// The packed volume word: CD volume in bits 0..15, attenuation in 16..23, mono in bit 24.
uint32_t XaPackedVolume();
// Frames of the current track and the next frame to feed (0 when idle).
uint64_t XaTrackFrames();
uint64_t XaTrackPosition();

}  // namespace OV::Audio
