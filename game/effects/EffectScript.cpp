/*
 * Runs each effect instance's byte-code script: a loop fetches an opcode byte at the instance's
 * cursor, calls its handler through the opcode table, and carries on until a handler waits or ends
 * the instance. Handlers read their operands through one bounds-checked helper that also advances
 * the cursor, so bytes must be consumed in script order. The cursor lives in the instance, so a
 * waiting script resumes where it stopped. Bad operands, registers or jumps are logged and end the
 * instance, while a bad colour index or definition is only logged and skipped. Beyond the
 * instance, handlers also change the effect manager and the context's definition rows.
 */
#include "game/effects/EffectScript.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/combat/EffectLaunches.h"
#include "game/effects/EffectEmission.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodes.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"

namespace OV::Game {

// Indexed by the opcode byte. A null slot is a script fault, not a no-op.
EffectScriptHandler g_EffectOpcodeTable[kEffectOpcodeSlots];
uint8_t g_EffectVariantColours[4];
// Seven entries of 8 bytes, two groups of 4 each; the last byte of a group is not read.
uint8_t g_EffectColourPairs[56];
// Seven entries of 20 bytes, five groups of 4 each.
uint8_t g_EffectColourFives[140];

namespace {

// Handler results. Only kGoOn keeps the loop running; kWait leaves the instance alive until its
// next run. RunEffectInstanceScript answers its caller differently: there 0 means ended and 1
// alive.
constexpr int32_t kGoOn = 1, kWait = 0, kFinished = 2;

// Returns kFinished so that a handler can log and end the instance in one return statement.
int32_t Fault(const EffectInstance* instance, const char* what) {
    Core::LogFormat(Core::LogLevel::Error, "effects", "effect {} script at {} ({} bytes): {}: instance ended",
                    instance->effectId, instance->cursor, instance->scriptLength, what);
    return kFinished;
}

// The next n operand bytes, or null when they run past the script block.
const uint8_t* Operands(EffectInstance* instance, uint32_t n) {
    // Testing the cursor against the length first keeps the unsigned subtraction from wrapping. On
    // failure the cursor stays where it was.
    if (instance->script == nullptr || instance->cursor > instance->scriptLength ||
        instance->scriptLength - instance->cursor < n)
        return nullptr;
    const uint8_t* p = instance->script + instance->cursor;
    instance->cursor = static_cast<uint16_t>(instance->cursor + n);
    return p;
}

// Little-endian and read by bytes, so operands need no alignment: 34 12 gives 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Targets are absolute offsets from the start of the script, not relative to the opcode. A target
// equal to the length is refused, as no opcode can start there.
int32_t JumpTo(EffectInstance* instance, uint16_t target, int32_t result) {
    if (target >= instance->scriptLength) return Fault(instance, "jump outside the script");
    instance->cursor = target;
    return result;
}

// The slot limit of 16 matters because data[0] of other record kinds is not an actor slot.
bool IsActor(const EffectPositionRecord& record) {
    return record.kind == kEffectPositionActor && record.data[0] < 16;
}

// Patches the definition row in place, so the change outlasts this instance and is seen by whoever
// reads that row afterwards.
void SetColourSequences(uint32_t definition, uint8_t c0, uint8_t c1, uint8_t c2) {
    uint8_t* bytes = const_cast<uint8_t*>(EffectDefinitionBytes(definition));
    if (bytes == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "colour sequences for definition {} refused: {} definitions",
                        definition, g_CurrentEffectBlockTable->definitionCount);
        return;
    }
    // Offsets 196 to 198 are EffectDefinition::colourSequences; bytes are used because rows need
    // not be aligned.
    bytes[196] = c0;
    bytes[197] = c1;
    bytes[198] = c2;
}

// Kind 0 instances take the id from the current context's request; other kinds carry their own.
uint16_t InstanceEffectId(const EffectInstance* instance) {
    return EffectInstanceKind(*instance) != 0 ? instance->effectId : CurrentEffectRequestId();
}

}  // namespace

// Returns 1 while the instance lives and 0 when it has ended, by script or by fault.
int32_t RunEffectInstanceScript(EffectInstance* instance) {
    int32_t result = kGoOn;
    for (uint32_t calls = 0; result == kGoOn; ++calls) {
        // Stops a script that jumps in a circle without waiting, which would otherwise never leave
        // this loop.
        if (calls >= kEffectScriptCallLimit) {
            Fault(instance, "no wait within the frame's call limit");
            return 0;
        }
        const uint8_t* op = Operands(instance, 1);
        if (op == nullptr) {
            Fault(instance, "cursor outside the script");
            return 0;
        }
        if (*op >= kEffectOpcodeSlots || g_EffectOpcodeTable[*op] == nullptr) {
            // Steps back over the opcode byte so that the logged position is that of the opcode
            // itself.
            instance->cursor = static_cast<uint16_t>(instance->cursor - 1);
            Fault(instance, *op >= kEffectOpcodeSlots ? "opcode above 48" : "opcode with no handler");
            return 0;
        }
        result = g_EffectOpcodeTable[*op](instance);
    }
    // Any result other than kGoOn and kFinished counts as a wait.
    return result == kFinished ? 0 : 1;
}

// The two target bytes are consumed even when flag is 0, so the script then continues at the
// opcode after them.
int32_t ScriptConditionalJump(int32_t flag, EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    return flag != 0 ? JumpTo(instance, U16(p), kGoOn) : kGoOn;
}

// An overrun yields 0 without moving the cursor, which a caller cannot tell from a stored 0.
uint16_t ScriptReadWord(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    return p != nullptr ? U16(p) : 0;
}

void ScriptEmptyRoutine() {}

int32_t ScriptEnd(EffectInstance*) { return kFinished; }
int32_t ScriptNop(EffectInstance*) { return kGoOn; }

int32_t ScriptJump(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    return p ? JumpTo(instance, U16(p), kGoOn) : Fault(instance, "operand outside the script");
}

// The cursor moves before the wait, so the next run starts at the target; this is how a script
// loops once per run.
int32_t ScriptJumpAndWait(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    return p ? JumpTo(instance, U16(p), kWait) : Fault(instance, "operand outside the script");
}

// The operand becomes the handler result: 0 waits, 1 goes on, 2 ends the instance, and higher
// values wait.
int32_t ScriptReturnOperand(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 1);
    return p ? *p : Fault(instance, "operand outside the script");
}

int32_t ScriptSetGlobalRegister(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 1);
    if (!p) return Fault(instance, "operand outside the script");
    g_EffectManager.globalRegister = *p;
    return kGoOn;
}

int32_t ScriptSetRegister(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    if (p[0] > 3) return Fault(instance, "register above 3");
    instance->registers[p[0]] = p[1];
    return kGoOn;
}

// Operands are register, value, a byte that must be 0 for a match, and the target. For example 02
// 07 00 10 00 jumps to offset 16 when register 2 holds 7.
int32_t ScriptJumpIfRegister(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 5);
    if (!p) return Fault(instance, "operand outside the script");
    if (p[0] > 3) return Fault(instance, "register above 3");
    if (p[2] == 0 && instance->registers[p[0]] == p[1]) return JumpTo(instance, U16(p + 3), kGoOn);
    return kGoOn;
}

int32_t ScriptJumpIfNodeCount(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 3);
    if (!p) return Fault(instance, "operand outside the script");
    if (instance->nodeCount == p[0]) return JumpTo(instance, U16(p + 1), kGoOn);
    return kGoOn;
}

int32_t ScriptJumpIfNoObjects(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    if (instance->objects != nullptr) return kGoOn;
    return JumpTo(instance, U16(p), kGoOn);
}

int32_t ScriptJumpIfNoVariant(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    if (g_EffectManager.variant != 0) return kGoOn;
    return JumpTo(instance, U16(p), kGoOn);
}

// An instance without a timeline counts as idle, so the jump is also taken after
// ScriptFreeTimeline.
int32_t ScriptJumpIfTimelinesIdle(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    if (instance->timeline != nullptr && instance->timeline->activeTracks != 0) return kGoOn;
    return JumpTo(instance, U16(p), kGoOn);
}

int32_t ScriptCreateObject(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 5);
    if (!p) return Fault(instance, "operand outside the script");
    if (p[0] >= kBuiltinEffectProgramSlots) return Fault(instance, "built-in program above 1");
    // A non-zero spawn argument overrides the script's own. Otherwise the four bytes form a
    // little-endian word: 1E 05 00 00 gives 0x051E.
    const uint32_t argument = instance->spawnArgument != 0
                                  ? instance->spawnArgument
                                  : p[1] | (p[2] << 8) | (p[3] << 16) | (static_cast<uint32_t>(p[4]) << 24);
    CreateEffectObject(&instance->objects, g_BuiltinEffectPrograms[p[0]], argument);
    return kGoOn;
}

// Objects that finish are removed here, so a ScriptJumpIfNoObjects later in the same run already
// sees them gone.
int32_t StepInstanceEffectObjects(EffectInstance* instance) {
    StepEffectObjects(instance);
    return kGoOn;
}

int32_t ScriptSpawnChild(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    // The child shares this script block and starts at the operand's offset, with the same
    // position records and id.
    EffectSpawnParams params{&instance->sourceA, &instance->sourceB, &instance->targetA, &instance->targetB,
                             0, instance->script, instance->scriptLength, U16(p), nullptr, instance->id};
    CreateChildEffectInstance(params, instance);
    return kGoOn;
}

int32_t ScriptStartTimeline(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 1);
    if (!p) return Fault(instance, "operand outside the script");
    StartEffectTimeline(instance, p[0]);
    return kGoOn;
}

int32_t ScriptStartTimelineByRegister(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 1);
    if (!p) return Fault(instance, "operand outside the script");
    if (p[0] > 3) return Fault(instance, "register above 3");
    uint32_t t = instance->registers[p[0]];
    // Only parentless instances are remapped. Header bytes 22 to 25 hold a timeline number plus
    // one for register values 0 to 3, with 0 meaning no remap: value 1 with byte 23 at 5 and 8
    // timelines starts timeline 4.
    if (instance->parent == nullptr && t <= 3) {
        const uint8_t remap = EffectHeaderByte(22 + t);
        if (remap != 0 && EffectTimelineCount() > remap) t = remap - 1u;
    }
    StartEffectTimeline(instance, t);
    return kGoOn;
}

int32_t ScriptTimelineCommand(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 2);
    if (!p) return Fault(instance, "operand outside the script");
    StepEffectTimeline(instance, U16(p));
    return kGoOn;
}

int32_t ScriptFreeTimeline(EffectInstance* instance) {
    if (instance->timeline != nullptr) GameHeapFreeTop(instance->timeline);
    // Cleared so that a repeated free does nothing and the idle test does not read freed memory.
    instance->timeline = nullptr;
    return kGoOn;
}

int32_t ScriptEmitParticles(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 1);
    if (!p) return Fault(instance, "operand outside the script");
    if (p[0] > 3) return Fault(instance, "register above 3");
    // The register holds the definition row, not a particle count.
    EmitParticles(instance, instance->registers[p[0]], 0, 0, nullptr);
    return kGoOn;
}

int32_t ScriptEvaluateEmission(EffectInstance*) {
    EvaluateEmissionKeyframes();
    return kGoOn;
}

int32_t ScriptFlagSourceActor(EffectInstance* instance) {
    if (IsActor(instance->sourceA)) FlagActorModelForEffect(instance->sourceA.data[0]);
    return kGoOn;
}

// The variant is shared by all instances, so later ScriptJumpIfNoVariant calls in any script will
// jump.
int32_t ScriptClearVariant(EffectInstance*) {
    g_EffectManager.variant = 0;
    return kGoOn;
}

// Variants above 3 leave register 3 unchanged.
int32_t ScriptSetVariantColour(EffectInstance* instance) {
    if (g_EffectManager.variant <= 3) instance->registers[3] = g_EffectVariantColours[g_EffectManager.variant];
    return kGoOn;
}

int32_t ScriptSetDefinitionColourSequences(EffectInstance* instance) {
    const uint8_t* p = Operands(instance, 3);
    if (!p) return Fault(instance, "operand outside the script");
    const uint8_t b = p[0], c = p[1], d = p[2];
    // The three bytes are a little-endian 24-bit word of four 6-bit fields: definition, then three
    // sequence numbers. For example 45 23 41 gives definition 5 and sequences 13, 18 and 16.
    SetColourSequences(b & 63, static_cast<uint8_t>(((c << 2) & 63) | (b >> 6)),
                       static_cast<uint8_t>(((d << 4) & 63) | (c >> 4)), static_cast<uint8_t>(d >> 2));
    return kGoOn;
}

int32_t ScriptSetColourSequencesByTarget(EffectInstance* instance) {
    const uint32_t i = instance->targetA.data[0];
    // A refused index skips the recolouring but lets the script go on.
    if (i >= sizeof(g_EffectColourPairs) / 8) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "colour entry {} refused: the table holds {}", i,
                        sizeof(g_EffectColourPairs) / 8);
        return kGoOn;
    }
    const uint8_t* e = g_EffectColourPairs + 8 * i;
    SetColourSequences(0, e[0], e[1], e[2]);
    SetColourSequences(1, e[4], e[5], e[6]);
    return kGoOn;
}

int32_t ScriptSetFiveColourSequencesByTarget(EffectInstance* instance) {
    const uint32_t i = instance->targetA.data[0];
    if (i >= sizeof(g_EffectColourFives) / 20) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "colour entry {} refused: the table holds {}", i,
                        sizeof(g_EffectColourFives) / 20);
        return kGoOn;
    }
    const uint8_t* e = g_EffectColourFives + 20 * i;
    for (uint32_t k = 0; k < 5; ++k) SetColourSequences(e[4 * k], e[4 * k], e[4 * k + 1], e[4 * k + 2]);
    return kGoOn;
}

int32_t ScriptDecrementParentCount(EffectInstance* instance) {
    EffectInstance* parent = instance->parent;
    if (parent != nullptr) {
        // The count is the upper five bits, so it is masked to 31 and the kind in bits 0-2 is
        // kept: 0x1A (count 3, kind 2) becomes 0x12. A count of 0 wraps to 31.
        const uint8_t count = static_cast<uint8_t>((EffectInstanceChildCount(*parent) - 1) & 31);
        parent->kindAndCount = static_cast<uint8_t>((parent->kindAndCount & 7) | (count << 3));
    }
    return kGoOn;
}

int32_t ScriptSetNodeLift(EffectInstance* instance) {
    const uint16_t id = InstanceEffectId(instance);
    int32_t lift = 0;
    if ((id >= 6 && id <= 21) || id == 33 || id == 36) lift = -128;
    else if (id == 56 && instance->registers[3] == 43) lift = 128;
    // Effects not listed above keep whatever lift their nodes already have.
    if (lift == 0) return kGoOn;
    uint32_t n = EffectHeaderByte(21);
    // The header's node count comes from package data; the clamp keeps the loop inside the 16 node
    // records.
    if (n > kEffectNodeRecordCount) n = kEffectNodeRecordCount;
    for (uint32_t i = 0; i < n; ++i) instance->nodeRecords[i].lift = lift;
    return kGoOn;
}

int32_t ScriptNodeStep(EffectInstance* instance) {
    UpdateEffectNodes(instance);
    return kGoOn;
}

int32_t ScriptNodeDraw(EffectInstance* instance) {
    InitEffectNodes(instance);
    return kGoOn;
}

int32_t ScriptStepParticles(EffectInstance* instance) {
    StepParticleNodes(instance);
    return kGoOn;
}

}  // namespace OV::Game
