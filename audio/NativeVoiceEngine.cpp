/*
 * Turns voice changes into 200-frame blocks of mixed stereo: a game half queues commands and a
 * render half plays them. The voice setters record a change in the voice's GameSlot and push a
 * command; AdvanceShadowEnvelopes closes the tick with a marker and publishes, and until then the
 * render half sees none of those commands. RenderBlock drains first, then runs the voices in index
 * order, since a voice may be pitch-modulated by the one before it, adds reverb and stores a
 * status word per voice. The level queries read those words, or use the shadow envelope while the
 * latest key-on is still unrendered.
 */
#include "audio/NativeVoiceEngine.h"

#include "audio/Fatal.h"
#include "core/Log.h"
#include "core/PathText.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>

namespace OV::Audio {

namespace {

using Core::LogLevel;

void CheckVoice(uint32_t voice) {
    if (voice >= kVoiceCount) FatalAudioError(fmt::format("invalid native voice {}", voice));
}


// Key-on serials share a 64-bit status word with 16 bits of state, so they are compared and stored
// modulo 2^48.
constexpr uint64_t kSerialMask = (uint64_t{1} << 48) - 1;

// The wheel value of every FM step (ratio step / 4096, step 1..0x4000); each synthesizer
// works out their pitch steps once, so a pitch change per frame costs a table read.
// Built at the first instrument load rather than at program start.
struct FmWheelTable {
    // Entry 0 stays 0.0 and is not looked up, because RenderVoiceSynth passes on only steps above
    // 0. Step 1 is a ratio of 1/4096, twelve octaves down, and gives a wheel of -1; step 0x4000 is
    // a ratio of 4 and gives 2400 / 14400, about 0.167.
    std::array<float, 0x4001> values{};
    FmWheelTable() {
        for (int step = 1; step <= 0x4000; ++step) values[step] = PitchWheelForRatio(static_cast<float>(step) / 4096.0f);
    }
};
const FmWheelTable& FmWheel() {
    static const FmWheelTable table;
    return table;
}

}  // namespace

// ---- ring --------------------------------------------------------------------------

VoiceCommandQueue::~VoiceCommandQueue() {
    // A slot can still hold a synthesizer at shutdown, either one that was never taken by the
    // render side or a replaced one not yet reclaimed. The synthesizers in use belong to the
    // engine's voices and are destroyed there.
    for (VoiceCommand& slot : slots_) {
        if (slot.handle && slot.callback) slot.callback(slot.handle);
        slot.handle = nullptr;
    }
}

void VoiceCommandQueue::Reclaim() {
    // Pairs with the release store of read_ at the end of DrainCommands, so a handle that a key-on
    // swapped into its slot is visible here. Slots from read_ onward still belong to the render
    // side and must not be touched.
    const uint64_t read = read_.load(std::memory_order_acquire);
    while (reclaimed_ != read) {
        VoiceCommand& slot = slots_[reclaimed_ & (kCapacity - 1)];
        ++reclaimed_;
        void* handle = slot.handle;
        slot.handle = nullptr;
        if (handle && slot.callback) slot.callback(handle);
    }
}

void VoiceCommandQueue::Push(VoiceCommand command) {
    Reclaim();
    // The counters only grow and are masked on access, so their difference is the number of
    // occupied slots. With write_ at 5000 and read_ at 904 it is 4096, and the next slot would
    // overwrite a command not yet read.
    if (write_ - read_.load(std::memory_order_acquire) >= kCapacity)
        FatalAudioError("native voice command queue exhausted");
    VoiceCommand& slot = slots_[write_ & (kCapacity - 1)];
    if (slot.handle && slot.callback) slot.callback(slot.handle);
    // The stamp ties the command to the current reset generation; DrainCommands uses it to skip
    // what was queued before a reset.
    command.generation = ProducerGeneration();
    slot = command;
    ++write_;
}

void VoiceCommandQueue::Publish() {
    const uint64_t published = published_.load(std::memory_order_relaxed);
    uint64_t markers = 0;
    for (uint64_t i = published; i != write_; ++i)
        if (slots_[i & (kCapacity - 1)].kind == VoiceCommandKind::BlockMarker) ++markers;
    // Ticks are counted before the release store below, so the render side cannot count a tick as
    // drained before it was counted as published.
    publishedTicks_.fetch_add(markers, std::memory_order_relaxed);
    published_.store(write_, std::memory_order_release);
}

// Walks write_ back to the published position. The consumer never reads past published_, so these
// slots can be changed without its knowledge, and handles of key-ons that will never play are
// destroyed here.
void VoiceCommandQueue::WithdrawUnpublished() {
    const uint64_t published = published_.load(std::memory_order_relaxed);
    while (write_ != published) {
        --write_;
        VoiceCommand& slot = slots_[write_ & (kCapacity - 1)];
        void* handle = slot.handle;
        slot.handle = nullptr;
        if (handle && slot.callback) slot.callback(handle);
    }
}

// ---- game side ---------------------------------------------------------------------

NativeVoiceEngine& GetNativeVoiceEngine() {
    static const std::unique_ptr<NativeVoiceEngine> engine = std::make_unique<NativeVoiceEngine>();
    return *engine;
}

NativeVoiceEngine::NativeVoiceEngine() = default;

NativeVoiceEngine::~NativeVoiceEngine() {
    // Frees the synthesizers installed in voices. Those still travelling in the ring are freed by
    // the queue's own destructor.
    for (RenderVoice& voice : voices_) {
        if (voice.synth && voice.destroy) voice.destroy(voice.synth);
        voice.synth = nullptr;
    }
}

void NativeVoiceEngine::PostVoiceCommand(uint32_t voice, const NativeVoiceParams& params) {
    CheckVoice(voice);
    GameSlot& slot = slots_[voice];
    // The path is only remembered here; it does not travel in the ring. A new path takes effect at
    // the next LoadVoiceInstrument, while the parameters reach the voice with this tick's
    // commands.
    slot.path = params.instrumentPath;
    slot.parameters = params.parameters;
    slot.shadow.TakeParams(params.parameters.envelope);
    VoiceCommand command;
    command.kind = VoiceCommandKind::SetParameters;
    command.voice = voice;
    command.parameters = params.parameters;
    Push(command);
}

void NativeVoiceEngine::SilenceVoice(uint32_t voice) {
    CheckVoice(voice);
    GameSlot& slot = slots_[voice];
    // The path, parameters and loaded path survive, so the voice can be keyed on again without
    // posting or loading them anew.
    slot.active = 0;
    slot.shadow.Clear();
    VoiceCommand command;
    command.kind = VoiceCommandKind::Silence;
    command.voice = voice;
    Push(command);
}

Core::Status NativeVoiceEngine::LoadVoiceInstrument(uint32_t voice) {
    // Silencing comes first, so a failed load leaves the voice silent and inactive rather than
    // still playing its old sound.
    SilenceVoice(voice);
    GameSlot& slot = slots_[voice];
    if (slot.path.empty() && !slot.parameters.noise && !slot.parameters.mode1010)
        return Core::MakeError("voice has no imported instrument");

    VoiceCommand command;
    command.kind = VoiceCommandKind::KeyOn;
    command.voice = voice;
    // The render side still holds the synthesizer for this file, so the key-on only restarts its
    // note and no file is read.
    if (slot.path == slot.loadedPath) {
        command.newSynth = 0;
    } else if (slot.path.empty()) {
        // A noise or mode1010 voice needs no instrument. A new synthesizer with a null handle
        // makes the render side give up its current one, which comes back in the slot.
        slot.loadedPath.clear();
        command.newSynth = 1;
    } else {
        const auto start = std::chrono::steady_clock::now();
        auto synth = std::make_unique<SfzSynth>();
        synth->SetSampleRate(48000.0f);
        synth->SetSamplesPerBlock(kBlockFrames);
        synth->SetNumVoices(1);
        synth->SetPreloadSize(0x40000);
        synth->SetVolume(0.0f);
        synth->SetWheelTable(FmWheel().values.data(), FmWheel().values.size());
        if (Core::Status loaded = synth->LoadFile(slot.path); !loaded) {
            // Forgetting the loaded path makes the next attempt read the file again instead of
            // taking the restart branch above.
            slot.loadedPath.clear();
            // The player's own cause follows the file name.
            return Core::MakeError(fmt::format("sfizz cannot load {}: {}", Core::PathToUtf8(slot.path), loaded.ErrorText()));
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        Core::LogFormat(LogLevel::Debug, "audio", "instrument load: voice={} duration_ms={} path={}", voice, ms,
                        Core::PathToUtf8(slot.path));
        slot.loadedPath = slot.path;
        command.newSynth = 1;
        // Ownership moves into the ring slot together with its destroy function. From here the
        // synthesizer is freed by Reclaim, by a withdrawal or by one of the destructors.
        command.handle = synth.release();
        command.callback = &DestroySfzSynth;
    }

    // The new serial marks older status words as belonging to an earlier note. Counting starts at
    // 1, so the initial status word, with serial 0, matches no key-on.
    slot.serial = ++keyOnSerial_;
    slot.shadow.Start(slot.parameters.envelope);
    slot.active = 1;
    command.serial = slot.serial;
    Push(command);
    return {};
}

void NativeVoiceEngine::KeyOffVoice(uint32_t voice) {
    CheckVoice(voice);
    EnvelopeState& shadow = slots_[voice].shadow;
    // The render side makes the same test in ApplyVoiceCommand, so both envelopes enter release
    // alike. A second key-off does not restart a release already under way.
    if (shadow.phase != kEnvelopeRelease && shadow.phase != kEnvelopeOff) {
        shadow.phase = kEnvelopeRelease;
        shadow.counter = 0;
    }
    VoiceCommand command;
    command.kind = VoiceCommandKind::KeyOff;
    command.voice = voice;
    Push(command);
}

void NativeVoiceEngine::SetVoiceRelease(uint32_t voice, const EnvelopePhase& release) {
    CheckVoice(voice);
    // The ring has no command for a single phase, so the voice's last posted parameters are sent
    // again in full with only the release replaced.
    NativeVoiceParams params{slots_[voice].path, slots_[voice].parameters};
    params.parameters.envelope.phases[kEnvelopeRelease] = release;
    PostVoiceCommand(voice, params);
}

void NativeVoiceEngine::SetNativeNoiseClock(uint32_t clock) {
    if (clock >= 64) FatalAudioError(fmt::format("invalid native noise clock {}", clock));
    VoiceCommand command;
    command.kind = VoiceCommandKind::NoiseClock;
    command.noiseClock = clock;
    Push(command);
}

void NativeVoiceEngine::SetNativeReverbControls(const ReverbControls& controls, bool reset) {
    // The render side applies these controls unchecked, so bad values must be stopped here.
    if (controls.preset >= kReverbPresetCount || !std::isfinite(controls.leftDepth) ||
        !std::isfinite(controls.rightDepth))
        FatalAudioError("invalid native reverb controls");
    VoiceCommand command;
    command.kind = VoiceCommandKind::ReverbControls;
    command.reverbControls = controls;
    command.reverbReset = reset ? 1 : 0;
    Push(command);
}

void NativeVoiceEngine::SetNativeOutputMono(bool mono) {
    VoiceCommand command;
    command.kind = VoiceCommandKind::OutputMono;
    command.mono = mono ? 1 : 0;
    Push(command);
}

// Takes effect without a publish: the render side notices the new generation at its next drain,
// then silences the voices and restores default noise, reverb and mono settings. Settings wanted
// after a reset must therefore be posted again.
void NativeVoiceEngine::ResetNativeVoices() {
    for (GameSlot& slot : slots_) slot = GameSlot{};
    // Withdrawn before the generation advances. Commands already published cannot be taken back;
    // their older stamp makes the render side skip them.
    queue_.WithdrawUnpublished();
    queue_.AdvanceGeneration();
}

void NativeVoiceEngine::AdvanceShadowEnvelopes() {
    for (GameSlot& slot : slots_) {
        // Suspended voices stand still here as they do in RenderBlock, so the shadow does not run
        // ahead of the real envelope.
        if (!slot.active || slot.parameters.suspended) continue;
        AdvanceEnvelopeFrames(slot.shadow, kBlockFrames);
    }
    VoiceCommand marker;
    marker.kind = VoiceCommandKind::BlockMarker;
    Push(marker);
    queue_.Publish();
}

int NativeVoiceEngine::GetVoiceEnvelopeLevel(uint32_t voice) const {
    CheckVoice(voice);
    const GameSlot& slot = slots_[voice];
    if (!slot.active) return 0;
    const uint64_t status = VoiceStatus(voice);
    // A matching serial means the render side has started this very note, so its level is the true
    // one. Otherwise the word describes an earlier note, and the shadow level stands in.
    if ((status >> 16) == (slot.serial & kSerialMask)) return static_cast<int>(status & 0x7FFF);
    return slot.shadow.level;
}

bool NativeVoiceEngine::IsVoiceSounding(uint32_t voice) const {
    CheckVoice(voice);
    const GameSlot& slot = slots_[voice];
    if (!slot.active) return false;
    const uint64_t status = VoiceStatus(voice);
    // Only a word for the current note can say that it ended. A key-on still waiting in the ring
    // counts as sounding, so a caller does not take a fresh note for a finished one.
    if ((status >> 16) == (slot.serial & kSerialMask) && !(status & 0x8000)) return false;
    return true;
}

// ---- render side -------------------------------------------------------------------

float PitchWheelForRatio(float ratio) {
    // Ratio 2 is 1200 cents and gives about 0.083; ratio 0.5 gives the negative of that. Callers
    // pass ratios above 0, since the logarithm of a negative number is not a number and clamping
    // would not repair it.
    const float value = std::log2(ratio) * 1200.0f / 14400.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

void NativeVoiceEngine::DrainCommands() {
    VoiceCommandQueue& q = queue_;
    const uint64_t producer = q.producerGeneration_.load(std::memory_order_acquire);
    uint64_t applied = q.appliedGeneration_.load(std::memory_order_relaxed);
    // The applied generation starts at 0 and the producer's at 1, so the first drain also takes
    // this path. Synthesizers are only silenced, not freed, because destroying them is left to the
    // game side.
    if (producer != applied) {
        for (RenderVoice& voice : voices_) {
            if (voice.synth) static_cast<SfzSynth*>(voice.synth)->AllSoundOff();
            voice.parameters = VoiceParameters{};
            voice.envelope.Clear();
            voice.active = 0;
        }
        applied = producer;
        q.appliedGeneration_.store(applied, std::memory_order_release);
        noise_ = NoiseGenerator{};
        reverb_.SetControls(ReverbControls{}, true);
        mono_ = 0;
    }

    const uint64_t published = q.published_.load(std::memory_order_acquire);
    uint64_t read = q.read_.load(std::memory_order_relaxed);
    uint64_t markers = 0;
    while (read != published) {
        VoiceCommand& slot = q.slots_[read & (VoiceCommandQueue::kCapacity - 1)];
        // The reset came after the generation was read above. The command stays in the ring until
        // the next drain has performed that reset.
        if (slot.generation > applied) break;
        ++read;
        const bool marker = slot.kind == VoiceCommandKind::BlockMarker;
        markers += marker ? 1 : 0;
        // Stale commands are passed over but their markers are still counted, and they do not end
        // the drain. With three stale ticks ahead of one current tick, a single drain consumes all
        // four and applies only the last. A skipped key-on keeps its handle in the slot, where
        // Reclaim destroys it.
        if (slot.generation != applied) continue;
        if (marker) break;
        ApplyVoiceCommand(slot);
    }
    if (markers) q.drainedTicks_.fetch_add(markers, std::memory_order_release);
    // Hands the slots back to the game side, so it must follow the last access to them, including
    // the handle swaps.
    q.read_.store(read, std::memory_order_release);
}

void NativeVoiceEngine::ApplyVoiceCommand(VoiceCommand& command) {
    const uint32_t index = static_cast<uint32_t>(command.voice);
    switch (command.kind) {
        case VoiceCommandKind::SetParameters: {
            if (index >= kVoiceCount) return;
            RenderVoice& voice = voices_[index];
            voice.parameters = command.parameters;
            voice.envelope.TakeParams(command.parameters.envelope);
            if (voice.active && voice.synth && voice.parameters.pitchRatio > 0.0f)
                static_cast<SfzSynth*>(voice.synth)->HdPitchWheel(0, PitchWheelForRatio(voice.parameters.pitchRatio));
            return;
        }
        case VoiceCommandKind::KeyOn: {
            if (index >= kVoiceCount) return;
            RenderVoice& voice = voices_[index];
            if (command.newSynth) {
                // The swap leaves the replaced synthesizer and its own destroy function in the
                // slot, so nothing is freed on the render side.
                std::swap(voice.destroy, command.callback);
                std::swap(voice.synth, command.handle);
            }
            if (auto* synth = static_cast<SfzSynth*>(voice.synth)) {
                synth->AllSoundOff();
                // The wheel is set before the note starts so that its first frame already has the
                // right pitch. The note is always key 60 at velocity 127; pitch comes from the
                // wheel and loudness from the envelope and volumes.
                if (voice.parameters.pitchRatio > 0.0f)
                    synth->HdPitchWheel(0, PitchWheelForRatio(voice.parameters.pitchRatio));
                synth->NoteOn(0, 60, 127);
            }
            // Without this, a note whose first frames are not rendered would hold the last sample
            // of the previous note.
            voice.heldLeft = voice.heldRight = 0.0f;
            voice.envelope.Start(voice.parameters.envelope);
            voice.serial = command.serial;
            voice.active = 1;
            return;
        }
        case VoiceCommandKind::KeyOff: {
            if (index >= kVoiceCount) return;
            EnvelopeState& envelope = voices_[index].envelope;
            if (envelope.phase != kEnvelopeRelease && envelope.phase != kEnvelopeOff) {
                envelope.phase = kEnvelopeRelease;
                envelope.counter = 0;
            }
            return;
        }
        case VoiceCommandKind::Silence: {
            if (index >= kVoiceCount) return;
            RenderVoice& voice = voices_[index];
            if (voice.synth) static_cast<SfzSynth*>(voice.synth)->AllSoundOff();
            voice.envelope.Clear();
            voice.active = 0;
            return;
        }
        case VoiceCommandKind::NoiseClock:
            noise_.clock = static_cast<int32_t>(command.noiseClock & 63);
            return;
        case VoiceCommandKind::ReverbControls:
            reverb_.SetControls(command.reverbControls, command.reverbReset != 0);
            return;
        case VoiceCommandKind::OutputMono:
            mono_ = command.mono;
            return;
        default:
            return;
    }
}

void NativeVoiceEngine::RenderVoiceSynth(RenderVoice& voice, const float* modulator, float* left, float* right,
                                         bool fm) {
    auto* synth = static_cast<SfzSynth*>(voice.synth);
    if (!synth || voice.parameters.mode1010) {
        std::fill(left, left + kBlockFrames, 0.0f);
        std::fill(right, right + kBlockFrames, 0.0f);
        return;
    }
    bool marked[kBlockFrames];
    uint16_t steps[kBlockFrames];
    int count = 0;
    const float ratio = voice.parameters.pitchRatio;
    // Without modulation the block is all or nothing: a ratio of 0 or less renders no frame and
    // the voice repeats its held sample.
    if (!fm) {
        const bool play = ratio > 0.0f;
        if (play) synth->HdPitchWheel(0, PitchWheelForRatio(ratio));
        std::fill(marked, marked + kBlockFrames, play);
        count = play ? kBlockFrames : 0;
    } else {
        // Pitch is fixed point, with 4096 meaning the original speed. For ratio 1 and a modulator
        // of 0.5, base is 4096, m is 16384, factor is 49152 and the step is 6144, or 1.5 times the
        // speed. A modulator of 0 gives step 4096, and -1 gives step 0.
        const int64_t base = static_cast<int64_t>(ratio * 4096.0f);
        for (int i = 0; i < kBlockFrames; ++i) {
            const int64_t m = static_cast<int64_t>(std::clamp(modulator[i], -1.0f, 1.0f) * 32768.0f);
            const int64_t factor = m >= 0x8000 ? 0xFFFF : (m < -0x7FFF ? 0 : m + 0x8000);
            const int64_t p = base * factor;
            // The cap keeps the step inside the wheel table, whose last index is 0x4000, four
            // times the original speed.
            const int64_t step = p >= 0x20008000 ? 0x4000 : p / 32768;
            marked[i] = step > 0;
            if (marked[i]) steps[count++] = static_cast<uint16_t>(step);
        }
    }

    // A frame whose step is 0 is not rendered: the voice holds its last sample. When
    // every frame plays, the synthesizer writes the block in place.
    const bool whole = count == kBlockFrames;
    float renderedLeft[kBlockFrames];
    float renderedRight[kBlockFrames];
    float* toLeft = whole ? left : renderedLeft;
    float* toRight = whole ? right : renderedRight;
    if (count > 0) {
        if (fm) synth->RenderBlockWithWheelIndex(toLeft, toRight, steps, count);
        else synth->RenderBlock(toLeft, toRight, count);
    }
    if (whole) {
        voice.heldLeft = left[kBlockFrames - 1];
        voice.heldRight = right[kBlockFrames - 1];
        return;
    }
    // The synthesizer rendered only the playing frames, packed together, so its playback pauses
    // during held ones. With 50 held frames it advances by 150, and this loop spreads those
    // samples back to their places.
    int next = 0;
    for (int i = 0; i < kBlockFrames; ++i) {
        if (marked[i]) {
            voice.heldLeft = renderedLeft[next];
            voice.heldRight = renderedRight[next];
            ++next;
        }
        left[i] = voice.heldLeft;
        right[i] = voice.heldRight;
    }
}

float NativeVoiceEngine::RenderBlock(float* out) {
    DrainCommands();

    std::fill(out, out + kBlockSamples, 0.0f);
    float reverbIn[kBlockSamples] = {};
    float noise[kBlockFrames];
    float modulator[kBlockFrames] = {};  // previous voice's output
    float nextModulator[kBlockFrames];
    float left[kBlockFrames];
    float right[kBlockFrames];

    // Noise is drawn for every block, used or not, so the generator keeps its pace, and all noise
    // voices share the same samples.
    for (int i = 0; i < kBlockFrames; ++i) noise[i] = noise_.Next();

    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        RenderVoice& voice = voices_[v];
        const VoiceParameters& p = voice.parameters;
        if (!voice.active || p.suspended) {
            // An inactive or suspended voice modulates nothing, so a following modulated voice
            // plays at its plain ratio instead of following an older voice.
            std::fill(modulator, modulator + kBlockFrames, 0.0f);
            continue;
        }
        // Voice 0 has no predecessor and is never modulated. A noise voice ignores the
        // synthesizer's output, so its pitch need not be modulated either.
        RenderVoiceSynth(voice, modulator, left, right, v > 0 && p.fm && !p.noise);
        const float* sourceLeft = p.noise ? noise : left;
        const float* sourceRight = p.noise ? noise : right;
        const float leftVolume = p.leftVolume;
        const float rightVolume = p.rightVolume;
        float gains[kBlockFrames];
        EnvelopeState& envelope = voice.envelope;
        if (envelope.phase >= kEnvelopeOff || envelope.phases[envelope.phase].hold) {
            // A held or finished envelope stands still for the whole block; only the
            // rate accumulator moves on.
            envelope.rateAccumulator = (envelope.rateAccumulator + kBlockFrames * 44100) % 48000;
            std::fill(gains, gains + kBlockFrames, static_cast<float>(envelope.level) / 32768.0f);
        } else {
            int32_t levels[kBlockFrames];
            AdvanceEnvelopeFrames(envelope, kBlockFrames, levels);
            for (int i = 0; i < kBlockFrames; ++i) gains[i] = static_cast<float>(levels[i]) / 32768.0f;
        }
        for (int i = 0; i < kBlockFrames; ++i) {
            const float l = sourceLeft[i] * gains[i];
            const float r = sourceRight[i] * gains[i];
            // Taken after the envelope but before the volumes, so a voice with both volumes at 0
            // can still modulate the next one.
            nextModulator[i] = (l + r) * 0.5f;
            out[2 * i] += l * leftVolume;
            out[2 * i + 1] += r * rightVolume;
        }
        if (p.reverb) {
            for (int i = 0; i < kBlockFrames; ++i) {
                reverbIn[2 * i] += sourceLeft[i] * gains[i] * leftVolume;
                reverbIn[2 * i + 1] += sourceRight[i] * gains[i] * rightVolume;
            }
        }
        std::copy(nextModulator, nextModulator + kBlockFrames, modulator);

        auto* synth = static_cast<SfzSynth*>(voice.synth);
        // A note ends when its envelope is off or its instrument has run out. The second test is
        // left out for noise and mode1010 voices, whose sound does not come from the synthesizer.
        if (voice.envelope.phase == kEnvelopeOff ||
            (synth && !p.noise && !p.mode1010 && synth->NumActiveVoices() == 0)) {
            if (synth) synth->AllSoundOff();
            voice.active = 0;
        }
    }

    // No send into a reverb holding nothing: its output is its silence, computed or not.
    const bool quiet = std::all_of(reverbIn, reverbIn + kBlockSamples,
                                   [](float v) { return std::bit_cast<uint32_t>(v) == 0; }) &&
                       reverb_.StateIsSilent();
    const StereoFrame silence = reverb_.SilentOutput();
    if (quiet) reverb_.SkipSilentFrames(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
        const StereoFrame wet = quiet ? silence : reverb_.ProcessFrame({reverbIn[2 * i], reverbIn[2 * i + 1]});
        float l = out[2 * i] + wet.left;
        float r = out[2 * i + 1] + wet.right;
        // Mono is formed after the reverb is added, so the wet signal is folded too: 0.6 and 0.2
        // both become 0.4.
        if (mono_) l = r = (l + r) * 0.5f;
        out[2 * i] = std::clamp(l, -1.0f, kMaxOutputSample);
        out[2 * i + 1] = std::clamp(r, -1.0f, kMaxOutputSample);
    }

    for (uint32_t v = 0; v < kVoiceCount; ++v) {
        const RenderVoice& voice = voices_[v];
        const uint64_t level = voice.active ? static_cast<uint64_t>(voice.envelope.level & 0x7FFF) : 0;
        const uint64_t active = voice.active ? 0x8000 : 0;
        // Serial, active bit and level go out in one atomic store, so a reader cannot pair one
        // note's level with another's serial. Serial 5, active, at level 0x7FFF is stored as
        // 0x5FFFF.
        status_[v].store(((voice.serial & kSerialMask) << 16) | active | level, std::memory_order_release);
    }
    return out[kBlockSamples - 1];
}

}  // namespace OV::Audio
