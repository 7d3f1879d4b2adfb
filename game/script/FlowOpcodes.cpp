#include "game/script/FlowOpcodes.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/SessionRequest.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: event scripts set stances, use items and launch effects; combat
// fires the room's triggers and hands the field to events.
#include "game/combat/Inventory.h"  // calls InventoryHasItem
#include "game/effects/ScreenEffect.h"  // calls SetDistortionParameter
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomExits.h"
#include "game/field/Terrain.h"
#include "game/menu/PostBattleScreens.h"  // calls ResetBattleModeTransition, StepBattleModeTransition
#include "game/script/ScriptTimer.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/EventCamera.h"
#include "game/script/SceneOpcodes.h"
#include "game/field/RoomServices.h"
#include "game/ui/MessageWindows.h"  // calls CloseMessageWindow
#include "render/gpu/Packets.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game {

FlowOpcodeState g_FlowOpcodes{};
int16_t g_ScriptTimerValues[kScriptTimerValueEntries] = {};
int16_t g_ScriptTimerModes[kScriptTimerModeEntries] = {};
int16_t g_CameraPitchPresets[kCameraPitchPresetEntries] = {};
uint8_t g_SkipEndPattern[4] = {};
uint8_t g_SkipEndTemplate[8] = {};

namespace {

constexpr uint8_t kOpEndSkip = 0x0F;

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }

// A 10-bit flag index and the kind in the high nibble of byte 1.
int32_t FlagOperand(const uint8_t* pc) { return (pc[1] & 0x0F) << 6 | pc[2] >> 2; }
int32_t SecondFlagOperand(const uint8_t* pc) { return (pc[2] & 3) << 8 | pc[3]; }

// op 0..6 on a flag value and an operand; false when the result is undefined (a zero
// divisor), which keeps the flag.
bool Arithmetic(int32_t op, uint8_t value, uint8_t operand, uint8_t* out) {
    switch (op) {
        case 0: *out = static_cast<uint8_t>(value + operand); return true;
        case 1: *out = static_cast<uint8_t>(value - operand); return true;
        case 2: *out = static_cast<uint8_t>(value * operand); return true;
        case 3:
            if (operand == 0) return false;
            *out = static_cast<uint8_t>(value / operand);
            return true;
        case 4:
            if (operand == 0) return false;
            *out = static_cast<uint8_t>(value % operand);
            return true;
        case 5: *out = value & operand; return true;
        case 6: *out = value | operand; return true;
        default: return false;
    }
}

void LogZeroDivisor(const uint8_t* pc, int32_t flag) {
    Core::LogFormat(Core::LogLevel::Error, "event", "event={} op={:02X}: flag {} divided by zero; it keeps its value",
                    g_EventInterpreter.eventNumber, pc[0], flag);
}

// A wait counter's count from a byte operand: 128 and above count as negative.
int16_t WaitCount(uint8_t frames) { return static_cast<int8_t>(frames); }

bool WaitCountRunsOn(int16_t old) { return static_cast<uint16_t>(old - 2) < 0x7FFF; }

constexpr EventOpcodeRow kFlowRows[] = {
    {0x0A, &EventOpWaitEventRead},
    {0x0D, &EventOpArmSkip},
    {0x0E, &EventOpEndSkippable},
    {0x0F, &EventOpEndSkip},
    {0x40, &EventOpBranchOnFlag},
    {0x41, &EventOpBranchOnFlagPair},
    {0x42, &EventOpJump},
    {0x45, &EventOpJump},
    {0x4B, &EventOpJump},
    {0x4C, &EventOpJump},
    {0x46, &EventOpLoadSelector},
    {0x47, &EventOpBranchOnSelector},
    {0x49, &EventOpSetLoopCounter},
    {0x4A, &EventOpLoopBack},
    {0x50, &EventOpFlagArithmeticImmediate},
    {0x51, &EventOpFlagArithmetic},
    {0x52, &EventOpSetFlagFromValue},
    {0x56, &EventOpStorePadButtons},
    {0x5A, &EventOpScriptTimer},
    {0x5F, &EventOpDefineCurve},
    {0xB7, &EventOpSpecial},
    {0xF1, &EventOpSetFrameInterval},
    {0xF4, &EventOpThreadControl},
    {0xF5, &EventOpStartThread},
    {0xF6, &EventOpEndThread},
    {0xF7, &EventOpLoadNextEvent},
    {0xFE, &EventOpEndEvent},
    {0xFF, &EventOpEndEvent},
};

}  // namespace

std::span<const EventOpcodeRow> FlowOpcodeRows() { return kFlowRows; }

bool CompareEventValues(int32_t kind, int32_t first, int32_t second) {
    switch (kind) {
        case 0: return first <= second;
        case 1: return first >= second;
        case 2: return first == second;
        case 3: return first != second;
        case 4: return first < second;
        case 5: return first > second;
        case 6: return (first & second) != 0;
        default: return false;
    }
}

void CopyScreenPatch() {
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr || space->frontEntry == nullptr || *space->frontEntry == nullptr) return;
    PacketTag* packet = Render::AllocatePacket(*space, 24);
    if (packet == nullptr) return;
    Render::InitVramCopyPacket(packet, Render::ScreenRect{470, 384, 18, 36}, 16, 400);
    Render::LinkPacket(*space->frontEntry, packet);
}

void FinishEventSkip(const uint8_t* instruction) {
    for (uint8_t layer : {8, 24, 40}) {
        g_SkipEndTemplate[1] = layer;
        RunScreenLayerOp(g_SkipEndTemplate);
    }
    CopyScreenPatch();
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    bool patternMet = false;
    if (FindEventRegion(instruction, &base, &size)) {
        const uint8_t* end = base + size;
        for (const uint8_t* p = instruction; IsEventInstructionInBounds(p);) {
            if (end - p >= 4 && std::memcmp(p, g_SkipEndPattern, 4) == 0) {
                patternMet = true;
                break;
            }
            if (*p == kOpEndSkip) break;
            p += g_EventOpLengthTable[*p];
        }
    }
    if (!patternMet) StopRoomAmbientSound();
    SetScriptFlag(kFlagEventSkipped, 0);
}

EventOpResult ReportUnknownEventOpcode(const uint8_t*, int32_t, uint32_t) { return kEventContinue; }
EventOpResult EventOpNop(const uint8_t*, int32_t, uint32_t) { return kEventContinue; }
EventOpResult EventOpYield(const uint8_t*, int32_t, uint32_t) { return kEventYield; }

EventOpResult EventOpWaitEventRead(const uint8_t*, int32_t, uint32_t) {
    const FileLoadSlot* slot = g_EventInterpreter.readSlot;
    return slot != nullptr && slot->state != kFileLoadDone ? kEventRetry : kEventContinue;
}

EventOpResult EventOpArmSkip(const uint8_t* pc, int32_t, uint32_t) {
    EventInterpreter& s = g_EventInterpreter;
    s.skipState = kEventSkipArmed;
    s.stopMusicOnSkip = (pc[1] & 1) == 0 ? 1 : 0;
    return s.forcedSkip != 0 ? kEventYield : kEventContinue;
}

EventOpResult EventOpEndSkippable(const uint8_t* pc, int32_t, uint32_t) {
    EventInterpreter& s = g_EventInterpreter;
    const uint8_t was = s.skipState;
    s.skipState = kEventSkipNone;
    if (was != kEventSkipping) return EventBranchTo(pc + S16(pc + 1));
    FinishEventSkip(pc);
    return kEventYield;
}

EventOpResult EventOpEndSkip(const uint8_t* pc, int32_t, uint32_t) {
    EventInterpreter& s = g_EventInterpreter;
    const uint8_t was = s.skipState;
    s.skipState = kEventSkipNone;
    if (was != kEventSkipping) return kEventContinue;
    FinishEventSkip(pc);
    return kEventYield;
}

EventOpResult EventOpBranchOnFlag(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t kind = pc[1] >> 4;
    const bool holds = kind <= 6 && CompareEventValues(kind, GetScriptFlag(FlagOperand(pc)), pc[3]);
    return holds ? kEventContinue : EventBranchTo(pc + S16(pc + 4));
}

EventOpResult EventOpBranchOnFlagPair(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t kind = pc[1] >> 4;
    const bool holds =
        kind <= 5 && CompareEventValues(kind, GetScriptFlag(FlagOperand(pc)), GetScriptFlag(SecondFlagOperand(pc)));
    return holds ? kEventContinue : EventBranchTo(pc + S16(pc + 4));
}

EventOpResult EventOpJump(const uint8_t* pc, int32_t, uint32_t) { return EventBranchTo(pc + S16(pc + 1)); }

EventOpResult EventOpLoadSelector(const uint8_t* pc, int32_t, uint32_t) {
    g_FlowOpcodes.selector = GetScriptFlag(ReadU16(pc + 1));
    return kEventContinue;
}

EventOpResult EventOpBranchOnSelector(const uint8_t* pc, int32_t, uint32_t) {
    return g_FlowOpcodes.selector == pc[1] ? EventBranchTo(pc + S16(pc + 2)) : kEventContinue;
}

EventOpResult EventOpReturn(const uint8_t*, int32_t, uint32_t) { return EventBranchTo(g_FlowOpcodes.returnAddress); }

EventOpResult EventOpSetLoopCounter(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t counter = pc[1];
    if (counter == kNoLoopCounter) return kEventContinue;
    if (counter >= kLoopCounterCount) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} loop counter {} refused: there are {}",
                        g_EventInterpreter.eventNumber, counter, kLoopCounterCount);
        return kEventContinue;
    }
    g_FlowOpcodes.loopCounters[counter] = pc[2];
    return kEventContinue;
}

EventOpResult EventOpLoopBack(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t counter = pc[1];
    const uint8_t* target = pc - S16(pc + 2);
    if (counter == kNoLoopCounter) return EventBranchTo(target);
    if (counter >= kLoopCounterCount) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} loop counter {} refused: there are {}",
                        g_EventInterpreter.eventNumber, counter, kLoopCounterCount);
        return kEventContinue;
    }
    const uint8_t old = g_FlowOpcodes.loopCounters[counter]--;
    return old == 1 ? kEventContinue : EventBranchTo(target);
}

EventOpResult EventOpFlagArithmeticImmediate(const uint8_t* pc, int32_t, uint32_t) {
    if ((pc[1] & 0x80) != 0) return kEventContinue;
    const int32_t op = pc[1] >> 4;
    const int32_t flag = FlagOperand(pc);
    const uint8_t value = GetScriptFlag(flag);
    uint8_t result = 0;
    if (op == 7) {
        result = pc[3];
    } else if (!Arithmetic(op, value, pc[3], &result)) {
        LogZeroDivisor(pc, flag);
        return kEventContinue;
    }
    SetScriptFlag(flag, result);
    return kEventContinue;
}

EventOpResult EventOpFlagArithmetic(const uint8_t* pc, int32_t, uint32_t) {
    if (pc[1] >= 160) return kEventContinue;
    const int32_t op = pc[1] >> 4;
    const int32_t f = FlagOperand(pc);
    const int32_t g = SecondFlagOperand(pc);
    const uint8_t first = GetScriptFlag(f);
    const uint8_t second = GetScriptFlag(g);
    uint8_t result = 0;
    switch (op) {
        case 7: result = second; break;
        case 8: result = static_cast<uint8_t>(first > second ? first - second : second - first); break;
        case 9:
            SetScriptFlag(f, second);
            SetScriptFlag(g, first);
            return kEventContinue;
        default:
            if (!Arithmetic(op, first, second, &result)) {
                LogZeroDivisor(pc, f);
                return kEventContinue;
            }
            break;
    }
    SetScriptFlag(f, result);
    return kEventContinue;
}

EventOpResult EventOpSetFlagFromValue(const uint8_t* pc, int32_t, uint32_t) {
    SetScriptFlag(ReadU16(pc + 3), InventoryHasItem(ReadU16(pc + 1)));
    return kEventContinue;
}

EventOpResult EventOpStorePadButtons(const uint8_t* pc, int32_t, uint32_t) {
    const uint16_t word = ReadU16(pc + 1);
    const uint32_t buttons = (word & 0x8000) != 0 ? g_Pads.pressed : g_Pads.held;
    SetScriptFlag(word & 0x3FF, static_cast<uint8_t>(buttons));
    return kEventContinue;
}

EventOpResult EventOpScriptTimer(const uint8_t* pc, int32_t, uint32_t) {
    if (pc[1] == 0) {
        ResetScriptTimer();
        return kEventContinue;
    }
    const uint32_t time = static_cast<uint32_t>(pc[4]) << 24 | static_cast<uint32_t>(pc[5]) << 16 |
                          static_cast<uint32_t>(pc[6]) << 8;
    if (pc[2] >= kScriptTimerValueEntries || pc[3] >= kScriptTimerModeEntries) {
        Core::LogFormat(Core::LogLevel::Warn, "event", "script timer: value {} or mode {} is outside its table; refused",
                        pc[2], pc[3]);
        return kEventContinue;
    }
    StartScriptTimer(g_ScriptTimerModes[pc[3]], g_ScriptTimerValues[pc[2]], time);
    return kEventContinue;
}

EventOpResult EventOpDefineCurve(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t d = pc[1];
    EventCurve& curve = g_EventInterpreter.curves[d >> 6];
    curve.shape = (d >> 4) & 3;
    curve.exponent = static_cast<int8_t>((d & 0x0F) >= 8 ? (d & 0x0F) - 16 : (d & 0x0F));
    return kEventContinue;
}

EventOpResult EventOpSpecial(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t a = pc[2];
    switch (pc[1]) {
        case 0: QueueScriptModelLoad(a); break;
        case 1:
            // The game-completion transition: once it is over the ending runs and the game
            // goes back to the title; this never returns.
            if (g_FlowOpcodes.battleTransition == 0) {
                SetScriptFlag(kFlagBattleTransition, 3);
                ResetBattleModeTransition();
                g_FlowOpcodes.battleTransition = 1;
            } else if (StepBattleModeTransition() == 0) {
                SetScriptFlag(kFlagBattleTransition, 0);
                g_FlowOpcodes.battleTransition = 0;
                (g_TestSeams.endingHook != nullptr ? g_TestSeams.endingHook : RunEndingAndReturnToTitle)();
            }
            return kEventRetry;
        case 2: g_EventInterpreter.forcedSkip = 1; break;
        case 3:
            if (IsActionKnown(a) != 0) {
                SetScriptFlag(kFlagSpecialResult, 0);
            } else {
                LearnAction(a);
                SetScriptFlag(kFlagSpecialResult, 1);
            }
            break;
        case 4: SetScriptFlag(kFlagSpecialResult, CountActorsOfKind(4)); break;
        case 5: SetActorsHidden(a); break;
        case 6:
            // The pending read is finished before its buffer goes back to the heap.
            if (!DropPendingNextEvent(false)) return kEventRetry;
            break;
        case 7: SetEventCameraHold(a); break;
        case 8: PauseScriptTimer(a); break;
        case 9: StoreFieldViewIntoTracks(a); break;
        case 10:
            if (a < kCameraPitchPresetEntries) {
                SetCameraPitchPreset(g_CameraPitchPresets[a]);
            } else {
                Core::LogFormat(Core::LogLevel::Warn, "event", "camera pitch preset {} is outside its table; refused", a);
            }
            break;
        case 11: SetTrackDurationByDistance(a); break;
        case 12: SetPlatformHighlight(a); break;
        case 13: ClearRoomGroupHideBits(); break;
        case 14: SetPlatformsPaused(a); break;
        case 15: SetDistortionParameter(a); break;
        case 16:
            g_FlowOpcodes.returnAddress = pc + 6;
            return EventBranchTo(g_BuiltinEventScript.bytes);
        case 17: ClearVisitPending(); break;
        default: break;
    }
    return kEventContinue;
}

EventOpResult EventOpSetFrameInterval(const uint8_t* pc, int32_t, uint32_t) {
    SetFrameInterval(pc[1]);
    return kEventContinue;
}

EventOpResult EventOpThreadControl(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t thread = pc[1] & 3;
    if ((pc[1] & 0x80) != 0) {
        g_EventInterpreter.threads[thread] = nullptr;
        return kEventContinue;
    }
    return g_EventInterpreter.threads[thread] != nullptr ? kEventRetry : kEventContinue;
}

EventOpResult EventOpStartThread(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t thread = pc[1];
    if (thread < kEventThreadCount) {
        g_EventInterpreter.threads[thread] = pc + 4;
    } else {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} thread {} refused: there are {}",
                        g_EventInterpreter.eventNumber, thread, kEventThreadCount);
    }
    return EventBranchTo(pc + S16(pc + 2));
}

EventOpResult EventOpEndThread(const uint8_t*, int32_t, uint32_t) { return kEventThreadEnds; }

EventOpResult EventOpLoadNextEvent(const uint8_t* pc, int32_t, uint32_t) {
    EventInterpreter& s = g_EventInterpreter;
    const int16_t number = S16(pc + 1);
    if (number < 0) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} next event {} refused", s.eventNumber, number);
        return kEventContinue;
    }
    // A second request replaces the first, once the first's read is no longer running.
    if (!DropPendingNextEvent(false)) return kEventRetry;
    s.eventNumber = number;
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(kEventScriptBytes));
    if (buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={}: the game heap has no room for the next event "
                        "({} bytes); tried again next frame", s.eventNumber, kEventScriptBytes);
        return kEventRetry;
    }
    s.readRequest = {kEventScriptSectorBase + 3u * static_cast<uint32_t>(number), kEventScriptBytes};
    FileLoadSlot* slot = ClaimFileLoadSlot(s.readRequest);
    if (slot == nullptr) {
        GameHeapFreeTop(buffer);
        return kEventRetry;
    }
    QueueFileLoad(slot, buffer);
    s.readSlot = slot;
    s.nextEventBuffer = buffer;
    s.nextEventPending = 1;
    return kEventContinue;
}

EventOpResult EventOpEndEvent(const uint8_t*, int32_t, uint32_t) {
    bool open = false;
    for (int32_t window = 0; window < 8; ++window) open = CloseMessageWindow(window) != 0 || open;
    if (open) return kEventRetry;
    SetFrameInterval(2);
    return kEventOver;
}

EventOpResult EventOpWaitButton(const uint8_t* pc, int32_t, uint32_t) {
    return (g_Pads.pressed & pc[1]) != 0 ? kEventYield : kEventRetry;
}

EventOpResult EventOpWaitFramesOrButton(const uint8_t* pc, int32_t thread, uint32_t) {
    int16_t& counter = g_FlowOpcodes.waitCounters[thread & 3];
    if (counter == 0) {
        counter = WaitCount(pc[2]);
        return kEventRetry;
    }
    if ((g_Pads.pressed & pc[1]) == 0) {
        const int16_t old = counter;
        counter = static_cast<int16_t>(old - 1);
        if (WaitCountRunsOn(old)) return kEventRetry;
    }
    counter = 0;
    g_Pads.pressed = 0;
    return kEventContinue;
}

EventOpResult EventOpWaitFrames(const uint8_t* pc, int32_t thread, uint32_t) {
    int16_t& counter = g_FlowOpcodes.waitCounters[thread & 3];
    if (counter == 0) {
        counter = WaitCount(pc[1]);
        return kEventRetry;
    }
    const int16_t old = counter;
    if (WaitCountRunsOn(old)) {
        counter = static_cast<int16_t>(old - 1);
        return kEventRetry;
    }
    counter = 0;
    return kEventContinue;
}

void ResetFlowOpcodesState() {
    g_FlowOpcodes = FlowOpcodeState{};
    std::fill(std::begin(g_ScriptTimerValues), std::end(g_ScriptTimerValues), 0);
    std::fill(std::begin(g_ScriptTimerModes), std::end(g_ScriptTimerModes), 0);
    std::fill(std::begin(g_CameraPitchPresets), std::end(g_CameraPitchPresets), 0);
    std::fill(std::begin(g_SkipEndPattern), std::end(g_SkipEndPattern), 0);
    std::fill(std::begin(g_SkipEndTemplate), std::end(g_SkipEndTemplate), 0);
}

}  // namespace OV::Game
