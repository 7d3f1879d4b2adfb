#pragma once
// Room and cutscene streams: one QUAV sound stream at a time, bound from sound-data
// slot 3 to its converted files (stream.json and one SFZ instrument per channel) and
// played on a pair of adjacent voices with volume, pan and fades. The driver's tick
// steps the fade and notices the end.

#include "audio/formats/QuavStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::Audio {

struct RoomStreamBinding {
    bool valid = false;
    const uint8_t* data = nullptr;  // the bound stream, held by sound-data slot 3
    size_t size = 0;
    QuavStreamInfo info;            // identity and stream.json's numbers
    std::string sfzPaths[2];        // UTF-8; channel 0 and channel 1 modulo the channel count
};

struct RoomStreamPlayback {
    uint32_t voiceMask;   // 3 << first voice; 0 when not playing
    uint32_t firstVoice;
    uint16_t pan;         // pan position in the high byte, 0..0xFF00
    uint16_t mode;        // bit 0 stereo stream, bit 1 repeat
    uint32_t sourcePitch;
    int32_t volume;       // 0..32512
    int32_t fadeTarget, fadeStep, fadeTicks;
    int32_t posted[4];    // left and right of the first voice, then of the second
    bool postedValid;
};

extern RoomStreamBinding g_RoomStreamBinding;
extern RoomStreamPlayback g_RoomStreamPlayback;

constexpr int32_t kRoomStreamFullVolume = 0x7F00;
constexpr int32_t kRoomStreamMaxVolume = 32512;

struct RoomStreamRequest {
    const uint8_t* data;
    uint32_t pan;
    int32_t reverb;
};
struct RoomStreamFade {
    int32_t ticks;
    int32_t target;
};

// 3 (the slot) when bound, 0 otherwise.
int32_t BindRoomStream(const uint8_t* data, size_t size);
void PlayRoomStream(const uint8_t* data, uint32_t pan, int32_t reverb);
void RestartRoomStream(const RoomStreamRequest& request);
void StopRoomStreamVoices();
int32_t StopRoomStream();
void SetRoomStreamReverb(int32_t on);
void SetRoomStreamVolume(int32_t volume);
void FadeRoomStream(const RoomStreamFade& fade);
void SetRoomStreamPan(uint32_t pan);
void StepRoomStream();
void ResetRoomStream();

}  // namespace OV::Audio
