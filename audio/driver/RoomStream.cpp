// Room and cutscene streams on a voice pair.

#include "audio/driver/RoomStream.h"

#include "audio/driver/SoundDataSlots.h"
#include "audio/driver/DriverRecords.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundMemory.h"
#include "audio/formats/StreamFiles.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "core/PathText.h"

#include <algorithm>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

RoomStreamBinding g_RoomStreamBinding;
// Holds volume, pan and fade as well as the voices in use. Volume and pan outlive a stopped stream
// and apply to the next one.
RoomStreamPlayback g_RoomStreamPlayback{};

namespace {

constexpr uint32_t kStreamSlot = 3;
constexpr uint32_t kMaxPan = 0xFF00;

RoomStreamPlayback& Play() { return g_RoomStreamPlayback; }
// Slot numbers start at 1, so slot 3 is element 2 of the array.
ByteSpan& StreamSlot() { return g_SoundDataSlots[kStreamSlot - 1]; }

// voiceMask doubles as the playing flag, so it must be nonzero exactly while the pair is held.
bool Playing() { return Play().voiceMask != 0; }
// A pan is a table index in the high byte with the low byte zero: 0x8000 is index 128, and 0x8001
// is refused.
bool ValidPan(uint32_t pan) { return pan <= kMaxPan && (pan & 0xFF) == 0; }

void InitialPlayback() {
    g_RoomStreamPlayback = RoomStreamPlayback{};
    Play().volume = kRoomStreamFullVolume;
    Play().fadeTarget = kRoomStreamFullVolume;
}

// The four volumes of the pair: (left, right) of the first voice, then of the second.
void ComputeVolumes(int32_t out[4]) {
    const RoomStreamPlayback& p = Play();
    const int64_t v = p.volume;
    const int16_t* panLaw = g_SequenceTables.panLaw;
    if (g_SoundDriver.status.word1 & 2) {
        // Mono output: every side at the pan law's centre gain.
        const auto centre = static_cast<int32_t>((v * panLaw[128]) >> 16);
        std::fill(out, out + 4, centre);
    } else if (p.mode & 1) {
        // For a two-channel stream the first voice feeds only the left side and the second only
        // the right, each at half volume. Pan has no effect here.
        out[0] = static_cast<int32_t>(v / 2), out[1] = 0;
        out[2] = 0, out[3] = static_cast<int32_t>(v / 2);
    } else {
        // Both voices get the same gains, and the right side reads the table from the other end:
        // pan 0x4000 uses entry 64 for left and 191 for right.
        const uint32_t index = p.pan >> 8;
        out[0] = out[2] = static_cast<int32_t>((v * panLaw[index]) >> 16);
        out[1] = out[3] = static_cast<int32_t>((v * panLaw[255 - index]) >> 16);
    }
}

void UpdateVolumes() {
    RoomStreamPlayback& p = Play();
    if (!Playing()) return;
    int32_t volumes[4];
    ComputeVolumes(volumes);
    // StepRoomStream gets here on each tick, so unchanged volumes are not posted again.
    if (p.postedValid && std::equal(volumes, volumes + 4, p.posted)) return;
    SetNativeVoiceVolume(p.firstVoice, static_cast<uint32_t>(volumes[0]), static_cast<uint32_t>(volumes[1]), 0);
    SetNativeVoiceVolume(p.firstVoice + 1, static_cast<uint32_t>(volumes[2]), static_cast<uint32_t>(volumes[3]), 0);
    std::copy(volumes, volumes + 4, p.posted);
    p.postedValid = true;
}

void FreeBinding() { g_RoomStreamBinding = RoomStreamBinding{}; }

}  // namespace

// Returns the slot number, or 0 on failure. A bound slot is not replaced: StopRoomStream has to
// free it first. The binding keeps the data pointer rather than a copy, so the memory must stay
// valid while it is bound.
int32_t BindRoomStream(const uint8_t* data, size_t size) {
    if (StreamSlot().begin != nullptr) {
        LogFormat(LogLevel::Debug, "audio", "room stream slot is already bound");
        return 0;
    }
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (data == nullptr || size == 0 || store == nullptr) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "stream binding requires data and an open data store");
        return 0;
    }
    Core::Result<QuavStreamInfo> info = ValidateQuavStream({data, size});
    if (!info) {
        LogFormat(LogLevel::Error, "audio", "stream binding: {}", info.ErrorText());
        return 0;
    }
    const Core::Status files = LoadStreamJson(*info, store->Root());
    if (!files) {
        LogFormat(LogLevel::Error, "audio", "{}", files.ErrorText());
        return 0;
    }
    RoomStreamBinding binding;
    binding.valid = true;
    binding.data = data;
    binding.size = size;
    binding.info = *info;
    for (uint32_t voice = 0; voice < 2; ++voice)
        binding.sfzPaths[voice] =
            Core::PathToUtf8(QuavStreamSfzPath(store->Root(), *info, voice % std::max(info->channels, 1u)));
    g_RoomStreamBinding = std::move(binding);
    StreamSlot() = {data, data + size};
    LogFormat(LogLevel::Info, "audio", "bound stream {}: {} channels, {} frames", info->identity, info->channels,
              info->frames);
    return static_cast<int32_t>(kStreamSlot);
}

void PlayRoomStream(const uint8_t* data, uint32_t pan, int32_t reverb) {
    const RoomStreamBinding& b = g_RoomStreamBinding;
    // The stream is recognised by its address, so the caller must pass the same pointer it bound.
    if (!b.valid || data == nullptr || b.data != data) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "cannot play an unbound cutscene stream");
        return;
    }
    if (!ValidPan(pan)) {
        LogFormat(LogLevel::Error, "audio", "invalid packed stream pan {}", pan);
        return;
    }
    const int32_t first = AllocateStreamVoicePair();
    if (first < 0) {
        LogFormat(LogLevel::Warn, "audio", "no voice pair available for stream {}", b.info.identity);
        return;
    }
    RoomStreamPlayback& p = Play();
    SoundDriverGlobals& d = g_SoundDriver;
    // Two adjacent bits for the pair: first voice 4 gives 0x30.
    const uint32_t mask = 3u << first;
    p.pan = static_cast<uint16_t>(pan);
    p.mode = static_cast<uint16_t>((b.info.channels == 2 ? 1 : 0) | (b.info.repeat ? 2 : 0));
    p.sourcePitch = b.info.sourcePitch;
    p.firstVoice = static_cast<uint32_t>(first);
    p.voiceMask = mask;
    // The pair leaves the effect and music masks and is held for the stream.
    d.sfxActive &= ~mask, d.sfxPaused &= ~mask, d.sfxPendingKeyOn &= ~mask, d.sfxPendingKeyOff &= ~mask;
    d.musicHeldVoices &= ~mask;
    for (SequenceChannel* channels : {d.mainChannels, d.secondaryChannels})
        for (uint32_t i = 0; i < kMusicChannels; ++i)
            if (channels[i].voice < kNoVoice && (mask & (1u << channels[i].voice))) channels[i].voice = kNoVoice;
    d.reservedVoices |= mask;
    d.streamReverbVoices = reverb != 0 ? (d.streamReverbVoices | mask) : (d.streamReverbVoices & ~mask);
    d.updateFlags |= kDriverUpdateVoiceModes;

    int32_t volumes[4];
    ComputeVolumes(volumes);
    // These volumes go out with the voice start below, so they are noted as posted and the next
    // step does not send them again.
    std::copy(volumes, volumes + 4, p.posted);
    p.postedValid = true;
    // Converts the pitch to a ratio against the file's own sample rate: source pitch 2048 at 22050
    // Hz gives 2048 * 44100 / (22050 * 4096) = 1.0. A rate of 0 gives ratio 0 instead of a
    // division by zero.
    const float ratio = b.info.sampleRate == 0 ? 0.0f
                                              : static_cast<float>(static_cast<double>(p.sourcePitch) * 44100.0 /
                                                                   (static_cast<double>(b.info.sampleRate) * 4096.0));
    const bool started =
        StartStreamVoice(p.firstVoice, b.sfzPaths[0], ratio, static_cast<uint32_t>(volumes[0]),
                         static_cast<uint32_t>(volumes[1]), reverb) != 0 &&
        StartStreamVoice(p.firstVoice + 1, b.sfzPaths[1], ratio, static_cast<uint32_t>(volumes[2]),
                         static_cast<uint32_t>(volumes[3]), reverb) != 0;
    // If only the first voice started, this keys it off and gives up the reservation. It works
    // because voiceMask was set before the start.
    if (!started) StopRoomStreamVoices();
}

void RestartRoomStream(const RoomStreamRequest& request) {
    if (request.pan > kMaxPan) {
        LogFormat(LogLevel::Error, "audio", "invalid packed stream pan {}", request.pan);
        return;
    }
    // The old pair must be released before PlayRoomStream overwrites voiceMask, or its voices
    // would stay reserved.
    StopRoomStreamVoices();
    PlayRoomStream(request.data, request.pan, request.reverb);
}

// Releases the voices but keeps the binding, so the same data can be played again without binding
// it.
void StopRoomStreamVoices() {
    RoomStreamPlayback& p = Play();
    if (!Playing()) return;
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t mask = p.voiceMask;
    SetNativeVoiceReverb(p.firstVoice, 0);
    SetNativeVoiceReverb(p.firstVoice + 1, 0);
    KeyOffNativeVoices(mask);
    d.streamReverbVoices &= ~mask;
    d.reservedVoices &= ~mask;
    d.updateFlags |= kDriverUpdateVoiceModes;
    p.voiceMask = 0;
    // Makes the posted volumes stale, so they are not compared with those of a later stream.
    p.postedValid = false;
    LogFormat(LogLevel::Info, "audio", "stream stopped: voices={:06x}", mask);
}

int32_t StopRoomStream() {
    if (StreamSlot().begin == nullptr) return 0;
    StopRoomStreamVoices();
    StreamSlot() = {};
    FreeBinding();
    return 1;
}

void SetRoomStreamReverb(int32_t on) {
    RoomStreamPlayback& p = Play();
    if (!Playing()) return;
    SoundDriverGlobals& d = g_SoundDriver;
    d.streamReverbVoices = on != 0 ? (d.streamReverbVoices | p.voiceMask) : (d.streamReverbVoices & ~p.voiceMask);
    SetNativeVoiceReverb(p.firstVoice, on);
    SetNativeVoiceReverb(p.firstVoice + 1, on);
}

// Cancels a running fade. With no stream playing the value is only stored, and the next
// PlayRoomStream uses it.
void SetRoomStreamVolume(int32_t volume) {
    if (volume < 0 || volume > kRoomStreamMaxVolume) {
        LogFormat(LogLevel::Error, "audio", "invalid stream volume {}", volume);
        return;
    }
    RoomStreamPlayback& p = Play();
    p.volume = volume;
    p.fadeTicks = 0;
    p.fadeStep = 0;
    UpdateVolumes();
}

void FadeRoomStream(const RoomStreamFade& fade) {
    if (fade.ticks > 0x7FFF || fade.target < 0 || fade.target > kRoomStreamMaxVolume) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "invalid stream fade duration or target");
        return;
    }
    RoomStreamPlayback& p = Play();
    // Zero or negative ticks become 1, which reaches the target on the next step and avoids a
    // division by zero.
    p.fadeTicks = std::max(fade.ticks, 1);
    // The division drops the remainder, which the last tick makes up for. From 1000 to 0 in 3
    // ticks the step is -333, giving 667, 334 and then exactly 0.
    p.fadeStep = (fade.target - p.volume) / p.fadeTicks;
    p.fadeTarget = fade.target;
}

void SetRoomStreamPan(uint32_t pan) {
    if (!ValidPan(pan)) {
        LogFormat(LogLevel::Error, "audio", "invalid packed stream pan {}", pan);
        return;
    }
    Play().pan = static_cast<uint16_t>(pan);
    UpdateVolumes();
}

// Runs a tick of the fade and notices the stream's end. A fade does not advance while nothing is
// playing.
void StepRoomStream() {
    RoomStreamPlayback& p = Play();
    if (!Playing()) return;
    // Both voices must have gone silent; while one still sounds, the pair stays reserved.
    if (GetNativeVoiceStatus(p.firstVoice) == 0 && GetNativeVoiceStatus(p.firstVoice + 1) == 0) {
        StopRoomStreamVoices();
        return;
    }
    if (p.fadeTicks > 0) {
        if (--p.fadeTicks == 0) {
            p.volume = p.fadeTarget;
        } else {
            p.volume = std::clamp(p.volume + p.fadeStep, 0, kRoomStreamMaxVolume);
        }
    }
    UpdateVolumes();
}

void ResetRoomStream() {
    // Needs voiceMask to release the pair, so it must run before InitialPlayback clears it.
    StopRoomStreamVoices();
    StreamSlot() = {};
    InitialPlayback();
    FreeBinding();
}

namespace {
// Sets full volume at program start, before a reset has been called. Initialisers in one source
// file run in order of definition, so this has to stay below g_RoomStreamPlayback.
const bool g_RoomStreamInitialised = (InitialPlayback(), true);
}  // namespace

}  // namespace OV::Audio
