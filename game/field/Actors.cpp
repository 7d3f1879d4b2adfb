/*
 * Looks up, changes and releases the actors, models and gimmicks that the global tables point at.
 * Visibility travels as a status word: GetActorStateFlags builds it from the record's fields, a
 * caller alters bits, and SetActorDisplayFlags writes a few of them back along the linked models.
 * Two chains exist side by side: actors joined by next behind slot 0, and models joined by
 * linkedId. Release detaches an actor from the AI, its models and the actor chain before the block
 * is freed, because table entries point into that block.
 */
#include "game/field/Actors.h"

#include "core/Log.h"
// Kept pair with ai: a released actor leaves the AI with its slot (a real AI call: it unlinks the
// engagement and the reservation before the block is freed, so it stays inside the release).
#include "game/ai/AiReactions.h"  // calls TeardownActorAi
#include "game/base/GameHeap.h"
// Kept pair with combat: actor set-up and release reset its markers and statuses.
#include "game/combat/BattlePopups.h"  // calls SetActorMarkerFlags
#include "game/combat/CurrentAction.h"  // calls ResetCombatRestoreCounter
#include "game/combat/StatusEffects.h"  // calls ClearStatusEffects
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Crates.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelLoader.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/Terrain.h"
#include "render/gte/Geometry.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game {

std::array<int16_t, 8> g_ModelScalePair{};

namespace {

bool OwnsAnimation(const ActorModel& m, int32_t animation) {
    AnimationRef ref{};
    return ResolveActorAnimation(&m, animation, &ref);
}

// Equipment models lie in pairs, weapon at 2 * id and shield at 2 * id + 1, so id 3 uses entries 6
// and 7. An id whose entry would lie outside the table gives null.
EquipmentModel* WeaponInstance(int32_t id) {
    return id >= 0 && 2 * id < kEquipmentModelCount ? g_EquipmentModelTable[2 * id] : nullptr;
}
EquipmentModel* ShieldInstance(int32_t id) {
    return id >= 0 && 2 * id + 1 < kEquipmentModelCount ? g_EquipmentModelTable[2 * id + 1] : nullptr;
}

void SetBit(uint8_t& byte, int bit, bool on) {
    byte = static_cast<uint8_t>(on ? byte | (1u << bit) : byte & ~(1u << bit));
}

void ResetLookSpeed(ActorModel& m) { m.lookSpeed = m.radius <= 128 ? 30 : 20; }

void LogLinkCycle(int32_t start) {
    Core::LogFormat(Core::LogLevel::Warn, "actors", "link chain from actor {} runs past {} models: stopped", start,
                    kMaxLinkSteps);
}

// The head counts as a member although nothing points at it. The others are found by scanning each
// slot's next pointer instead of walking the chain.
bool InChain(const Actor* actor) {
    if (actor == g_ActorTable[0]) return true;
    for (const Actor* a : g_ActorTable)
        if (a && a->next == actor) return true;
    return false;
}

void ClearMovementCommand(ActorModel& m) {
    m.commandKind = 0;
    m.commandBytes = {};
    m.commandTarget = 0;
    m.commandFacing = 0;
    m.commandSpeed = 0;
    m.commandSpare = {};
}

// The frame can run before the player is built (mode 10 asks for the player's stop),
// so a command for a missing actor is logged and dropped rather than fatal.
void MissingMovementActor(int32_t id) {
    Core::LogFormat(Core::LogLevel::Error, "actors", "Movement command references missing actor {}", id);
}

}  // namespace

// The getters turn an out-of-range id into null, so sentinels can be passed straight in:
// AttachActorToParent looks up parent 255 (no parent) this way.
Actor* GetActor(int32_t slot) { return slot >= 0 && slot < kActorSlotCount ? g_ActorTable[slot] : nullptr; }
ActorModel* GetActorModel(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }
Gimmick* GetGimmick(int32_t id) { return id >= 0 && id < kGimmickCount ? g_GimmickTable[id] : nullptr; }
ActorStats* GetActorStats(int32_t slot) {
    const Actor* a = GetActor(slot);
    return a ? a->stats : nullptr;
}

bool IsActorSlotOccupied(int32_t slot) { return GetActor(slot) != nullptr; }
// Not the negation of IsActorSlotOccupied: a slot number outside the table is neither occupied nor
// empty.
bool IsActorSlotEmpty(int32_t slot) { return slot >= 0 && slot < kActorSlotCount && g_ActorTable[slot] == nullptr; }

// Inserts directly behind the head, so linking A and then B gives head, B, A. An actor already in
// the chain is refused, because a second insertion would overwrite its next pointer and could
// close the list into a loop.
bool LinkActorIntoChain(Actor* actor) {
    Actor* head = g_ActorTable[0];
    if (!actor || !head || actor->id == 0 || (actor->kind & 7) == 0 || InChain(actor)) return false;
    actor->next = head->next;
    head->next = actor;
    return true;
}

// Finds the predecessor by scanning the table. The head normally has none, so it is not unlinked
// and the result is false.
bool UnlinkActorFromChain(Actor* actor) {
    if (!actor) return false;
    for (Actor* a : g_ActorTable) {
        if (a && a->next == actor) {
            a->next = actor->next;
            actor->next = nullptr;
            return true;
        }
    }
    return false;
}

// The lowest slot wins when ids repeat. Slot 1 is also the answer when nothing matches, so a
// result of 1 alone does not prove a match.
int32_t FindActorSlotByScriptId(int32_t scriptId) {
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (g_ActorTable[slot] && g_ActorTable[slot]->scriptId == scriptId) return slot;
    return 1;
}

// Compares the whole kind, so an actor carrying the paused bit is not counted under its unpaused
// kind.
int32_t CountActorsOfKind(int32_t kind) {
    int32_t count = 0;
    for (const Actor* a : g_ActorTable)
        if (a && a->kind == kind) ++count;
    return count;
}

int32_t GetActorRetainFlag(int32_t slot) {
    const Actor* a = GetActor(slot);
    return a ? a->retain : 0;
}

// Rounds down but never reports a living actor as 0: 45 of 60 gives 75, while 3 of 1000 computes 0
// and is raised to 1.
int32_t GetActorHpPercent(int32_t slot) {
    const ActorStats* s = GetActorStats(slot);
    if (!s || s->hp <= 0) return 0;
    if (s->maximumHp <= 0) return 100;  // no maximum to measure against
    const int32_t percent = s->hp * 100 / s->maximumHp;
    return percent < 1 ? 1 : percent;
}

// Body parts have their own hit points and are refilled separately. The status mask has every bit
// but the top one set, and the final counter reset takes no slot, so it is not tied to this actor.
void RestoreActorFully(int32_t slot) {
    ActorStats* s = GetActorStats(slot);
    if (!s) return;
    s->hp = s->maximumHp;
    s->mp = s->maximumMp;
    s->risk = 0;
    s->recovery = 0;
    for (ActorBodyPart& part : s->bodyParts) part.hp = part.maximumHp;
    ClearStatusEffects(0x7FFFFFFF, *s);
    ResetCombatRestoreCounter();
}

void SetActorCombatKind(int32_t slot, int32_t hostile) {
    if (Actor* a = GetActor(slot)) a->kind = hostile ? kActorKindHostile : kActorKindPeaceful;
}

// A nonzero argument resumes and zero pauses. Pausing overwrites the state without saving it, so
// resuming always leads to state 0; an actor in any other state is left alone by a resume.
void SetActorPaused(int32_t slot, int32_t resume) {
    Actor* a = GetActor(slot);
    if (!a) return;
    if (resume) {
        if (a->state == kActorStatePaused) {
            a->state = 0;
            a->kind &= static_cast<uint16_t>(~kActorKindPausedBit);
        }
        return;
    }
    a->state = kActorStatePaused;
    a->kind |= kActorKindPausedBit;
    SetActorMarkerFlags(slot, 0);
    SetActorMarkerFlags(slot, 64);
}

// Starts at 1 so that slot 0, the head of the actor chain, is neither paused nor resumed.
void SetAllEnemiesPaused(int32_t resume) {
    for (int32_t slot = 1; slot < kActorSlotCount; ++slot) SetActorPaused(slot, resume);
}

// Bit 15 marks a model. Bit 0 means visible and is the inverse of display bit 0, while bits 1 and
// 2 are copied as they are: display 6 starts the word at 0x8007, display 7 at 0x8006. An id with
// neither model nor gimmick gives 0.
uint32_t GetActorStateFlags(int32_t id) {
    uint32_t w = 0;
    if (const ActorModel* m = GetActorModel(id)) {
        w = 0x8000;
        if (!(m->display & 1)) w |= 1;
        w |= m->display & 6u;
        // Either of these two bits makes the word report both moving and turning, even when the
        // frame counters are at zero.
        const bool forced = (m->flagsA & 3) != 0;
        if (m->moveFrames || forced) w |= 1u << 3;
        if (m->turnFrames || forced) w |= 1u << 4;
        if (m->scaleFrames) w |= 1u << 5;
        if (m->state & 0x80) w |= 1u << 6;
        // Bit 27 has a second source further down, the flagsC and flagsB test, so it does not by
        // itself imply bit 7.
        if (m->targetPose.flags & 1) w |= (1u << 7) | (1u << 27);
        if (m->targetPose.flags & 2) w |= 1u << 8;
        if (m->flagsA & 0x30) w |= 1u << 9;
        if (m->parentId != 255) w |= 1u << 10;
        if (const EquipmentModel* e = WeaponInstance(id); e && (e->flags & 0x10)) w |= 1u << 11;
        if (const EquipmentModel* e = ShieldInstance(id); e && (e->flags & 0x10)) w |= 1u << 12;
        if (m->flagsD & 1) w |= 1u << 13;
        if (m->motion & 7) w |= 1u << 14;
        w |= static_cast<uint32_t>(m->platform & 0xF) << 16;
        if ((m->flagsA & 8) || (m->animationId >= 71 && m->animationId <= 84)) w |= 1u << 19;
        if (m->motion & 0x18) w |= 1u << 20;
        if (m->motion & 0x20) w |= 1u << 21;
        if (m->flagsD >> 4) w |= 1u << 22;
        const int stateNumber = m->state & 0xF, posture = m->posture & 0xF;
        if (stateNumber >= 1 && stateNumber <= 5) w |= 1u << 24;
        if (posture == 1 || posture == 2) w |= 1u << 25;
        if (m->posture & 0x70) w |= 1u << 26;
        if ((m->flagsC & 1) || (m->flagsB & 2)) w |= 1u << 27;
        if (posture >= 3) w |= 1u << 28;
        if ((m->motion & 0x18) == 8) w |= 1u << 29;
        if (m->state & 0x40) w |= 1u << 30;
    } else if (const Gimmick* g = GetGimmick(id)) {
        // A gimmick reports just bits 0 and 1. The missing bit 15 tells it apart from a model.
        if (!(g->display & 1)) w |= 1;
        w |= g->display & 2u;
    }
    g_LastActorStateFlags = w;
    return w;
}

// Takes a word laid out like the one from GetActorStateFlags, but only bits 0 to 2, 6, 11 and 12
// are written to a model; the rest are ignored. The same word goes to each linked model, so a
// linked group shows and hides together.
void SetActorDisplayFlags(int32_t id, uint32_t word) {
    const int32_t start = id;
    for (int steps = 0;; ++steps) {
        // Links are plain ids and could form a ring; the step limit ends the walk instead of
        // hanging the frame.
        if (steps == kMaxLinkSteps) {
            LogLinkCycle(start);
            return;
        }
        ActorModel* m = GetActorModel(id);
        if (!m) {
            // The subtraction yields the low two bits with bit 0 flipped: words 0, 1, 2 and 3 give
            // 1, 0, 3 and 2, matching the exclusive-or used for models.
            if (Gimmick* g = GetGimmick(id))
                g->display = static_cast<uint8_t>((g->display & 0xFC) | ((1 - word) & 3));
            return;
        }
        // Flips bit 0 only, since the record stores hidden where the word stores visible: word 7
        // stores 6 and word 6 stores 7.
        m->display = static_cast<uint8_t>((m->display & 0xF8) | ((word & 7) ^ 1));
        SetBit(m->state, 7, word & (1u << 6));
        if (EquipmentModel* e = WeaponInstance(id)) SetBit(e->flags, 4, word & (1u << 11));
        if (EquipmentModel* e = ShieldInstance(id)) SetBit(e->flags, 4, word & (1u << 12));
        // Links 0 and 1 end the chain; only ids from 2 up name a further model.
        if (m->linkedId < 2) return;
        id = m->linkedId;
    }
}

// Showing and hiding read the current word first, so the actor's other writable bits go back
// unchanged. Linked models receive this actor's bits, not their own.
void ShowActor(int32_t id) { SetActorDisplayFlags(id, GetActorStateFlags(id) | 1); }
void HideActor(int32_t id) { SetActorDisplayFlags(id, GetActorStateFlags(id) & ~1u); }
void ShowAllActors() {
    for (int32_t id = 0; id < kActorSlotCount; ++id) ShowActor(id);
}
void HideAllActors() {
    for (int32_t id = 0; id < kActorSlotCount; ++id) HideActor(id);
}

namespace {
// Bit 2 is toggled only where it differs from the wanted value, so repeating the call changes
// nothing. A gimmick's word never has bit 2; resuming merely rewrites its two display bits with
// the values they had.
void SetAllActive(bool active) {
    for (int32_t id = 0; id < kActorSlotCount; ++id) {
        if (!GetActorModel(id) && !GetGimmick(id)) continue;
        const uint32_t w = GetActorStateFlags(id);
        if (((w & 4) != 0) != active) SetActorDisplayFlags(id, w ^ 4);
    }
}
}  // namespace

void ResumeAllActors() { SetAllActive(true); }
void PauseAllActors() { SetAllActive(false); }

// Passing 0 removes the link but keeps the old link words. Otherwise linkWords may be null, or
// must point at two values.
void SetActorModelLink(int32_t id, int32_t linkedId, const int32_t* linkWords) {
    ActorModel* m = GetActorModel(id);
    if (!m) return;
    if (linkedId < 0 || linkedId >= kActorModelCount) {
        Core::LogFormat(Core::LogLevel::Warn, "actors", "link of actor {} to {} refused: ids run 0..16", id, linkedId);
        return;
    }
    m->linkedId = static_cast<uint8_t>(linkedId);
    if (linkedId != 0 && linkWords) m->linkWords = {linkWords[0], linkWords[1]};
}

// A parentId of -1 keeps the present parent and changes only the joint; 255 detaches. Anything
// else must be another valid model id, since a model may not be its own parent.
void AttachActorToParent(int32_t id, int32_t parentId, int32_t joint) {
    ActorModel* m = GetActorModel(id);
    if (!m) return;
    if (parentId != -1 && parentId != 255 && (parentId < 0 || parentId >= kActorModelCount || parentId == id)) {
        Core::LogFormat(Core::LogLevel::Warn, "actors", "parent {} of actor {} refused: ids run 0..16", parentId, id);
        return;
    }
    if (parentId != -1) {
        // Bits 4 and 5 of flagsA count attached children in steps of 0x10, from 0 to 3: 0x08
        // becomes 0x18 with one child. The bounds tests keep the arithmetic from spilling into
        // neighbouring bits.
        if (ActorModel* old = GetActorModel(m->parentId); old && (old->flagsA & 0x30))
            old->flagsA = static_cast<uint8_t>(old->flagsA - 0x10);
        m->parentId = static_cast<uint8_t>(parentId);
        if (ActorModel* parent = GetActorModel(parentId); parent && (parent->flagsA & 0x30) != 0x30)
            parent->flagsA = static_cast<uint8_t>(parent->flagsA + 0x10);
    }
    m->parentJoint = static_cast<uint8_t>(joint);
    m->turnFrames = 0;
    m->moveFrames = 0;
    m->x = m->y = m->z = 0;
    m->pitch = m->facing = m->roll = 0;
    // Marks the attachment as waiting for its parent; CheckActorParentLoaded clears the bit once
    // the parent has joints.
    m->state |= 0x20;
}

// The result only says whether there is a parent to wait for: -2 for none, -1 otherwise. Whether
// it has loaded is read from state bit 0x20, which stays set while the parent has no joints.
int32_t CheckActorParentLoaded(int32_t id) {
    ActorModel* m = GetActorModel(id);
    if (!m || m->parentId == 255) return -2;
    const ActorModel* parent = GetActorModel(m->parentId);
    if (parent && parent->jointCount > 0) m->state &= static_cast<uint8_t>(~0x20);
    return -1;
}

// A model takes precedence over a gimmick with the same id. With a null out this is a plain
// existence test, and on -1 out is left untouched.
int32_t GetObjectPosition(int32_t id, ObjectPosition* out) {
    if (const ActorModel* m = GetActorModel(id)) {
        if (out) *out = {m->x, m->y, m->z, m->facing, m->tilePosition};
        return 0;
    }
    if (const Gimmick* g = GetGimmick(id)) {
        if (out) *out = {g->x, g->y, g->z, g->facing, g->tilePosition};
        return 0;
    }
    return -1;
}

uint32_t GetActorPackedPosition(int32_t id, int32_t kind, uint32_t* out) {
    const ActorModel* m = GetActorModel(id);
    if (!m) return 0;
    // Packs the position into the low 24 bits and the facing into the top byte, reduced from 4096
    // to 256 steps per turn: a facing of 1024 becomes 64, or 0x40000000.
    uint32_t word = m->carriedPosition;
    if ((kind == 16 || kind == 32) && (m->motion & 0x20)) word = m->tilePosition;
    word = (word & 0xFFFFFF) | (static_cast<uint32_t>((m->facing & 0xFFF) >> 4) << 24);
    if (out) *out = word;
    return word;
}

// Gives the signed turn from the model's facing to the point, from -2048 to 2047 with 4096 to a
// full turn. Heading 100 seen from facing 4000 makes -1852 after adding 2048; the mask turns that
// into 2244, and the result is 196, the short way round. A point at the model's own x and z counts
// as straight ahead.
int32_t BearingFromFacing(const ActorModel& model, int32_t x, int32_t z) {
    const int32_t dx = x - model.x, dz = z - model.z;
    if (dx == 0 && dz == 0) return 0;
    const int32_t heading = 3072 - Render::Atan2Fixed(dz, dx);
    return ((heading - model.facing + 2048) & 0xFFF) - 2048;
}

// Considers visible models only, not gimmicks. Range is measured flat in x and z and includes its
// limit, with height tested separately; squares are kept in 64 bits so that large distances do not
// overflow.
int32_t FindNearestActorAhead(int32_t id, int32_t range, int32_t heightBand) {
    const ActorModel* self = GetActorModel(id);
    if (!self) return -1;
    const int64_t limit = int64_t{range} * range;
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (int32_t other = 0; other < kActorModelCount; ++other) {
        const ActorModel* m = GetActorModel(other);
        if (other == id || !m || (m->display & 1)) continue;
        if (std::abs(m->y - self->y) > heightBand) continue;
        const int64_t dx = m->x - self->x, dz = m->z - self->z, d = dx * dx + dz * dz;
        if (d > limit) continue;
        const int32_t bearing = BearingFromFacing(*self, m->x, m->z);
        // 1024 is a quarter turn, so the two limits together keep the front half-circle.
        if (bearing < -1024 || bearing > 1024) continue;
        // The strict comparison leaves a tie with the lower id.
        if (best < 0 || d < bestDistance) {
            best = other;
            bestDistance = d;
        }
    }
    return best;
}

// Puts a model back to a neutral pose, without sounds, look target, movement command or highlight.
// Its position and parent are not touched here, and it ends up hidden.
void ResetActorModelState(int32_t id) {
    ActorModel* m = GetActorModel(id);
    if (!m) return;
    m->scale = {4096, 4096, 4096};
    m->lookTargetId = -2;
    m->byteAfterId = 0;
    m->scaleFrames = 0;
    m->headPitch = m->headYaw = 0;
    m->turnFrames = m->moveFrames = 0;
    m->pitch = m->facing = m->roll = m->afterRoll = 0;
    m->motion &= static_cast<uint8_t>(~7);
    m->flagsA &= static_cast<uint8_t>(~3);
    m->posture &= 0x80;
    ResetLookSpeed(*m);
    m->textureChannelState = {};
    m->textureChannelSequence = {};
    m->flagsC &= static_cast<uint8_t>(~0x60);
    m->flagsB &= static_cast<uint8_t>(~1);
    // Drops only the value 1, which names no chain member; real links to 2 and up survive the
    // reset.
    if (m->linkedId == 1) m->linkedId = 0;
    m->state |= 0x80;
    const uint8_t soundsOff[4] = {};
    ConfigureActorSounds(id, soundsOff);
    m->resetByte = 4;
    m->afterLinked = {};
    m->highlightBits = 0;
    m->platform = 0;
    m->motion &= static_cast<uint8_t>(~0x18);
    m->flagsA &= static_cast<uint8_t>(~8);
    // Keeps bits 4, 5 and 7: the bit 7 set above survives, as does the wait for a parent in 0x20,
    // while the state number and bit 6 go.
    m->state &= 0xB0;
    PlayActorAnimation(id, id == 0 ? 1 : 98, 0, 0);
    m->nextAnimationId = 0;
    m->flagsD &= static_cast<uint8_t>(~1);
    // Setting bit 0 hides the model, so it has to be shown again, for example through ShowActor.
    m->display |= 7;
    m->flagsB &= static_cast<uint8_t>(~0x80);
    m->rootPending = {};
    ClearMovementCommand(*m);
    m->rootBase = m->baseOffset;
}

// A lighter reset than ResetActorModelState: angles, scale, animation and visibility stay, while
// platform, motion and command state are dropped. Motion bit 0x20 is kept.
void ClearRoomActorState() {
    for (ActorModel* m : g_ActorModelTable) {
        if (!m) continue;
        m->flagsA &= static_cast<uint8_t>(~8);
        m->byteAfterId = 0;
        m->flagsC &= static_cast<uint8_t>(~0x10);
        m->flagsB &= static_cast<uint8_t>(~0x80);
        m->platform = 0;
        m->state &= static_cast<uint8_t>(~0x40);
        m->motion &= static_cast<uint8_t>(~0x1F);
        ClearMovementCommand(*m);
    }
}

// Applies the collapse to the actor and each model linked behind it. With play at zero the models
// change state without starting an animation.
void CollapseActor(int32_t id, const void* point, int32_t play) {
    const int32_t start = id;
    for (int steps = 0;; ++steps) {
        if (steps == kMaxLinkSteps) {
            LogLinkCycle(start);
            return;
        }
        ActorModel* m = GetActorModel(id);
        if (!m) {
            // A gimmick reacts only when it was named directly; a linked id without a model just
            // ends the walk.
            if (Gimmick* g = id == start ? GetGimmick(id) : nullptr) {
                g->motionState = 247;  // a settle step
                g->timer = 0;
                g->cue = 50;
            }
            return;
        }
        if ((m->motion & 7) || (m->motion & 0x20) || (m->motion & 0x18) == 0x10) {
            // The low nibble holds a platform number plus 2, so 5 means platform 3. It is cleared
            // after the step call so that the model no longer refers to that platform.
            if ((m->platform & 0xF) >= 2) {
                SetPlatformStep((m->platform & 0xF) - 2, -1);
                m->platform &= 0xF0;
            }
            m->moveFrames = 0;
            m->moveRemainder[0] = m->moveRemainder[2] = 0;
            // Model 0 already in motion 3 with a positive middle remainder keeps it; otherwise the
            // value is replaced by -6.
            if (!(id == 0 && (m->motion & 7) == 3 && m->moveRemainder[1] > 0)) m->moveRemainder[1] = -6;
            m->stepMode = 0;
            m->motion = static_cast<uint8_t>((m->motion & ~7) | 3);
        }
        if (play) {
            int32_t animation = (m->flagsA & 8) ? 58 : 70;
            // Animation 71 overrides both earlier choices. The block above leaves motion at 3, so
            // this can apply only to a model that skipped it.
            if ((m->motion & 7) == 0 && OwnsAnimation(*m, 171)) animation = 71;
            PlayActorAnimation(id, animation, 0, 6);
            ResetLookSpeed(*m);
            // The low nibble records how the collapse happened, 1 with an animation and 2 without.
            // GetActorStateFlags reports both through bit 24.
            m->state = static_cast<uint8_t>((m->state & 0xF0) | 1);
        } else {
            m->state = static_cast<uint8_t>((m->state & 0xF0) | 2);
        }
        if (m->linkedId <= 1) return;
        id = m->linkedId;
    }
    (void)point;
}

void SetActorMovementCommand(int32_t id, uint32_t target, int32_t speed) {
    ActorModel* m = GetActorModel(id);
    if (!m) return MissingMovementActor(id);
    m->commandKind = 0;
    m->commandTarget = static_cast<uint16_t>(target);
    m->commandFacing = static_cast<uint16_t>(target | (target >> 16));
    m->commandSpeed = speed;
}

void SetActorMovementCommandPacked(int32_t id, uint32_t target, int32_t speed, int32_t facing) {
    ActorModel* m = GetActorModel(id);
    if (!m) return MissingMovementActor(id);
    m->commandKind = 1;
    m->commandTarget = static_cast<uint16_t>(target);
    // The high half of target is merged with facing by a bitwise or, so the two must not use the
    // same bits: 0x0003 with 0x0400 gives 0x0403.
    m->commandFacing = static_cast<uint16_t>(static_cast<uint32_t>(facing) | (target >> 16));
    m->commandSpeed = speed;
}

void SetActorSpin(int32_t id, int32_t speed) {
    ActorModel* m = GetActorModel(id);
    if (!m) return;
    if (speed > 0) {
        m->spinAngle = 0;
        // The doubled speed is stored in one byte, so 127 is the largest value that fits; 128
        // would wrap to 0.
        m->spinSpeed = static_cast<uint8_t>(2 * speed);
        m->flagsC = static_cast<uint8_t>((m->flagsC & ~0x60) | 0x20);
    } else {
        m->flagsC &= static_cast<uint8_t>(~0x60);
    }
}

// Derives the shade from flag 0x10, the bit that SetActorDisplayFlags writes from word bits 11 and
// 12 without touching the shade. Equipment not yet loaded is skipped.
void RefreshEquipmentModelShade(int32_t id) {
    for (EquipmentModel* e : {WeaponInstance(id), ShieldInstance(id)}) {
        if (!e || !e->loaded) continue;
        const uint8_t shade = (e->flags & 0x10) ? 64 : 0;
        e->shade = {shade, shade, 0};
    }
}

void SetWeaponModelFlag(int32_t id, int32_t flag, uint32_t value) {
    EquipmentModel* e = WeaponInstance(id);
    if (!e) return;
    e->value = value;
    SetBit(e->flags, 6, flag != 0);
}

void SetModelScaleAll(const int16_t* scalePair) {
    // Copies the whole array, so the argument must supply eight values even though only the first
    // reaches the models.
    std::memcpy(g_ModelScalePair.data(), scalePair, sizeof(g_ModelScalePair));
    for (ActorModel* m : g_ActorModelTable)
        if (m) m->modelScale = g_ModelScalePair[0];
}

// Bits are numbered from the top: 0 is 0x80, 7 is 0x01, and -1 selects all eight. A gimmick is
// accepted with 0 but nothing is stored for it.
int32_t SetActorHighlightBit(int32_t id, int32_t n) {
    if (n > 7 || n < -1) return -2;
    const uint8_t bits = n < 0 ? 0xFF : static_cast<uint8_t>(1u << (7 - n));
    if (ActorModel* m = GetActorModel(id)) {
        // Runs only when the first bit is raised; adding further bits must not restart the
        // highlight state or submit the palette again. Model 4 uses row 26.
        if (m->highlightBits == 0) {
            m->highlightState = 0;
            m->paletteByte |= 1;
            // The highlight works on the actor's directly uploaded palette row.
            SetPaletteColours(m->workingPalette.data(), id + 22, 0, static_cast<int32_t>(m->workingPalette.size()));
        }
        m->highlightBits |= bits;
        return 0;
    }
    if (GetGimmick(id)) return 0;
    return -2;
}

// Once the last bit is cleared, the next SetActorHighlightBit repeats its first-time set-up. Here
// a gimmick gives -2.
int32_t ClearActorHighlightBit(int32_t id, int32_t n) {
    if (n > 7 || n < -1) return -2;
    ActorModel* m = GetActorModel(id);
    if (!m) return -2;
    m->highlightBits &= n < 0 ? 0 : static_cast<uint8_t>(~(1u << (7 - n)));
    return 0;
}

int32_t GetActorLightOffset(int32_t id, uint8_t* out) {
    const ActorModel* m = GetActorModel(id);
    if (!m || !out) return -1;
    std::memcpy(out, m->lightOffset.data(), 3);
    return 0;
}

int32_t SetActorLightOffset(int32_t id, const uint8_t* offsets) {
    ActorModel* m = GetActorModel(id);
    if (!m || !offsets) return -1;
    std::memcpy(m->lightOffset.data(), offsets, 3);
    return 0;
}

// Unlike GetActorLightOffset, a null out is allowed and makes this an existence test.
int32_t GetActorFixedLight(int32_t id, uint8_t* out) {
    const ActorModel* m = GetActorModel(id);
    if (!m) return -1;
    if (out) std::memcpy(out, m->fixedLight.data(), 4);
    return 0;
}

int32_t SetActorFixedLight(int32_t id, const uint8_t* colour) {
    ActorModel* m = GetActorModel(id);
    if (!m) return -1;
    // Null switches the fixed light off by its flag alone; the stored colour remains and
    // GetActorFixedLight still returns it.
    if (!colour) {
        m->flagsB &= static_cast<uint8_t>(~1);
        return 0;
    }
    m->fixedLight = {colour[0], colour[1], colour[2], 0};
    m->flagsB |= 1;
    return 0;
}

int32_t FindLinkedChainEnd(int32_t id, int32_t mode) {
    // Bit 3 is not written back, so 14 and 6 both store display bits 7 and hide the chain, while 9
    // stores 0 and shows it. Any mode outside 0 to 2 only looks for the end.
    static constexpr uint32_t kPassWords[3] = {14, 6, 9};
    if (mode >= 0 && mode <= 2) SetActorDisplayFlags(id, kPassWords[mode]);
    const int32_t start = id;
    for (int steps = 0; steps < kMaxLinkSteps; ++steps) {
        const ActorModel* m = GetActorModel(id);
        if (!m || m->linkedId < 2) return id;
        id = m->linkedId;
    }
    LogLinkCycle(start);
    return id;
}

// An empty slot counts as released and returns 1, so a repeated call does no harm; only a slot
// number out of range returns 0.
int32_t ReleaseActorSlot(int32_t slot, int32_t flag) {
    if (slot < 0 || slot >= kActorSlotCount) return 0;
    Actor* a = g_ActorTable[slot];
    if (!a) return 1;
    DetachActorFromAiGroups(slot, flag);
    if (a->kind == kActorKindObject) {
        DetachGimmick(slot);
        ReleaseGimmickSlot(slot);
    } else {
        ReleaseActorModel(slot);
        // Block kind 2 carries a second model four ids higher, so slot 3 also releases model 7.
        if (a->blockKind == 2 && slot + 4 < kActorModelCount) ReleaseActorModel(slot + 4);
    }
    TeardownActorAi(a);
    // Must come before the free, or the predecessor's next pointer would lead into freed memory.
    UnlinkActorFromChain(a);
    // The block holds the model records: no table entry may point into it afterwards.
    const auto* begin = reinterpret_cast<const uint8_t*>(a);
    const size_t bytes = a->blockKind == 0   ? kObjectActorBlockBytes
                         : a->blockKind == 2 ? kTwinActorBlockBytes
                                             : kFullActorBlockBytes;
    // The end is exclusive: an entry pointing at the first byte after the block belongs to
    // something else and is kept.
    const auto inside = [&](const void* p) {
        const auto* q = static_cast<const uint8_t*>(p);
        return q >= begin && q < begin + bytes;
    };
    for (ActorModel*& m : g_ActorModelTable)
        if (m && inside(m)) m = nullptr;
    for (EquipmentModel*& e : g_EquipmentModelTable)
        if (e && inside(e)) e = nullptr;
    if (g_PlayerActor == a) g_PlayerActor = nullptr;
    g_ActorTable[slot] = nullptr;
    // Comes last because the steps above still read the block's kind, links and address.
    GameHeapFreeBottom(a);
    return 1;
}

int32_t GetActorFacing(int32_t id) {
    const ActorModel* m = GetActorModel(id);
    return m ? m->facing : 0;
}

bool IsActorWeaponDrawn(int32_t slot) {
    const Actor* a = GetActor(slot);
    return a && (a->stance & 1);
}

int32_t GetActorHp(int32_t slot) {
    const ActorStats* s = GetActorStats(slot);
    return s ? s->hp : 0;
}

// Stores the low 16 bits with no clamp to the maximum, so the caller must keep the value in range.
void SetActorHp(int32_t slot, int32_t hp) {
    if (ActorStats* s = GetActorStats(slot)) s->hp = static_cast<int16_t>(hp);
}

int32_t GetActorWeaponClass(int32_t slot) {
    const Actor* a = GetActor(slot);
    return a ? a->weaponClass : 0;
}

// Clears the actor pointers alone; models, equipment, gimmicks and the player pointer are left to
// ResetModelAndActorTables, which in turn does not touch g_ActorTable.
void ResetActorTables() { g_ActorTable.fill(nullptr); }

void ResetModelAndActorTables() {
    g_ActorModelTable.fill(nullptr);
    g_EquipmentModelTable.fill(nullptr);
    g_GimmickTable.fill(nullptr);
    g_PlayerActor = nullptr;
    g_LastActorStateFlags = 0;
    g_EnemyModelFile = {nullptr, 0, -1};  // it was in the old heap: forgotten, not freed
}

void ResetActorsState() {
    g_ModelScalePair = {};
    g_GimmickDrawFrames = 0;
}

// What an event's actor setting changes is not known: nothing is.
void ApplyEventActorSetting(int32_t, int32_t) {}
// Which model field an event's placement writes is not known: the actor stays where it is.
void PlaceActorModel(int32_t, int32_t, int32_t, int32_t, int32_t) {}
// What an actor preset holds is not known: nothing is applied.
void ApplyActorPreset(int32_t, int32_t) {}

}  // namespace OV::Game
