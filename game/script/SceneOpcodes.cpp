/*
 * Runs the part of the event script that acts on the scene around the actors: scanline waves,
 * transitions, effects, room state, weather, sound and music. A handler reads its operands from
 * the bytes after pc[0] and returns kContinue, kRetry or kYield; those that return kRetry expect
 * to be entered again with the same operands. What must outlive such a pass sits in g_EventScene,
 * g_EventInterpreter and g_FlowOpcodes. Fades and weather sweeps are only set up by their opcodes,
 * then moved on by the Step functions. Two tables at the end bind handlers to opcode numbers and
 * to console addresses.
 */
#include "game/script/SceneOpcodes.h"

#include "audio/driver/SoundApi.h"
#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/MenuStatus.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: event scripts set stances, use items and launch effects; combat
// fires the room's triggers and hands the field to events.
#include "game/combat/EffectLaunches.h"  // calls BeginScriptEffect, CanLaunchEffectPhaseForScript, EndLimbTrails
#include "game/effects/EffectManager.h"  // calls FreeEffectInstances, GetEffectManagerState, ReleaseEffectPhase
#include "game/effects/ScanlineWave.h"  // calls SetScanlineWaveLayer, StartScanlineWave; reads g_ScanlineWave
#include "game/effects/ScreenEffect.h"  // calls IsScreenDistortionLoading, SetDistortionKind, StartScreenEffect
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/ModelLoader.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomRenderer.h"
#include "game/field/RoomRenderer.h"
#include "game/field/ScreenTransition.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/menu/MenuDrive.h"  // calls GetDirectMenuScreen, OpenInGameMenu, UpdateInGameMenu
#include "game/menu/PostBattleScreens.h"  // calls ResetBattleModeTransition, StartBattleModeTransition, StepBattleModeTransition
#include "game/script/ActorOpcodes.h"
#include "game/script/EventActors.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/MessageOpcodes.h"
#include "game/script/ScriptState.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "game/ui/HudPrimitives.h"  // calls EmitPacket, PackScreenXY
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Shared by the opcodes and the step functions. In the wave fades and the weather sweep a duration
// of 0 means idle, so the zeroed state is a valid start.
EventSceneState g_EventScene;
// Values that modes 10 to 12 of EventOpMenuOrBattleMode copy into the battle transition flag,
// indexed by mode minus 10.
uint8_t g_BattleModeBytes[3] = {};

namespace {

constexpr EventOpResult kContinue = kEventContinue, kRetry = kEventRetry, kYield = kEventYield;
constexpr int32_t kWaveRefusedGroup = 3;
constexpr uint32_t kCursorSoundGroup = 126;
// Bank operand that EventOpPlaySfxVoices treats as the weather loop rather than as an ordinary
// bank.
constexpr int32_t kWeatherLoopBank = 2;
uint32_t g_StripePhase = 0;  // which line pairs the stripe overlay draws this frame

bool Skipping() { return g_EventInterpreter.skipState == kEventSkipping; }
// Result for opcodes that stop or release something: the script runs on at once in normal play,
// but yields while the event is being skipped.
EventOpResult YieldWhenSkipping() { return Skipping() ? kYield : kContinue; }
// Script words are read unsigned, so signed operands pass through here: 0xFFFE becomes -2.
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
int32_t EventNumber() { return g_EventInterpreter.eventNumber; }

// A bank operand: the handle, or false (logged) when the table has no such entry.
bool SoundBank(uint8_t index, uint32_t* bank) {
    // The index is a raw script byte, up to 255, so it must be checked before it reaches the
    // table. On a refusal *bank is left as it was, and the callers drop the sound and carry on.
    if (index >= kEventSoundBankCount) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} sound bank {} refused: the table holds {}",
                        EventNumber(), index, kEventSoundBankCount);
        return false;
    }
    *bank = static_cast<uint32_t>(g_EventScene.soundBanks[index]);
    return true;
}

// Group G >> 6 of a wave operand: 0..2, or -1 (logged) for 3, which has no layer.
int32_t WaveGroup(uint8_t operand) {
    // The top two bits hold the group and the low six are free for the caller: 0x85 gives group 2,
    // while 0xC5 gives 3 and is refused.
    const int32_t group = operand >> 6;
    if (group == kWaveRefusedGroup) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} wave group 3 refused: there are three layers",
                        EventNumber());
        return -1;
    }
    return group;
}

void ApplyWaveValues(int32_t group, int32_t x, int32_t y, int32_t scale, int32_t brightness) {
    // Without a wave buffer the values are dropped. A fade that outlives the wave can therefore
    // still count down to its end instead of holding up the script. The group must already be
    // 0..2, as it indexes the layers unchecked.
    if (g_ScanlineWave == nullptr) return;
    ScanlineWaveLayer& layer = g_ScanlineWave->layers[group];
    layer.offsetX = static_cast<int16_t>(x);
    layer.offsetY = static_cast<int16_t>(y);
    layer.scale = static_cast<uint16_t>(scale);
    // Brightness is clamped before it is narrowed, because a value such as 260 would otherwise
    // wrap round to 4.
    layer.brightness = static_cast<uint8_t>(std::clamp(brightness, 0, 255));
}

int32_t WrapYaw(int32_t delta) {
    // A full turn is 4096 units, and the result is the shorter way round. From yaw 3900 to 100 the
    // difference is -3800, which masks to 296, so the wind turns forward by 296 instead of back by
    // 3800. Exactly half a turn stays +2048.
    delta &= 4095;
    return delta > 2048 ? delta - 4096 : delta;
}

bool Occupied(int32_t slot) { return IsActorSlotOccupied(slot); }

EventOpResult AwaitActor(int32_t effect, uint16_t selector, int32_t slot) {
    // Logged again on each pass that still finds no actor, hence the debug level.
    Core::LogFormat(Core::LogLevel::Debug, "event", "effect={} awaits unavailable actor selector=0x{:04X} slot={}",
                    effect, selector, slot);
    return kRetry;
}

}  // namespace

// ---- state ------------------------------------------------------------------------

void ClearSceneStateOnInit() { g_EventScene.musicSlot = 0; }

void ClearSceneStateOnScriptLoad() {
    EventSceneState& s = g_EventScene;
    s.effectWaitToggle = 0;
    // Clearing the duration alone is enough to cancel a fade, since EventOpFadeWaveGroup fills in
    // the other fields before it sets a new one going. The layer keeps the values it had reached.
    for (WaveGroupFade& fade : s.waveFades) fade.duration = 0;
    s.weatherSweep.duration = 0;
    // A new script takes over whichever slot is current, so volume, parameter and stop opcodes
    // reach the right music even before this script has started any.
    s.musicSlot = static_cast<uint8_t>(Audio::GetCurrentMusicSlot());
    ClearMessageStateOnScriptLoad();
}

void ClearMessageProgressOnSkip() { ClearMessageProgress(4); }

// ---- per-frame steps ------------------------------------------------------------

void StepScanlineWaveFades() {
    for (int32_t group = 0; group < kWaveGroupCount; ++group) {
        WaveGroupFade& f = g_EventScene.waveFades[group];
        // A positive duration marks a fade in progress; idle groups are passed over so that values
        // set directly on their layer stay put.
        if (f.duration <= 0) continue;
        // Time advances by the frame pacing rather than by one per call. Clamping to the duration
        // makes the last pass evaluate the curve exactly at its end.
        f.elapsed = static_cast<int16_t>(std::min<int32_t>(f.elapsed + g_FramePacing / 2, f.duration));
        const int32_t p = EvaluateEventCurve(f.curve, f.elapsed, f.duration);
        // The curve result is a fraction of 4096. With start 100, delta -60 and p 2048 the value
        // is 100 - 60 * 2048 / 4096 = 70. Working from the stored start each time keeps rounding
        // errors from adding up.
        const auto at = [&](int32_t start, int32_t delta) { return start + delta * p / 4096; };
        ApplyWaveValues(group, at(f.start[0], f.delta[0]), at(f.start[1], f.delta[1]), at(f.start[2], f.delta[2]),
                        at(f.startBrightness, f.deltaBrightness));
        // Cleared after the final values are applied. This is what lets a queued
        // EventOpFadeWaveGroup start and EventOpWaitWaveFades pass.
        if (f.elapsed >= f.duration) f.duration = 0;
    }
}

void StepEventWeatherSweep() {
    EventWeatherSweep& w = g_EventScene.weatherSweep;
    if (w.duration <= 0) return;
    // Unlike the wave fades, the sweep counts calls and takes no account of the frame pacing.
    ++w.frame;
    const int32_t frame = std::min<int32_t>(w.frame, w.duration);
    // Linear steps from the stored start values. The yaw is passed on unwrapped: a sweep from 4000
    // with a delta of 196 ends at 4196, not at 100.
    SetWindDirection(w.startYaw + w.deltaYaw * frame / w.duration,
                     w.startElevation + w.deltaElevation * frame / w.duration);
    SetWeatherIntensity(w.startIntensity + w.deltaIntensity * frame / w.duration);
    // The duration is cleared only after the final frame has been applied, because it is the
    // divisor above.
    if (w.frame >= w.duration) w.duration = 0;
}

void DrawEventStripeOverlay() {
    PacketTag* entry = g_ViewContext.overlayEntry;
    if (entry == nullptr) return;
    // Every other pair of lines, alternating each frame, drawn as 32-line strips.
    g_StripePhase ^= 1;
    // The last strip starts at 224 and would reach past the 240-line screen, which is why the
    // inner loop checks y as well.
    for (int32_t strip = 0; strip < 240; strip += 32) {
        for (int32_t pair = 0; pair < 32; pair += 4) {
            const int32_t y = strip + pair + int32_t(g_StripePhase) * 2;
            if (y >= 240) break;
            PacketTag* p = EmitPacket(entry, 3);
            // Without a packet the rest of this frame's stripes are given up; those already
            // emitted remain.
            if (p == nullptr) return;
            p[1] = 0x60000000u | 0x202020u;
            p[2] = PackScreenXY(0, y);
            // Each stripe is the full 320 pixels wide and two lines high, matching the two-line
            // step between the phases.
            p[3] = PackScreenXY(320, 2);
        }
    }
}

// Lets a caller outside the opcode tables run the wave group opcode on a raw instruction. The
// handler ignores its last two parameters, so the values passed for them have no effect.
void RunScreenLayerOp(const uint8_t* instruction) { EventOpSetWaveGroup(instruction, 0, instruction[0]); }

// ---- scanline wave --------------------------------------------------------------

EventOpResult EventOpWaitWaveIdle(const uint8_t*, int32_t, uint32_t) {
    // Tests layer 0 alone. With no wave buffer there is nothing to wait for, and the script goes
    // on.
    return g_ScanlineWave != nullptr && (g_ScanlineWave->layers[0].flags & kWaveBusy) != 0 ? kRetry : kContinue;
}

EventOpResult EventOpStartScanlineWave(const uint8_t* pc, int32_t, uint32_t) {
    StartScanlineWave(S16(pc + 1), pc[3]);
    return kContinue;
}

EventOpResult EventOpSetWaveGroup(const uint8_t* pc, int32_t, uint32_t) {
    if (g_ScanlineWave == nullptr) return kContinue;
    const int32_t group = WaveGroup(pc[1]);
    if (group < 0) return kContinue;
    // A fade still running on this group is cancelled first; otherwise the next
    // StepScanlineWaveFades would overwrite the values set below.
    g_EventScene.waveFades[group].duration = 0;
    ScanlineWaveLayer& layer = g_ScanlineWave->layers[group];
    // The low two bits of the operand become the layer's mode in bits 3 and 4, with flags outside
    // kWaveModeMask kept. Operand 0x82 means group 2 with mode 2, stored as 0x10.
    layer.flags = static_cast<uint16_t>((layer.flags & ~kWaveModeMask) | (pc[1] & 3) << 3);
    // Offsets are signed bytes counted in steps of two, so 0xFF means -2 and the range is
    // -256..254. The scale byte is multiplied by 128 and reaches at most 32640.
    ApplyWaveValues(group, int8_t(pc[2]) * 2, int8_t(pc[3]) * 2, pc[4] << 7, pc[5]);
    SetScanlineWaveLayer(group);
    return kContinue;
}

EventOpResult EventOpFadeWaveGroup(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t group = WaveGroup(pc[5]);
    if (group < 0) return kContinue;
    WaveGroupFade& f = g_EventScene.waveFades[group];
    // A second fade on the same group waits for the first to end, so fades written one after
    // another play in sequence. Fades on different groups run side by side.
    if (f.duration > 0) return kRetry;
    const int32_t target[4] = {int8_t(pc[1]) * 2, int8_t(pc[2]) * 2, pc[3] * 128, pc[4]};
    // Tested before the layer is read. With no wave the fade is dropped and nothing is left for
    // EventOpWaitWaveFades to wait on.
    if (g_ScanlineWave == nullptr) return kContinue;
    const ScanlineWaveLayer& layer = g_ScanlineWave->layers[group];
    if (pc[6] == 0) {
        // No duration: the target at once (a fade over 0 frames would divide by 0).
        ApplyWaveValues(group, target[0], target[1], target[2], target[3]);
        return kContinue;
    }
    // The fade starts from whatever the layer holds now, so it joins on smoothly after an earlier
    // fade or a direct set.
    const int32_t start[4] = {layer.offsetX, layer.offsetY, layer.scale, layer.brightness};
    // The same byte carries the group in its top two bits: 0x45 is curve 5 on group 1.
    f.curve = pc[5] & 0x3F;
    f.elapsed = 0;
    f.duration = pc[6];
    for (int k = 0; k < 3; ++k) {
        f.start[k] = static_cast<int16_t>(start[k]);
        f.delta[k] = static_cast<int16_t>(target[k] - start[k]);
    }
    f.startBrightness = static_cast<int16_t>(start[3]);
    f.deltaBrightness = static_cast<int16_t>(target[3] - start[3]);
    return kContinue;
}

EventOpResult EventOpStopScanlineWave(const uint8_t*, int32_t, uint32_t) {
    StopScanlineWave();
    return YieldWhenSkipping();
}

EventOpResult EventOpWaitWaveFades(const uint8_t*, int32_t, uint32_t) {
    // Waits for all the groups, whichever of them the script started.
    for (const WaveGroupFade& f : g_EventScene.waveFades) {
        if (f.duration > 0) return kRetry;
    }
    return kContinue;
}

// ---- transitions and display ------------------------------------------------------

EventOpResult EventOpWaitFadeOut(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t phase = GetScreenTransitionPhase();
    // This opcode takes phase 5 as the end of the fade-out and phase 0 as idle. The first pass
    // from idle starts the fade and later passes only wait, so it is not restarted. If the screen
    // is already at phase 5 the script goes on without a new fade.
    if (phase == 5) return kContinue;
    if (phase == 0) BeginScreenFadeOut(pc[1], pc[2], pc[3] << 4);
    return kRetry;
}

EventOpResult EventOpFadeIn(const uint8_t* pc, int32_t, uint32_t) {
    // Does not wait for the fade; a script that needs it finished follows with
    // EventOpWaitTransition. The last operand is scaled by 16, giving 0..4080.
    BeginScreenFadeIn(pc[1], pc[2], pc[3] << 4);
    return kContinue;
}

EventOpResult EventOpTransitionParam(const uint8_t* pc, int32_t, uint32_t) {
    SetScreenTransitionParam(pc[1] << 4);
    return kContinue;
}

EventOpResult EventOpTransitionStyle(const uint8_t* pc, int32_t, uint32_t) {
    SetScreenTransitionStyle(pc[1], pc[2], pc[3] << 4);
    return kContinue;
}

EventOpResult EventOpDisplayToggles(const uint8_t* pc, int32_t, uint32_t) {
    // Three two-bit fields cover display, room and actors, from the low bits up. In each, 1 turns
    // on, 0 turns off, and 2 or 3 leave things as they are. For example 0x26 leaves the display
    // alone, shows the room and leaves the actors alone. A zero byte switches off all three.
    const uint8_t bits = pc[1];
    switch (bits & 3) {
        case 1: EnableDisplayOutput(); break;
        case 0: DisableDisplayOutput(); break;
        default: break;
    }
    switch ((bits >> 2) & 3) {
        case 1: ShowCurrentRoom(); break;
        case 0: HideCurrentRoom(); break;
        default: break;
    }
    switch ((bits >> 4) & 3) {
        case 1: ShowAllActors(); break;
        case 0: HideAllActors(); break;
        default: break;
    }
    return kContinue;
}

EventOpResult EventOpWaitTransition(const uint8_t*, int32_t, uint32_t) {
    // Waits for idle, not for a finished fade-out: at phase 5, where EventOpWaitFadeOut lets go,
    // this still retries until the phase returns to 0.
    return GetScreenTransitionPhase() != 0 ? kRetry : kContinue;
}

EventOpResult EventOpFieldHook(const uint8_t*, int32_t, uint32_t) {
    NoOpFieldHook();
    return kContinue;
}

EventOpResult EventOpLightFlash(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t kind = pc[1];
    // Turns a bit number into a mask of five bits: 3 gives 0x08, while 5 to 31 give an empty mask.
    const int32_t mask = (1 << (pc[2] & 0x1F)) & 0x1F;
    // The high nibble picks the form and the low nibble is passed on as the kind within it. High
    // nibbles above 2 match no branch and do nothing.
    if (kind >> 4 == 2) {
        ApplyLightColourEffect(kind & 0xF, mask, pc[3], pc[4], pc[5]);
    } else if (kind >> 4 == 1) {
        FlashPalettesAndLight(kind & 0xF, mask, pc[3], pc[4], pc[5]);
    } else if (kind < 16) {
        EventActorList list{};
        CollectEventActors(ReadU16(pc + 2), &list);
        for (int32_t slot = NextEventActor(&list); slot != kNoEventActor; slot = NextEventActor(&list))
            FlashActorPaletteAndLight(kind & 0xF, mask, slot, pc[3], pc[4], pc[5]);
    }
    return kContinue;
}

// ---- effects ----------------------------------------------------------------------

EventOpResult EventOpStartEffect(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t effect = S16(pc + 1);
    const uint16_t selector = ReadU16(pc + 3);
    // A request made before the manager is idle again would be read into the old buffer.
    if (GetEffectManagerState() != 0) return kRetry;
    // Selectors from this value up are not resolved to a slot at all, so -1 stands in for the slot
    // in the log.
    if (selector >= kEventActorLiteralNone) return AwaitActor(effect, selector, -1);
    const int32_t slot = ResolveEventActorRef(selector);
    if (slot > 15) return AwaitActor(effect, selector, slot);
    // A selector with a zero top nibble names an actor by script id, so 0x0012 is an id but 0x1003
    // is not. Ids get the stricter treatment below, because the slot they resolve to may be empty
    // or hold someone else.
    const bool scriptId = (selector & 0xF000) == 0;
    const bool hasModel = GetActorModel(slot) != nullptr;
    if (!Occupied(slot)) {
        // A script id nobody carries waits for its actor.
        if (scriptId) return AwaitActor(effect, selector, slot);
        if (!hasModel && ((selector & 0xF000) == 0x1000 || slot == kNoEventActor)) {
            Core::LogFormat(Core::LogLevel::Debug, "event", "effect={} absent actor selector=0x{:04X} targets empty slot {}",
                            effect, selector, slot);
            // A selector that is not an id may aim at an empty slot on purpose, so the effect
            // starts there without an actor or model.
            BeginScriptEffect(effect, slot);
            return kContinue;
        }
    } else if (scriptId) {
        const Actor* actor = GetActor(slot);
        // The slot is in use, but by an actor with another id. Starting now would put the effect
        // on the wrong one.
        if (actor != nullptr && actor->scriptId != selector) return AwaitActor(effect, selector, slot);
    }
    // The remaining cases need a model to attach to. An occupied slot without one is retried until
    // the model is there.
    if (hasModel) {
        BeginScriptEffect(effect, slot);
        return kContinue;
    }
    return AwaitActor(effect, selector, slot);
}

EventOpResult EventOpLaunchEffectPhase(const uint8_t* pc, int32_t, uint32_t) {
    LaunchEffectPhaseForScript(pc[1]);
    // The launch still goes ahead during a skip, so the phase is not missed; its instances are
    // then freed at once instead of playing out.
    if (Skipping()) FreeEffectInstances();
    return kContinue;
}

EventOpResult EventOpWaitEffectState(const uint8_t* pc, int32_t, uint32_t) {
    const uint32_t state = pc[1];
    // While skipping, waits for state 0 or 5 are hurried along. The first pass frees the instances
    // and raises the toggle, and later passes only check the state. Without the toggle the
    // instances would be freed again on each pass. It is lowered on success so that the next wait
    // frees afresh.
    if (Skipping() && (state == 0 || state == 5)) {
        if (g_EventScene.effectWaitToggle == 0) {
            FreeEffectInstances();
            g_EventScene.effectWaitToggle = 1;
            return kRetry;
        }
        if (GetEffectStateForScript() != state) return kRetry;
        g_EventScene.effectWaitToggle = 0;
        return kContinue;
    }
    return GetEffectStateForScript() != state ? kRetry : kContinue;
}

EventOpResult EventOpRoomHook(const uint8_t*, int32_t, uint32_t) {
    NoOpFieldHook();
    return YieldWhenSkipping();
}

EventOpResult EventOpWaitEffectPhase(const uint8_t*, int32_t, uint32_t) {
    // Only a result of 1 lets the script go on; anything else counts as not ready.
    return CanLaunchEffectPhaseForScript() != 1 ? kRetry : kContinue;
}

EventOpResult EventOpWaitEffectsDone(const uint8_t*, int32_t, uint32_t) {
    // Frees the effect instances whether or not the event is being skipped, then accepts state 0
    // or 5. The toggle is the same one EventOpWaitEffectState uses, so it has to be back at 0 when
    // this wait completes.
    if (g_EventScene.effectWaitToggle == 0) {
        FreeEffectInstances();
        g_EventScene.effectWaitToggle = 1;
        return kRetry;
    }
    const uint32_t state = GetEffectStateForScript();
    if (state != 0 && state != 5) return kRetry;
    g_EventScene.effectWaitToggle = 0;
    return kContinue;
}

EventOpResult EventOpReleaseEffectPhase(const uint8_t* pc, int32_t, uint32_t) {
    ReleaseEffectPhase(pc[1]);
    return kContinue;
}

EventOpResult EventOpVibration(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t v = pc[1];
    EventInterpreter& s = g_EventInterpreter;
    // The stop value must be tested first, because 255 also has bit 3 set and would otherwise be
    // taken as a copy of entry 7.
    if (v == 255) {
        StopVibration(0, 2);
        return kContinue;
    }
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    // Accepts an entry only when it lies in a known script region and the bytes about to be read
    // end inside that region. base and size are filled in by the lookup.
    const auto inside = [&](const uint8_t* entry, uint32_t bytes) {
        return entry != nullptr && FindEventRegion(entry, &base, &size) && entry + bytes <= base + size;
    };
    // Bit 3 asks for a copy: 0x0A takes entry 2, copies it into the work buffer and starts the
    // vibration from there. A later copy overwrites the same buffer.
    if ((v & 8) != 0) {
        const uint8_t* entry = s.tableB[v & 7];
        if (!inside(entry, kEventWorkBufferBytes) || s.workBuffer == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "event", "event={} vibration entry {} refused: outside the script",
                            EventNumber(), v & 7);
            return kContinue;
        }
        std::memcpy(s.workBuffer, entry, kEventWorkBufferBytes);
        StartVibration(s.workBuffer + 8, 255, 2);
        return kContinue;
    }
    // Bit 3 is clear here, so this catches values from 16 up, such as 0x10, which would index past
    // the eight entries.
    if (v > 7) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} vibration entry {} refused: table B holds 8",
                        EventNumber(), v);
        return kContinue;
    }
    const uint8_t* entry = s.tableB[v];
    // An empty table entry is passed over quietly; only an entry that points outside the script is
    // logged.
    if (entry == nullptr) return kContinue;
    // The pattern starts at byte 8, so nine bytes is the least that makes its first byte readable.
    if (!inside(entry, 9)) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} vibration entry {} refused: outside the script",
                        EventNumber(), v);
        return kContinue;
    }
    StartVibration(entry + 8, 255, 2);
    return kContinue;
}

EventOpResult EventOpLimbTrail(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = ResolveEventActorRef(ReadU16(pc + 2));
    if (pc[1] != 0) {
        StartLimbTrail(slot, pc[4]);
    } else {
        EndLimbTrails(slot, pc[4]);
    }
    return kContinue;
}

// ---- screen effect ------------------------------------------------------------------

EventOpResult EventOpWaitDistortion(const uint8_t*, int32_t, uint32_t) {
    return IsScreenDistortionLoading() ? kRetry : kContinue;
}

EventOpResult EventOpDistortionKind(const uint8_t* pc, int32_t, uint32_t) {
    SetDistortionKind(S16(pc + 1));
    return kContinue;
}

EventOpResult EventOpStartScreenEffect(const uint8_t*, int32_t, uint32_t) {
    StartScreenEffect();
    return kContinue;
}

EventOpResult EventOpNothing(const uint8_t*, int32_t, uint32_t) { return kContinue; }

EventOpResult EventOpStopScreenEffect(const uint8_t*, int32_t, uint32_t) {
    StopScreenEffect();
    return YieldWhenSkipping();
}

EventOpResult EventOpStripeOverlay(const uint8_t* pc, int32_t, uint32_t) {
    g_EventInterpreter.stripeOverlay = pc[1];
    return kContinue;
}

// ---- room -----------------------------------------------------------------------------

EventOpResult EventOpMapProgress(const uint8_t* pc, int32_t, uint32_t) {
    // The operands are handed over in reverse of their order in the script: the second one comes
    // first.
    SetMapProgressValue(pc[2], pc[1]);
    return kContinue;
}

EventOpResult EventOpModelLoadOption(const uint8_t* pc, int32_t, uint32_t) {
    // The operand is the inverse of the option. Only its lowest bit is flipped, so it is meant to
    // be 0 or 1: a 2 would become 3, not 0.
    SetModelLoadOption(pc[1] ^ 1);
    return kContinue;
}

EventOpResult EventOpMenuOrBattleMode(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t k = pc[1];
    // Marks this opcode as under way between passes. The first pass starts the menu or transition
    // and raises it, later passes poll, and the last one lowers it and yields.
    uint8_t& running = g_FlowOpcodes.battleTransition;
    // Operands 10 to 15 are battle modes, and the others are menu screen numbers.
    const bool menu = k < 10 || k > 15;
    if (running != 0) {
        if (menu) {
            UpdateInGameMenu();
            // The menu is driven from here on each pass until its status reads 2. Only then are
            // its windows freed and the opcode finished.
            if (GetMenuStatusBlock()->status != 2) return kRetry;
            FreeMenuWindows();
            running = 0;
            return kYield;
        }
        // A nonzero result means the transition is still going. The script flag is cleared at the
        // end, so the value set by modes 10 to 14 lasts only as long as the transition.
        if (StepBattleModeTransition() != 0) return kRetry;
        SetScriptFlag(kFlagBattleTransition, 0);
        running = 0;
        return kYield;
    }
    if (menu) {
        // Checked before opening, so an unknown screen number is skipped instead of being retried
        // for ever.
        if (GetDirectMenuScreen(k) == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "event", "event={} menu screen {} refused: the menu has none",
                            EventNumber(), k);
            return kContinue;
        }
        if (OpenInGameMenu(k, 2) == 0) return kRetry;  // another menu is still open
        running = 1;
        return kRetry;
    }
    switch (k) {
        case 10:
        case 11:
        case 12:
            // Mode 10 reads entry 0, 11 entry 1 and 12 entry 2. These modes reset the transition
            // but, unlike 13, do not start it here.
            SetScriptFlag(kFlagBattleTransition, g_BattleModeBytes[k - 10]);
            ResetBattleModeTransition();
            break;
        case 13:
            SetScriptFlag(kFlagBattleTransition, 1);
            ResetBattleModeTransition();
            StartBattleModeTransition();
            break;
        case 14:
            // Moves the flag on from 1 to 2 and leaves any other value alone.
            if (GetScriptFlag(kFlagBattleTransition) == 1) SetScriptFlag(kFlagBattleTransition, 2);
            ResetBattleModeTransition();
            // From here the music opcodes that act on the current slot address slot 2.
            g_EventScene.musicSlot = 2;
            break;
        // Reached by mode 15 alone: starts the transition without resetting it or touching the
        // flag.
        default: StartBattleModeTransition(); break;
    }
    running = 1;
    return kRetry;
}

EventOpResult EventOpPlatformEnable(const uint8_t* pc, int32_t, uint32_t) {
    SetPlatformEnabled(pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpViewDepth(const uint8_t* pc, int32_t, uint32_t) {
    const uint16_t d = ReadU16(pc + 1);
    // The top bit holds the far depth, and the low eleven bits count only when it is set. 0x8140
    // holds the depth at 0x140 (320), while 0x0140 just releases the hold and sets no depth.
    g_EventInterpreter.farDepthHold = (d >> 15) & 1;
    if ((d & 0x8000) != 0) SetRoomSubdivisionDepth(d & 0x7FF);
    return kContinue;
}

EventOpResult EventOpRoomDrawMode(const uint8_t* pc, int32_t, uint32_t) {
    g_RoomCloseView = pc[1];
    return kContinue;
}

EventOpResult EventOpShowMeshGroup(const uint8_t* pc, int32_t, uint32_t) {
    EnableRoomMeshGroup(pc[1]);
    return kContinue;
}

EventOpResult EventOpHideMeshGroup(const uint8_t* pc, int32_t, uint32_t) {
    DisableRoomMeshGroup(pc[1]);
    return kContinue;
}

EventOpResult EventOpSwapMeshGroups(const uint8_t* pc, int32_t, uint32_t) {
    SwapRoomMeshGroups(pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpBlockTile(const uint8_t* pc, int32_t, uint32_t) {
    SetTileBlocked(pc[1], pc[2], pc[3], pc[4]);
    return kContinue;
}

EventOpResult EventOpRoomExit(const uint8_t* pc, int32_t, uint32_t) {
    EventInterpreter& s = g_EventInterpreter;
    // The room change has been carried out. Going back to kRoomExitNone here lets this instruction
    // finish and the next room exit start a fresh request.
    if (s.roomExitState == kRoomExitArrived) {
        s.roomExitState = kRoomExitNone;
        return kContinue;
    }
    // A change is already on its way, so it must not be requested a second time.
    if (s.roomExitState != kRoomExitNone) return kRetry;
    const uint32_t f = pc[7];
    RoomDestination d{};
    d.zone = pc[1];
    d.room = pc[2];
    d.byte2 = 0;
    d.byte3 = 0;
    // Only the low three bits of the operand survive in the two destination bytes: 5 becomes
    // 0xA000, that is byte2 0x00 and byte3 0xA0. Higher bits are cut off.
    const uint32_t layerWord = uint32_t(pc[4]) << 13;
    // Bits 8..12 come from operand 3, bits 13..14 from operand 6, and the flag byte starts at bit
    // 15. With operand 3 = 3, operand 6 = 1 and flags = 4 the word is 0x300 + 0x2000 + 0x20000 =
    // 0x22300.
    d.entryWord = uint32_t((pc[6] & 3) << 13 | (pc[3] & 0x1F) << 8 | f << 15);
    // The mask drops flag bit 0 and keeps bits 1 to 7, which land in bits 15..21. Operand 5 fills
    // bits 10..14, so the two fields cannot overlap.
    d.extra = ((f << 14) & 0x3F8000u) | uint32_t(pc[5] & 0x1F) << 10;
    // The layer word travels in the destination's two bytes after zone and room.
    d.byte2 = static_cast<uint8_t>(layerWord);
    d.byte3 = static_cast<uint8_t>(layerWord >> 8);
    if (pc[1] != 0) {
        // Set before the zone change is requested; flag bit 3 decides it. A nonzero zone operand
        // selects this path, and zero means a change of room within the zone.
        SetZoneMusicReload((f >> 3) & 1);
        RequestZoneChangeFromTile(d, pc[8], pc[9]);
    } else {
        RequestRoomChangeFromTile(d, pc[8], pc[9]);
    }
    // Flag bit 2 decides whether the state says the script carries on after the change or ends
    // with the room. The state also makes later passes wait until it reads kRoomExitArrived.
    s.roomExitState = (f & 4) != 0 ? kRoomExitCarryOn : kRoomExitEndWithRoom;
    return kRetry;
}

EventOpResult EventOpBackgroundVisible(const uint8_t* pc, int32_t, uint32_t) {
    SetBackgroundPictureVisible(pc[1]);
    return kContinue;
}

EventOpResult EventOpLoadBackground(const uint8_t* pc, int32_t, uint32_t) {
    LoadBackgroundPicture(pc[1]);
    return kContinue;
}

EventOpResult EventOpWaitBackground(const uint8_t*, int32_t, uint32_t) {
    return FinishBackgroundPictureLoad() == 0 ? kRetry : kContinue;
}

EventOpResult EventOpReleaseBackground(const uint8_t*, int32_t, uint32_t) {
    ReleaseBackgroundPicture();
    return YieldWhenSkipping();
}

EventOpResult EventOpWeather(const uint8_t* pc, int32_t, uint32_t) {
    // One byte holds both: 0x35 is weather kind 3 at intensity 5.
    const int32_t kind = pc[1] >> 4, intensity = pc[1] & 0xF;
    // Yaw covers nearly a full turn of 4096 in steps of 16. Elevation runs from 512 to 1532 in
    // steps of 4.
    const int32_t yaw = pc[2] * 16, elevation = pc[3] * 4 + 512, duration = pc[4];
    // The kind changes at once, even when wind and intensity are about to be swept.
    SetRoomWeather(kind);
    EventWeatherSweep& w = g_EventScene.weatherSweep;
    if (duration == 0) {
        // An earlier sweep is cancelled, or its next step would overwrite the values set here.
        // Returning early also keeps a zero duration away from the division in
        // StepEventWeatherSweep.
        w.duration = 0;
        SetWeatherIntensity(intensity);
        SetWindDirection(yaw, elevation);
        return kContinue;
    }
    // A new sweep replaces a running one and starts from the current wind and intensity, so there
    // is no jump back to the old start.
    w.frame = 0;
    w.duration = static_cast<int16_t>(duration);
    w.startYaw = g_RoomWeather.wind.direction;
    // Only the yaw goes round a circle, so it takes the shorter way; elevation and intensity are
    // plain differences.
    w.deltaYaw = WrapYaw(yaw - w.startYaw);
    w.startElevation = g_RoomWeather.wind.elevation;
    w.deltaElevation = elevation - w.startElevation;
    w.startIntensity = g_RoomWeather.intensity;
    w.deltaIntensity = intensity - w.startIntensity;
    return kContinue;
}

// Operand 1 holds the weather still: its wind and intensity stop their room walk.
EventOpResult EventOpEnvironmentFlag(const uint8_t* pc, int32_t, uint32_t) {
    SetWeatherUpdateEnabled(pc[1] ^ 1);
    return kContinue;
}

EventOpResult EventOpMuteWeatherLoop(const uint8_t* pc, int32_t, uint32_t) {
    EventSceneState& s = g_EventScene;
    if (pc[1] != 0) {
        // A second mute in a row is ignored; otherwise the silent -1 would be saved over the loop
        // to restore. Nothing is muted or saved when RoomHasNoObjects gives 0, and a later unmute
        // then does nothing.
        if (s.weatherLoopSaved == 0) {
            s.weatherLoopSaved = RoomHasNoObjects() != 0 ? 1 : 0;
            if (s.weatherLoopSaved != 0) s.weatherLoopId = static_cast<uint8_t>(SetWeatherLoopSound(-1));
        }
    } else if (s.weatherLoopSaved != 0) {
        // The id may differ from the one that was muted, because EventOpPlaySfxVoices can replace
        // it in the meantime.
        SetWeatherLoopSound(s.weatherLoopId);
        s.weatherLoopSaved = 0;
    }
    return kContinue;
}

EventOpResult EventOpMeshMotion(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t group = pc[2];
    // Operand 1 toggles the motion and 0 starts it; other values do nothing.
    if (pc[1] == 1) {
        ToggleRoomMeshMotion(group);
    } else if (pc[1] == 0) {
        // During a skip, a motion still active on this group is reversed before the start below.
        if (Skipping() && IsRoomMeshMotionActive(group) != 0) ReverseRoomMeshMotion(group);
        StartRoomMeshMotion(group);
    }
    return kContinue;
}

EventOpResult EventOpEnvironmentValues(const uint8_t* pc, int32_t, uint32_t) {
    SetRoomEnvironmentPair(ReadU16(pc + 1), ReadU16(pc + 3));
    return kContinue;
}

EventOpResult EventOpOrbitCamera(const uint8_t* pc, int32_t, uint32_t) {
    SetOrbitCameraMode(pc[1] != 0 ? 1 : 0);
    return kContinue;
}

EventOpResult EventOpOffsetMeshGroup(const uint8_t* pc, int32_t, uint32_t) {
    OffsetRoomMeshGroup(pc[1], int8_t(pc[2]));
    return kContinue;
}

EventOpResult EventOpBackgroundOffset(const uint8_t* pc, int32_t, uint32_t) {
    // Unsigned bytes scaled by 128, so the offsets run from 0 to 32640.
    SetBackgroundScrollOffsets(pc[1] << 7, pc[2] << 7);
    return kContinue;
}

// ---- sound effects ----------------------------------------------------------------------

EventOpResult EventOpPlaySfxVoices(const uint8_t* pc, int32_t, uint32_t) {
    uint32_t bank = 0;
    if (!SoundBank(pc[1], &bank)) return kContinue;
    // The weather loop bank plays only while EventOpMuteWeatherLoop holds the room's own loop. The
    // effect played becomes the loop that is set again on unmute.
    if (pc[1] == kWeatherLoopBank) {
        if (g_EventScene.weatherLoopSaved == 0) return kContinue;
        g_EventScene.weatherLoopId = pc[2];
    }
    Audio::PlaySfxOnVoices(bank, pc[2], pc[3], pc[4]);
    return kContinue;
}

void PlayEventActorSound(int32_t slot, int32_t entry) {
    // An unresolved or out-of-range slot, or one without a model, makes no sound and is not an
    // error.
    if (slot >= 16) return;
    if (ActorModel* model = GetActorModel(slot)) PlayActorSound(model, entry);
}

EventOpResult EventOpActorSound(const uint8_t* pc, int32_t, uint32_t) {
    PlayEventActorSound(ResolveEventActorRef(ReadU16(pc + 1)), pc[3]);
    return kContinue;
}

EventOpResult EventOpPlayBankedSfx(const uint8_t* pc, int32_t, uint32_t) {
    uint32_t bank = 0;
    // Despite the handler's name this starts a volume slide on a banked effect. The pitch and pan
    // slides further down have the same operand layout.
    if (SoundBank(pc[1], &bank)) Audio::SlideBankedSfxVolume(bank, pc[2], pc[3], pc[4]);
    return kContinue;
}

EventOpResult EventOpStopAllSfx(const uint8_t*, int32_t, uint32_t) {
    Audio::StopAllSfx();
    return kContinue;
}

EventOpResult EventOpStopBankedSfx(const uint8_t* pc, int32_t, uint32_t) {
    uint32_t bank = 0;
    if (SoundBank(pc[1], &bank)) Audio::StopBankedSfx(bank, pc[2]);
    return kContinue;
}

EventOpResult EventOpLoadSfxBank(const uint8_t* pc, int32_t, uint32_t) {
    Audio::LoadSfxBankSlot(pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpWaitSfxBank(const uint8_t* pc, int32_t, uint32_t) {
    // A nonzero poll result means the bank is not ready, so the script waits here after
    // EventOpLoadSfxBank.
    return Audio::PollSfxBankSlot(pc[1]) != 0 ? kRetry : kContinue;
}

EventOpResult EventOpFreeSfxBank(const uint8_t* pc, int32_t, uint32_t) {
    Audio::FreeSfxBankSlot(pc[1]);
    return YieldWhenSkipping();
}

EventOpResult EventOpSelectSfxBank(const uint8_t* pc, int32_t, uint32_t) {
    Audio::SelectSfxBank(pc[1]);
    return kContinue;
}

EventOpResult EventOpPlayBankedSfx165(const uint8_t* pc, int32_t, uint32_t) {
    uint32_t bank = 0;
    // Slides the pitch of a banked effect; a refused bank operand is logged and skipped.
    if (SoundBank(pc[1], &bank)) Audio::SlideBankedSfxPitch(bank, pc[2], pc[3], pc[4]);
    return kContinue;
}

EventOpResult EventOpPlayBankedSfx163(const uint8_t* pc, int32_t, uint32_t) {
    uint32_t bank = 0;
    // Slides the stereo position of a banked effect, with the same check on the bank operand.
    if (SoundBank(pc[1], &bank)) Audio::SlideBankedSfxPan(bank, pc[2], pc[3], pc[4]);
    return kContinue;
}

EventOpResult EventOpSoundCommand64(const uint8_t*, int32_t, uint32_t) {
    Audio::SendSoundCommand64();
    return kContinue;
}

EventOpResult EventOpSoundCommand146(const uint8_t* pc, int32_t, uint32_t) {
    Audio::SendSoundCommand146(pc[1]);
    return kContinue;
}

EventOpResult EventOpCursorSound(const uint8_t*, int32_t, uint32_t) {
    Audio::PlaySfx(kCursorSoundGroup, 5);
    return kContinue;
}

// ---- music ---------------------------------------------------------------------------------

EventOpResult EventOpLoadRoomMusic(const uint8_t*, int32_t, uint32_t) {
    const int32_t music = static_cast<int32_t>(GetRoomMusicId());
    // The room's music goes into slot 3, and its instruments are loaded alongside. Neither load is
    // waited for here; EventOpWaitMusicLoad and EventOpWaitInstruments do that.
    Audio::LoadMusicSlot(music, 3);
    Audio::LoadInstrumentBankForMusic(music);
    return kContinue;
}

EventOpResult EventOpCrossfadeMusic(const uint8_t* pc, int32_t, uint32_t) {
    // The old slot has to be faded to 0 before musicSlot is replaced on the next line, or the fade
    // would hit the new music instead.
    Audio::SetMusicSlotVolume(g_EventScene.musicSlot, 0, pc[4]);
    g_EventScene.musicSlot = pc[1];
    Audio::StartMusicSlotFaded(pc[1], pc[2], pc[3]);
    return kContinue;
}

EventOpResult EventOpLoadMusic(const uint8_t* pc, int32_t, uint32_t) {
    Audio::LoadMusicSlot(pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpFreeMusic(const uint8_t* pc, int32_t, uint32_t) {
    Audio::FreeMusicSlot(pc[1]);
    return YieldWhenSkipping();
}

EventOpResult EventOpPlayMusic(const uint8_t* pc, int32_t, uint32_t) {
    // Remembered so that the volume, parameter and stop opcodes, which carry no slot operand, act
    // on this music.
    g_EventScene.musicSlot = pc[1];
    Audio::PlayMusicSlot(pc[1], pc[2], pc[3]);
    return kContinue;
}

EventOpResult EventOpMusicVolume(const uint8_t* pc, int32_t, uint32_t) {
    Audio::SetMusicSlotVolume(g_EventScene.musicSlot, pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpMusicParam209(const uint8_t* pc, int32_t, uint32_t) {
    Audio::SetMusicSlotParam209(g_EventScene.musicSlot, pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpMusicParam213(const uint8_t* pc, int32_t, uint32_t) {
    Audio::SetMusicSlotParam213(g_EventScene.musicSlot, pc[1], pc[2]);
    return kContinue;
}

EventOpResult EventOpStopMusic(const uint8_t*, int32_t, uint32_t) {
    // musicSlot is kept, so later opcodes still address the slot that was stopped.
    Audio::StopMusicSlot(g_EventScene.musicSlot);
    return kContinue;
}

EventOpResult EventOpWaitMusicEnd(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = pc[1];
    // Slots are numbered from 1 while the array starts at 0. A number outside 1..4 is passed over
    // instead of reading past the array or waiting for ever.
    if (slot < 1 || slot > 4) return kContinue;
    const Audio::MusicSlot& m = Audio::g_SoundSlots.music[slot - 1];
    if (m.sequenceId == 0xFFFF || m.sequenceId == 0) return kContinue;  // no sequence
    if (Audio::GetMusicSlotSequenceState(slot) != 0) return kRetry;    // still playing
    // The sequence has run out by itself; the slot is still stopped explicitly before the script
    // moves on.
    Audio::StopMusicSlot(slot);
    return kContinue;
}

EventOpResult EventOpWaitMusicLoad(const uint8_t* pc, int32_t, uint32_t) {
    // Only a result of 1 means still loading. Any other result lets the script continue, so a load
    // that ends otherwise does not hang it.
    return Audio::PollMusicSlotLoad(pc[1]) == 1 ? kRetry : kContinue;
}

EventOpResult EventOpLoadInstruments(const uint8_t* pc, int32_t, uint32_t) {
    Audio::LoadInstrumentBankForMusic(pc[1]);
    return kContinue;
}

EventOpResult EventOpWaitInstruments(const uint8_t*, int32_t, uint32_t) {
    return Audio::PollInstrumentBankLoad() == 1 ? kRetry : kContinue;
}

EventOpResult EventOpWaitSequenceCounter(const uint8_t* pc, int32_t, uint32_t) {
    // The upper 16 bits hold the counter compared here, read as signed. Counters of 0x00050003
    // give 5, which passes an operand of 4 but waits for one of 6.
    const int32_t high = static_cast<int16_t>(Audio::GetSequencePlayerCounters() >> 16);
    return high < S16(pc + 1) ? kRetry : kContinue;
}

EventOpResult EventOpMusicLayer(const uint8_t* pc, int32_t, uint32_t) {
    g_EventScene.musicSlot = pc[1];
    Audio::StartMusicSlotLayer(pc[1]);
    return kContinue;
}

// ---- tables ------------------------------------------------------------------------------

namespace {

// Pairs opcode numbers with handlers. The rows are not in numeric order (0x7A stands before 0x79),
// so nothing may rely on their order. The last five bind window, message and weapon mode handlers.
constexpr EventOpcodeRow kSceneRows[] = {
    {0x0C, &EventOpWaitWaveIdle},       {0x16, &EventOpStartScanlineWave}, {0x17, &EventOpSetWaveGroup},
    {0x18, &EventOpFadeWaveGroup},      {0x19, &EventOpStopScanlineWave},  {0x6B, &EventOpTransitionParam},
    {0x6C, &EventOpTransitionStyle},    {0x6F, &EventOpFieldHook},         {0x70, &EventOpLightFlash},
    {0xA0, &EventOpStartEffect},        {0xA1, &EventOpLaunchEffectPhase}, {0xA2, &EventOpWaitEffectState},
    {0xA3, &EventOpRoomHook},           {0xA4, &EventOpWaitEffectPhase},   {0xA5, &EventOpWaitEffectsDone},
    {0xA6, &EventOpReleaseEffectPhase}, {0xAA, &EventOpLimbTrail},         {0xB8, &EventOpWaitDistortion},
    {0xBC, &EventOpStartScreenEffect},  {0xBD, &EventOpNothing},           {0xBE, &EventOpStopScreenEffect},
    {0xF3, &EventOpStripeOverlay},      {0x53, &EventOpMapProgress},       {0x58, &EventOpModelLoadOption},
    {0x59, &EventOpMenuOrBattleMode},   {0x60, &EventOpPlatformEnable},    {0x61, &EventOpViewDepth},
    {0x62, &EventOpRoomDrawMode},       {0x64, &EventOpShowMeshGroup},     {0x65, &EventOpHideMeshGroup},
    {0x66, &EventOpSwapMeshGroups},     {0x67, &EventOpBlockTile},         {0x68, &EventOpRoomExit},
    {0x73, &EventOpBackgroundVisible},  {0x74, &EventOpLoadBackground},    {0x75, &EventOpWaitBackground},
    {0x76, &EventOpReleaseBackground},  {0x77, &EventOpWeather},           {0x78, &EventOpEnvironmentFlag},
    {0x7A, &EventOpMuteWeatherLoop},    {0x79, &EventOpMeshMotion},        {0x7B, &EventOpEnvironmentValues},
    {0x7C, &EventOpOrbitCamera},        {0x7D, &EventOpOffsetMeshGroup},   {0x7E, &EventOpBackgroundOffset},
    {0x83, &EventOpStopAllSfx},         {0x84, &EventOpStopBankedSfx},     {0x85, &EventOpLoadSfxBank},
    {0x86, &EventOpWaitSfxBank},        {0x87, &EventOpFreeSfxBank},       {0x88, &EventOpSelectSfxBank},
    {0x89, &EventOpLoadRoomMusic},      {0x90, &EventOpLoadMusic},         {0x91, &EventOpFreeMusic},
    {0x99, &EventOpWaitMusicLoad},      {0x9D, &EventOpLoadInstruments},   {0x9E, &EventOpWaitInstruments},
    {0xA8, &EventOpSoundCommand146},    {0xF2, &EventOpCursorSound},       {0x12, &EventOpCloseWindow},
    {0x1B, &EventOpSetMessageVariable}, {0x1D, &EventOpWindowParameter},   {0x5B, &EventOpWindowSpeaker},
    {0x72, &EventOpScriptWeaponMode},
};

}  // namespace

// The span points at a constant array with static storage, so callers may keep it.
std::span<const EventOpcodeRow> SceneOpcodeRows() { return kSceneRows; }

std::span<const Content::ConsoleAddressRecord> SceneOpcodeAddressRows() {
    using Content::FunctionAt;
    const char* m = kScriptModulePath;
    // Built once on the first call and kept for the life of the program, so the returned span
    // stays valid. A handler may have a row here without one in kSceneRows, as EventOpPlayMusic
    // does, and PlaceSpeechWindow is listed although it is not named as an opcode.
    static const Content::ConsoleAddressRecord rows[] = {
        FunctionAt(m, 0x800b6724, EventOpWaitWaveIdle),        FunctionAt(m, 0x800b6fd8, EventOpStartScanlineWave),
        FunctionAt(m, 0x800b7014, EventOpSetWaveGroup),        FunctionAt(m, 0x800b70e8, EventOpFadeWaveGroup),
        FunctionAt(m, 0x800b71c4, EventOpStopScanlineWave),    FunctionAt(m, 0x800b71f4, EventOpWaitWaveFades),
        FunctionAt(m, 0x800b9a40, EventOpWaitFadeOut),         FunctionAt(m, 0x800b9a94, EventOpFadeIn),
        FunctionAt(m, 0x800b9ac4, EventOpTransitionParam),     FunctionAt(m, 0x800b9ae8, EventOpTransitionStyle),
        FunctionAt(m, 0x800b9b18, EventOpDisplayToggles),      FunctionAt(m, 0x800b9bf8, EventOpWaitTransition),
        FunctionAt(m, 0x800b9c18, EventOpFieldHook),           FunctionAt(m, 0x800b9c58, EventOpLightFlash),
        FunctionAt(m, 0x800ba8bc, EventOpStartEffect),         FunctionAt(m, 0x800ba90c, EventOpLaunchEffectPhase),
        FunctionAt(m, 0x800ba94c, EventOpWaitEffectState),     FunctionAt(m, 0x800baa04, EventOpRoomHook),
        FunctionAt(m, 0x800baa34, EventOpWaitEffectPhase),     FunctionAt(m, 0x800baa58, EventOpWaitEffectsDone),
        FunctionAt(m, 0x800baacc, EventOpReleaseEffectPhase),  FunctionAt(m, 0x800bab14, EventOpVibration),
        FunctionAt(m, 0x800babcc, EventOpLimbTrail),           FunctionAt(m, 0x800bb288, EventOpWaitDistortion),
        FunctionAt(m, 0x800bb2b8, EventOpDistortionKind),      FunctionAt(m, 0x800bb2e4, EventOpStartScreenEffect),
        FunctionAt(m, 0x800bb304, EventOpNothing),             FunctionAt(m, 0x800bb30c, EventOpStopScreenEffect),
        FunctionAt(m, 0x800bb4f0, EventOpStripeOverlay),       FunctionAt(m, 0x800b91c4, EventOpMapProgress),
        FunctionAt(m, 0x800b92d0, EventOpModelLoadOption),     FunctionAt(m, 0x800b92f4, EventOpMenuOrBattleMode),
        FunctionAt(m, 0x800b9770, EventOpPlatformEnable),      FunctionAt(m, 0x800b979c, EventOpViewDepth),
        FunctionAt(m, 0x800b97e4, EventOpRoomDrawMode),        FunctionAt(m, 0x800b9818, EventOpShowMeshGroup),
        FunctionAt(m, 0x800b983c, EventOpHideMeshGroup),       FunctionAt(m, 0x800b9860, EventOpSwapMeshGroups),
        FunctionAt(m, 0x800b988c, EventOpBlockTile),           FunctionAt(m, 0x800b98c0, EventOpRoomExit),
        FunctionAt(m, 0x800b9f28, EventOpBackgroundVisible),   FunctionAt(m, 0x800b9f4c, EventOpLoadBackground),
        FunctionAt(m, 0x800b9f70, EventOpWaitBackground),      FunctionAt(m, 0x800b9f90, EventOpReleaseBackground),
        FunctionAt(m, 0x800b9fc0, EventOpWeather),             FunctionAt(m, 0x800ba0e4, EventOpEnvironmentFlag),
        FunctionAt(m, 0x800ba108, EventOpMuteWeatherLoop),     FunctionAt(m, 0x800ba194, EventOpMeshMotion),
        FunctionAt(m, 0x800ba218, EventOpEnvironmentValues),   FunctionAt(m, 0x800ba264, EventOpOrbitCamera),
        FunctionAt(m, 0x800ba288, EventOpOffsetMeshGroup),     FunctionAt(m, 0x800ba2b4, EventOpBackgroundOffset),
        FunctionAt(m, 0x800ba2e0, EventOpPlaySfxVoices),       FunctionAt(m, 0x800ba35c, EventOpActorSound),
        FunctionAt(m, 0x800ba39c, EventOpPlayBankedSfx),       FunctionAt(m, 0x800ba3e4, EventOpStopAllSfx),
        FunctionAt(m, 0x800ba404, EventOpStopBankedSfx),       FunctionAt(m, 0x800ba444, EventOpLoadSfxBank),
        FunctionAt(m, 0x800ba470, EventOpWaitSfxBank),         FunctionAt(m, 0x800ba494, EventOpFreeSfxBank),
        FunctionAt(m, 0x800ba4c8, EventOpSelectSfxBank),       FunctionAt(m, 0x800ba4ec, EventOpLoadRoomMusic),
        FunctionAt(m, 0x800ba52c, EventOpCrossfadeMusic),      FunctionAt(m, 0x800ba588, EventOpLoadMusic),
        FunctionAt(m, 0x800ba5b4, EventOpFreeMusic),           FunctionAt(m, 0x800ba5e8, EventOpPlayMusic),
        FunctionAt(m, 0x800ba61c, EventOpMusicVolume),         FunctionAt(m, 0x800ba650, EventOpMusicParam209),
        FunctionAt(m, 0x800ba684, EventOpMusicParam213),       FunctionAt(m, 0x800ba6b8, EventOpStopMusic),
        FunctionAt(m, 0x800ba6e0, EventOpWaitMusicEnd),        FunctionAt(m, 0x800ba72c, EventOpSoundCommand64),
        FunctionAt(m, 0x800ba74c, EventOpWaitMusicLoad),       FunctionAt(m, 0x800ba774, EventOpLoadInstruments),
        FunctionAt(m, 0x800ba798, EventOpWaitInstruments),     FunctionAt(m, 0x800ba7bc, EventOpWaitSequenceCounter),
        FunctionAt(m, 0x800ba800, EventOpPlayBankedSfx165),    FunctionAt(m, 0x800ba848, EventOpPlayBankedSfx163),
        FunctionAt(m, 0x800ba890, EventOpMusicLayer),          FunctionAt(m, 0x800baaf0, EventOpSoundCommand146),
        FunctionAt(m, 0x800bb668, EventOpCursorSound),
        // Messages, choices and the weapon mode.
        FunctionAt(m, 0x800b6908, EventOpOpenWindow),          FunctionAt(m, 0x800b6ab0, EventOpShowText),
        FunctionAt(m, 0x800b6b74, EventOpCloseWindow),         FunctionAt(m, 0x800b6d48, EventOpSpeechWindow),
        FunctionAt(m, 0x800b6f8c, EventOpWaitWindowClosed),    FunctionAt(m, 0x800b7218, EventOpSetMessageVariable),
        FunctionAt(m, 0x800b7358, EventOpWindowParameter),     FunctionAt(m, 0x800b7398, EventOpChoice),
        FunctionAt(m, 0x800b9564, EventOpWindowSpeaker),       FunctionAt(m, 0x800b9db4, EventOpScriptWeaponMode),
        FunctionAt(m, 0x800b6b98, PlaceSpeechWindow),
    };
    return rows;
}

void ResetSceneOpcodesState() {
    // Goes further than ClearSceneStateOnScriptLoad: the saved weather loop and the current music
    // slot are zeroed too. Clearing by bytes requires EventSceneState to stay a plain data type.
    std::memset(&g_EventScene, 0, sizeof g_EventScene);
    std::memset(g_BattleModeBytes, 0, sizeof g_BattleModeBytes);
    // Restarts the stripes on a fixed phase, so the first overlay after a reset always draws the
    // same lines.
    g_StripePhase = 0;
    ResetMessageOpcodesState();
}

}  // namespace OV::Game
