#pragma once
// The sound library's process-wide state back to its start-up form, for tests: the room
// stream and XA playback stopped with the volume state cleared, the disc request
// machine idle with its reader and the sound-data slots empty, the voices of the
// process-wide voice engine reset, and the sound driver's records and tables cleared.

namespace OV::Audio {

void ResetAudioState();

}  // namespace OV::Audio
