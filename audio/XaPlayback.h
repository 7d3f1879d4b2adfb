#pragma once
// XA tracks (interleaved disc audio: voice and ending music), played from the FLAC files
// the extractor converted them to. The whole track is decoded to 16-bit PCM at start;
// an SDL source stream on the mix device is fed from the audio thread.

#include <cstdint>

namespace OV::Content {
struct XaOutput;
}

namespace OV::Audio {

// XA playback finds a track's file by sector in the installed content store; without
// one (no data folder loaded) every request is refused.

// A start sets the CD volume through the sound driver's volume command, and every
// stop tells the disc drive's request machine, so that it leaves its XA states.

// The state the packed volume word is built from.
void SetXaVolumeSource(int16_t cdVolume, bool mono);

bool StartXaPlayback(int64_t sector, int32_t volume);
// 0 idle or finished, 1 playing or draining, -1 failed.
int PollXaPlayback();
void StopXaPlayback();
int SetXaMixAttenuation(uint32_t value);
void PublishXaVolume();

// Start, poll and stop as the disc drive's XA output (connected by the game at start-up).
const Content::XaOutput& XaPlaybackOutput();

// The packed volume word: CD volume in bits 0..15, attenuation in 16..23, mono in bit 24.
uint32_t XaPackedVolume();
// Frames of the current track and the next frame to feed (0 when idle).
uint64_t XaTrackFrames();
uint64_t XaTrackPosition();

// Stops the track without telling the request machine and clears the volume state
// (part of ResetAudioState).
void ResetXaPlayback();

}  // namespace OV::Audio
