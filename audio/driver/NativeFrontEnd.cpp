/*
 * Keeps a parameter record for each voice and turns driver calls into posts to the voice engine.
 * The setters change part of a record and then mostly post it whole, so fields they leave alone go
 * out again with their last values. Notes take two steps: the record is posted first, then the
 * instrument is loaded by voice number. Bank installs fill the slot paths that sequencer updates
 * copy into the records. RenderNativeTick runs once per sound tick and moves the engine and the
 * output on by one block.
 */
#include "audio/driver/NativeFrontEnd.h"

#include "audio/AudioSeams.h"
#include "audio/Fatal.h"
#include "audio/NativeMixOutput.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/XaPlayback.h"
#include "audio/driver/RoomStream.h"
#include "audio/formats/BankFiles.h"
#include "content/ContentStore.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

// The driver's own copy of what was last sent. Writing a field here has no effect on the engine
// until something posts the record.
std::array<NativeVoiceParams, kVoiceCount> g_NativeVoiceParams{};
std::array<uint32_t, kVoiceCount> g_NativeVoiceInstrument{};
std::array<std::filesystem::path, kInstrumentSlots> g_InstrumentSfzPaths{};
// Keyed by bank id. An entry stays until ResetNativeFrontEnd, so a bank.json changed on disk is
// not read again before that.
std::map<uint32_t, DecodedWaveBank> g_NativeBankCache;
std::atomic<int32_t> g_SoundTransferStatus{0};
ReverbControls g_ReverbControls{};
// Counts rendered frames, one block per tick, and serves as the time stamp in the note-on log
// lines. ResetNativeFrontEnd leaves it running.
uint64_t g_NativeSampleCounter = 0;
std::array<NativeInstrument, kInstrumentSlots> g_NativeInstrumentTable{};

namespace {

uint32_t g_RememberedMono = 0;
float g_ScratchBlock[kBlockSamples];

uint32_t CheckVoice(uint32_t voice) {
    if (voice >= kVoiceCount) FatalAudioError(fmt::format("invalid sequencer voice {}", voice));
    return voice;
}

void Observe(FrontEndPost kind, uint32_t voice) {
    if (const FrontEndObserver observer = g_AudioSeams.frontEndObserver) observer(kind, voice, g_NativeVoiceParams[voice]);
}

void Post(uint32_t voice) {
    GetNativeVoiceEngine().PostVoiceCommand(voice, g_NativeVoiceParams[voice]);
    Observe(FrontEndPost::Voice, voice);
}

// A scale of 0 means unscaled, not silent; otherwise 128 is unity. Value 0x2000 with scale 64
// becomes 0x1000, which gives 0.25, while scale 0 gives 0.5. Bit 14 is the sign, so 0x4000 comes
// out as -1.0. The product is 64 bits wide so that it cannot wrap before the shift.
float VolumeRatio(uint32_t value, uint32_t scale) {
    const uint32_t v = scale != 0 ? static_cast<uint32_t>((uint64_t{value} * scale) >> 7) : value;
    return static_cast<float>(Signed15(v)) / 16384.0f;
}

// Reads little-endian byte by byte, so p needs no alignment.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

}  // namespace

// Rebuilds pitch, volumes, envelope and instrument path from the channel. The noise, fm and reverb
// flags are not touched, so they keep what the mode setters stored.
void UpdateSequencerVoice(SequenceChannel& channel) {
    const uint32_t voice = CheckVoice(channel.voice);
    const uint32_t instrument = channel.instrument;
    if (instrument >= kInstrumentSlots) FatalAudioError(fmt::format("invalid instrument {}", instrument));
    NativeVoiceParams& params = g_NativeVoiceParams[voice];
    params.instrumentPath = g_InstrumentSfzPaths[instrument];
    // 0x1000 is the unchanged pitch: 0x1000 / 4096 gives 1.0, and the cap of 0x4000 limits the
    // ratio to 4.0.
    params.parameters.pitchRatio = static_cast<float>(std::min<uint32_t>(channel.outputPitch, 0x4000)) / 4096.0f;
    const uint32_t scale = channel.volumeScale;
    params.parameters.leftVolume = VolumeRatio(static_cast<uint16_t>(channel.outputLeft), scale);
    params.parameters.rightVolume = VolumeRatio(static_cast<uint16_t>(channel.outputRight), scale);
    params.parameters.envelope = DecodeEnvelopeWords(channel.envelope1, channel.envelope2);
    params.parameters.mode1010 = channel.sampleAddress == 0x1010 ? 1 : 0;
    g_NativeVoiceInstrument[voice] = instrument;
    Post(voice);
    // Cleared only after the post, when the channel's pending changes have reached the engine.
    channel.updateFlags = 0;
}

// Bit n of the mask starts voice n. Only the voice number is passed on, so the record with the
// instrument path must have been posted before. A voice whose instrument fails to load is logged
// and the loop goes on with the others.
void KeyOnNativeVoices(uint32_t mask) {
    NativeVoiceEngine& engine = GetNativeVoiceEngine();
    for (uint32_t voice = 0; voice < kVoiceCount; ++voice) {
        if (!(mask & (1u << voice))) continue;
        Observe(FrontEndPost::KeyOn, voice);
        const Core::Status status = engine.LoadVoiceInstrument(voice);
        const VoiceParameters& p = g_NativeVoiceParams[voice].parameters;
        if (status) {
            LogFormat(LogLevel::Info, "audio", "note-on sample={} voice={} instrument={} rate={} noise={} fm={} reverb={}",
                      g_NativeSampleCounter, voice, g_NativeVoiceInstrument[voice], p.pitchRatio, p.noise, p.fm,
                      p.reverb);
        } else {
            LogFormat(LogLevel::Error, "audio", "voice {} instrument {}: {}", voice, g_NativeVoiceInstrument[voice],
                      status.ErrorText());
        }
    }
}

void KeyOffNativeVoices(uint32_t mask) {
    for (uint32_t voice = 0; voice < kVoiceCount; ++voice)
        if (mask & (1u << voice)) {
            GetNativeVoiceEngine().KeyOffVoice(voice);
            Observe(FrontEndPost::KeyOff, voice);
        }
}

// Packs shift and mode into the upper envelope word and decodes it, so the phase is built by the
// same rules as a sequencer voice's. Mode 7 with shift 10 sets bit 5 and gives 42; mode 3 leaves
// bit 5 clear and gives 10. Only the release phase goes to the engine here, not the whole record.
void SetNativeVoiceRelease(uint32_t voice, uint32_t releaseShift, uint32_t releaseMode) {
    CheckVoice(voice);
    const uint16_t upper = static_cast<uint16_t>(((releaseMode >> 2) << 5) | (releaseShift & 31));
    const EnvelopePhase release = DecodeEnvelopeWords(0, upper).phases[kEnvelopeRelease];
    g_NativeVoiceParams[voice].parameters.envelope.phases[kEnvelopeRelease] = release;
    GetNativeVoiceEngine().SetVoiceRelease(voice, release);
}

void SetNativeVoiceAttack(uint32_t voice, uint32_t rate, uint32_t mode) {
    CheckVoice(voice);
    // Bit 2 of the mode, the exponential flag, lands in bit 15 and the rate in bits 8 to 14. Mode
    // 5 with rate 16 gives 0x9000, mode 1 gives 0x1000.
    const uint16_t lower = static_cast<uint16_t>(((mode & 4) << 13) | ((rate & 127) << 8));
    // The decoder returns a whole envelope, but only the attack is copied, because the other
    // phases come from zero bits and would overwrite the voice's real ones.
    g_NativeVoiceParams[voice].parameters.envelope.phases[kEnvelopeAttack] =
        DecodeEnvelopeWords(lower, 0).phases[kEnvelopeAttack];
    Post(voice);
}

void SetNativeVoiceSustain(uint32_t voice, uint32_t rate, uint32_t mode) {
    CheckVoice(voice);
    // Bit 15 selects exponential and bit 14 falling, taken from mode bits 2 and 1. With rate 16,
    // mode 1 gives 0x0400, mode 3 gives 0x4400 and mode 7 gives 0xC400.
    const uint16_t upper = static_cast<uint16_t>((((mode >> 1) & 3) << 14) | ((rate & 127) << 6));
    g_NativeVoiceParams[voice].parameters.envelope.phases[kEnvelopeSustain] =
        DecodeEnvelopeWords(0, upper).phases[kEnvelopeSustain];
    Post(voice);
}

void SetNativeVoiceVolume(uint32_t voice, uint32_t left, uint32_t right, uint32_t scale) {
    CheckVoice(voice);
    g_NativeVoiceParams[voice].parameters.leftVolume = VolumeRatio(left, scale);
    g_NativeVoiceParams[voice].parameters.rightVolume = VolumeRatio(right, scale);
    Post(voice);
}

void SetNativeVoicePitch(uint32_t voice, int32_t pitch) {
    CheckVoice(voice);
    // Negative pitches become 0 instead of wrapping to a large ratio; 0x800 gives 0.5.
    g_NativeVoiceParams[voice].parameters.pitchRatio = static_cast<float>(std::clamp(pitch, 0, 0x4000)) / 4096.0f;
    Post(voice);
}

namespace {
// The mask is the complete set, not an addition: mask 5 turns the flag on for voices 0 and 2 and
// off for the rest. Voices whose flag already matches are not posted again.
void SetModeVoices(uint32_t mask, uint8_t VoiceParameters::*flag) {
    for (uint32_t voice = 0; voice < kVoiceCount; ++voice) {
        const uint8_t on = (mask >> voice) & 1;
        uint8_t& current = g_NativeVoiceParams[voice].parameters.*flag;
        if (current == on) continue;
        current = on;
        Post(voice);
    }
}
}  // namespace

void SetNativeNoiseVoices(uint32_t mask) { SetModeVoices(mask, &VoiceParameters::noise); }
// Bit 0 is dropped, so voice 0 does not get the fm flag this way: mask 7 marks voices 1 and 2.
void SetNativeFmVoices(uint32_t mask) { SetModeVoices(mask & ~1u, &VoiceParameters::fm); }
void SetNativeReverbVoices(uint32_t mask) { SetModeVoices(mask, &VoiceParameters::reverb); }

// Changes a single voice, but the next SetNativeReverbVoices call decides by its own mask. A
// lasting change therefore has to be in the driver's masks too, as SetRoomStreamReverb does with
// streamReverbVoices.
void SetNativeVoiceReverb(uint32_t voice, int32_t on) {
    CheckVoice(voice);
    g_NativeVoiceParams[voice].parameters.reverb = on != 0;
    Post(voice);
}

void SetNoiseClock(int32_t clock) {
    GetNativeVoiceEngine().SetNativeNoiseClock(static_cast<uint32_t>(std::clamp(clock, 0, 63)));
}

uint32_t GetNativeReverbPreset() { return g_ReverbControls.preset; }

// Selecting a preset also sets both depths to 0, so a caller must call SetReverbDepth afterwards
// to get them back. This is the one place that passes true to the engine's reverb update; depth
// and enable changes pass false.
void SetReverbPreset(uint32_t preset) {
    if (preset > 9) FatalAudioError(fmt::format("invalid reverb preset {}", preset));
    g_ReverbControls.preset = preset;
    g_ReverbControls.leftDepth = 0.0f;
    g_ReverbControls.rightDepth = 0.0f;
    GetNativeVoiceEngine().SetNativeReverbControls(g_ReverbControls, true);
    LogFormat(LogLevel::Info, "audio", "reverb preset {}", preset);
}

void SetReverbDepth(int32_t left, int32_t right) {
    // Takes the low 16 bits as a signed fraction: 0x4000 is 0.5 and 0x8000 is -1.0.
    g_ReverbControls.leftDepth = static_cast<float>(static_cast<int16_t>(left & 0xFFFF)) / 32768.0f;
    g_ReverbControls.rightDepth = static_cast<float>(static_cast<int16_t>(right & 0xFFFF)) / 32768.0f;
    GetNativeVoiceEngine().SetNativeReverbControls(g_ReverbControls, false);
}

void SetReverbEnabled(uint32_t on) {
    if (on >= 2) FatalAudioError(fmt::format("invalid reverb enable {}", on));
    g_ReverbControls.enabled = static_cast<uint8_t>(on);
    GetNativeVoiceEngine().SetNativeReverbControls(g_ReverbControls, false);
}

int32_t GetNativeVoiceEnvelope(uint32_t voice) {
    return GetNativeVoiceEngine().GetVoiceEnvelopeLevel(CheckVoice(voice));
}

int32_t GetNativeVoiceStatus(uint32_t voice) {
    return GetNativeVoiceEngine().IsVoiceSounding(CheckVoice(voice)) ? 1 : 0;
}

// Posts and starts a voice in one call, returning 1 when it started and 0 when the asset failed to
// load.
int32_t StartStreamVoice(uint32_t voice, std::string_view assetPath, float pitch, uint32_t left, uint32_t right,
                         int32_t reverb) {
    CheckVoice(voice);
    NativeVoiceParams& params = g_NativeVoiceParams[voice];
    // Starts from a blank record so that noise, fm or envelope settings of the voice's previous
    // user do not carry over.
    params = NativeVoiceParams{};
    // The path text is UTF-8. Going through u8string keeps non-ASCII names intact where the
    // platform's narrow encoding is something else.
    params.instrumentPath = std::filesystem::path(std::u8string(assetPath.begin(), assetPath.end()));
    params.parameters.pitchRatio = pitch;
    params.parameters.leftVolume = static_cast<float>(Signed15(left)) / 16384.0f;
    params.parameters.rightVolume = static_cast<float>(Signed15(right)) / 16384.0f;
    params.parameters.reverb = reverb != 0;
    params.parameters.envelope = DecodeEnvelopeWords(0x00FF, 0x1FC6);
    // The post must come before the load, which is given only the voice number.
    Post(voice);
    const Core::Status status = GetNativeVoiceEngine().LoadVoiceInstrument(voice);
    if (!status) {
        LogFormat(LogLevel::Error, "audio", "stream voice {}: {}", voice, status.ErrorText());
        return 0;
    }
    LogFormat(LogLevel::Info, "audio", "stream-note-on sample={} voice={} asset={}", g_NativeSampleCounter, voice,
              assetPath);
    return 1;
}

void RenderNativeTick() {
    // XA plays at the driver's CD volume (its upper half) and output mode.
    SetXaVolumeSource(static_cast<int16_t>(static_cast<uint32_t>(g_SoundDriver.cdVolume) >> 16),
                      (g_SoundDriver.status.word1 & 2) != 0);
    PublishXaVolume();
    const uint32_t mono = (g_SoundDriver.status.word1 >> 1) & 1;
    NativeVoiceEngine& engine = GetNativeVoiceEngine();
    // The engine is told about the output mode only when it changes, not on each tick.
    if (mono != g_RememberedMono) {
        engine.SetNativeOutputMono(mono != 0);
        g_RememberedMono = mono;
        LogFormat(LogLevel::Info, "audio", "native output mode: {}", mono ? "mono" : "stereo");
    }
    engine.AdvanceShadowEnvelopes();
    g_NativeSampleCounter += kBlockFrames;
    NativeMixOutput* output = GetNativeMixOutput();
    if (output == nullptr || !output->IsOpen()) {
        // With no open output the block is rendered and dropped, so the engine is still driven
        // once per tick without a device.
        engine.RenderBlock(g_ScratchBlock);
    } else if (output->DemandMode()) {
        // In demand mode no block is rendered here; the output gets the engine as its renderer.
        // The attach is repeated each tick, so an output opened later is also covered, and it must
        // succeed before SubmitRendered.
        const Core::Status attached = output->AttachRenderer(&engine);
        if (!attached) FatalAudioError(fmt::format("starting native renderer: {}", attached.ErrorText()));
        output->SubmitRendered();
    } else {
        engine.RenderBlock(g_ScratchBlock);
        output->Push(g_ScratchBlock, kBlockSamples);
    }
}

bool IsNativeOutputOpen() {
    const NativeMixOutput* output = GetNativeMixOutput();
    return output != nullptr && output->IsOpen();
}

void ResetNativeFrontEnd() {
    // Goes first because stopping a stream still edits and posts voice records, which the steps
    // below then clear.
    ResetRoomStream();
    StopXaPlayback();
    GetNativeVoiceEngine().ResetNativeVoices();
    for (auto& path : g_InstrumentSfzPaths) path.clear();
    g_NativeBankCache.clear();
    for (auto& params : g_NativeVoiceParams) params = NativeVoiceParams{};
    g_NativeVoiceInstrument.fill(0);
    g_ReverbControls = ReverbControls{};
    g_RememberedMono = 0;
    if (NativeMixOutput* output = GetNativeMixOutput(); output != nullptr && output->IsOpen()) output->Reset();
}

// Uses three header fields: the magic at 0, the bank id at 4 and the instrument count at 28. The
// instrument data itself comes from the converted bank in the content store. Each exit sets
// g_SoundTransferStatus to match the return value.
int32_t InstallNativeBank(const uint8_t* bank, uint32_t firstSlot, uint32_t baseAddress, uint32_t) {
    if (bank == nullptr) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "null bank source");
        g_SoundTransferStatus.store(-1, std::memory_order_release);
        return -1;
    }
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (ReadU32(bank) != QuavSequence::kMagic || store == nullptr) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "bank requires an QUAV header and an open data store");
        g_SoundTransferStatus.store(-1, std::memory_order_release);
        return -1;
    }
    const uint32_t bankId = ReadU32(bank + 4);
    auto found = g_NativeBankCache.find(bankId);
    if (found == g_NativeBankCache.end()) {
        Core::Result<DecodedWaveBank> loaded = LoadBankJson(store->Root(), bankId);
        if (!loaded) {
            LogFormat(LogLevel::Error, "audio", "{}", loaded.ErrorText());
            g_SoundTransferStatus.store(-1, std::memory_order_release);
            return -1;
        }
        found = g_NativeBankCache.emplace(bankId, std::move(*loaded)).first;
    }
    const DecodedWaveBank& cached = found->second;
    const size_t n = cached.instruments.size();
    // Checking firstSlot first keeps the subtraction from wrapping. With 256 slots, firstSlot 250
    // leaves room for 6, so a bank of 7 is refused. The test runs before the loop, so a refused
    // bank leaves the slots as they were.
    if (firstSlot >= kInstrumentSlots || n > kInstrumentSlots - firstSlot || n != ReadU32(bank + 28)) {
        LogFormat(LogLevel::Error, "audio", "bank {} has an invalid destination/count", bankId);
        // A waiter must not see a transfer that never ends, nor a success.
        g_SoundTransferStatus.store(-1, std::memory_order_release);
        return -1;
    }
    for (size_t i = 0; i < n; ++i) {
        const BankInstrument& in = cached.instruments[i];
        const size_t slot = firstSlot + i;
        g_NativeInstrumentTable[slot] = {in.sampleOffset + baseAddress, in.loopOffset + baseAddress, in.fineTune,
                                         in.rootNote,                   in.adsrLower,               in.adsrUpper};
        // An unavailable instrument gets an empty path, so the slot does not go on playing the
        // previous bank's sample.
        g_InstrumentSfzPaths[slot] =
            in.available ? BankInstrumentSfzPath(store->Root(), bankId, static_cast<uint32_t>(i)) : std::filesystem::path{};
    }
    // Stored after the tables are filled, with release order, so a thread that reads 0 with
    // acquire order also sees the new slots.
    g_SoundTransferStatus.store(0, std::memory_order_release);
    LogFormat(LogLevel::Info, "audio", "native bank {}: instruments {}..{}", bankId, firstSlot,
              firstSlot + static_cast<uint32_t>(n) - 1);
    return 0;
}

// Returns 0 for a match and 1 for null or a wrong magic, so the result must not be read as a
// boolean success.
int32_t CheckQuavHeader(const uint8_t* data) {
    return data != nullptr && ReadU32(data) == QuavSequence::kMagic ? 0 : 1;
}

// An unchanged preset returns early, which keeps the current depths and enable state. Otherwise
// reverb is off during the swap and ends up enabled with both depths at 0.
void SetReverbPresetIfChanged(uint32_t preset) {
    if (GetNativeReverbPreset() == preset) return;
    SetReverbEnabled(0);
    SetReverbPreset(preset);
    SetReverbEnabled(1);
}

}  // namespace OV::Audio
