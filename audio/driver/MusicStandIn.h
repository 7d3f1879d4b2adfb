#pragma once
// Stand-in for the music slots until they land: the music a room or zone change
// asks for is only recorded.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::Audio {

struct MusicStandIn {
    int32_t currentMusicId = 0;  // the music in the main music slot
    int32_t nextHandle = 1;
    std::vector<std::string> calls;  // "fade slot volume frames", "stop", "free n", "bank id", "load id slot", "play handle volume"
};
extern MusicStandIn g_MusicStandIn;

int32_t GetCurrentMusicId();
void SetMusicSlotVolume(int32_t slot, int32_t volume, int32_t frames);
void StopCurrentMusic();
void FreeMusicSlot(int32_t slot);
int32_t LoadInstrumentBankSync(int32_t musicId);
// The handle of the slot the music was loaded into.
int32_t LoadMusicSlotSync(int32_t musicId, int32_t slot);
int32_t PlayMusicSlot(int32_t handle, int32_t volume, int32_t fade);

void ResetMusicStandInState();

}  // namespace OV::Audio
