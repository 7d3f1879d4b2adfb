/*
 * Turns an actor's animation id into a sequence of one of its motion banks, plays it with its
 * timed events and blends it into the shown pose. PlayActorAnimation binds a sequence into
 * targetPose; UpdateActorSkeleton then steps it, runs its events, starts a queued successor and
 * eases currentPose toward it. Events may call PlayActorAnimation themselves, so these functions
 * re-enter one another on the same model. Event cursors point into the bound bank, which must be
 * set before they are read and let go before the bank is retired. Bends that events make in model
 * data must be undone while their sequence can still be found.
 */
#include "game/field/ActorAnimation.h"

#include "core/Log.h"
#include "game/base/EventInterpreter.h"
#include "game/base/ModelTables.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: animation events launch the action's effects through its launchers
// (hit effects, limb trails, effect phases and the follow-up effect).
#include "game/combat/EffectLaunches.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSounds.h"
#include "game/field/Locomotion.h"
#include "game/field/Actors.h"
#include "game/field/AnimationBanks.h"
#include "game/field/Crates.h"
#include "game/field/ModelDraw.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/sound/SfxVoiceGroups.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>

namespace OV::Game {

// Positions and yaws that event 60 picks by its operand.
RootPlacement g_RootPlacements[kRootPlacementCount];
// Indexed by weapon type for event 4; a sheathed actor uses entry 0 whatever it carries.
std::array<uint8_t, 16> g_WeaponTypeSounds{};
std::array<uint8_t, kWeaponDrawSoundCount> g_WeaponDrawSounds{};
// Counted from 0 here, while SelectSharedAnimationBank and its callers count banks from 1 to 3.
uint8_t g_SelectedSharedBank = 0;
// Serves ids 202 to 219 for every actor, unlike the shared banks held in each model.
const uint8_t* g_GlobalSharedBank = nullptr;
uint32_t g_GlobalSharedBankBytes = 0;
// The sequence that id 255 stands for; FindBank turns it into an index into the weapon bank.
uint8_t g_GlobalWeaponAnimation = 0;
uint8_t g_LastHeaderIndex = 255;

namespace {

// A running event script rebinds and shows what it asks for.
bool EventRunning() { return g_EventInterpreter.runState == kEventRunning; }

constexpr const char* kChannel = "actors.sequence";

// Null covers both an id out of range and an empty slot, so callers need one test.
ActorModel* ModelAt(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

// Entry 0 (draw) or 1 (sheathe) of the model's weapon type; 0 for a type past the table.
int32_t WeaponDrawSound(const ActorModel& m, int32_t entry) {
    const size_t index = size_t{m.weaponType} * 2 + static_cast<size_t>(entry);
    return index < g_WeaponDrawSounds.size() ? g_WeaponDrawSounds[index] : 0;
}

// Header words: 0 is the length; 1 holds the base header number in its low byte and the
// joint-scale flag in bit 8; 2 is the event stream, 3 the root translation, 4 the model scale.
// From word 5 come the rotation streams, one per joint, then the scale streams.
uint16_t Word(const AnimationRef& a, uint32_t word) {
    uint16_t v;
    std::memcpy(&v, a.bank + a.header + 2 * word, 2);
    return v;
}
uint32_t JointsOf(const ActorModel& m) { return std::min<uint32_t>(m.jointCount, kMaxActorJoints); }
// The bank's first four bytes say where its stream data starts; the stream offsets in the headers
// count from there.
uint32_t DataBase(const AnimationRef& a) { return ReadModelU32({a.bank, a.bankBytes}, 0); }

// The offset of stream `offset` (from the data base) or 0 when it leaves the bank with
// fewer than `need` bytes.
uint64_t StreamAt(const AnimationRef& a, uint16_t offset, uint32_t need) {
    // Summed in 64 bits so that a large base can't wrap past the test. Base 256, offset 32 and a
    // need of 6 give 288 if the bank has at least 294 bytes.
    const uint64_t at = uint64_t{DataBase(a)} + offset;
    return at + need <= a.bankBytes ? at : 0;
}

// Big-endian, then doubled and cut to 16 bits, so bit 14 of the stored value becomes the sign:
// 0x0400 gives 2048 and 0x7FFF gives -2.
int16_t StartValue(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]) * 2); }

// Maps an id to a bank and an index in it: 31 is entry 31 of the actor's own bank, 131 entry 31 of
// the second, 205 entry 3 of the global shared bank and 225 entry 5 of the selected shared one.
// Where no count is known, 255 bounds the index. The outputs may have been written even when the
// result is false.
bool FindBank(const ActorModel& m, int32_t id, const uint8_t** bank, uint32_t* bytes, uint32_t* index) {
    uint32_t count = 255;
    if (id == 0) {
        *bank = m.baseBank, *bytes = m.baseBankBytes, *index = 0;
    } else if (id < 100) {
        *bank = m.ownBank, *bytes = m.ownBankBytes, *index = static_cast<uint32_t>(id), count = m.ownBankCount;
    } else if (id < 200) {
        *bank = m.secondBank, *bytes = m.secondBankBytes, *index = static_cast<uint32_t>(id - 100), count = m.secondBankCount;
    } else if (id >= 202 && id <= 219) {
        *bank = g_GlobalSharedBank, *bytes = g_GlobalSharedBankBytes, *index = static_cast<uint32_t>(id - 202);
    } else if (id >= 220 && id <= 253) {
        const uint32_t b = std::min<uint32_t>(g_SelectedSharedBank, 2);
        *bank = m.sharedBanks[b], *bytes = m.sharedBankBytes[b], *index = static_cast<uint32_t>(id - 220);
    } else if (id == 254 || id == 255) {
        // Weapon type 0 has no sequence under id 254, though it may still have one under 255.
        if (m.weaponType == 0 && id == 254) return false;
        *bank = m.weaponBank, *bytes = m.weaponBankBytes, count = m.weaponBankCount;
        const bool global = m.actorId == 0 || m.modelKind == 2;
        // Id 254 with weapon type 2 gives entry 34. For id 255 with a global value of 2, actor 0
        // and models of kind 2 take entry 2, while another actor with type 2 takes 6 + 2 - 3 = 5.
        const int32_t i = id == 254 ? m.weaponType * 3 + 28
                                    : global ? g_GlobalWeaponAnimation : m.weaponType * 3 + g_GlobalWeaponAnimation - 3;
        // Type 0 with a global value below 3 comes out negative and must be refused before the
        // unsigned conversion.
        if (i < 0) return false;
        *index = static_cast<uint32_t>(i);
    } else {
        return false;
    }
    return *bank != nullptr && *index < count;
}

// Leaves nextEventFrame as it was; the null cursor is enough to stop RunAnimationEvents.
void ClearPoseEvents(ActorPose& pose) {
    pose.waitCounter = 0;
    pose.eventCursor = nullptr;
    pose.elapsedFrame = 0;
}

// Reads a delay (d, or 255 then e for 255 + e) at `at`; the offset past it, 0 outside.
uint64_t ReadDelay(const ActorModel& m, uint64_t at, int32_t* delay) {
    if (at >= m.boundBankBytes) return 0;
    const uint8_t* b = m.boundBank;
    // One byte covers 0 to 254. As 255 is the escape, 255 frames are stored as 255, 0 and 300 as
    // 255, 45.
    if (b[at] != 255) {
        *delay = b[at];
        return at + 1;
    }
    if (at + 1 >= m.boundBankBytes) return 0;
    *delay = 255 + b[at + 1];
    return at + 2;
}

// Actor and animation pairs whose missing sequence was logged, so that a request made
// every frame logs once.
std::array<std::bitset<256>, kActorModelCount> g_MissingAnimationLogged;

// Neither the animation nor the base bank's fallback resolves: the actor takes animation
// 0 with nothing bound, an empty sequence that stands at its end (the stepper keeps it
// there), so whatever waits for the animation to end goes on.
void BindEmptySequence(ActorModel& m, int32_t animation) {
    // std::bitset::test throws for a position past its size, so ids outside 0 to 255 are kept from
    // it and go unlogged.
    if (m.actorId < kActorModelCount && animation >= 0 && animation < 256 &&
        !g_MissingAnimationLogged[m.actorId].test(static_cast<size_t>(animation))) {
        g_MissingAnimationLogged[m.actorId].set(static_cast<size_t>(animation));
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: no animation {} and no base bank; it ends at once",
                        m.actorId, animation);
    }
    // With no bank bound, the already-bound test in PlayActorAnimation can't match, because a
    // resolved bank is not null. A later request thus binds as soon as its bank has arrived.
    m.boundBank = nullptr;
    m.boundBankBytes = 0;
    m.boundHeaderIndex = 255;
    m.sequenceLength = 0;
    ClearPoseEvents(m.targetPose);
    m.targetPose.nextEventFrame = -1;
    m.targetPose.animationId = 0;
    // Bit 0 says the sequence is held at its end and stays until the next bind; bit 1 is cleared
    // and judged anew at each step.
    m.targetPose.flags |= 3;
}

// m.boundBank must already be the bank of `a`, since ReadDelay reads through the model. The cursor
// ends up on the event code behind the delay: a stream starting 12, 4 has event 4 due at frame 12.
// With no stream, or one outside the bank, no event is pending.
void PlaceFirstEvent(ActorModel& m, ActorPose& pose, const AnimationRef& a) {
    const uint16_t events = Word(a, 2);
    pose.nextEventFrame = -1;
    pose.eventCursor = nullptr;
    if (events == 0) return;
    const uint64_t at = StreamAt(a, events, 1);
    int32_t delay = 0;
    const uint64_t next = at == 0 ? 0 : ReadDelay(m, at, &delay);
    if (next == 0) return;
    pose.nextEventFrame = static_cast<int16_t>(delay);
    pose.eventCursor = m.boundBank + next;
}

// Pan (high half) and volume of the actor's positional sounds, from its screen position.
uint32_t ActorSoundParams(ActorModel& m) {
    // Mode 2 yields pan 128 with volume 0.
    if (m.soundMode == 2) return 128u << 16;
    int32_t screen[3] = {m.screenX, m.screenY, m.screenDepth};
    // In this state the stored screen position is used as it stands; otherwise the root joint's
    // position is asked for.
    const bool idle = (m.state & 0x9F) == 0x80 && (m.motion & 0x3F) == 0;
    if (!idle) GetActorJointScreenPosition(m.actorId, kAnchorRoot, screen, 0);
    const uint32_t params = Audio::ComputePositionalSfxParams(screen[0], screen[2]);
    // A pan override of 0 means none. The volume override is not applied here but by event 7.
    const uint32_t pan = m.panOverride != 0 ? m.panOverride : params >> 16;
    return (pan << 16) | (params & 0xFFFF);
}

// Says which events act in which mode. Mode 0 runs them all. Mode 1 leaves out sounds, effect
// launches and changes of animation, for frames that are skipped over. Mode 2 runs only the model
// bends, to undo them, and mode 3 runs none, so that the list can be scanned.
bool ModeRuns(int32_t mode, uint8_t op) {
    switch (mode) {
        case 0: return true;
        case 1:
            return (op >= 16 && op <= 18) || op == 25 || (op >= 29 && op <= 46) || (op >= 51 && op <= 54) || op == 56 ||
                   op == 57;
        case 2: return op >= 36 && op <= 39;
        default: return false;
    }
}

// Model data bends (events 36-39): 8-byte entries from the u32 at byte 56 of the model data.
void BendModelData(ActorModel& m, uint8_t op, const uint8_t* e, bool subtract) {
    if (m.modelData == nullptr || m.modelDataSize < 64) return;
    const uint32_t table = ReadModelU32({m.modelData, m.modelDataSize}, 56);
    // Bit 0 of the first operand is bit 8 of the index, and its upper seven bits are the signed
    // amount. Operands 0x07, 0x10 mean entry 272 and amount 3.
    const uint32_t index = ((uint32_t{e[1]} << 8) & 0x100) | e[2];
    const uint64_t at = uint64_t{table} + 8 * uint64_t{index};
    if (at + 6 > m.modelDataSize) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: bend entry {} lies outside the model", m.actorId, index);
        return;
    }
    // The model's own data is changed, not a copy, so a bend outlives the sequence until it is
    // subtracted again.
    auto* entry = reinterpret_cast<uint8_t*>(const_cast<uint8_t*>(m.modelData)) + at;
    auto add = [&](int c, int32_t d) {
        int16_t v;
        std::memcpy(&v, entry + 2 * c, 2);
        // The sum wraps at 16 bits in both directions, so subtracting the same amount restores the
        // value exactly.
        v = static_cast<int16_t>(subtract ? v - d : v + d);
        std::memcpy(entry + 2 * c, &v, 2);
    };
    const int32_t hi = static_cast<int8_t>(e[1]);
    // Events 36, 37 and 38 bend the first, second or third component alone; event 39 bends all
    // three and takes the other two amounts from its later operands.
    if (op <= 38) {
        add(op - 36, hi >> 1);
    } else {
        add(0, static_cast<int16_t>(e[1] << 8) >> 9);
        add(1, static_cast<int8_t>(e[3]));
        add(2, static_cast<int8_t>(e[4]));
    }
    // Marks the model as bent. It is raised while undoing as well, so UnwindActorSequence must
    // clear it after the events have run, not before.
    m.flagsC |= 0x80;
}

}  // namespace

// Goes from id to bank and index, through the bank's id table to a header number, where 255 means
// no sequence, and on to the header's offset. `out` must not be null; it is emptied first and
// stays empty on failure. Nothing is bound here.
bool ResolveActorAnimation(const ActorModel* m, int32_t id, AnimationRef* out) {
    *out = {};
    if (m == nullptr || id < 0 || id > 255 || id == 200 || id == 201) return false;
    const uint8_t* bank = nullptr;
    uint32_t bytes = 0, index = 0;
    if (!FindBank(*m, id, &bank, &bytes, &index)) return false;
    const std::span<const uint8_t> span(bank, bytes);
    const uint8_t header = ReadSequenceIdTable(span, index);
    if (header == 255) return false;
    const int64_t at = FindSequenceHeader(span, JointsOf(*m), header, "animation bank");
    if (at < 0) return false;
    g_LastHeaderIndex = header;
    *out = {bank, bytes, static_cast<uint32_t>(at), header};
    return true;
}

// Resolves the model's current id afresh and accepts the result only if it still leads to the
// bound sequence. The weapon type or the selected shared bank may have changed since binding, and
// the id would then name other data.
bool LookupBoundAnimation(const ActorModel* m, AnimationRef* out) {
    if (m == nullptr || out == nullptr) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "Bound animation lookup requires an actor and header output");
        if (out != nullptr) *out = {};
        return false;
    }
    if (!ResolveActorAnimation(m, m->animationId, out)) return false;
    if (out->bank != m->boundBank) return false;
    if (m->animationId >= 220 && m->animationId <= 253 &&
        std::find(m->sharedBanks.begin(), m->sharedBanks.end(), m->boundBank) == m->sharedBanks.end())
        return false;
    // A bound header of 255 stands for unknown and matches whatever was resolved.
    return m->boundHeaderIndex == 255 || out->headerIndex == m->boundHeaderIndex;
}

// Undoes the bends by running the event list from its start in mode 2, which subtracts each bend
// listed up to the sequence's length. It returns 0 when nothing is bent and -1 when the sequence
// can't be found; callers then stop, because binding another one would lose the list needed for
// undoing.
int32_t UnwindActorSequence(ActorModel& m) {
    if ((m.flagsC & 0x80) == 0) return 0;
    AnimationRef a;
    if (!LookupBoundAnimation(&m, &a) || Word(a, 2) == 0) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "cannot unwind actor={} animation={}: unavailable events",
                        m.actorId, m.animationId);
        return -1;
    }
    // The cursor of currentPose is borrowed for the run, so the playing cursor in targetPose stays
    // where it is.
    PlaceFirstEvent(m, m.currentPose, a);
    // Mode 2 compares event frames with this length, so it must be in place before the run.
    m.sequenceLength = Word(a, 0);
    RunAnimationEvents(m, m.currentPose, 2);
    m.flagsC &= static_cast<uint8_t>(~0x80);
    return 0;
}

// Fills a pose with the start values of the model's current animation. The header index and the
// sequence length are not set here: PlayActorAnimation sets them, and a loop through event 1 keeps
// them.
void BindAnimationSequence(ActorModel& m, ActorPose& pose) {
    // A sequence that loops arrives here with its bends still applied; without undoing them they
    // would add up on each pass.
    if ((m.flagsC & 0x80) && UnwindActorSequence(m) != 0) return;
    ClearPoseEvents(pose);
    AnimationRef a;
    if (!ResolveActorAnimation(&m, m.animationId, &a)) return;
    // Must come before PlaceFirstEvent, which reads the delay through the model's bound bank.
    m.boundBank = a.bank;
    m.boundBankBytes = a.bankBytes;
    PlaceFirstEvent(m, pose, a);
    pose.flags &= static_cast<uint8_t>(~1);
    pose.animationId = m.animationId;
    const uint32_t joints = JointsOf(m);
    // An offset of 0 means no model scale, and the pose keeps the one it had. The cursor of 6
    // points past the three 16-bit start values.
    if (const uint16_t scale = Word(a, 4); scale != 0) {
        if (const uint64_t at = StreamAt(a, scale, 6)) {
            const uint8_t* p = a.bank + at;
            pose.modelScale = {StartValue(p), StartValue(p + 2), StartValue(p + 4), 6};
            pose.modelScaleVelocity.cursor = 0;
        }
    }
    // The pose streams may come from another header, named in the low byte of word 1. In that case
    // the cursors start at 0 rather than behind the start values. The sequence's own streams are
    // used for 255 or when the named header is not found.
    AnimationRef s = a;
    uint16_t cursorBase = 6;
    const uint8_t base = Word(a, 1) & 0xFF;
    if (base != 255) {
        const int64_t at = FindSequenceHeader({a.bank, a.bankBytes}, joints, base, "animation bank");
        if (at >= 0) {
            s.header = static_cast<uint32_t>(at);
            cursorBase = 0;
        }
    }
    if (const uint64_t at = StreamAt(s, Word(s, 3), 6)) {
        const uint8_t* p = s.bank + at;
        pose.rootTranslation = {StartValue(p), StartValue(p + 2), StartValue(p + 4), cursorBase};
    }
    pose.rootVelocity.cursor = 0;
    // A joint whose stream lies outside the bank keeps its former rotation, but its velocity
    // cursor restarts all the same.
    for (uint32_t i = 0; i < joints && i < pose.jointRotations.size(); ++i) {
        if (const uint64_t at = StreamAt(s, Word(s, 5 + i), 6)) {
            const uint8_t* p = s.bank + at;
            pose.jointRotations[i] = {StartValue(p), StartValue(p + 2), StartValue(p + 4), cursorBase};
        }
        pose.rotationVelocities[i].cursor = 0;
    }
    const bool scales = ((Word(s, 1) >> 8) & 1) != 0;
    for (uint32_t i = 0; i < joints && i < pose.jointScales.size(); ++i) {
        // 64 on each axis is the default, set first so that no scale from the previous sequence
        // remains on a joint without a stream.
        pose.jointScales[i] = {64, 64, 64, 0};
        pose.scaleVelocities[i].cursor = 0;
        if (!scales) continue;
        // The scale streams follow the rotations of all joints: with 20 joints, joint 0 has its
        // rotation at word 5 and its scale at word 25.
        const uint64_t at = StreamAt(s, Word(s, 5 + joints + i), 3);
        if (at == 0) continue;
        const uint8_t* p = s.bank + at;
        // The bytes FE 01 announce three 16-bit scales, 8 bytes in all; otherwise three single
        // bytes hold them. StreamAt vouched for 3 bytes only, hence the further length test.
        if (p[0] == 0xFE && at + 8 <= s.bankBytes && p[1] == 0x01) {
            // Halving undoes the doubling in StartValue and keeps the sign: 0x0040 gives 64 and
            // 0x7FFF gives -1.
            auto v15 = [](const uint8_t* q) { return static_cast<int16_t>(StartValue(q) >> 1); };
            pose.jointScales[i] = {v15(p + 2), v15(p + 4), v15(p + 6), static_cast<uint16_t>(cursorBase ? 8 : 0)};
        } else {
            pose.jointScales[i] = {p[0], p[1], p[2], static_cast<uint16_t>(cursorBase ? 3 : 0)};
        }
    }
}

void SetRootMotionBase(ActorModel& m, int32_t blend) {
    // With a blend the way back to the base offset is left pending and spread over that many
    // steps; without one the base is set at once.
    if (blend != 0) {
        m.rootPending = {static_cast<int16_t>(m.baseOffset[0] - m.rootBase[0]),
                         static_cast<int16_t>(m.baseOffset[1] - m.rootBase[1])};
        // The yaw turns back by minus itself over the blend: to 0, as without a blend.
        m.rootTargetYaw = 0;
        m.rootSteps = m.rootCount = static_cast<uint8_t>(blend);
    } else {
        m.rootBase = m.baseOffset;
        m.rootYaw = 0;
        m.rootSteps = m.rootCount = 0;
    }
}

// Plays an animation on an actor, adapting the id to posture and drawn weapon. 0 means played,
// already bound, locked, or nothing to do; -1 means no model, or bends that could not be undone.
// The third parameter is ignored.
int32_t PlayActorAnimation(int32_t id, int32_t animation, int32_t, int32_t blend) {
    if (animation == 0) return 0;
    ActorModel* mp = ModelAt(id);
    if (mp == nullptr) return -1;
    ActorModel& m = *mp;
    if (m.flagsD & 1) return 0;
    // The bends go first, while the old sequence is still bound; the next line then drops the bend
    // flag together with the loop flag.
    if ((m.flagsC & 0x80) && UnwindActorSequence(m) != 0) return -1;
    m.flagsC &= static_cast<uint8_t>(~0x81);
    // 25 and 26 are the stop animations that SelectMovementAnimation plays while this flag is set;
    // any other animation ends the stop request.
    if (animation != 25 && animation != 26) m.flagsB &= static_cast<uint8_t>(~0x80);
    m.eventWords[0] &= ~0xFFu;
    m.eventWords[1] &= ~0xFFu;
    SetActorTextureAnimation(id, 1, 1, 1);
    ClearActorTrails(&m);
    m.flagsE &= static_cast<uint8_t>(~8);
    // Ids from 100 up are taken as given. Lower ones are mapped by posture and then raised by 100
    // when the weapon is drawn, into the second bank: a crouched actor asked for 1 gets 31, or 131
    // with its weapon out.
    if (animation < 100) {
        const uint8_t motion = m.motion;
        if (motion & 0x20) {
            if (animation == 1 || animation == 6) animation = 8;
        } else if ((motion & 7) == 3) {
            if (animation == 1) animation = (motion & 0x40) ? 35 : 48;
        } else if (motion & 0x40) {
            if (animation == 1) animation = 31;
            else if (animation == 13) animation = 32;
        }
        // This follows the posture cases, which may already have replaced 1 or 13, so a crouched
        // actor keeps its crouched animation even in the alternate stance.
        if ((m.flagsA & 8) && (motion & 0x80) == 0) {
            if (animation == 1) animation = 75;
            if (animation == 13 || animation == 84) {
                // Already moving in this stance: the sequence runs on instead of starting over.
                if (m.animationId == 84) return 0;
                animation = 84;
            }
        }
        if (motion & 0x80) animation += 100;
    }
    m.flagsC &= static_cast<uint8_t>(~0x10);
    const bool sheathed = (m.motion & 0x80) == 0;
    // These four, with the weapon sheathed, record a kind of movement in bits 3 and 4 of motion:
    // 16 for 41 and 59, 8 for 36 and 39. Otherwise the bits are cleared, but only once no
    // displacement is left to cover.
    if (sheathed && (animation == 36 || animation == 39 || animation == 41 || animation == 59)) {
        m.motion = static_cast<uint8_t>((m.motion & 0x67) | (animation == 41 || animation == 59 ? 16 : 8));
    } else if (m.moveRemainder[0] == 0 && m.moveRemainder[1] == 0 && m.moveRemainder[2] == 0) {
        m.motion &= static_cast<uint8_t>(~0x18);
        m.state &= static_cast<uint8_t>(~0x40);
    }
    AnimationRef a;
    if (ResolveActorAnimation(&m, animation, &a)) {
        m.animationId = static_cast<uint8_t>(animation);
    } else {
        // Falls back to animation 0 of the base bank, and to an empty sequence if that fails too.
        // Both count as success for the caller.
        m.flagsB &= static_cast<uint8_t>(~0x80);
        m.animationId = 0;
        if (!ResolveActorAnimation(&m, 0, &a)) {
            BindEmptySequence(m, animation);
            return 0;
        }
    }
    // Asking again for the bound sequence leaves it running from its present frame, which lets
    // callers repeat a request every frame. A running event script gets a restart instead.
    if (!EventRunning() && m.boundBank == a.bank && m.boundHeaderIndex == a.headerIndex) return 0;
    m.boundHeaderIndex = a.headerIndex;
    m.boundBank = a.bank;
    m.boundBankBytes = a.bankBytes;
    m.sequenceLength = Word(a, 0);
    BindAnimationSequence(m, m.targetPose);
    // Binding drops a queued animation, so SetActorNextAnimation has to be called after this
    // function, not before it.
    m.nextAnimationId = 0;
    SetRootMotionBase(m, blend);
    // Models of larger radius blend their pose for twice as long. The root easing was set above
    // with the undoubled value: a blend of 10 gives 10 root steps and 20 pose steps.
    if (m.radius > 127) blend *= 2;
    // A blend of 0 or 1 leaves both counters at 0, and UpdateActorSkeleton then copies the target
    // pose outright.
    if (blend >= 2) {
        m.blendLength = static_cast<uint8_t>(std::min(blend, 255));
        m.blendStep = 1;
    } else {
        m.blendLength = m.blendStep = 0;
    }
    return 0;
}

// Starts an animation part of the way in. Asking for frame 11 makes one step of 10 in mode 1, so
// the sounds and effects of the skipped frames stay silent. The step size is put back to 1
// afterwards, or the actor would go on at that speed.
int32_t PlayActorAnimationFrom(int32_t id, int32_t animation, int32_t blend, int32_t frames) {
    const int32_t result = PlayActorAnimation(id, animation, 0, blend);
    ActorModel* m = ModelAt(id);
    if (m != nullptr && frames - 1 > 0) {
        m->sequenceStep = static_cast<uint8_t>(std::min(frames - 1, 255));
        StepActorPoseAngles(*m, m->targetPose, 1);
        m->sequenceStep = 1;
    }
    return result;
}

// Stores the request only; UpdateActorSkeleton starts it when the current sequence is held at its
// end. The delay counts down from that moment, not from this call. An animation of 0 empties the
// queue.
int32_t SetActorNextAnimation(int32_t id, int32_t animation, int32_t blend, int32_t delay) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return -1;
    m->nextAnimationId = static_cast<uint8_t>(animation);
    m->nextAnimationBlend = static_cast<uint8_t>(blend);
    m->nextAnimationDelay = static_cast<uint8_t>(delay);
    return 0;
}

// While locked, PlayActorAnimation returns before it changes anything. Only bit 0 of the flag
// counts.
void SetActorAnimationLocked(int32_t id, int32_t flag) {
    if (ActorModel* m = ModelAt(id)) m->flagsD = static_cast<uint8_t>((m->flagsD & ~1) | (flag & 1));
}

// Runs the events that are due and returns the frame of the next one, or 0 when the list has
// ended. Modes 0 and 1 go by the elapsed frame; modes 2 and 3 take everything up to the sequence's
// length at once.
int32_t RunAnimationEvents(ActorModel& m, ActorPose& pose, int32_t mode) {
    int32_t restarts = 0;
    for (;;) {
        if (pose.eventCursor == nullptr || m.boundBank == nullptr || pose.nextEventFrame < 0) return 0;
        const bool due = mode <= 1 ? pose.elapsedFrame >= pose.nextEventFrame : m.sequenceLength >= pose.nextEventFrame;
        if (!due) return pose.nextEventFrame;
        // The model may have been bound to another bank since this cursor was set; a cursor
        // outside the present bank ends the list.
        if (pose.eventCursor < m.boundBank || pose.eventCursor >= m.boundBank + m.boundBankBytes) {
            pose.nextEventFrame = -1;
            return 0;
        }
        const uint64_t at = static_cast<uint64_t>(pose.eventCursor - m.boundBank);
        const uint8_t op = m.boundBank[at];
        // Event 41 carries five bytes beyond its table length.
        const uint32_t length = std::max<uint32_t>(1, op < 65 ? g_AnimationEventLengths[op] : 1) + (op == 41 ? 5 : 0);
        if (at + length > m.boundBankBytes) {
            Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: event {} runs past its bank", m.actorId, op);
            pose.nextEventFrame = -1;
            return 0;
        }
        const uint8_t* e = m.boundBank + at;
        // An end code stops the list only in a mode that runs it; in the others the scan reads on
        // past it.
        const bool ends = op == 0 || op == 3 || (op >= 16 && op <= 18) || op == 42 || op == 43 || (op >= 45 && op <= 50) || op > 64;
        if (ends && ModeRuns(mode, op)) {
            pose.nextEventFrame = -1;
            return 0;
        }
        // The scan halts in front of the hit event, with its frame still pending, so that the
        // frame can be returned.
        if (mode == 3 && op == 2) return pose.nextEventFrame;
        // The cursor moves past the event first: an event that binds a new sequence
        // replaces it, and one that binds nothing goes on behind itself.
        int32_t delay = 0;
        const uint64_t next = ReadDelay(m, at + length, &delay);
        if (next == 0) {
            pose.nextEventFrame = -1;
            return 0;
        }
        // The stored number is a frame counted from the start of the sequence and not from the
        // previous event, as elapsedFrame runs on: 12 and then 20 mean frames 12 and 20.
        pose.nextEventFrame = static_cast<int16_t>(delay);
        pose.eventCursor = m.boundBank + next;
        bool restart = false, rebind = false;
        if (ModeRuns(mode, op)) {
            switch (op) {
                // Loop. Bit 0 of flagsC marks the later passes, so that events 12 and 63 launch
                // their effects in the first pass only.
                case 1:
                    m.flagsC |= 1;
                    rebind = true;
                    restart = true;
                    break;
                // Operands are read only where the event's length holds them.
                case 19: PlayActorAnimation(m.actorId, 13, 0, length > 1 ? e[1] : 0); restart = true; break;
                case 20: PlayActorAnimation(m.actorId, 1, 0, length > 1 ? e[1] : 0); restart = true; break;
                // Events 21 and 22 start a named animation, which plays as a first pass. The loop
                // mark is cleared here as well because PlayActorAnimation can return before doing
                // so.
                case 21:
                    if (length > 1) PlayActorAnimation(m.actorId, e[1], 0, 0);
                    m.flagsC &= static_cast<uint8_t>(~1);
                    restart = true;
                    break;
                case 22:
                    if (length > 2) PlayActorAnimation(m.actorId, e[1], 0, e[2]);
                    m.flagsC &= static_cast<uint8_t>(~1);
                    restart = true;
                    break;
                case 23:
                case 24: {
                    // The 100 for a drawn weapon is taken off because PlayActorAnimation adds it
                    // again: from 131, event 24 asks for 32 and ends up at 132.
                    int32_t current = m.animationId >= 100 ? m.animationId - 100 : m.animationId;
                    PlayActorAnimation(m.actorId, op == 23 ? current - 1 : current + 1, 0, 0);
                    restart = true;
                    break;
                }
                case 5:
                case 8:
                    if (length > 2 && e[2] != 0) {
                        const uint32_t params = ActorSoundParams(m);
                        Audio::PlaySfxOnVoices(op == 5 ? 126u : Audio::kSfxGroupPrivate, e[1], params >> 16, e[2]);
                    }
                    break;
                // Uses the same two voice groups as events 5 and 8, so 6 stops what 5 started and
                // 9 what 8 started.
                case 6:
                case 9:
                    if (length > 1) Audio::StopBankedSfx(op == 6 ? 126u : Audio::kSfxGroupPrivate, e[1]);
                    break;
                case 7:
                    if (length > 1 && m.soundMode != 2) {
                        const uint32_t params = ActorSoundParams(m);
                        // An override replaces the volume worked out from the position; 0 means
                        // there is none.
                        const uint32_t volume = m.volumeOverride != 0 ? m.volumeOverride : params & 0xFFFF;
                        if (volume != 0) Audio::PlaySfxOnVoices(Audio::kSfxGroupPrivate, e[1], params >> 16, volume);
                    }
                    break;
                case 12:
                    if ((m.flagsC & 1) == 0 && length > 1) LaunchEffectPhaseForAnimation(e[1]);
                    break;
                case 2:
                    // Hit frame: without hit effects to show the actor returns to its stance.
                    if (SpawnActionHitEffects(m.actorId) == 0) {
                        PlayActorAnimation(m.actorId, 1, 0, delay);
                        restart = true;
                    }
                    break;
                case 4:
                    if (length > 1 && m.y < 3000) {
                        int32_t sound = e[1];
                        // This one operand stands for a sound chosen by the weapon in hand; a type
                        // past the table gives 0.
                        if (sound == kWeaponTypeSoundEvent) {
                            const uint32_t type = (m.motion & 0x80) != 0 ? m.weaponType : 0;
                            sound = type < g_WeaponTypeSounds.size() ? g_WeaponTypeSounds[type] : 0;
                        }
                        PlayActorSfx(&m, sound, 0);
                    }
                    break;
                case 10:
                    if (length > 1) PlayActorSound(&m, e[1]);
                    break;
                case 11: {
                    const Actor* actor = GetActor(m.actorId);
                    PlayActorSurfaceSound(actor != nullptr ? actor->kind : 0, &m, 11);
                    break;
                }
                case 13:
                    // The sequence repeats for as long as the effect state stays 1.
                    // SetActorEffectHold sets bit 2 of flagsC to let it through once; the bit is
                    // used up here.
                    if (GetEffectStateForAnimation() == 1 && (m.flagsC & 4) == 0) {
                        m.flagsC |= 1;
                        rebind = true;
                        restart = true;
                    } else {
                        m.flagsC &= static_cast<uint8_t>(~4);
                    }
                    break;
                case 14:
                    if (length > 1) StartLimbTrail(m.actorId, e[1]);
                    break;
                case 15:
                    if (length > 1) EndLimbTrails(m.actorId, e[1]);
                    break;
                case 28:
                    if (length > 1) CarryCrateEvent(m.actorId, e[1]);
                    break;
                case 63:
                    if ((m.flagsC & 1) == 0) SpawnFollowUpEffectForAnimation();
                    break;
                case 25: m.flagsC |= 0x10; break;
                case 26:
                case 27:
                    if (m.actorId < 10 && length > 1) {
                        for (int hand = 0; hand < 2; ++hand) {
                            // Two slots per actor, one for each hand: actor 3 has 6 and 7.
                            EquipmentModel* q = g_EquipmentModelTable[static_cast<size_t>(m.actorId * 2 + hand)];
                            if (q == nullptr || q->loaded == 0) continue;
                            if (op == 26) {
                                // With the weapon sheathed, event 26 shows neither hand, unless an
                                // event script is running.
                                if (!EventRunning() && (m.motion & 0x80) == 0) break;
                                q->flags |= 0x10;
                                q->shade = {0x00, 0x40, 0};
                            } else {
                                q->shade = {64, 64, 64};
                            }
                            q->value = (q->value & ~0xFFu) | e[1];
                        }
                    }
                    break;
                case 32: SetActorTextureAnimation(m.actorId, 1, 1, 1); break;
                case 33: SetActorTextureAnimation(m.actorId, 1, 1, 0); break;
                case 34: SetActorTextureAnimation(m.actorId, 1, 0, 1); break;
                case 35: SetActorTextureAnimation(m.actorId, 1, 0, 0); break;
                case 51:
                case 52:
                case 53: {
                    auto be16 = [](const uint8_t* q) { return static_cast<int16_t>((q[0] << 8) | q[1]); };
                    const uint32_t need = op == 53 ? 6u : 4u;
                    if (length < need) break;
                    const uint8_t steps = e[need - 1];
                    // Events 51, 52 and 53 move the root along x, along z or along both. The
                    // operands are destinations, so the present base is subtracted to get the way
                    // to go. The last byte is the number of steps, and 0 makes the move at once.
                    if (op != 52) m.rootPending[0] = static_cast<int16_t>(be16(e + 1) - m.rootBase[0]);
                    if (op != 51) m.rootPending[1] = static_cast<int16_t>(be16(e + (op == 53 ? 3 : 1)) - m.rootBase[1]);
                    if (steps == 0) {
                        m.rootBase[0] = static_cast<int16_t>(m.rootBase[0] + m.rootPending[0]);
                        m.rootBase[1] = static_cast<int16_t>(m.rootBase[1] + m.rootPending[1]);
                        m.rootPending = {0, 0};
                    } else {
                        m.rootSteps = steps;
                    }
                    break;
                }
                case 54:
                    if (length >= 4) {
                        const int16_t yaw = static_cast<int16_t>((e[1] << 8) | e[2]);
                        m.rootTargetYaw = yaw;
                        // A count of 0 turns at once; otherwise the target is stored for
                        // StepScriptedYaw to approach.
                        if (e[3] == 0) m.rootYaw = static_cast<int16_t>(yaw & 0xFFF);
                        m.rootCount = e[3];
                    }
                    break;
                case 56:
                case 57:
                    if (length > 1) SetActorTrail(&m, e[1], op == 57 ? 1 : 0);
                    break;
                // Flag 0x20 makes UpdateActorBodyTransform hold the root yaw at 2048, half a turn.
                case 29: m.spinAngle = 0; m.spinSpeed = 32; m.flagsC = static_cast<uint8_t>((m.flagsC & ~0x60) | 0x20); break;
                // Copies no more bytes than the event carries; the word's other bytes keep their
                // values.
                case 30: std::memcpy(&m.eventWords[0], e + 1, std::min<uint32_t>(4, length - 1)); break;
                case 31: std::memcpy(&m.eventWords[1], e + 1, std::min<uint32_t>(4, length - 1)); break;
                case 36:
                case 37:
                case 38:
                case 39:
                    if (length >= (op == 39 ? 5u : 3u)) BendModelData(m, op, e, mode == 2);
                    break;
                case 55:
                    // The counter is loaded on the first visit. Stepping elapsedFrame back makes
                    // the next step of 1 land on the same frame, where the event is due again. An
                    // operand of 3 holds the sequence for two further frames, and 0 or 1 does not
                    // hold it.
                    if (pose.waitCounter == 0) pose.waitCounter = length > 1 ? e[1] : 0;
                    if (pose.waitCounter > 0 && --pose.waitCounter > 0) {
                        // Held: the same event runs again next frame.
                        pose.eventCursor = e;
                        pose.nextEventFrame = pose.elapsedFrame;
                        --pose.elapsedFrame;
                        return pose.nextEventFrame;
                    }
                    break;
                case 58: m.state = static_cast<uint8_t>((m.state & 0xF0) | 2); break;
                case 59: m.motion = static_cast<uint8_t>((m.motion & ~0x1F) | 3); m.state &= static_cast<uint8_t>(~0x40); break;
                case 60:
                    if (length > 1 && e[1] < kRootPlacementCount) {
                        const RootPlacement& p = g_RootPlacements[e[1]];
                        // The pending way is worked out before the base may be overwritten. The
                        // step counts are those already in force: where one is 0, the position or
                        // the yaw is taken at once.
                        m.rootPending = {static_cast<int16_t>(p.x - m.rootBase[0]), static_cast<int16_t>(p.z - m.rootBase[1])};
                        if (m.rootSteps == 0) m.rootBase = {p.x, p.z};
                        m.rootTargetYaw = static_cast<int16_t>(p.yaw);
                        if (m.rootCount == 0) m.rootYaw = static_cast<int16_t>(p.yaw & 0xFFF);
                    }
                    break;
                case 61: m.flagsE &= static_cast<uint8_t>(~8); break;
                case 62: m.flagsE |= 8; break;
                case 64: m.flagsC &= static_cast<uint8_t>(~0x10); break;
                default: break;
            }
        }
        // Elapsed time returns to 0 and the loop goes on, so events due at frame 0 of the new
        // sequence still run in this call.
        if (restart) {
            // Sequences whose frame 0 events restart one another would otherwise keep this loop
            // going for good.
            if (++restarts > kMaxSequenceRestarts) {
                Core::LogFormat(Core::LogLevel::Error, kChannel,
                                "actor={} animation={}: more than {} restarts in one update; events stop", m.actorId,
                                m.animationId, kMaxSequenceRestarts);
                pose.nextEventFrame = -1;
                return 0;
            }
            if (rebind) BindAnimationSequence(m, pose);
            pose.elapsedFrame = 0;
        }
    }
}

// Moves a pose's clock on by sequenceStep, stops it at the length and runs the events passed on
// the way. A step of 0 counts as 1.
void StepActorPoseAngles(ActorModel& m, ActorPose& pose, int32_t mode) {
    const int32_t step = std::max<int32_t>(1, m.sequenceStep);
    pose.flags &= static_cast<uint8_t>(~2);
    const int32_t length = m.sequenceLength;
    int32_t elapsed = pose.elapsedFrame + step;
    // From 29 of 30, a step of 1 gives 30 and marks the end. The flags are set before the events
    // run, so a loop event at frame 30 can clear bit 0 again by rebinding.
    if (length > 0 && elapsed >= length) {
        pose.flags |= 3;
        elapsed = length;
    } else if (m.boundBank == nullptr) {
        pose.flags |= 3;  // nothing bound is an empty sequence, at its end from the start
    }
    pose.elapsedFrame = static_cast<int16_t>(elapsed);
    if (mode == 0) RunAnimationEvents(m, pose, 0);
    else RunAnimationEvents(m, pose, 1);
}

// Moves rotations, root translation and scales by step a of b toward the target. The clock, event
// cursor and flags of `out` are left alone, except when a equals b and the whole pose is copied.
void BlendActorPoses(ActorPose& out, const ActorPose& target, int32_t limbs, int32_t a, int32_t b) {
    if (a == b) {
        out = target;
        return;
    }
    limbs = std::clamp(limbs, 0, 41);
    static_assert(sizeof(PoseEntry) == sizeof(LimbEntry));
    BlendLimbEntries(reinterpret_cast<LimbEntry*>(out.jointRotations.data()),
                     reinterpret_cast<const LimbEntry*>(target.jointRotations.data()), limbs, true, a, b);
    BlendLimbEntries(reinterpret_cast<LimbEntry*>(&out.rootTranslation),
                     reinterpret_cast<const LimbEntry*>(&target.rootTranslation), 1, false, a, b);
    BlendLimbEntries(reinterpret_cast<LimbEntry*>(out.jointScales.data()),
                     reinterpret_cast<const LimbEntry*>(target.jointScales.data()), limbs, false, a, b);
}

// One frame of an actor's animation: clock and events, then the queue, then the blend. The queue
// comes after the step so that an animation ending now can hand over in the same frame.
void UpdateActorSkeleton(ActorModel& m) {
    // The root motion earlier events started eases one frame; this frame's events may start more.
    StepScriptedYaw(m);
    StepActorPoseAngles(m, m.targetPose, 0);
    // A queued next animation starts once the sequence is held at its end and its delay ran out.
    if ((m.targetPose.flags & 1) && m.nextAnimationId != 0) {
        if (m.nextAnimationDelay > 0) {
            --m.nextAnimationDelay;
        } else {
            // The queue is emptied before the call because PlayActorAnimation may return early,
            // for example when locked, and the request would then be made again every frame.
            const uint8_t next = m.nextAnimationId;
            m.nextAnimationId = 0;
            PlayActorAnimation(m.actorId, next, 0, m.nextAnimationBlend);
        }
    }
    const int32_t joints = static_cast<int32_t>(JointsOf(m));
    if (m.blendStep == 0 || m.blendLength == 0) {
        m.currentPose = m.targetPose;
        return;
    }
    // Done at the first step only, as it rewrites the starting angles themselves.
    if (m.blendStep == 1) WrapSkeletonPose(m.currentPose, m.targetPose, joints);
    // Keeps the blend in pace with a faster sequence: a step of 3 adds 2 here and 1 at the end.
    if (m.sequenceStep > 1) m.blendStep = static_cast<uint8_t>(std::min<int32_t>(255, m.blendStep + m.sequenceStep - 1));
    if (m.blendStep >= m.blendLength) {
        m.currentPose = m.targetPose;
        m.blendStep = m.blendLength = 0;
        return;
    }
    BlendActorPoses(m.currentPose, m.targetPose, joints, m.blendStep, m.blendLength);
    // Callers see the target's end state during the blend, while the other flags of the shown pose
    // stay.
    m.currentPose.flags = static_cast<uint8_t>((m.currentPose.flags & ~3) | (m.targetPose.flags & 3));
    UpdateActorBodyTransform(m, 0);
    ++m.blendStep;
    // With a length of 4, steps 1 to 3 are blended; the counter then reaches 4 and is cleared, and
    // the next frame copies the target.
    if (m.blendStep >= m.blendLength) m.blendStep = m.blendLength = 0;
}

// Only queues the load; the bank is not yet there on return. Set numbers must fit in 0 to 255.
int32_t QueueActorAnimationLoad(int32_t id, int32_t set) {
    if (ModelAt(id) == nullptr || set < 0 || set > 255) return -1;
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.actor = static_cast<int8_t>(id);
    r.model = static_cast<int16_t>(set);
    r.type = 0;
    return QueueModelLoad(r);
}

namespace {

// A shared bank (1..3) from file `set` as bank type `type`, the parameter in the link byte.
int32_t QueueSharedBankLoad(int32_t bank, int32_t set, uint8_t type, int32_t parameter) {
    if (bank < 1 || bank > 3 || set < 0) return -1;
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    // The request's actor field carries the shared bank's number here.
    r.actor = static_cast<int8_t>(bank);
    r.model = static_cast<int16_t>(set);
    r.type = type;
    r.link = static_cast<int8_t>(parameter);
    return QueueModelLoad(r);
}

}  // namespace

// A parameter above 0 selects bank type 2, otherwise type 1; QueueActorAnimationLoadVariant keeps
// type 1 whatever the parameter.
int32_t QueueSharedAnimationLoad(int32_t bank, int32_t set, int32_t parameter) {
    return QueueSharedBankLoad(bank, set, parameter > 0 ? 2 : 1, parameter);
}

int32_t QueueActorAnimationLoadVariant(int32_t bank, int32_t set, int32_t parameter) {
    return QueueSharedBankLoad(bank, set, 1, parameter);
}

// The whole animation id of actor 0, or -1 without a model.
int32_t GetPlayerStanceByte() {
    const ActorModel* m = ModelAt(0);
    return m != nullptr ? m->animationId : -1;
}

void QueueWeaponCategoryMotions(int32_t category) { QueueActorAnimationLoad(0, std::clamp(category, 0, 10)); }

// Stepping once and copying the target puts the stance into the shown pose at once, without
// waiting for the next skeleton update.
void ResetPlayerStance() {
    ActorModel* m = ModelAt(0);
    if (m == nullptr) return;
    PlayActorAnimation(0, 1, 0, 0);
    StepActorPoseAngles(*m, m->targetPose, 0);
    m->currentPose = m->targetPose;
}

int32_t GetPlayerMotionCategory() {
    const ActorModel* m = ModelAt(0);
    return m != nullptr ? m->extraBankNumber : -1;
}

// The weapon and shield models hold no motion data of their own: only the actor models'
// type-4/5 banks (the weapon-type sequences) go.
void FreePlayerMotionBuffers() {
    for (const int32_t id : {0, 16})
        if (ModelAt(id) != nullptr) RetireModelBank(id, 4);
}

// Queues nothing when the loaded bank already belongs to the actor's weapon class, so repeated
// calls cost no further loads.
void ReloadPlayerMotions(int32_t id) {
    const ActorModel* m = ModelAt(id);
    const Actor* actor = id >= 0 && id < kActorSlotCount ? g_ActorTable[static_cast<size_t>(id)] : nullptr;
    if (m == nullptr || actor == nullptr || m->extraBankNumber == actor->weaponClass) return;
    QueueActorAnimationLoad(id, actor->weaponClass);
}

void ResetPlayerMotionState() { ResetActorMotion(0); }

// Where a model keeps an idle animation an event sets is not known: the model keeps its own.
void SetActorIdleAnimation(int32_t, int32_t) {}
// What releasing a shared animation slot frees beside retiring its bank is not known: nothing is.
void ReleaseSharedAnimationSlot(int32_t) {}

// Starts no animation: it plays the sound whose number is the argument plus the draw entry of the
// weapon type.
void PlayActorWeaponAnimation(int32_t id, int32_t sound) {
    if (ActorModel* m = ModelAt(id)) PlayActorSfx(m, sound + WeaponDrawSound(*m, 0), 0);
}

int32_t QueueWeaponAnimationSet(int32_t id, int32_t flag, int32_t options) {
    const Actor* actor = id >= 0 && id < kActorSlotCount ? g_ActorTable[static_cast<size_t>(id)] : nullptr;
    if (actor == nullptr) return -1;
    // Accepts actors 0 and 1 when the flag is set, and any actor when the low two bits of the
    // options are 1.
    if (!((id <= 1 && flag != 0) || (options & 3) == 1)) return -1;
    // The model's own bank of its weapon class; the model need not be loaded yet.
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.actor = static_cast<int8_t>(id);
    r.model = actor->weaponClass;
    r.type = 0;
    return QueueModelLoad(r);
}

// 199 is 99 with the weapon drawn, so both ids have to be tested.
int32_t IsPlayerInSpecialPose() {
    const ActorModel* m = ModelAt(0);
    return m != nullptr && (m->animationId == 99 || m->animationId == 199) ? 1 : 0;
}

// A trail slot holds its joint + 1 (0 free). The joints' own trail bytes in the model
// data are not written: nothing reads them.
void SetActorTrail(ActorModel* model, int32_t joint, int32_t on) {
    if (model == nullptr || joint < 0 || joint >= kMaxActorJoints) return;
    ActorModel& m = *model;
    if (on == 0) {
        for (uint8_t& slotJoint : m.trailJoints)
            if (slotJoint == joint + 1) slotJoint = 0;
        return;
    }
    // Takes the first free slot; when both are in use the request is dropped. Joint 0 is stored as
    // 1, since 0 marks a free slot.
    for (size_t slot = 0; slot < m.trailJoints.size(); ++slot) {
        if (m.trailJoints[slot] != 0) continue;
        // The joint's present matrix is the trail's starting point; the slot would otherwise still
        // hold that of its last user.
        m.trailMatrices[slot] = m.jointMatrices[static_cast<size_t>(joint)];
        m.trailJoints[slot] = static_cast<uint8_t>(joint + 1);
        return;
    }
}

// Freeing the slots is enough, because SetActorTrail writes a new matrix when it takes one.
void ClearActorTrails(ActorModel* model) {
    if (model != nullptr) model->trailJoints = {0, 0};
}

// Read and cleared by event 13, which then lets its loop end once.
void SetActorEffectHold(int32_t id) {
    if (ActorModel* m = ModelAt(id)) m->flagsC |= 4;
}

// The four bytes are the mode, a pan, a volume and one further byte. An id of -1 applies them to
// every loaded model.
void ConfigureActorSounds(int32_t id, const uint8_t setting[4]) {
    if (setting == nullptr) return;
    const int32_t first = id == -1 ? 0 : id, last = id == -1 ? kActorModelCount - 1 : id;
    for (int32_t i = first; i <= last; ++i) {
        ActorModel* m = ModelAt(i);
        if (m == nullptr) continue;
        const uint8_t mode = setting[0];
        // Mode 1 with a last byte of 0 stores the bytes but leaves the overrides as they are; mode
        // 0 clears the overrides and leaves the bytes.
        if (mode == 1 && setting[3] == 0) {
            std::memcpy(m->soundParameter.data(), setting, 4);
        } else if (mode == 0) {
            m->panOverride = m->volumeOverride = 0;
        } else {
            std::memcpy(m->soundParameter.data(), setting, 4);
            m->soundByte = setting[3];
            if (mode == 2) {  // 384 over the two bytes
                m->panOverride = 0x80;
                m->volumeOverride = 0x01;
            } else {
                // An override already in force wins over the new value. Pan and volume both 0 then
                // clear the two, whatever was there.
                if (m->panOverride == 0) m->panOverride = setting[1];
                if (m->volumeOverride == 0) m->volumeOverride = setting[2];
            }
            if (setting[1] == 0 && setting[2] == 0) m->panOverride = m->volumeOverride = 0;
        }
        m->soundMode = mode;
    }
}

// Leaves the result in `a`. Angles go half of the wrapped difference, so they don't swing the long
// way round; the root takes the plain mean. The loops reach y and z through the address of x, so
// the three must stay adjacent 16-bit members.
void AverageSkeletonPoses(ActorPose& a, const ActorPose& b, int32_t joints) {
    joints = std::clamp(joints, 0, 41);
    for (int32_t i = 0; i < joints; ++i) {
        int16_t* x = &a.jointRotations[static_cast<size_t>(i)].x;
        const int16_t* y = &b.jointRotations[static_cast<size_t>(i)].x;
        for (int c = 0; c < 3; ++c) x[c] = static_cast<int16_t>(x[c] + WrapAngleDifference(x[c], y[c]) / 2);
    }
    int16_t* r = &a.rootTranslation.x;
    const int16_t* q = &b.rootTranslation.x;
    for (int c = 0; c < 3; ++c) r[c] = static_cast<int16_t>((r[c] + q[c]) / 2);
}

void WrapSkeletonPose(ActorPose& pose, const ActorPose& other, int32_t joints) {
    joints = std::clamp(joints, 0, 41);
    for (int32_t i = 0; i < joints; ++i) {
        PoseEntry& c = pose.jointRotations[static_cast<size_t>(i)];
        const PoseEntry& t = other.jointRotations[static_cast<size_t>(i)];
        // If x and z together lie more than 4095 from the target, the start is rewritten nearer to
        // it. From (0, 100, 0) toward x 3000 and z 2000 the distance is 5000; as (4096, 3996,
        // 4096) it is 1096 + 2096 = 3192.
        if (std::abs(c.x - t.x) + std::abs(c.z - t.z) > 4095) {
            c.x = static_cast<int16_t>(c.x + 4096);
            c.z = static_cast<int16_t>(c.z + 4096);
            c.y = static_cast<int16_t>(4096 - c.y);
        }
    }
}

// Scans in mode 3, which runs no event, and returns the frame of the next event 2, or of the first
// event beyond the sequence's length. An ended list and a frame of 0 both give -1.
int32_t FindNextEventFrameAfter(int32_t id) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return -1;
    ActorPose probe = m->targetPose;  // a copy: the scan moves no cursor of the model
    const int32_t frame = RunAnimationEvents(*m, probe, 3);
    return frame > 0 ? frame : -1;
}

int32_t ScriptSelectSharedAnimationBank(int32_t bank) { return SelectSharedAnimationBank(bank); }

// Ends what an actor is doing and puts it into the given animation. Without a model the id is
// taken as a gimmick's, whose state returns to 0 from 255 or 249 once its timer has run out. A
// result other than 0 means the actor was left as it was.
int32_t StopActorMotion(int32_t id, int32_t animation) {
    ActorModel* mp = ModelAt(id);
    if (mp == nullptr) {
        Gimmick* g = id >= 0 && id < kGimmickCount ? g_GimmickTable[static_cast<size_t>(id)] : nullptr;
        if (g != nullptr && (g->state == 255 || g->state == 249) && g->timer == 0) g->state = 0;
        return 0;
    }
    ActorModel& m = *mp;
    if (m.animationId == 198 || m.animationId == 200) return m.animationId;
    if (id == 0 && (m.motion & 0x18) == 8 && (m.state & 0x40) == 0) return m.motion;
    // Two fields share the byte: 0x23 is kind 2 in state 3.
    const int32_t postureKind = (m.posture >> 4) & 7, postureState = m.posture & 0x0F;
    if ((m.motion & 7) <= 1 && postureKind != 2 && postureKind != 5 && (postureState == 0 || postureState == 3)) {
        // A move of this kind is completed rather than cut off: the whole remainder is added, so
        // the actor ends at its destination and not part of the way there.
        if ((m.motion & 0x18) == 16 && m.moveFrames > 0) {
            m.x = static_cast<int16_t>(m.x + m.moveRemainder[0]);
            m.y = static_cast<int16_t>(m.y + m.moveRemainder[1]);
            m.z = static_cast<int16_t>(m.z + m.moveRemainder[2]);
            m.moveRemainder = {0, 0, 0};
            m.moveFrames = 0;
        } else if ((m.state & 0x0F) == 0 && (animation >= 100 ? animation - 100 : animation) != 98) {
            if (m.flagsA & 8) PlayActorAnimation(id, 75, 0, 12);
            else PlayActorAnimation(id, animation, 0, 16);
            // PlayActorAnimation has just set this from the blend; clearing it keeps the root
            // offset from easing along.
            m.rootSteps = 0;
        }
    }
    if ((m.motion & 0x18) != 16) m.motion &= static_cast<uint8_t>(~0x18);
    m.scaleFrames = 0;
    m.turnFrames = 0;
    m.state &= static_cast<uint8_t>(~0x40);
    return 0;
}

// Leaves 99 and 199 running and returns their id, gives -1 when the id has neither a model nor a
// gimmick, and otherwise stops the actor into animation 1.
int32_t HaltActorMotion(int32_t id) {
    const ActorModel* m = ModelAt(id);
    if (m != nullptr && (m->animationId == 99 || m->animationId == 199)) return m->animationId;
    if (m == nullptr && (id < 0 || id >= kGimmickCount || g_GimmickTable[static_cast<size_t>(id)] == nullptr)) return -1;
    return StopActorMotion(id, 1);
}
int32_t HaltActorMotionAlt(int32_t id) { return HaltActorMotion(id); }
int32_t HaltActorForMotion(int32_t id) { return StopActorMotion(id, 6); }

void HaltAllActors() {
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (g_ActorTable[static_cast<size_t>(slot)] != nullptr) HaltActorMotion(slot);
}

// 1 is busy, 0 is free or a gimmick, and -1 is nobody there. The animation ids matter only while
// the sequence has not reached its end.
int32_t IsActorBusy(int32_t id) {
    const ActorModel* m = ModelAt(id);
    if (m == nullptr) return id >= 0 && id < kGimmickCount && g_GimmickTable[static_cast<size_t>(id)] != nullptr ? 0 : -1;
    const int32_t state = m->state & 0x0F;
    if (state != 0 && state != 5 && state != 11) return 1;
    if (m->targetPose.flags & 1) return 0;
    const int32_t a = m->animationId;
    if (a == 28 || a == 59 || (a >= 64 && a <= 70) || (a >= 85 && a <= 91) || a == 94 || (a >= 109 && a <= 112) ||
        a == 128)
        return 1;
    const bool ranged = (a >= 100 && a <= 108) || (a >= 113 && a <= 127) || (a >= 129 && a <= 197) || a >= 202;
    // Together the two conditions leave 164 to 197 and everything from 202 up; the lower ranges
    // never count as busy here.
    return ranged && a > 163 ? 1 : 0;
}

// Chooses stance, walk, run or stop from the speed. It may be called every frame, because the
// requests either repeat what is bound or are guarded by the current id.
void SelectMovementAnimation(ActorModel& m, int32_t speed) {
    const int32_t id = m.actorId;
    const int32_t current = m.animationId;
    // Picks the second of each pair, 14 instead of 13 and 20 instead of 19.
    const bool toggle = (m.flagsD & 2) != 0;
    if ((m.flagsA & 8) != 0) {  // alternate stance
        if (current != 95) PlayActorAnimation(id, speed <= 0 ? 75 : 84, 0, speed <= 0 ? 10 : 4);
        return;
    }
    if ((m.motion & 0x40) != 0) {  // crouched
        if (speed <= 0) PlayActorAnimation(id, 1, 0, 0);
        return;
    }
    if ((m.flagsB & 0x80) != 0) {  // a stop was requested
        if (current == 25 || current == 26) return;
        if (current >= 17 && current <= 20) {
            // 18 and 19 stop with 26, 17 and 20 with 25. If the actor's own bank lacks that
            // sequence, 6 is played instead.
            const int32_t stop = current == 18 || current == 19 ? 26 : 25;
            AnimationRef ref{};
            const bool own = stop < m.ownBankCount && ResolveActorAnimation(&m, stop, &ref);
            PlayActorAnimation(id, own ? stop : 6, 0, 8);
            return;
        }
        m.flagsB &= static_cast<uint8_t>(~0x80);
    }
    const auto walkLike = [](int32_t a) { return (a >= 15 && a <= 18) || (a >= 46 && a <= 56); };
    // Running begins one below the threshold: with 80, a speed of 79 already runs.
    if (speed >= m.runThreshold - 1) {
        if (current == 19 || current == 20) return;
        const int32_t run = toggle ? 20 : 19;
        // A change between gaits blends at once; from anything else the run waits until the
        // current sequence has ended.
        if (walkLike(current)) PlayActorAnimation(id, run, 0, 6);
        else SetActorNextAnimation(id, run, 4, 0);
        return;
    }
    if (speed <= 0) {
        if (current >= 13 && current <= 16) {
            PlayActorAnimation(id, 6, 0, 10);
            // Queued after the call above, which clears the queue when it binds.
            SetActorNextAnimation(id, 1, 10, 0);
            return;
        }
        const int32_t step = std::max<int32_t>(0, g_FramePacing) / 2;
        m.idleCounter = static_cast<uint8_t>(std::min<int32_t>(250, m.idleCounter + step));
        // Command kind 6 is set by PlayActorTurnAnimation; a turn on the spot is not cut short by
        // the stance.
        if (m.commandKind != 6 && current != 1) PlayActorAnimation(id, 1, 0, 10);
        return;
    }
    if (current >= 13 && current <= 16) return;
    const int32_t walk = toggle ? 14 : 13;
    if (walkLike(current) || current == 19 || current == 20) PlayActorAnimation(id, walk, 0, 6);
    else SetActorNextAnimation(id, walk, 4, 0);
}

// Mode 2 changes the drawn state and the hand models without sound or animation. Under an event
// script the actor goes straight to its stance. Otherwise sound and animation play, and only when
// the state really changes.
void SetActorWeaponDrawn(int32_t id, int32_t drawn, int32_t mode) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr) return;
    const bool on = drawn != 0;
    auto showEquipment = [&] {
        if (id >= 10) return;
        for (int hand = 0; hand < 2; ++hand) {
            EquipmentModel* e = g_EquipmentModelTable[static_cast<size_t>(id * 2 + hand)];
            if (e == nullptr) continue;
            e->flags = static_cast<uint8_t>(on ? (e->flags | 0x10) : (e->flags & ~0x10));
            e->shade = on ? std::array<uint8_t, 3>{0x40, 0x40, 0} : std::array<uint8_t, 3>{0, 0, 0};
        }
    };
    const uint8_t motion = static_cast<uint8_t>(on ? (m->motion | 0x80) : (m->motion & ~0x80));
    if (mode == 2) {
        m->motion = motion;
        showEquipment();
        return;
    }
    if (EventRunning()) {
        m->motion = motion;
        PlayActorAnimation(id, 1, 0, 16);
        return;
    }
    if (motion == m->motion) return;
    // Set before the animation starts, as PlayActorAnimation reads this bit: drawing asks for 9
    // and gets 109, sheathing asks for 10 and gets 10. In mode 1 the requests are 11 and 12.
    m->motion = motion;
    // An entry of 0 is no sound (the table is not read from the battle module yet).
    if (const int32_t sound = WeaponDrawSound(*m, on ? 0 : 1); sound != 0 && m->modelKind == 0) PlayActorSfx(m, sound, 0);
    const int32_t animation = (on ? 9 : 10) + 2 * (mode & 1);
    PlayActorAnimation(id, animation, 0, mode == 0 ? 5 : 16);
    // PlayActorAnimation clears this flag and the queue, so both are set after it. After drawing,
    // the stance follows by itself.
    m->flagsC |= 0x10;
    if (on) {
        m->nextAnimationId = 1;
        m->nextAnimationBlend = 16;
    } else {
        m->nextAnimationId = 0;
        m->nextAnimationBlend = 0;
    }
    m->nextAnimationDelay = 0;
}

void PlayActorTurnAnimation(int32_t id, int32_t angle) {
    ActorModel* m = ModelAt(id);
    if (m == nullptr || (m->motion & 0x20)) return;
    // Folds the difference into -2048 to 2047, so the shorter turn is chosen: from 4000 to 100 is
    // 196, not -3900.
    int32_t d = (angle - m->facing) & 4095;
    if (d >= 2048) d -= 4096;
    if (d == 0) return;
    // Set even when no turn animation follows, for instance on a platform or when 117 or 118, the
    // turns with a drawn weapon, are already playing.
    m->commandKind = 6;
    if (m->animationId == 117 || m->animationId == 118 || m->platform != 0) return;
    PlayActorAnimation(id, (m->motion & 0x40) ? 31 : d < 0 ? 17 : 18, 0, 10);
}

void UpdateActorBodyTransform(ActorModel& m, int32_t flag) {
    auto advance = [](int16_t& value, int16_t& remainder, int32_t framesLeft) {
        // Divides what is left by the frames left, so rounding never loses distance: 10 over 3
        // frames goes 3, 3, 4.
        const int32_t step = framesLeft <= 1 ? remainder : remainder / framesLeft;
        value = static_cast<int16_t>(value + step);
        remainder = static_cast<int16_t>(remainder - step);
    };
    if (flag == 0) {
        if (m.moveFrames > 0) {
            advance(m.x, m.moveRemainder[0], m.moveFrames);
            advance(m.y, m.moveRemainder[1], m.moveFrames);
            advance(m.z, m.moveRemainder[2], m.moveFrames);
            // Lowered only after all three axes have used it. The tile changes when the move ends,
            // not on the way; x 300 lies in tile 2.
            if (--m.moveFrames == 0) {
                m.tilePosition = (m.tilePosition & 0xFF00FF00u) | (static_cast<uint32_t>(m.x / 128) & 0xFF) |
                                 ((static_cast<uint32_t>(m.z / 128) & 0xFF) << 16);
            }
        }
        if (m.turnFrames > 0) {
            advance(m.pitch, m.rotationRemainder[0], m.turnFrames);
            advance(m.facing, m.rotationRemainder[1], m.turnFrames);
            advance(m.roll, m.rotationRemainder[2], m.turnFrames);
            m.pitch &= 0xFFF, m.facing &= 0xFFF, m.roll &= 0xFFF;
            --m.turnFrames;
        }
        if (m.scaleFrames > 0) {
            for (int c = 0; c < 3; ++c) advance(m.scale[static_cast<size_t>(c)], m.scaleRemainder[static_cast<size_t>(c)], m.scaleFrames);
            --m.scaleFrames;
        }
    }
    if (m.flagsC & 0x20) m.rootYaw = 2048;
    // The head turn toward the look target.
    int32_t wantPitch = 0, wantYaw = 0;
    // -3 gives the angles directly and -4 a yaw from which the facing is subtracted; -1 is a
    // point, and 0 or more an actor, aimed at by its head height. Any other value leaves both
    // angles at 0, so the head eases back to the front.
    const int8_t target = m.lookTargetId;
    if (target == -3 || target == -4) {
        wantPitch = m.lookTarget[0];
        wantYaw = m.lookTarget[1] - (target == -4 ? m.facing : 0);
    } else if (target == -1 || (target >= 0 && target < kActorModelCount)) {
        int32_t x = m.lookTarget[0], y = m.lookTarget[1], z = m.lookTarget[2];
        if (target >= 0) {
            const ActorModel* o = ModelAt(target);
            // Without the target's model the head stays as it is.
            if (o == nullptr) return;
            x = o->x, y = o->y - o->headHeight, z = o->z;
        }
        const int32_t dx = x - m.x, dz = z - m.z;
        wantYaw = Render::Atan2Fixed(dx, dz) - m.facing;
        // Squared as doubles, since the sum could exceed 32 bits. The distance is at least 1 for a
        // target straight above or below.
        wantPitch = Render::Atan2Fixed(y - (m.y - m.headHeight), std::max(1, static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dz) * dz))));
    }
    // Wrapped to half a turn either way before the limit of 800 units, about 70 degrees, so that a
    // target just across the wrap is not taken for the far side.
    wantYaw = ((wantYaw + 2048) & 4095) - 2048;
    wantPitch = ((wantPitch + 2048) & 4095) - 2048;
    wantYaw = std::clamp(wantYaw, -800, 800);
    wantPitch = std::clamp(wantPitch, -800, 800);
    // A speed of 0 still moves the head by one unit per call.
    const int32_t speed = std::max<int32_t>(1, m.lookSpeed);
    auto ease = [&](int16_t& v, int32_t want) {
        v = static_cast<int16_t>(v + std::clamp(want - v, -speed, speed));
    };
    ease(m.headPitch, wantPitch);
    ease(m.headYaw, wantYaw);
}

// Changes which bank ids 220 to 253 refer to. Sequences already bound are not rebound and keep
// their bank.
int32_t SelectSharedAnimationBank(int32_t bank) {
    if (bank < 1 || bank > 3) return -1;
    for (ActorModel* m : g_ActorModelTable) {
        if (m == nullptr) continue;
        // Compares the old and new banks, so it must run before the selection changes. The texture
        // channels are reset when the old bank had a texture and the new one has none.
        const uint8_t from = m->sharedBankTexture[g_SelectedSharedBank], to = m->sharedBankTexture[static_cast<size_t>(bank - 1)];
        if (from != 255 && to == 255) m->textureChannelState = {0, 0};
    }
    g_SelectedSharedBank = static_cast<uint8_t>(bank - 1);
    return 0;
}

int32_t GetSharedAnimationBank() { return g_SelectedSharedBank + 1; }

// Detaches every model from the bank before it is retired, so that no cursor is left pointing into
// it. A negative result means the bank was not retired.
int32_t RetireSharedAnimationBank(int32_t bank) {
    if (bank < 1 || bank > 3) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "invalid shared bank retirement={}", bank);
        return -1;
    }
    const uint8_t* buffer = g_SharedAnimationBanks[bank - 1].buffer;
    auto boundHere = [&](const ActorModel& m) {
        return buffer != nullptr && m.boundBank >= buffer && m.boundBank < buffer + g_SharedAnimationBanks[bank - 1].bytes;
    };
    // A first pass that changes nothing: if one actor's bends could not be undone, the bank is
    // kept and no actor has yet been detached.
    for (ActorModel* m : g_ActorModelTable) {
        if (m == nullptr || !boundHere(*m) || (m->flagsC & 0x80) == 0) continue;
        AnimationRef a;
        if (!LookupBoundAnimation(m, &a) || Word(a, 2) == 0) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "bank={} cannot unwind actor={} animation={}", bank,
                            m->actorId, m->animationId);
            return -1;
        }
    }
    for (ActorModel* m : g_ActorModelTable) {
        if (m == nullptr || !boundHere(*m)) continue;
        // Undone while the bank's events can still be read, before the pointers below are cleared.
        if ((m->flagsC & 0x80) && UnwindActorSequence(*m) != 0) return -1;
        m->flagsC &= static_cast<uint8_t>(~0x80);
        m->boundBank = nullptr;
        m->boundBankBytes = 0;
        m->boundHeaderIndex = 255;
        m->targetPose.eventCursor = nullptr;
        m->targetPose.nextEventFrame = -1;
    }
    const int32_t status = RetireModelBank(bank, 1);
    if (status < 0) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "shared bank={} retirement failed status={}", bank, status);
        return status;
    }
    return 0;
}

// Returns the file's shared tables and selections to their starting values; the actor models are
// not touched. With the log marks cleared, an animation that can't be found is reported once more.
void ResetActorAnimationState() {
    g_SelectedSharedBank = 0;
    g_GlobalSharedBank = nullptr;
    g_GlobalSharedBankBytes = 0;
    g_GlobalWeaponAnimation = 0;
    g_LastHeaderIndex = 255;
    for (auto& logged : g_MissingAnimationLogged) logged.reset();
    g_WeaponTypeSounds = {};
    g_WeaponDrawSounds = {};
    for (auto& p : g_RootPlacements) p = {};
}

}  // namespace OV::Game
