// The sound command dispatcher and the driver's command handlers.

#include "audio/driver/SoundCommands.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/RoomStream.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundEffects.h"
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace OV::Audio {

// Runs sound commands: SendSoundCommand holds off the sound tick, moves the argument words into
// the command block and calls the handler that the table has for the number. Handlers change the
// shared driver globals, where a main layer plays beside an optional held secondary layer and the
// sound-effect channels. Starts, layer requests and combined commands get their own preparation in
// the dispatcher before any handler runs. Sequence data travels as the address of a span,
// registered by SpanReference and looked up by SpanArgument, and it is valid for one command. The
// table starts with built-in handlers, over which BindDiscSoundCommands lays those found in the
// module data.
SoundCommandArgs g_SoundCommandArgs{};
// What the handlers read. Commands prepared by the dispatcher fill just the fields they need, so
// the others still hold values from earlier commands.
SoundCommandBlock g_SoundCommandBlock{};
SoundCommandTable g_SoundCommandTable{};
// Null entries mean that the built-in handler stays in place.
SoundCommandHandler g_SoundCommandDiscHandlers[256]{};
ByteSpan g_SoundCommandSecondSequence{};
int32_t g_SoundTickEvent = -1;

namespace {

// Reads the low byte first, at any alignment: bytes 0x34 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

SoundDriverGlobals& Driver() { return g_SoundDriver; }

// Reads without a bounds check, so the header must have passed CheckQuavHeader first.
uint16_t SequenceId(ByteSpan s) { return U16(s.begin + QuavSequence::kId); }

// A tick count of 0 counts as 1 where a slide divides by it.
int32_t SlideTicks(int32_t ticks) { return ticks == 0 ? 1 : ticks; }

void Call(SoundCommandTable& table, uint32_t command) {
    // The mask keeps the index within the 256 entries, and a null entry runs the empty handler.
    SoundCommandHandler handler = table.handlers[command & 0xFF];
    (handler != nullptr ? handler : EmptySoundCommand)(g_SoundCommandBlock, table);
}

void RefreshActive(SequencePlayerState* player, uint32_t flags) {
    if (player == nullptr) return;
    SequenceChannel* channels = ChannelsOf(player);
    // m &= m - 1 drops the lowest set bit, so an active mask of 0b101 visits channels 0 and 2.
    for (uint32_t m = player->active; m != 0; m &= m - 1) channels[std::countr_zero(m)].updateFlags |= flags;
}

// The layer that plays id (0 = the main layer); null when none does.
SequencePlayerState* LayerOf(uint64_t id) {
    SoundDriverGlobals& d = Driver();
    // The main layer is tested first, so it wins when both layers carry the same id.
    if (id == 0 || d.mainPlayer.id == id) return &d.mainPlayer;
    if (d.secondary != nullptr && d.secondary->id == id) return d.secondary;
    return nullptr;
}

// The main layer's records become the held secondary layer.
void HoldMainLayer() {
    // Copies both the player record and its channels, since the next start on the main layer
    // reuses the originals. A non-null secondary pointer is what marks a layer as held.
    SoundDriverGlobals& d = Driver();
    d.secondaryPlayer = d.mainPlayer;
    std::memcpy(d.secondaryChannels, d.mainChannels, sizeof(d.mainChannels));
    d.secondary = &d.secondaryPlayer;
}

bool StartOnMain(ByteSpan s, bool resume) {
    SoundDriverGlobals& d = Driver();
    // StartSequence loads into the current player, so the main one is put there for the call and
    // the previous one returns even when the start fails.
    SequencePlayerState* previous = d.current;
    d.current = &d.mainPlayer;
    const bool started = resume ? StartSequenceWithResume(s, false) : StartSequence(s);
    d.current = previous;
    return started;
}

// ---- sequences ---------------------------------------------------------------------

void StartSequenceCommand(SoundCommandBlock& b, SoundCommandTable&) { StartOnMain(SpanArgument(b.a0), true); }

// The state a start through command 16 sets before its handler runs: the layer switch
// state cleared and the sequence's reverb preset.
void PrepareSequenceStart(ByteSpan s) {
    Driver().status.word0 &= ~0x7700u;
    SetReverbPresetIfChanged(U16(s.begin + QuavSequence::kReverbPreset));
}

void StartSequenceAtMeasureCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // A measure of 1 or less skips nothing. The count is written only after a successful start, so
    // a refused one leaves the earlier count alone.
    if (StartOnMain(SpanArgument(b.a0), true)) Driver().skipCount = b.a3 > 1 ? static_cast<uint32_t>(b.a3) : 0;
}

void StopSequenceCommand(SoundCommandBlock& b, SoundCommandTable&) {
    SoundDriverGlobals& d = Driver();
    const uint16_t id = static_cast<uint16_t>(b.a0);
    // The secondary layer is stopped only by its own non-zero id; an id of 0 goes to the main
    // player alone.
    if (id != 0 && d.secondary != nullptr && d.secondary->id == id)
        StopSequence(*d.secondary, ChannelsOf(d.secondary), id);
    StopSequence(d.mainPlayer, d.mainChannels, id);
}

// Commands 25 and 26: the playing main layer is held as the secondary layer (unless
// one is held already) and the new sequence starts on the main layer.
void StartOverLayer(const SoundCommandBlock& b, bool fade) {
    SoundDriverGlobals& d = Driver();
    const ByteSpan s = SpanArgument(b.a0);
    // Holding must come before the start, which loads the new sequence into the main layer's
    // records.
    if (d.mainPlayer.active != 0 && d.secondary == nullptr) HoldMainLayer();
    if (!StartOnMain(s, false)) return;
    // For command 25, a4 is the volume, and it sits at bit 16: 100 becomes 0x640000. For command
    // 26, a4 is the tick count and the volume comes in a5.
    const int32_t target = (b.a4 & 0x7F) << 16;
    SequencePlayerState& p = d.mainPlayer;
    if (!fade) {
        p.volume = target;
        p.volumeTicks = 0;
        return;
    }
    const int32_t ticks = SlideTicks(b.a4);
    const int32_t volume = (b.a5 & 0x7F) << 16;
    p.volume = 0;
    // The new sequence rises from 0: a target of 127 over 240 ticks gives 0x7F0000 / 240 = 34,679
    // a tick.
    p.volumeStep = volume / ticks;
    p.volumeTicks = static_cast<uint16_t>(ticks);
    if (d.secondary != nullptr) {
        SequencePlayerState& s2 = *d.secondary;
        // The held layer falls from full over the same number of ticks. Its own volume is left as
        // it was, because the fade is a separate factor applied on top.
        s2.fadeValue = 0x7F0000;
        s2.fadeStep = -s2.fadeValue / ticks;
        s2.fadeTicks = static_cast<uint16_t>(ticks);
        d.status.word1 |= 0x100;
    }
}

void StartOverLayerCommand(SoundCommandBlock& b, SoundCommandTable&) { StartOverLayer(b, false); }
void CrossFadeCommand(SoundCommandBlock& b, SoundCommandTable&) { StartOverLayer(b, true); }

void OutputModeCommand(uint32_t mode) {
    SoundDriverGlobals& d = Driver();
    // The low two bits hold the output mode, 1 for stereo and 2 for mono. Active channels are
    // flagged so that their volumes are worked out again under the new mode.
    d.status.word1 = (d.status.word1 & ~3u) | mode;
    RefreshActive(&d.mainPlayer, kUpdateVolume);
    RefreshActive(d.secondary, kUpdateVolume);
    for (SequenceChannel& c : d.sfxChannels)
        if (c.voice < kNoVoice && (d.sfxActive & (1u << c.voice))) c.updateFlags |= kUpdateVolume;
}
void StereoCommand(SoundCommandBlock&, SoundCommandTable&) { OutputModeCommand(1); }
void MonoCommand(SoundCommandBlock&, SoundCommandTable&) { OutputModeCommand(2); }

void ConditionValueCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // Only the low 8 bits are kept.
    Driver().mainPlayer.conditionValue = static_cast<uint16_t>(b.a0 & 0xFF);
}

// ---- layer volume ----------------------------------------------------------------------

void SetLayerVolume(SequencePlayerState& p, int32_t volume) {
    p.volume = (volume & 0x7F) << 16;
    // Zero ticks cancels a slide in progress, which would otherwise move the volume away from the
    // value just set.
    p.volumeTicks = 0;
    RefreshActive(&p, kUpdateVolume);
}
void SlideLayerVolume(SequencePlayerState& p, int32_t ticks, int32_t volume) {
    ticks = SlideTicks(ticks);
    // The step is measured from the volume at this moment: from 100 to 40 over 60 ticks it is -60
    // * 65,536 / 60 = -65,536, one volume unit a tick.
    p.volumeStep = (((volume & 0x7F) << 16) - p.volume) / ticks;
    p.volumeTicks = static_cast<uint16_t>(ticks);
}
void MusicVolumeCommand(SoundCommandBlock& b, SoundCommandTable&) {
    if (SequencePlayerState* p = LayerOf(b.a0)) SetLayerVolume(*p, b.a1);
}
void MusicVolumeSlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    if (SequencePlayerState* p = LayerOf(b.a0)) SlideLayerVolume(*p, b.a1, b.a2);
}
void MusicVolumeSetSlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    if (SequencePlayerState* p = LayerOf(b.a0)) {
        // The set comes first because the slide takes its starting point from the current volume.
        SetLayerVolume(*p, b.a2);
        SlideLayerVolume(*p, b.a1, b.a3);
    }
}

// ---- CD volume, tempo and pitch scales --------------------------------------------------

struct Slide {
    // Pointers to members let one set of functions serve the CD volume and both scales.
    int32_t SoundDriverGlobals::*value;
    int32_t SoundDriverGlobals::*step;
    uint16_t SoundDriverGlobals::*ticks;
};
constexpr Slide kCdVolume{&SoundDriverGlobals::cdVolume, &SoundDriverGlobals::cdVolumeStep,
                          &SoundDriverGlobals::cdVolumeTicks};
constexpr Slide kTempoScale{&SoundDriverGlobals::tempoScale, &SoundDriverGlobals::tempoScaleStep,
                            &SoundDriverGlobals::tempoScaleTicks};
constexpr Slide kPitchScale{&SoundDriverGlobals::pitchScale, &SoundDriverGlobals::pitchScaleStep,
                            &SoundDriverGlobals::pitchScaleTicks};

// CD volume: 16 signed bits at bit 16; the scales: a signed byte at bit 16.
int32_t CdWord(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(v)) << 16); }
// The signed cast undoes the wrapper's trim to a byte: 0xF0 becomes -16, placed at bit 16 as
// -0x100000.
int32_t ScaleWord(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(v)) << 16); }

void SetSlide(const Slide& s, int32_t word) {
    SoundDriverGlobals& d = Driver();
    d.*s.value = word;
    d.*s.ticks = 0;
    // Compares addresses, which works because the templates pass the named constants by reference.
    // Of the three values, only the pitch scale makes the main layer's active channels recompute
    // something here.
    if (&s == &kPitchScale) RefreshActive(&d.mainPlayer, kUpdatePitch);
}
void StartSlide(const Slide& s, int32_t ticks, int32_t word) {
    SoundDriverGlobals& d = Driver();
    ticks = SlideTicks(ticks);
    // The subtraction needs 64 bits: from -32,768 to 32,767 at bit 16 is a distance of 0xFFFF0000,
    // beyond a signed 32-bit value.
    d.*s.step = static_cast<int32_t>((int64_t{word} - d.*s.value) / ticks);
    d.*s.ticks = static_cast<uint16_t>(ticks);
}

// The slide and its conversion are template arguments, so each pairing becomes a plain function
// that fits in the table.
template <const Slide& S, int32_t (*Word)(int32_t)>
void SetCommand(SoundCommandBlock& b, SoundCommandTable&) {
    SetSlide(S, Word(static_cast<int32_t>(b.a0)));
}
template <const Slide& S, int32_t (*Word)(int32_t)>
void SlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // a0 holds the ticks and a1 the target, unlike the set command, whose value is in a0.
    StartSlide(S, static_cast<int32_t>(b.a0), Word(b.a1));
}
template <const Slide& S, int32_t (*Word)(int32_t)>
void SetSlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // a1 is the starting value and a2 the target; setting first makes the step run from a1 rather
    // than from the old value.
    SetSlide(S, Word(b.a1));
    StartSlide(S, static_cast<int32_t>(b.a0), Word(b.a2));
}

// ---- sound-effect channels ----------------------------------------------------------------

// The channels a mask chooses, or those playing source when the mask is 0.
template <typename F>
void ForChosen(uint64_t source, int32_t mask, F f) {
    // With a mask, a channel without a voice is never chosen, and the voice is tested before the
    // shift so that the shift count stays in range. With a mask of 0, the source alone decides,
    // whether or not the channel has a voice.
    for (SequenceChannel& c : Driver().sfxChannels) {
        const bool chosen = mask != 0 ? c.voice < kNoVoice && (static_cast<uint32_t>(mask) & (1u << c.voice))
                                      : c.source == source;
        if (chosen) f(c);
    }
}
template <typename F>
void ForUnheld(F f) {
    for (SequenceChannel& c : Driver().sfxChannels)
        if (!IsHeldSfx(c)) f(c);
}

void SetSfxVolume(SequenceChannel& c, int32_t v) {
    // Effect volumes sit at bit 8, not at bit 16 as the layers' do: 127 is stored as 0x7F00.
    c.sfxVolume = (v & 0x7F) << 8;
    c.sfxVolumeTicks = 0;
    c.updateFlags |= kUpdateVolume;
}
void SlideSfxVolume(SequenceChannel& c, int32_t ticks, int32_t v) {
    ticks = SlideTicks(ticks);
    // Starts from the current volume, so a new slide can take over from one still running without
    // a jump.
    c.sfxVolumeStep = (((v & 0x7F) << 8) - c.sfxVolume) / ticks;
    c.sfxVolumeTicks = static_cast<uint16_t>(ticks);
}
void SetSfxPan(SequenceChannel& c, int32_t v) {
    c.sfxPan = static_cast<uint16_t>((v & 0xFF) << 8);
    c.sfxPanTicks = 0;
    c.updateFlags |= kUpdateVolume;
}
void SlideSfxPan(SequenceChannel& c, int32_t ticks, int32_t v) {
    ticks = SlideTicks(ticks);
    // A downward step is stored wrapped to 16 bits: from 0x8000 to 0x4000 over 64 ticks it is
    // -256, kept as 0xFF00, and adding that in 16 bits lowers the pan by 256.
    c.sfxPanStep = static_cast<uint16_t>((((v & 0xFF) << 8) - int32_t{c.sfxPan}) / ticks);
    c.sfxPanTicks = static_cast<uint16_t>(ticks);
}
void SetSfxPitch(SequenceChannel& c, int32_t v) {
    // The offset is kept as an unsigned byte at bit 8, so the stored range is 0 to 0xFF00.
    c.sfxPitchOffset = (v & 0xFF) << 8;
    c.sfxPitchTicks = 0;
    c.updateFlags |= kUpdatePitch;
}
void SlideSfxPitch(SequenceChannel& c, int32_t ticks, int32_t v) {
    ticks = SlideTicks(ticks);
    c.sfxPitchStep = (((v & 0xFF) << 8) - c.sfxPitchOffset) / ticks;
    c.sfxPitchTicks = static_cast<uint16_t>(ticks);
}

template <void (*Set)(SequenceChannel&, int32_t)>
void SfxSetCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // a0 is the source, a1 the voice mask and a2 the value; the slide form below has ticks in a2
    // and the target in a3.
    ForChosen(b.a0, b.a1, [&](SequenceChannel& c) { Set(c, b.a2); });
}
template <void (*Slide)(SequenceChannel&, int32_t, int32_t)>
void SfxSlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    ForChosen(b.a0, b.a1, [&](SequenceChannel& c) { Slide(c, b.a2, b.a3); });
}
template <void (*Set)(SequenceChannel&, int32_t)>
void AllSfxSetCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // Without a source or mask, the value itself is in a0.
    ForUnheld([&](SequenceChannel& c) { Set(c, static_cast<int32_t>(b.a0)); });
}
template <void (*Slide)(SequenceChannel&, int32_t, int32_t)>
void AllSfxSlideCommand(SoundCommandBlock& b, SoundCommandTable&) {
    ForUnheld([&](SequenceChannel& c) { Slide(c, static_cast<int32_t>(b.a0), b.a1); });
}

// ---- stops ----------------------------------------------------------------------------------

void StopAllMusicCommand(SoundCommandBlock&, SoundCommandTable&) {
    SoundDriverGlobals& d = Driver();
    // Both layers are stopped with id 0, the secondary first while its pointer is still at hand.
    if (d.secondary != nullptr) StopSequence(*d.secondary, ChannelsOf(d.secondary), 0);
    StopSequence(d.mainPlayer, d.mainChannels, 0);
    // The queued sequence and its waiting flag go together, so nothing queued is left to start
    // after the stop.
    d.pendingSequence = {};
    d.mainPlayer.flags &= ~kPlayerQueuedWaits;
    // The cross-fade and the paired start set this bit.
    d.status.word1 &= ~0x100u;
}

void StopAllSfxCommand(SoundCommandBlock&, SoundCommandTable&) {
    SoundDriverGlobals& d = Driver();
    ForUnheld([&](SequenceChannel& c) {
        // A channel without a voice has no bit in the masks, and shifting by its voice number
        // would be out of range.
        if (c.voice >= kNoVoice) return;
        const uint32_t bit = 1u << c.voice;
        // Paused effects are ended as well, since a bit in either mask is enough.
        if ((d.sfxActive | d.sfxPaused) & bit) EndSequenceChannel(c, bit);
    });
}

// ---- handlers reached by console address -------------------------------------------------

void MuteMaskCommand(SoundCommandBlock& b, SoundCommandTable&) {
    SoundDriverGlobals& d = Driver();
    d.muteMask = static_cast<uint32_t>(b.a0);
    // All main channels are flagged, not just the active ones, so a change of the mask reaches
    // each of them at its next update.
    for (SequenceChannel& c : d.mainChannels) c.updateFlags |= kUpdateVolume | kUpdatePitch;
}
void PauseMusicCommand(SoundCommandBlock&, SoundCommandTable&) { PauseMusic(); }
void ResumeMusicCommand(SoundCommandBlock&, SoundCommandTable&) { ResumeMusic(); }
void PauseSfxCommand(SoundCommandBlock&, SoundCommandTable&) { PauseSoundEffects(); }
void ResumeSfxCommand(SoundCommandBlock&, SoundCommandTable&) { ResumeSoundEffects(); }

void CopyToSecondaryCommand(SoundCommandBlock&, SoundCommandTable&) {
    HoldMainLayer();
    // The copied channels are bound again from their own instrument numbers, which sets the
    // sample, loop and envelope words of the copies afresh.
    for (SequenceChannel& c : Driver().secondaryChannels) BindInstrument(c, c.instrument);
}

// ---- the dispatcher's own commands ------------------------------------------------------

int32_t StartSequenceFromArgs(uint8_t c, SoundCommandTable& table) {
    // Checks the header, skips a sequence that is already playing, and moves the arguments to the
    // fields that the start handlers read. A refused header gives -1 and a skipped start gives 0;
    // both run command 0 instead of the start.
    SoundDriverGlobals& d = Driver();
    SoundCommandArgs& args = g_SoundCommandArgs;
    SoundCommandBlock& block = g_SoundCommandBlock;
    const ByteSpan s = SpanArgument(args.a0);
    if (CheckQuavHeader(s) != 0) {
        Call(table, 0);
        return -1;
    }
    d.status.word0 &= ~0x7700u;  // the layer switch state
    const uint16_t id = SequenceId(s);
    // A held layer with a different id lets the start go ahead, even though the main layer already
    // plays this sequence.
    if (d.mainPlayer.id == id && (d.secondary == nullptr || d.secondary->id == id)) {
        Call(table, 0);
        return 0;
    }
    PrepareSequenceStart(s);
    // The block carries the reference, not the span; the handler looks it up again, which works
    // because references are cleared only after the command.
    block.a0 = args.a0;
    block.a2 = id;
    // The argument words change place by command: 26 has ticks in a1 and volume in a2, 25 has its
    // volume in a1, and 18 has its measure in a1.
    if (c == 26) {
        block.a4 = args.a1 == 0 ? 1 : args.a1;
        block.a5 = args.a2;
    } else if (c == 25) {
        block.a4 = args.a1;
    } else if (c == 18) {
        block.a3 = args.a1;
    }
    Call(table, c);
    return id;
}

int32_t QueueSequenceFromArgs(SoundCommandTable& table) {
    SoundDriverGlobals& d = Driver();
    const ByteSpan s = SpanArgument(g_SoundCommandArgs.a0);
    if (CheckQuavHeader(s) != 0) {
        Call(table, 20);
        return -1;
    }
    d.mainPlayer.flags |= kPlayerQueuedWaits;
    // The span is copied, so the caller's span object may go, but the data it points to must stay.
    // There is a single slot, so a later queue request replaces this one.
    d.pendingSequence = s;
    Call(table, 20);
    return SequenceId(s);
}

// Starts the second sequence on the main layer, moves it to the secondary layer, then starts the
// first on the main layer. The detour is needed because StartOnMain loads only into the main
// records.
void StartWithSuspendedSecond(SoundCommandTable& table) {
    SoundDriverGlobals& d = Driver();
    const ByteSpan first = SpanArgument(g_SoundCommandArgs.a0);
    const ByteSpan second = g_SoundCommandSecondSequence;
    // Both headers are checked before anything changes, so a bad second sequence cannot stop the
    // music that is playing.
    if (CheckQuavHeader(first) != 0 || CheckQuavHeader(second) != 0) return;
    d.status.word0 &= ~0x7700u;  // the layer switch state
    SetReverbPresetIfChanged(U16(second.begin + QuavSequence::kReverbPreset));
    if (!StartOnMain(second, false)) return;
    HoldMainLayer();
    if (!StartOnMain(first, false)) return;
    // The channels in layerMaskB are taken out of the held layer's active mask, so it starts with
    // only the rest of them active.
    d.secondary->active &= ~d.secondary->layerMaskB;
    d.status.word1 |= 0x100;
    // StartSequencePair reads the id back from a0 after the command.
    g_SoundCommandArgs.a0 = SequenceId(first);
    Call(table, 0);
}

void LayerSwitchRequest(SoundCommandTable& table) {
    SoundDriverStatus& st = Driver().status;
    // Bit 0x100 asks for 0x4000, and otherwise bit 0x1000 asks for 0x400; with neither set, no
    // request is made. Both request bits lie in the 0x6600 mask that SoundPositionCommand tests.
    if (st.word0 & 0x1100) st.word0 |= (st.word0 & 0x100) ? 0x4000u : 0x400u;
    Call(table, 0);
}

}  // namespace

// Starts a queued sequence without going through the dispatcher, so the header check and the
// reverb preset are repeated here.
bool StartQueuedSequence(ByteSpan s) {
    if (CheckQuavHeader(s) != 0) return false;
    PrepareSequenceStart(s);
    return StartOnMain(s, true);
}

namespace {
// The span references handed out for the next command.
constexpr size_t kSpanReferences = 16;
// Holds addresses of the callers' spans, not copies, which is why a span must outlive its command.
const ByteSpan* g_SpanReferences[kSpanReferences]{};
size_t g_SpanReferenceNext = 0;
}  // namespace

// A span already registered gets the same reference without using another slot. After 16 entries
// the index wraps and the oldest slot is reused.
uint64_t SpanReference(const ByteSpan& span) {
    for (const ByteSpan* known : g_SpanReferences)
        if (known == &span) return reinterpret_cast<uintptr_t>(&span);
    g_SpanReferences[g_SpanReferenceNext] = &span;
    g_SpanReferenceNext = (g_SpanReferenceNext + 1) % kSpanReferences;
    return reinterpret_cast<uintptr_t>(&span);
}

// The number is compared with the registered addresses and never turned into a pointer itself, so
// a stale or made-up value is refused and gives an empty span. A value of 0 gives an empty span
// without an error message.
ByteSpan SpanArgument(uint64_t a0) {
    if (a0 == 0) return {};
    for (const ByteSpan* known : g_SpanReferences)
        if (known != nullptr && reinterpret_cast<uintptr_t>(known) == a0) return *known;
    Core::LogFormat(Core::LogLevel::Error, "audio", "sound command data reference 0x{:X} refused: no such data", a0);
    return {};
}

int32_t CheckQuavHeader(ByteSpan data) {
    // The whole header must lie inside the data before the pointer form reads it; data that is too
    // short gives 1, which callers treat as a refusal.
    return data.Contains(data.begin, QuavSequence::kHeaderSize) ? CheckQuavHeader(data.begin) : 1;
}

void EmptySoundCommand(SoundCommandBlock&, SoundCommandTable&) {}

void SoundPositionCommand(SoundCommandBlock&, SoundCommandTable&) {
    SoundDriverGlobals& d = Driver();
    if (!(d.status.word0 & 0x6600)) return;
    // Beat and tick are packed into one word: beat 2, tick 5 is 0x20005. The word is 0 only at
    // beat 0, tick 0, which is where the layers may switch.
    const int32_t position = (int32_t{d.mainPlayer.beat} << 16) | d.mainPlayer.tick;
    g_SoundCommandArgs.a5 = position;
    if (position == 0) SwitchLayersAtMeasureEnd();
}

int32_t SendSoundCommand(uint8_t c) {
    // The tick works on the same driver state, so its event stays off until the command is
    // finished; every path through the switch reaches the enable at the end.
    Core::DisableRootCounterEvent(g_SoundTickEvent);
    SoundCommandTable& table = g_SoundCommandTable;
    SoundCommandArgs& args = g_SoundCommandArgs;
    SoundCommandBlock& block = g_SoundCommandBlock;
    // Only the starts and the queue command replace this 0; other commands return 0 whatever their
    // handler did.
    int32_t result = 0;
    switch (c) {
    case 16: case 18: case 25: case 26: result = StartSequenceFromArgs(c, table); break;
    case 20: result = QueueSequenceFromArgs(table); break;
    case 22: StartWithSuspendedSecond(table); break;
    case 23: LayerSwitchRequest(table); break;
    // One command stands for three handlers. The block is not refilled, so they see what the last
    // command left there.
    case 152: Call(table, 154), Call(table, 156), Call(table, 158); break;
    case 153: Call(table, 155), Call(table, 157), Call(table, 159); break;
    // One value drives both the tempo and the pitch handler; the built-in ones only read the
    // block, so the second sees the same words as the first.
    case 216: block.a0 = args.a0; Call(table, 208), Call(table, 212); break;
    case 217: block.a0 = args.a0, block.a1 = args.a1; Call(table, 209), Call(table, 213); break;
    case 218: block.a0 = args.a0, block.a1 = args.a1, block.a2 = args.a2; Call(table, 210), Call(table, 214); break;
    default:
        // All six words are copied, including those that the wrapper did not set for this command.
        block = {args.a0, args.a1, args.a2, args.a3, args.a4, args.a5};
        Call(table, c);
        break;
    }
    // A reference lives for one command: the driver keeps the data, never the span.
    std::fill(std::begin(g_SpanReferences), std::end(g_SpanReferences), nullptr);
    Core::EnableRootCounterEvent(g_SoundTickEvent);
    return result;
}

// The sound-data commands drive the stream slot's playback: 224 plays the slot's data
// (a1 the packed pan, a2 the reverb flag), 226 stops it, 228 sets its volume, 229 fades
// it (a0 ticks, a1 target) and 230 pans it; the values arrive already scaled by 256.
namespace {
void PlayStreamCommand(SoundCommandBlock& b, SoundCommandTable&) {
    RestartRoomStream({SpanArgument(b.a0).begin, static_cast<uint32_t>(b.a1), b.a2});
}
void StopStreamCommand(SoundCommandBlock&, SoundCommandTable&) { StopRoomStreamVoices(); }
void StreamVolumeCommand(SoundCommandBlock& b, SoundCommandTable&) {
    SetRoomStreamVolume(static_cast<int32_t>(b.a0));
}
void StreamFadeCommand(SoundCommandBlock& b, SoundCommandTable&) {
    // a0 is the tick count and a1 the target, the order the other slides for all channels use.
    FadeRoomStream({static_cast<int32_t>(b.a0), b.a1});
}
void StreamPanCommand(SoundCommandBlock& b, SoundCommandTable&) { SetRoomStreamPan(static_cast<uint32_t>(b.a0)); }
}  // namespace

void InitSoundCommandTable() {
    SoundCommandHandler* h = g_SoundCommandTable.handlers;
    // Every entry gets a handler first, so numbers without a row below do nothing.
    std::fill(h, h + 256, &EmptySoundCommand);
    h[16] = StartSequenceCommand;
    h[17] = StopSequenceCommand;
    h[18] = StartSequenceAtMeasureCommand;
    h[25] = StartOverLayerCommand;
    h[26] = CrossFadeCommand;
    h[128] = StereoCommand;
    h[129] = MonoCommand;
    h[146] = ConditionValueCommand;
    h[160] = SfxSetCommand<SetSfxVolume>;
    h[161] = SfxSlideCommand<SlideSfxVolume>;
    h[162] = SfxSetCommand<SetSfxPan>;
    h[163] = SfxSlideCommand<SlideSfxPan>;
    h[164] = SfxSetCommand<SetSfxPitch>;
    h[165] = SfxSlideCommand<SlideSfxPitch>;
    h[168] = AllSfxSetCommand<SetSfxVolume>;
    h[169] = AllSfxSlideCommand<SlideSfxVolume>;
    h[170] = AllSfxSetCommand<SetSfxPan>;
    h[171] = AllSfxSlideCommand<SlideSfxPan>;
    h[172] = AllSfxSetCommand<SetSfxPitch>;
    h[173] = AllSfxSlideCommand<SlideSfxPitch>;
    h[192] = MusicVolumeCommand;
    h[193] = MusicVolumeSlideCommand;
    h[194] = MusicVolumeSetSlideCommand;
    h[200] = SetCommand<kCdVolume, CdWord>;
    h[201] = SlideCommand<kCdVolume, CdWord>;
    h[202] = SetSlideCommand<kCdVolume, CdWord>;
    h[208] = SetCommand<kTempoScale, ScaleWord>;
    h[209] = SlideCommand<kTempoScale, ScaleWord>;
    h[210] = SetSlideCommand<kTempoScale, ScaleWord>;
    h[212] = SetCommand<kPitchScale, ScaleWord>;
    h[213] = SlideCommand<kPitchScale, ScaleWord>;
    h[214] = SetSlideCommand<kPitchScale, ScaleWord>;
    // The entries assigned after this call win over any that it registers under the same numbers.
    RegisterSoundEffectCommands(g_SoundCommandTable);
    h[224] = PlayStreamCommand;
    h[226] = StopStreamCommand;
    h[228] = StreamVolumeCommand;
    h[229] = StreamFadeCommand;
    h[230] = StreamPanCommand;
    h[240] = StopAllMusicCommand;
    h[241] = StopAllSfxCommand;
    // 20 (the dispatcher queues), 22, 23, 64, 144 and 154..159 keep the empty handler: no
    // handler of their own is known.
}

void BindDiscSoundCommands() {
    for (size_t n = 0; n < std::size(g_SoundCommandDiscHandlers); ++n) {
        // Only entries that were filled replace a built-in handler, so running this again with the
        // same entries changes nothing.
        if (g_SoundCommandDiscHandlers[n] != nullptr) g_SoundCommandTable.handlers[n] = g_SoundCommandDiscHandlers[n];
    }
}

void ResetSoundCommandState() {
    g_SoundCommandArgs = {};
    g_SoundCommandBlock = {};
    g_SoundCommandSecondSequence = {};
    g_SoundTickEvent = -1;
    std::fill(std::begin(g_SpanReferences), std::end(g_SpanReferences), nullptr);
    g_SpanReferenceNext = 0;
    std::fill(std::begin(g_SoundCommandDiscHandlers), std::end(g_SoundCommandDiscHandlers), nullptr);
    // The disc handlers were cleared just above, so the table returns to the built-in ones until
    // BindDiscSoundCommands runs again.
    InitSoundCommandTable();
}

namespace {
// The table is filled before the first command, without waiting for a reset.
const bool g_SoundCommandTableFilled = (InitSoundCommandTable(), true);
}  // namespace

Content::ModuleDataSection SoundCommandModuleData() {
    // Pairs console function addresses with the handlers that stand for them. The array is static
    // so that it outlives the call that returns a section referring to it.
    static const Content::ConsoleAddressRecord rows[] = {
        Content::FunctionAt(kSoundDriverModule, 0x800187a4, MuteMaskCommand),
        Content::FunctionAt(kSoundDriverModule, 0x800187f8, PauseMusicCommand),
        Content::FunctionAt(kSoundDriverModule, 0x800188e8, ResumeMusicCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80018984, PauseSfxCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80018aa0, ResumeSfxCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80016e74, CopyToSecondaryCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80018bd8, EmptySoundCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80019614, SoundPositionCommand),
        Content::FunctionAt(kSoundDriverModule, 0x80017208, SfxStreamsHandler()),
    };
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kSoundDriverModule, 0x209E0, g_SoundCommandDiscHandlers),
    };
    // BindDiscSoundCommands goes along because the pointer table fills g_SoundCommandDiscHandlers,
    // not the table that the dispatcher uses.
    return {"audio/driver", {}, rows, tables, nullptr, BindDiscSoundCommands};
}

}  // namespace OV::Audio
