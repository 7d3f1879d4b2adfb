/*
 * Ties the script module's console addresses and data offsets to native functions and tables, and
 * resets the state of the whole script family. BuildAddressRows joins the rows listed here with
 * those of the actor and scene opcode families. EventScriptModuleData adds the dispatch table's
 * own address and returns the rows together with the copy records and the pointer table record.
 * ResetScriptState hands that same section to ClearModuleData before it calls the reset of each
 * part.
 */
#include "game/script/ScriptState.h"

#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/EventActors.h"
#include "game/script/EventCamera.h"
#include "game/script/EventDiagnostics.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/RoomTriggers.h"
#include "game/script/SceneOpcodes.h"
#include "game/script/ScriptTimer.h"

#include <vector>

namespace OV::Game {

namespace {

using Content::FunctionAt;
constexpr const char* kModule = kScriptModulePath;

// Returns a fresh vector by value that pairs each console function address with its native
// function. A handler whose address has no row gives the opcode table's entry nothing to translate
// to, so a new handler needs a row here or in its family's list. Nothing here checks for an
// address listed twice.
std::vector<Content::ConsoleAddressRecord> BuildAddressRows() {
    // Several console addresses may share one native function: 0x800b8b5c, 0x800b8b90, 0x800b8ce8
    // and 0x800b8d1c all lead to EventOpJump. The cast on InstallRoomTriggers picks the overload
    // that takes three byte spans and an int32_t.
    std::vector<Content::ConsoleAddressRecord> rows = {
        // Interpreter, flags and room triggers.
        FunctionAt(kModule, 0x800c00e8, RequestEventScriptRead),
        FunctionAt(kModule, 0x800bfe34, GetEventOpLength),
        FunctionAt(kModule, 0x800c4708, ApplyStickDeadZone),
        FunctionAt(kModule, 0x800beb9c, ClearLocalScriptFlags),
        FunctionAt(kModule, 0x800bebf4, GetScriptFlag),
        FunctionAt(kModule, 0x800bec14, SetScriptFlag),
        FunctionAt(kModule, 0x800be98c,
                   static_cast<int32_t (*)(std::span<const uint8_t>, std::span<const uint8_t>,
                                           std::span<const uint8_t>, int32_t)>(InstallRoomTriggers)),
        FunctionAt(kModule, 0x800beb34, ReleaseRoomTriggers),
        FunctionAt(kModule, 0x800bec58, EvaluateRoomTriggers),
        FunctionAt(kModule, 0x800bebec, RoomTriggerNoOp),
        // Flow, flag, wait and thread opcodes and their helpers.
        FunctionAt(kModule, 0x800bfe00, ReadU16),
        FunctionAt(kModule, 0x800bfe50, ResolveEventActorRef),
        FunctionAt(kModule, 0x800b6778, FinishEventSkip),
        FunctionAt(kModule, 0x800aacdc, CopyScreenPatch),
        FunctionAt(kModule, 0x800b66f4, EventOpWaitEventRead),
        FunctionAt(kModule, 0x800b6744, EventOpArmSkip),
        FunctionAt(kModule, 0x800b6868, EventOpEndSkippable),
        FunctionAt(kModule, 0x800b68c4, EventOpEndSkip),
        FunctionAt(kModule, 0x800b88d4, EventOpBranchOnFlag),
        FunctionAt(kModule, 0x800b8a10, EventOpBranchOnFlagPair),
        FunctionAt(kModule, 0x800b8b5c, EventOpJump),
        FunctionAt(kModule, 0x800b8b90, EventOpJump),
        FunctionAt(kModule, 0x800b8ce8, EventOpJump),
        FunctionAt(kModule, 0x800b8d1c, EventOpJump),
        FunctionAt(kModule, 0x800b8bc4, EventOpLoadSelector),
        FunctionAt(kModule, 0x800b8bf8, EventOpBranchOnSelector),
        FunctionAt(kModule, 0x800b8c44, EventOpReturn),
        FunctionAt(kModule, 0x800b8c54, EventOpSetLoopCounter),
        FunctionAt(kModule, 0x800b8c7c, EventOpLoopBack),
        FunctionAt(kModule, 0x800b8d50, EventOpFlagArithmeticImmediate),
        FunctionAt(kModule, 0x800b8edc, EventOpFlagArithmetic),
        FunctionAt(kModule, 0x800b9170, EventOpSetFlagFromValue),
        FunctionAt(kModule, 0x800b9254, EventOpStorePadButtons),
        FunctionAt(kModule, 0x800b94d8, EventOpScriptTimer),
        FunctionAt(kModule, 0x800b9724, EventOpDefineCurve),
        FunctionAt(kModule, 0x800bb028, EventOpSpecial),
        FunctionAt(kModule, 0x800bb4cc, EventOpSetFrameInterval),
        FunctionAt(kModule, 0x800bb504, EventOpThreadControl),
        FunctionAt(kModule, 0x800bb554, EventOpStartThread),
        FunctionAt(kModule, 0x800bb5a4, EventOpEndThread),
        FunctionAt(kModule, 0x800bb5ac, EventOpLoadNextEvent),
        FunctionAt(kModule, 0x800bb604, EventOpEndEvent),
        FunctionAt(kModule, 0x800b6fb0, EventOpWaitButton),
        FunctionAt(kModule, 0x800b96b0, EventOpWaitFramesOrButton),
        FunctionAt(kModule, 0x800bb474, EventOpWaitFrames),
        FunctionAt(kModule, 0x800b66e4, EventOpNop),
        FunctionAt(kModule, 0x800b66ec, EventOpYield),
        FunctionAt(kModule, 0x800b66a8, ReportUnknownEventOpcode),
        // Event camera.
        FunctionAt(kModule, 0x800bb33c, EventOpStopCameraTracks),
        FunctionAt(kModule, 0x800bb35c, EventOpCameraSmoothing),
        FunctionAt(kModule, 0x800bb38c, EventOpCameraAnchor),
        FunctionAt(kModule, 0x800bb3bc, EventOpReturnCamera),
        FunctionAt(kModule, 0x800bb41c, EventOpWaitCamera),
        FunctionAt(kModule, 0x800bb450, EventOpOverlayEnable),
        FunctionAt(kModule, 0x800bc2e8, EventOpCameraTrack),
        FunctionAt(kModule, 0x800bd444, EventOpAngleChannel),
        FunctionAt(kModule, 0x800bdc9c, EventOpViewChannel),
        FunctionAt(kModule, 0x800bd6c4, EventOpOverlayChannel),
    };
    // The span is kept in a local so that begin and end come from the same call. Its rows are
    // copied in after the ones above, followed by the scene rows.
    const std::span<const Content::ConsoleAddressRecord> actors = ActorOpcodeAddressRows();
    rows.insert(rows.end(), actors.begin(), actors.end());
    const std::span<const Content::ConsoleAddressRecord> scene = SceneOpcodeAddressRows();
    rows.insert(rows.end(), scene.begin(), scene.end());
    return rows;
}

}  // namespace

// The three tables are function statics: they are built on the first call, reused by later ones
// and still alive after the return, so a caller can keep views into them.
Content::ModuleDataSection EventScriptModuleData() {
    // These records use offsets into the module, while the address rows use console addresses. The
    // two differ by 0x80068800 here: 0x813e0 + 0x80068800 = 0x800e9be0. An offset that is changed
    // must keep this distance to its console address.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kModule, 0x81430, g_EventOpLengthTable),
        Content::CopyRecord(kModule, 0x8135c, g_BuiltinEventScript.bytes),
        Content::CopyRecord(kModule, 0x813e0, g_SkipEndTemplate),  // console 0x800e9be0
        Content::CopyRecord(kModule, 0x813e8, g_SkipEndPattern),
        Content::CopyRecord(kModule, 0x813f0, g_BattleModeBytes),  // console 0x800e9bf0
        Content::CopyRecord(kModule, 0x813f4, g_ScriptTimerModes),  // console 0x800e9bf4
        Content::CopyRecord(kModule, 0x813f8, g_ScriptTimerValues),  // console 0x800e9bf8
        Content::CopyRecord(kModule, 0x81400, g_CameraPitchPresets),  // console 0x800e9c00
    };
    // The lambda lets the vector be const and still gain one more row after BuildAddressRows
    // returns.
    static const std::vector<Content::ConsoleAddressRecord> addresses = [] {
        std::vector<Content::ConsoleAddressRecord> rows = BuildAddressRows();
        // The opcode table itself (+0x81530): a data pointer into it maps to the native table.
        rows.push_back(Content::PointerArrayAt(kModule, 0x800E9D30, g_EventDispatchTable));
        return rows;
    }();
    // The same array as the last address row, given as an offset this time: 0x81530 + 0x80068800 =
    // 0x800E9D30. That row serves pointers to the table, this record the pointers held in it, so
    // both must move together.
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kModule, 0x81530, g_EventDispatchTable),
    };
    return {"game/script", records, addresses, tables};
}

// The module data is cleared first, so values that a later reset writes are not cleared again by
// that step. A new script part with state of its own needs its reset added to this list.
void ResetScriptState() {
    Content::ClearModuleData(EventScriptModuleData());
    ResetScriptFlagsState();
    ResetEventDiagnosticsState();
    ResetEventInterpreterState();
    ResetFlowOpcodesState();
    ResetEventCameraState();
    ResetRoomTriggersState();
    ResetActorOpcodesState();
    ResetSceneOpcodesState();
    ResetScriptTimerState();
}

}  // namespace OV::Game
