// Game-side sound wrappers, the sound tick timer, transfers and voice attributes.

#include "audio/driver/SoundApi.h"

#include "audio/Fatal.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"

#include <utility>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

// Turns game-side calls into numbered sound commands and looks after the tick, the transfers and
// the voice register shadow. A wrapper trims its values to the width the handler expects, Send
// stores them in g_SoundCommandArgs, and SendSoundCommand runs the command before the call
// returns. Starting the tick opens the root counter event whose handle SendSoundCommand uses to
// hold the tick off. Voice setters write into the register shadow, while ApplyVoiceAttributes
// hands pitch and volume to the native front end instead. The status queries read the driver's
// globals directly, without a command.
VoiceRegisterShadow g_VoiceRegisterShadow{};

namespace {

// 240 ticks a second times 17,640 counts is 4,233,600 counts a second, the console's 33.8688 MHz
// clock divided by 8.
constexpr uint32_t kTickTarget = 17640;
constexpr int32_t kEventMode = 0x1000;

SoundCommandArgs& Args() { return g_SoundCommandArgs; }
int32_t I32(uint32_t v) { return static_cast<int32_t>(v); }

int32_t Send(uint8_t command) { return SendSoundCommand(command); }
// Each longer overload stores its last argument and hands the rest down, so a word that a wrapper
// does not pass keeps its value from an earlier command.
int32_t Send(uint8_t command, uint64_t a0) {
    Args().a0 = a0;
    return SendSoundCommand(command);
}
int32_t Send(uint8_t command, uint64_t a0, int32_t a1) {
    Args().a1 = a1;
    return Send(command, a0);
}
int32_t Send(uint8_t command, uint64_t a0, int32_t a1, int32_t a2) {
    Args().a2 = a2;
    return Send(command, a0, a1);
}
int32_t Send(uint8_t command, uint64_t a0, int32_t a1, int32_t a2, int32_t a3) {
    Args().a3 = a3;
    return Send(command, a0, a1, a2);
}

// Sign-extends, so a negative value survives the 64-bit a0 and comes back unchanged when a handler
// cuts it to 32 bits.
uint64_t Word(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }
// One bit per voice, 0 to 23; higher bits are dropped.
int32_t Mask(uint32_t mask) { return I32(mask & 0xFFFFFF); }

// Drops the handler's result to fit the event callback's signature.
void TickEvent() { SoundTickHandler(); }

// The setters reach the shadow through the library's own accessor.
uint16_t* Shadow(uint32_t v) {
    if (v >= kVoiceCount) {
        LogFormat(LogLevel::Error, "audio", "voice {} refused: voices are 0..23", v);
        return nullptr;
    }
    return GetVoiceRegisterShadow().words[v];
}

}  // namespace

// Yields the sequence's id, 0 when the dispatcher finds it already playing, and -1 when its header
// is refused.
int32_t StartSequenceCommand(const ByteSpan& seq) { return Send(16, SpanReference(seq)); }
int32_t StopSequenceCommand(uint32_t id) { return Send(17, id); }
int32_t StartSequenceAtMeasure(const ByteSpan& seq, int32_t measure) { return Send(18, SpanReference(seq), measure); }
int32_t QueueSequence(const ByteSpan& seq) { return Send(20, SpanReference(seq)); }
int32_t StartSequencePair(const ByteSpan& seq, const ByteSpan& second) {
    g_SoundCommandSecondSequence = second;
    // a1 forms the high half of the result, so a value left by an earlier command must not leak
    // into it.
    Args().a1 = 0;
    Send(22, SpanReference(seq));
    g_SoundCommandSecondSequence = {};
    return static_cast<int32_t>(static_cast<uint32_t>(Args().a0) + (static_cast<uint32_t>(Args().a1) << 16));
}
int32_t ToggleSequenceLayer() { return Send(23); }
int32_t StartSequenceOverLayer(const ByteSpan& seq, int32_t volume) {
    const int32_t id = Send(25, SpanReference(seq));
    // Command 25 takes its starting volume from a1, which is not set here, so the wanted volume
    // follows as a second command. An id of 0, returned for a sequence already playing, still
    // reaches the main layer.
    SetMusicVolume(id, volume);
    return id;
}
int32_t StartSequenceFaded(const ByteSpan& seq, int32_t ticks, int32_t volume) {
    return Send(26, SpanReference(seq), ticks, volume & 0x7F);
}
int32_t PlaySystemSfxCommand(uint32_t id, uint32_t mask, uint32_t pan, uint32_t volume) {
    const uint8_t *first = nullptr, *second = nullptr;
    if (!SystemSfxStreams(id & 0x3FF, &first, &second)) return -1;
    return Send(32, id & 0x3FF, Mask(mask), I32(pan & 0xFF), I32(volume & 0x7F));
}
int32_t StopSfxCommand(uint64_t source, uint32_t mask) { return Send(33, source, Mask(mask)); }
int32_t PlaySfxDataCommand(const ByteSpan& data, uint32_t mask, uint32_t pan, uint32_t volume) {
    // The signature is looked at only when the span holds its four bytes.
    if (CheckQuavHeader(data.Contains(data.begin, 4) ? data.begin : nullptr) != 0) return -1;
    return Send(36, SpanReference(data), Mask(mask), I32(pan & 0xFF), I32(volume & 0x7F));
}
int32_t PlaySystemSfxDefault(uint32_t id) {
    const uint8_t *first = nullptr, *second = nullptr;
    if (!SystemSfxStreams(id & 0x3FF, &first, &second)) return -1;
    return Send(48, id & 0x3FF);
}
int32_t SendSoundCommand64() { return Send(64); }
// Exactly 1 selects mono; every other value selects stereo.
int32_t SetMonoSound(int32_t mono) { return Send(mono == 1 ? 129 : 128); }
int32_t SoundCommand144(int32_t value) { return Send(144, Word(value)); }
int32_t SetSoundConditionValue(int32_t value) { return Send(146, Word(value)); }
int32_t SendSoundCommand146(uint8_t value) { return SetSoundConditionValue(value); }
// n of 1, 2 or 3 sends 154, 156 or 158; any other n sends 152, which the dispatcher turns into all
// three.
int32_t SelectSoundCommand152(int32_t n) { return Send(static_cast<uint8_t>(n >= 1 && n <= 3 ? 152 + 2 * n : 152)); }
int32_t SelectSoundCommand153(int32_t n) { return Send(static_cast<uint8_t>(n >= 1 && n <= 3 ? 153 + 2 * n : 153)); }
// A non-zero mask picks channels by voice bit and the source is then ignored; a mask of 0 picks
// the channels playing the source.
int32_t SetSfxVolume(uint64_t s, uint32_t m, int32_t v) { return Send(160, s, Mask(m), v & 0x7F); }
int32_t SlideSfxVolume(uint64_t s, uint32_t m, int32_t t, int32_t v) { return Send(161, s, Mask(m), t, v & 0x7F); }
int32_t SetSfxPan(uint64_t s, uint32_t m, int32_t p) { return Send(162, s, Mask(m), p & 0xFF); }
int32_t SlideSfxPan(uint64_t s, uint32_t m, int32_t t, int32_t p) { return Send(163, s, Mask(m), t, p & 0xFF); }
int32_t SetSfxPitch(uint64_t s, uint32_t m, int32_t o) { return Send(164, s, Mask(m), o & 0xFF); }
int32_t SlideSfxPitch(uint64_t s, uint32_t m, int32_t t, int32_t o) { return Send(165, s, Mask(m), t, o & 0xFF); }
int32_t SetAllSfxVolume(int32_t v) { return Send(168, Word(v & 0x7F)); }
// With no source or mask to pass, the tick count moves up to a0 and the target to a1.
int32_t SlideAllSfxVolume(int32_t t, int32_t v) { return Send(169, Word(t), v & 0x7F); }
int32_t SetAllSfxPan(int32_t p) { return Send(170, Word(p & 0xFF)); }
int32_t SlideAllSfxPan(int32_t t, int32_t p) { return Send(171, Word(t), p & 0xFF); }
int32_t SetAllSfxPitch(int32_t o) { return Send(172, Word(o & 0xFF)); }
int32_t SlideAllSfxPitch(int32_t t, int32_t o) { return Send(173, Word(t), o & 0xFF); }
// An id of 0 means the main layer; an id that neither layer plays changes nothing.
int32_t SetMusicVolume(int32_t id, int32_t v) { return Send(192, Word(id), v & 0x7F); }
int32_t SlideMusicVolume(int32_t id, int32_t t, int32_t v) { return Send(193, Word(id), t, v & 0x7F); }
int32_t SetAndSlideMusicVolume(int32_t id, int32_t t, int32_t from, int32_t to) {
    return Send(194, Word(id), t, from & 0x7F, to & 0x7F);
}
// Not trimmed here: the handler keeps the low 16 bits as a signed value.
int32_t SetCdVolume(int32_t v) { return Send(200, Word(v)); }
int32_t SlideCdVolume(int32_t t, int32_t v) { return Send(201, Word(t), v); }
int32_t SetAndSlideCdVolume(int32_t t, int32_t from, int32_t to) { return Send(202, Word(t), from, to); }
// The handler reads the byte as signed, so -16 goes out as 0xF0 and becomes -16 again there.
int32_t SetTempoScale(int32_t v) { return Send(208, Word(v & 0xFF)); }
int32_t SlideTempoScale(int32_t t, int32_t v) { return Send(209, Word(t), v & 0xFF); }
int32_t SetAndSlideTempoScale(int32_t t, int32_t f, int32_t to) { return Send(210, Word(t), f & 0xFF, to & 0xFF); }
int32_t SetPitchScale(int32_t v) { return Send(212, Word(v & 0xFF)); }
int32_t SlidePitchScale(int32_t t, int32_t v) { return Send(213, Word(t), v & 0xFF); }
int32_t SetAndSlidePitchScale(int32_t t, int32_t f, int32_t to) { return Send(214, Word(t), f & 0xFF, to & 0xFF); }
int32_t SetTempoAndPitchScale(int32_t v) { return Send(216, Word(v & 0xFF)); }
int32_t SlideTempoAndPitchScale(int32_t t, int32_t v) { return Send(217, Word(t), v & 0xFF); }
int32_t SetAndSlideTempoAndPitchScale(int32_t t, int32_t f, int32_t to) {
    return Send(218, Word(t), f & 0xFF, to & 0xFF);
}
int32_t SoundDataCommand224(const ByteSpan& data, int32_t byte, int32_t value) {
    const int32_t check = CheckQuavHeader(data.Contains(data.begin, 4) ? data.begin : nullptr);
    if (check != 0) return check;
    // The pan byte moves up to bit 8, so 64 travels as 0x4000.
    return Send(224, SpanReference(data), (byte & 0xFF) << 8, value);
}
int32_t SoundDataCommand226() { return Send(226); }
int32_t SoundDataCommand228(int32_t v) { return Send(228, Word((v & 0x7F) << 8)); }
int32_t SoundDataCommand229(int32_t a, int32_t v) { return Send(229, Word(a), (v & 0x7F) << 8); }
int32_t SoundDataCommand230(int32_t v) { return Send(230, Word((v & 0xFF) << 8)); }
int32_t SoundStopAllMusic() { return Send(240); }
int32_t SoundStopAllEffects() { return Send(241); }

int32_t SetDriverStatusBit4(int32_t flag) {
    uint32_t& w = g_SoundDriver.status.word1;
    w = flag != 0 ? (w | 0x10u) : (w & ~0x10u);
    return 0;
}

uint32_t GetSfxChannelSources(uint64_t out[12]) {
    for (uint32_t k = 0; k < kSfxChannels; ++k) out[k] = g_SoundDriver.sfxChannels[k].source;
    // The bits of this mask are voice numbers, not indices into out. Sources are copied for idle
    // channels too, so an entry alone does not show that an effect is playing.
    return g_SoundDriver.sfxActive;
}

uint32_t GetSoundStatus() {
    const SoundDriverGlobals& d = g_SoundDriver;
    // Each condition has a bit of its own, so they can be told apart: a main sequence together
    // with a sound effect gives 1 + 256 = 257.
    uint32_t s = 0;
    if (d.mainPlayer.active != 0) s += 1;
    if (d.secondary != nullptr && d.secondary->active != 0) s += 2;
    if (d.pendingSequence.begin != nullptr) s += 16;
    if (d.sfxActive != 0) s += 256;
    if (d.reservedVoices != 0) s += 0x10000;
    return s;
}

uint32_t GetResidentInstrumentBanks() {
    // Slot B fills the high half: bank 3 there and bank 7 in slot A give 0x00030007.
    return ((g_BankUpload.slotBBank & 0xFFFF) << 16) | (g_BankUpload.slotABank & 0xFFFF);
}

// Flag 1 admits the main player's level, 2 admits levelB and 4 admits levelC; without flag 1 the
// comparison starts from 0. With flags 6, levelB 50 and levelC 80, m is 50 and the result is 80.
int32_t GetSoundLevelMax(uint32_t flags) {
    const SoundDriverGlobals& d = g_SoundDriver;
    const int32_t a = (flags & 1) ? d.mainPlayer.levelWord : 0;
    const int32_t b = d.levelB, c = d.levelC;
    const int32_t m = ((flags & 2) && b >= a) ? b : a;
    if (!(flags & 4)) return m;
    return m - c > 0 ? m : c;
}

uint32_t GetSequencePlayerCounters() {
    const SequencePlayerState& p = g_SoundDriver.mainPlayer;
    // The cast keeps the low half to 16 bits, so a smallCounter of 0xFFFF wraps to 0 there instead
    // of carrying into the counter above it.
    return (p.counter << 16) | static_cast<uint16_t>(p.smallCounter + 1);
}

int32_t ClearSecondaryPlayerWord() {
    g_SoundDriver.secondaryPlayer.stateWord = 0;
    return 0;
}

int32_t StartSoundTick() {
    StartSoundTickTimer();
    return 0;
}

void StartSoundTickTimer() {
    // The driver is set up before the counter runs, so the first tick finds its records ready.
    InitSoundDriver();
    Core::SetRootCounter(Core::kRootCounter2, kTickTarget, kEventMode);
    Core::StartRootCounter(Core::kRootCounter2);
    int32_t event = Core::OpenRootCounterEvent(Core::kRootCounter2, 2, kEventMode, TickEvent);
    if (event == -1) {
        // A start without a stop (a new title session) finds its own event still open.
        Core::DisableRootCounterEvent(g_SoundTickEvent);
        Core::CloseRootCounterEvent(g_SoundTickEvent);
        event = Core::OpenRootCounterEvent(Core::kRootCounter2, 2, kEventMode, TickEvent);
    }
    // Both -1 and 0 count as a refused open, and by now the retry has been used up.
    if (event == -1 || event == 0) {
        LogFormat(LogLevel::Error, "audio", "the sound tick event could not be opened (result {})", event);
        FatalAudioError("sound tick event refused");
    }
    // The handle is stored before the event is enabled, because SendSoundCommand switches the tick
    // off and on through it.
    g_SoundTickEvent = event;
    Core::EnableRootCounterEvent(g_SoundTickEvent);
}

int32_t StopSoundTick() {
    StopSoundTickTimer();
    return 0;
}

void StopSoundTickTimer() {
    // The counter stops before its event is closed, and the front end is reset last, when the
    // event can no longer call the tick.
    Core::StopRootCounter(Core::kRootCounter2);
    Core::DisableRootCounterEvent(g_SoundTickEvent);
    Core::CloseRootCounterEvent(g_SoundTickEvent);
    g_SoundTickEvent = -1;
    ResetNativeFrontEnd();
}

SoundTransferCallback EndSoundTransfer() {
    const SoundTransferCallback installed = SetSoundRamCallback(nullptr);
    g_SoundTransferStatus.store(0, std::memory_order_release);
    return installed;
}

void BeginSoundTransfer() {
    // The status is raised before the callback is installed; the other way round, an early end
    // could be overwritten by 1.
    g_SoundTransferStatus.store(1, std::memory_order_release);
    // The lambda discards the returned callback, since the callback type returns nothing.
    SetSoundRamCallback([] { EndSoundTransfer(); });
}

uint32_t WriteSoundMemory(const uint8_t* source, uint32_t length) {
    BeginSoundTransfer();
    return WriteSoundRam(source, length);
}

uint32_t ReadSoundMemory(uint8_t* destination, uint32_t length) {
    BeginSoundTransfer();
    return ReadSoundRam(destination, length);
}

int32_t WaitSoundTransfer() {
    int32_t status = g_SoundTransferStatus.load(std::memory_order_acquire);
    // Copies are synchronous: a status of 1 outside a copy would never end.
    if (status == 1) status = 0;
    return status;
}

VoiceRegisterShadow& GetVoiceRegisterShadow() { return g_VoiceRegisterShadow; }

void SetVoiceStartAddress(uint32_t v, uint32_t address) {
    // Addresses are kept in units of 8 bytes: 0x1010 is stored as 0x202.
    if (uint16_t* w = Shadow(v)) w[3] = static_cast<uint16_t>(address >> 3);
}
void SetVoiceRepeatAddress(uint32_t v, uint32_t address) {
    if (uint16_t* w = Shadow(v)) w[7] = static_cast<uint16_t>(address >> 3);
}
void SetVoiceEnvelope1(uint32_t v, uint16_t value) {
    if (uint16_t* w = Shadow(v)) w[4] = value;
}
void SetVoiceEnvelope2(uint32_t v, uint16_t value) {
    if (uint16_t* w = Shadow(v)) w[5] = value;
}
void SetVoiceAttack(uint32_t v, uint32_t rate, uint32_t mode) {
    // Mode bit 2 lands on bit 15 and the rate on bits 8 to 14, so the rate must fit 7 bits. The
    // low byte keeps the decay rate and sustain level.
    if (uint16_t* w = Shadow(v)) w[4] = static_cast<uint16_t>(((mode & 4) << 13) | (rate << 8) | (w[4] & 0xFF));
}
void SetVoiceDecay(uint32_t v, uint32_t rate) {
    // The rate fills bits 4 to 7 and is not masked, so it must be 0 to 15.
    if (uint16_t* w = Shadow(v)) w[4] = static_cast<uint16_t>((w[4] & 0xFF0F) | (rate << 4));
}
void SetVoiceSustainLevel(uint32_t v, uint32_t level) {
    if (uint16_t* w = Shadow(v)) w[4] = static_cast<uint16_t>((w[4] & 0xFFF0) | level);
}
void SetVoiceSustain(uint32_t v, uint32_t rate, uint32_t mode) {
    // Mode bits 1 and 2 move to bits 14 and 15, so mode 5 gives 0x8000. The low six bits belong to
    // another setting and are kept.
    if (uint16_t* w = Shadow(v)) w[5] = static_cast<uint16_t>((((mode >> 1) & 3) << 14) | (rate << 6) | (w[5] & 0x3F));
}

void SetVoiceAttributes(uint32_t v, VoiceAttributes& a, uint32_t scale) {
    uint16_t* w = Shadow(v);
    if (w == nullptr) return;
    a.changeMask = 0;
    // A scale of 128 leaves a level as it is and 0 means no scaling; 0x2000 at scale 64 becomes
    // 0x1000.
    auto level = [scale](uint32_t x) { return static_cast<uint16_t>((scale != 0 ? (x * scale) >> 7 : x) & 0x7FFF); };
    w[0] = level(a.left);
    w[1] = level(a.right);
    w[2] = a.pitch;
    w[3] = static_cast<uint16_t>(a.startAddress >> 3);
    w[4] = a.envelope1;
    w[5] = a.envelope2;
    w[7] = static_cast<uint16_t>(a.repeatAddress >> 3);
}

// Takes the change mask and clears it, so the same change is not applied twice; a refused voice
// keeps its mask. A mask of 0x13 sends pitch, then volume, and returns without touching the
// shadow.
void ApplyVoiceAttributes(uint32_t v, VoiceAttributes& a) {
    uint16_t* w = Shadow(v);
    if (w == nullptr || a.changeMask == 0) return;
    const uint32_t mask = std::exchange(a.changeMask, 0);
    uint32_t left = mask;
    if (left & 0x10) {
        SetNativeVoicePitch(v, a.pitch);
        left &= ~0x10u;
    }
    if (left == 0) return;
    if (left & 0x3) {
        SetNativeVoiceVolume(v, a.left, a.right, a.scale);
        // The test uses the full mask: below 4 means that volume bits were the only ones set.
        if (mask < 4) return;
        left &= ~0x3u;
    }
    if (left == 0) return;
    if (left & 0x80) w[3] = static_cast<uint16_t>(a.startAddress >> 3), left &= ~0x80u;
    if (left == 0) return;
    if (left & 0x10000) w[7] = static_cast<uint16_t>(a.repeatAddress >> 3), left &= ~0x10000u;
    if (left == 0) return;
    // Any one of these bits rewrites the whole envelope word, so envelope2 must be complete even
    // when a single part changed.
    if (left & 0x6600) w[5] = a.envelope2, left &= ~0x6600u;
    if (left == 0) return;
    if (left & 0x9900) w[4] = a.envelope1;
}

void ResetSoundApiState() { g_VoiceRegisterShadow = VoiceRegisterShadow{}; }

}  // namespace OV::Audio
