/*
 * Logs music requests as text lines and imitates just enough state for callers to ask what is
 * playing. A load remembers its music id, and a later play makes that id current, so the load must
 * come first; stop sets it back to 0.
 */
#include "audio/driver/MusicStandIn.h"

#include <fmt/format.h>

namespace OV::Audio {

MusicStandIn g_MusicStandIn;

namespace {
int32_t g_LoadedMusicId = 0;
}

int32_t GetCurrentMusicId() { return g_MusicStandIn.currentMusicId; }
void SetMusicSlotVolume(int32_t slot, int32_t volume, int32_t frames) {
    g_MusicStandIn.calls.push_back(fmt::format("fade {} {} {}", slot, volume, frames));
}
void StopCurrentMusic() {
    g_MusicStandIn.calls.push_back("stop");
    g_MusicStandIn.currentMusicId = 0;
}
void FreeMusicSlot(int32_t slot) { g_MusicStandIn.calls.push_back(fmt::format("free {}", slot)); }
int32_t LoadInstrumentBankSync(int32_t musicId) {
    g_MusicStandIn.calls.push_back(fmt::format("bank {}", musicId));
    return 0;
}
int32_t LoadMusicSlotSync(int32_t musicId, int32_t slot) {
    g_MusicStandIn.calls.push_back(fmt::format("load {} {}", musicId, slot));
    g_LoadedMusicId = musicId;
    return g_MusicStandIn.nextHandle++;
}
int32_t PlayMusicSlot(int32_t handle, int32_t volume, int32_t fade) {
    g_MusicStandIn.calls.push_back(fmt::format("play {} {} {}", handle, volume, fade));
    // The current id comes from the latest load, not from the handle: loading 5, then 9, and
    // playing the first handle reports 9.
    g_MusicStandIn.currentMusicId = g_LoadedMusicId;
    return 0;
}

void ResetMusicStandInState() {
    g_MusicStandIn = MusicStandIn{};
    g_LoadedMusicId = 0;
}

}  // namespace OV::Audio
