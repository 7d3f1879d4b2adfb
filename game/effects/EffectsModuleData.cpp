/*
 * Ties console addresses and console data to the native effect runtime. One part pairs the console
 * address of each listed operation with its native function; the other names the arrays copied out
 * of the battle module and the boot executable, and the pointer tables that hold functions.
 * EffectsModuleData bundles these into one section, and ResetEffectsState passes that same section
 * to ClearModuleData, so a table added here reaches the reset too. The size checks at the end hold
 * the arrays to the lengths the console layout gives them.
 */
#include "game/effects/EffectsModuleData.h"
#include "game/effects/LimbTrail.h"
#include "game/effects/ParticleRenderer.h"
#include "game/effects/TextureBlock.h"
#include "game/effects/programs/RotatingQuadEmitter.h"

#include "game/base/BootImage.h"
#include "game/combat/CombatModuleData.h"
#include "game/effects/EffectCamera.h"
#include "game/effects/EffectEmission.h"
#include "game/effects/EffectKeyframes.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectNodes.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectScript.h"
#include "game/effects/EffectTimelines.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/ScreenEffect.h"

#include <vector>

namespace OV::Game {

namespace {

// The rows are added by subject, not by address: the first two are 0x800d7fe4 and 0x800cf478. A
// new operation belongs under its subject's heading, and its address must be the one where the
// console code has that operation, because nothing in this list checks the pairing.
const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    // The list is built once, on the first call, and then lives as long as the program. A
    // function-local static also avoids depending on the order in which other source files
    // initialise their globals.
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        // The module path is given once here and goes with the whole list, so an operation from
        // another module would need a collector of its own.
        Content::FunctionRows add{kBattleModulePath, {}};
        // Objects, manager and package blocks.
        add(0x800d7fe4, RegisterActiveEffectProgram);
        add(0x800cf478, SetEffectLoadState);
        add(0x800cf484, SetEffectInstanceState);
        add(0x800cf614, DestroySecondaryEffectInstance);
        add(0x800ce714, InitEffectInstanceInPlace);
        add(0x800d8038, SetEffectTextureLoadState);
        add(0x800d8054, SetEffectPluginLoadState);
        add(0x800d7b24, LoadEffectFileStep);
        add(0x800d7fb4, SetEffectPackageFile);
        add(0x800d7fc8, SetEffectPluginFile);
        add(0x800d7ffc, SetEffectTextureFileCount);
        add(0x800d8008, SetEffectTextureFile);
        add(0x800d8044, GetEffectTextureLoadState);
        add(0x800d78e0, SetEffectDefinitionsBlock);
        add(0x800d7980, SetEffectTimelinesBlock);
        add(0x800d7990, SetEffectSequencesBlock);
        add(0x800d79e4, SetEffectScriptBlock);
        add(0x800d79f4, SetEffectHeaderBlock);
        add(0x800d7a04, SetEffectNodesBlock);
        add(0x800d7a74, SetEffectShapesBlock);
        add(0x800d7a90, EffectShapeRecord);
        add(0x800d7ab4, SetEffectCurvesBlock);
        add(0x800d7ac4, SetEffectSfxBlock);
        add(0x800d7aec, SetEffectStreamBlock);
        // These three script operations sit among the block setters, apart from the larger group
        // of script handlers further down. Look in both places before adding a script row, or the
        // same address may be listed twice.
        add(0x800d46dc, ScriptConditionalJump);
        add(0x800d5198, ScriptReadWord);
        add(0x800d5150, ScriptEmptyRoutine);
        add(0x800cf514, FreeEffectInstanceId);
        add(0x800cef0c, GetEffectPhaseCount);
        add(0x800cef64, IsEffectRequestActive);
        add(0x800cf458, SpawnEffectInstancesHere);
        add(0x800ce67c, ResetEffectManagerState);
        add(0x800d7814, ResetEffectBlockTables);
        add(0x800d7890, SelectEffectContext);
        add(0x800d8060, FillEffectBlockTable);
        add(0x800d78b8, SaveEffectBlockTable);
        add(0x800d78cc, RestoreEffectBlockTable);
        add(0x800d78f0, EvaluateEmissionKeyframes);
        add(0x800d1104, UpdateFrameSequences);
        add(0x800d118c, GetFrameSequenceValue);
        add(0x800d11f4, SampleEffectCurve);
        add(0x800d12d8, GetEffectCurveLength);
        // Node pool, texture frames and emission.
        add(0x800d268c, ResetEffectNodePool);
        add(0x800d2698, AcquireEffectNodePool);
        add(0x800d278c, ReleaseEffectNodePool);
        add(0x800d27f0, TakeEffectNode);
        add(0x800d2888, ReleaseEffectNode);
        add(0x800d2904, ReturnInstanceNodes);
        add(0x800d6ccc, ClearTextureFrameCursor);
        add(0x800d6cf0, BindTextureFrames);
        add(0x800d6d24, StepTextureFrame);
        add(0x800d2adc, EmitParticles);
        add(0x800d52a4, IntegrateParticleNodes);
        add(0x800d2a38, NodeWorldPosition);
        add(0x800d5260, StoreEmissionVector);
        add(0x800d5294, StoreEmissionScalar);
        // Keyframes.
        add(0x800cfcf0, LerpPairs3);
        add(0x800cfd60, LerpPairs3Short);
        add(0x800cfdd0, LerpPairs2);
        add(0x800cfe1c, LerpPair);
        add(0x800cfb68, LerpTowardRounded);
        add(0x800cfc8c, CosineEase);
        add(0x800d135c, LinearOver4096);
        add(0x800d1390, CubicInterpolate3);
        add(0x800d155c, CubicInterpolate);
        add(0x800d1678, LerpBy8192);
        add(0x800d169c, LerpBy8192Short3);
        add(0x800d1718, CosineEaseShort3);
        add(0x800d1778, LinearEaseShort3);
        add(0x800d17a8, LerpBy8192Long3);
        add(0x800d1824, CosineEaseLong3);
        add(0x800d1884, LinearEaseLong3);
        add(0x800d18b4, CosineEaseScalar);
        add(0x800d1904, LinearEaseScalar);
        add(0x800cfaac, StepPointToward);
        // Instance script handlers.
        add(0x800d51d8, RunEffectInstanceScript);
        add(0x800d47c0, ScriptEnd);
        add(0x800d4da8, ScriptNop);
        add(0x800d474c, ScriptJump);
        add(0x800d4720, ScriptJumpAndWait);
        add(0x800d5170, ScriptReturnOperand);
        add(0x800d47c8, ScriptSetGlobalRegister);
        add(0x800d4aec, ScriptSetRegister);
        add(0x800d4b34, ScriptJumpIfRegister);
        add(0x800d4b90, ScriptJumpIfNodeCount);
        add(0x800d487c, ScriptJumpIfNoObjects);
        add(0x800d48e4, ScriptJumpIfNoVariant);
        add(0x800d4e90, ScriptJumpIfTimelinesIdle);
        add(0x800d47f4, ScriptCreateObject);
        add(0x800d4910, StepInstanceEffectObjects);
        add(0x800d4778, ScriptSpawnChild);
        add(0x800d48a4, ScriptStartTimeline);
        add(0x800d4db0, ScriptStartTimelineByRegister);
        add(0x800d4e5c, ScriptTimelineCommand);
        add(0x800d4ec0, ScriptFreeTimeline);
        add(0x800d4bd0, ScriptEmitParticles);
        add(0x800d4d44, ScriptEvaluateEmission);
        add(0x800d4d64, ScriptFlagSourceActor);
        add(0x800d4d98, ScriptClearVariant);
        add(0x800d4ab4, ScriptSetVariantColour);
        add(0x800d4f00, ScriptSetDefinitionColourSequences);
        add(0x800d4fb4, ScriptSetColourSequencesByTarget);
        add(0x800d5088, ScriptSetFiveColourSequencesByTarget);
        add(0x800d5048, ScriptDecrementParentCount);
        add(0x800d49a4, ScriptSetNodeLift);
        add(0x800d4984, ScriptNodeStep);
        add(0x800d4a94, ScriptNodeDraw);
        add(0x800d4c18, ScriptStepParticles);
        // Camera, timelines and nodes.
        add(0x800d1b18, SaveEffectCamera);
        add(0x800d1b80, ApplyEffectCamera);
        add(0x800d67c4, StartEffectCameraReturn);
        add(0x800d66fc, StartEffectCameraMoveToNode);
        add(0x800ce644, EffectErrorHook);
        add(0x800d1e20, SetEffectCameraMode);
        add(0x800d2518, SnapEffectCamera);
        add(0x800d1ef0, StartEffectCameraShake);
        add(0x800d1fec, StopEffectCameraShake);
        add(0x800d1930, ResetEffectCameraControl);
        add(0x800d2560, StepEffectCamera);
        add(0x800d55a4, StartEffectTimeline);
        add(0x800d5550, GetTimelineRecord);
        add(0x800d5564, GetTimelineTrackItems);
        add(0x800d5700, LoadEmitItem);
        add(0x800d5738, LoadCurveItem);
        add(0x800d1de4, AddEffectCameraShakeBits);
        add(0x800d1dfc, ClearEffectCameraShakeBits);
        add(0x800d1e2c, ResolveSequencedOperand);
        add(0x800d1e78, RandomBelowOperand);
        add(0x800d5780, AdvanceTimelineTrack);
        add(0x800d6aec, StepEffectTimeline);
        // The twelve kind handlers follow in the order of EffectTrackKind: kinds 1 to 10, then 12
        // and 13. There is no kind 11, so a handler's place in this run equals its kind only up to
        // 10; the event handler comes eleventh but serves kind 12.
        add(0x800d57fc, TimelineEmitHandler);
        add(0x800d5904, TimelineSoundHandler);
        add(0x800d5a98, TimelinePerTargetHandler);
        add(0x800d5d74, TimelineProgramHandler);
        add(0x800d5e00, TimelineVibrationHandler);
        add(0x800d5f8c, TimelineSourceFlashHandler);
        add(0x800d6048, TimelineTargetFlashHandler);
        add(0x800d61ac, TimelineGroupFlashHandler);
        add(0x800d6298, TimelineSceneFlashHandler);
        add(0x800d6310, TimelineLightFlashHandler);
        add(0x800d6894, TimelineEventHandler);
        add(0x800d6a18, TimelineCurveHandler);
        add(0x800d6388, TimelineEventOperation0);
        add(0x800d63d0, TimelineEventOperation1);
        add(0x800d6418, TimelineEventOperation2);
        add(0x800d6448, TimelineEventOperation3);
        add(0x800d64e4, TimelineEventOperation4);
        add(0x800d6508, TimelineEventOperation5);
        add(0x800d6538, TimelineEventOperation6);
        add(0x800d6554, TimelineEventOperation7);
        add(0x800d6574, TimelineEventOperation8);
        add(0x800d65a8, TimelineEventOperation9);
        add(0x800d65d8, TimelineEventOperation10);
        add(0x800d6628, TimelineEventOperation11);
        add(0x800d66cc, TimelineEventOperation12);
        // The operation numbers jump from 12 to 15 here, as they do in the declarations, so the
        // number in the name cannot be taken from the row's position.
        add(0x800d6860, TimelineEventOperation15);
        add(0x800d7a14, ParseEffectTextureBlock);
        add(0x800d6e24, DrawParticleNodes);
        add(0x800d6e44, RenderParticleList);
        // StopLimbTrails finds running trails by comparing each object's program pointer with
        // LimbTrailProgram. The row therefore has to name that function itself; an object carrying
        // a wrapper in its place would not be recognised and its trail would keep running.
        add(0x800ce174, LimbTrailProgram);
        add(0x800cf7a8, SpawnLimbTrail);
        add(0x800cf830, StopLimbTrails);
        add(0x800cdcbc, DrawLimbTrailSegment);
        add(0x800cf988, PackLimbTrailSamplingQuad);
        add(0x800cf92c, LimbTrailSamplingTexel);
        add(0x800cfef0, InitEffectNodes);
        add(0x800d0d08, UpdateEffectNodes);
        add(0x800d01e4, StepEffectNodeLinearMotion);
        add(0x800d037c, StepEffectNodeArcMotion);
        add(0x800d05f4, SetUpEffectNodeArc);
        add(0x800d0984, EffectCameraAnchorPoint);
        add(0x800d0b30, AnimateEffectNode);
        add(0x800d0c60, EffectAnchorPoint);
        // Screen effect and owner token.
        add(0x800ca97c, ResetScreenEffectState);
        add(0x800cb678, LoadScreenEffectData);
        add(0x800cb708, UpdateScreenEffect);
        add(0x800cb79c, StartScreenEffect);
        add(0x800cb7dc, StopScreenEffect);
        // This address and the next lie far below the others, which run from 0x800c8430 to
        // 0x800d8060. A range test on the addresses would therefore miss the two owner operations.
        add(0x8007e180, ClaimScreenEffectOwner);
        add(0x8007e1c0, ReleaseScreenEffectOwner);
        // Scanline wave.
        add(0x800c8430, StartScanlineWave);
        add(0x800c8550, SetScanlineWaveLayer);
        add(0x800c86ac, StopScanlineWave);
        add(0x800c8778, UpdateScanlineWave);
        add(0x800cca90, DrawScanlineWaveLayer);
        add(0x800cbbcc, DrawWaveGrid);
        add(0x800cc128, DrawWaveGridBlended);
        add(0x800cc204, DrawWaveLines);
        add(0x800cc600, DrawWaveThroughPage);
        add(0x800cc580, SetWaveDrawAreaToPage);
        add(0x800cc5c0, SetWaveDrawAreaToScreen);
        // The rows are a member of the local collector, not a local variable themselves, so the
        // compiler would copy them on a plain return. The explicit move hands the vector's storage
        // over instead, and the collector is not used again.
        return std::move(add.rows);
    }();
    // Callers get a reference to the one shared list, which stays valid because the static is
    // never destroyed before exit.
    return rows;
}

}  // namespace

// Safe to call repeatedly: the arrays and the address list are set up on the first call, and later
// calls only assemble a new section from them. Both arrays are static because they must outlive
// the call if the section merely refers to them.
Content::ModuleDataSection EffectsModuleData() {
    // Each record gives a module path, a position in that module and the destination array. The
    // positions are small numbers such as 0x83cbc, unlike the full 0x800xxxxx addresses in the
    // rows above, so the two cannot be swapped. The last record reads from the boot executable,
    // the others from the battle module.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kBattleModulePath, 0x83cbc, g_BuiltinEffectPackage),
        Content::CopyRecord(kBattleModulePath, 0x83b2c, g_EffectVariantColours),
        Content::CopyRecord(kBattleModulePath, 0x83b30, g_EffectColourPairs),
        Content::CopyRecord(kBattleModulePath, 0x83b68, g_EffectColourFives),
        Content::CopyRecord(kBattleModulePath, 0x88e98, g_RotatingQuadColours),
        Content::CopyRecord(kBootExecutablePath, 0x30a10, g_OctantSines),
    };
    // These tables hold function pointers, so they are kept apart from the plain copies: a console
    // pointer is 32 bits wide and names console code, and its raw bytes would be no use as a
    // native pointer. A function reachable through one of them needs its address among the rows
    // above.
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kBattleModulePath, 0x83bf4, g_EffectOpcodeTable),
        Content::PointerTableAt(kBattleModulePath, 0x83b24, g_BuiltinEffectPrograms),
        Content::PointerTableAt(kBattleModulePath, 0x83a5c, g_WaveModeDrawers),
    };
    // The plain copies, the address rows and the pointer tables travel together because a pointer
    // table means nothing without the addresses that its entries refer to.
    return {"game/effects", records, AddressRows(), tables};
}

// If an array's element type or count changes in its own header, the build stops here, before a
// copy of the wrong length can be made.
static_assert(sizeof(g_RotatingQuadColours) == 24);
static_assert(sizeof(g_BuiltinEffectPackage) == 20992 && sizeof(g_OctantSines) == 513 * 4);
// Both lengths come from the distance to the next table in the battle module. The pairs run from
// 0x83b30 to 0x83b68, 56 bytes, and the fives from there to 0x83bf4, 140 bytes, where the opcode
// table begins. Moving one of these positions means changing the matching record or table entry as
// well.
static_assert(sizeof(g_EffectColourPairs) == 0x83b68 - 0x83b30 && sizeof(g_EffectColourFives) == 0x83bf4 - 0x83b68);

}  // namespace OV::Game
