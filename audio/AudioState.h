#pragma once
// The sound library's process-wide state back to its start-up form, for tests: XA
// playback stopped with its volume state and game hooks cleared, the voices of the
// process-wide voice engine reset, and the sound driver's records and tables cleared.

namespace OV::Audio {

void ResetAudioState();

}  // namespace OV::Audio
