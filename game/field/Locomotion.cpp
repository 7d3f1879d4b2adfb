// The per-frame locomotion: the actor commands of the 16 slots, the motion of every
// model (walks over the terrain, step vectors, jumps, falls and landings, platform
// riding), the checked motion requests and the platform placement of actors.

#include "game/field/Locomotion.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/AiActorState.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: an actor's command may begin an action from its action grid.
#include "game/combat/Targeting.h"  // calls BeginCombatAction
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
// Kept pair with combat: an actor entering a tile runs the tile events (triggers, traps, pits).
#include "game/combat/TileEvents.h"  // calls CheckActorEnteredTile
#include "game/field/TileOccupancy.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

namespace {

constexpr uint32_t kPlatformBytes = 184;
// A room carries at most four platform records, which the layers 2 to 5 select.
constexpr uint32_t kPlatformSectionMax = 4 * kPlatformBytes;
// Indexed by the bounce frame, so GetPlatformPlacement rejects frames outside 0..7 before it reads
// this table.
constexpr uint8_t kBounceLift[8] = {8, 14, 16, 11, 7, 3, 1, 0};

// GetMovingPlatformTransform returns a pointer to this one buffer. Its next successful call
// overwrites the result, so a caller that needs two placements must copy the first.
PlatformPlacement g_PlatformScratch{};

// Wraps an angle into -2048..2047, so a difference becomes the shorter way round: 3000 gives
// -1096. An exact half turn comes out as -2048.
int32_t NormaliseAngle(int32_t a) { return ((a + 2048) & 0xFFF) - 2048; }

[[noreturn]] void MotionAbort(const std::string& text) {
    Core::FatalStop("actors", text);
}

ActorModel* RequireModel(int32_t actor) {
    // Ids 0 to 16 are accepted, one more than the 16 command slots. A missing model stops the
    // program, which is why the request functions use the result without a null test.
    ActorModel* m = actor >= 0 && actor <= 16 ? GetActorModel(actor) : nullptr;
    if (m == nullptr) MotionAbort(fmt::format("Motion request requires actor {}", actor));
    return m;
}

void UpdateTile(ActorModel& m) {
    // Packs the tile column into bits 0-7 and the row into bits 16-23 and keeps the other two
    // bytes. Position (300, 700) gives column 2 and row 5; negative coordinates count as tile 0.
    m.tilePosition = (m.tilePosition & 0xFF00FF00u) | (static_cast<uint32_t>(std::max(0, m.x / 128)) & 0xFF) |
                     (static_cast<uint32_t>(std::max(0, m.z / 128)) & 0xFF) << 16;
}

// The low three bits of motion hold the phase. The flags 0x20 and 0x40 share the byte, so phase
// changes go through SetPhase, which keeps the upper bits.
int32_t Phase(const ActorModel& m) { return m.motion & 7; }
void SetPhase(ActorModel& m, int32_t phase) { m.motion = static_cast<uint8_t>((m.motion & ~7) | (phase & 7)); }

void StartFall(int32_t actor, ActorModel& m) {
    PlayActorAnimation(actor, 47, 0, 4);
    // Mode 0 means no horizontal drift in the airborne phase, so the actor drops straight down.
    // Callers have lowestGround recorded beforehand, because the landing measures the height of
    // the fall from it.
    m.destinationMode = 0;
    m.verticalSpeed = 0;
    SetPhase(m, 3);
}

// A turn of 12 frames (large models: 32 units a frame) toward a new walk heading; a
// turn already running toward the same heading runs on.
void TurnTowardWalkHeading(ActorModel& m, int32_t heading) {
    heading &= 0xFFF;
    const int32_t delta = NormaliseAngle(heading - m.facing);
    // The running target is compared with the masked heading, since that is the form stored in
    // walkTurnTarget. Restarting the same turn on each walk step would set its frame count back to
    // the full length.
    if (delta == 0 || (m.turnFrames != 0 && m.walkTurnTarget == heading)) return;
    int32_t steps = 12;
    // A turn of 1024 takes 32 frames here. The minimum of 1 covers differences below 32, which
    // would otherwise divide down to no frames.
    if (m.radius > 128) steps = std::max(1, std::abs(delta) / 32);
    m.walkTurnTarget = static_cast<uint16_t>(heading);
    m.rotationRemainder = {0, static_cast<int16_t>(delta), 0};
    m.turnFrames = static_cast<uint16_t>(steps);
}

// Phases 2 (take-off), 3 (airborne) and 4 (landing).
void UpdateActorMovementMode(int32_t actor, ActorModel& m) {
    // Timers and gravity advance by half the frame pacing. The minimum of 1 keeps a countdown from
    // standing still when the pacing is 0 or 1.
    const int32_t half = std::max(1, g_FramePacing / 2);
    switch (Phase(m)) {
        case 1:
            SetPhase(m, 0);
            break;
        case 2:
            // Take-off waits for the countdown and then happens in the same call that brings it to
            // 0: with a step of 1, a countdown of 3 leaves the ground on the third call.
            if (m.moveCountdown > 0) {
                m.moveCountdown = static_cast<uint8_t>(std::max(0, m.moveCountdown - half));
                if (m.moveCountdown > 0) break;
            }
            // Y grows downward, so a negative speed rises. With a destination mode set, the
            // vertical speed already in the model is kept.
            if (m.destinationMode == 0) m.verticalSpeed = -30;
            m.motion &= static_cast<uint8_t>(~0x40);
            SetPhase(m, 3);
            // Platform layers start at 2 and platform indices at 0. Passing -1 clears the
            // platform's rider as the actor leaves it.
            if ((m.platform & 0xF) >= 2) SetPlatformStep((m.platform & 0xF) - 2, -1);
            break;
        case 3: {
            const int32_t limit = m.lightModel != 0 ? 7 : 9;
            if (m.lightModel != 0) {
                // Light models gain a sixth of the normal gravity, and the accumulator carries the
                // fraction. With a step of 1 it grows by 2048 a call, so the speed rises by 1 on
                // every second call instead of by 3 on each.
                m.verticalAccumulator += half * 3 * 4096 / 6;
                m.verticalSpeed += m.verticalAccumulator / 4096;
                m.verticalAccumulator %= 4096;
            } else {
                m.verticalSpeed += half * 3;
            }
            int32_t dx = 0, dz = 0;
            // Horizontal travel in the air belongs to mode 2 and ends with its frame count, after
            // which the actor falls vertically.
            if (m.destinationMode == 2 && m.ballisticFrames > 0) {
                dx = m.stepVelocity[0];
                dz = m.stepVelocity[2];
                --m.ballisticFrames;
            }
            // A ceiling reverses the rise.
            const int32_t ceiling = GetUpperFloorOffset(m.x, m.z);
            // The test keeps 192 units of headroom above the actor's feet, and an offset of 0
            // counts as no ceiling. Actors other than the player also lose their horizontal step
            // for this frame.
            if (m.verticalSpeed < 0 && ceiling != 0 && m.y + m.verticalSpeed - 192 < ceiling) {
                m.verticalSpeed = -m.verticalSpeed;
                if (actor != 0) dx = dz = 0;
            }
            PlayActorAnimation(actor, m.verticalSpeed > limit ? 48 : 47, 0, 4);
            const Render::ShortVector next{static_cast<int16_t>(m.x + dx), m.y, static_cast<int16_t>(m.z + dz), 0};
            int32_t ground = ProbeTerrainStep(next, 0, 0, 1);
            // A wall cancels the horizontal step but not the fall: the ground is probed again
            // under the present position, so the actor can slide down beside the wall and still
            // land.
            if (ground == kProbeBlocked) {
                dx = dz = 0;
                ground = ProbeTerrainStep({m.x, m.y, m.z, 0}, 0, 0, 1);
            }
            m.x = static_cast<int16_t>(m.x + dx);
            m.z = static_cast<int16_t>(m.z + dz);
            // Comparing the next height with the ground catches a fast fall that would pass
            // through it within one frame. If both probes were blocked, the fall goes on.
            if (ground != kProbeBlocked && m.y + m.verticalSpeed >= ground) {
                // The fall's height: from where it left the ground (walk falls record it).
                const int32_t dropped = m.lowestGround != 0 ? ground - m.lowestGround : 0;
                // The low nibble takes the new platform while the high nibble keeps the former
                // one, which lets StepActorMotion notice the change afterwards.
                m.platform = static_cast<uint8_t>((m.platform & 0xF0) | (g_StandingPlatform & 0xF));
                m.y = static_cast<int16_t>(ground);
                m.verticalSpeed = 0;
                SetPhase(m, 4);
                m.moveCountdown = 0;
                m.destinationMode = 0;
                PlayActorSurfaceSound(0, &m, dropped < 256 ? 65 : 66);
                // A fall from y -400 to ground 0 drops 400 units, so the player is held in the
                // landing phase by a countdown of 8. Other actors keep a countdown of 0 and leave
                // the phase at their next update.
                if (actor == 0 && m.lowestGround != 0 && dropped > 383) m.moveCountdown = 8;
                PlayActorAnimation(actor, 1, 0, 4);
            } else {
                m.y = static_cast<int16_t>(std::clamp(m.y + m.verticalSpeed, -32768, 32767));
            }
            break;
        }
        case 4:
            RecordGroundedTransform(&m);
            if (m.moveCountdown > 0) {
                m.moveCountdown = static_cast<uint8_t>(std::max(0, m.moveCountdown - half));
                if (m.moveCountdown > 0) break;
            }
            // The landing ends the actor's contact with its AI state (an actor with both).
            if (actor < kActorSlotCount && g_ActorTable[actor] != nullptr && g_AiStateTable[actor] != nullptr)
                ReleaseActorContact(actor);
            SetPhase(m, 0);
            // Zero marks the height as not recorded, so the next walk or fall starts its own
            // measurement.
            m.lowestGround = 0;
            break;
        default: break;
    }
}

// The climb sequence (posture low nibble 1..5): climbing onto the actor it is linked to.
void StepClimb(int32_t actor, ActorModel& m) {
    const int32_t state = m.posture & 0x0F;
    // Replaces the low nibble alone, because bits 4-6 of the same byte hold the vault state.
    auto set = [&](int32_t next) { m.posture = static_cast<uint8_t>((m.posture & 0xF0) | (next & 0x0F)); };
    const ActorModel* linked = m.linkedId >= 2 ? GetActorModel(m.linkedId) : nullptr;
    switch (state) {
        case 1:
            PlayActorAnimation(actor, 19, 0, 4);
            SetActorNextAnimation(actor, 20, 4, 0);
            set(2);
            break;
        case 2:
            // Waits while the linked actor is still in state 1 or 2 of its own climb. Without a
            // linked actor, the slide starts at once.
            if (linked != nullptr && (linked->posture & 0x0F) != 0 && (linked->posture & 0x0F) < 3) break;
            SlideActorToTile(actor, m.moveTargetTile, 0, 0);
            // The whole tile word is taken over here, but UpdateTile at the end of the same motion
            // step rewrites its column and row bytes from x and z. The other two bytes stay as the
            // target gave them.
            m.tilePosition = m.moveTargetTile;
            if (m.moveTargetFacing != kNoFacing) m.facing = static_cast<int16_t>(m.moveTargetFacing & 0xFFF);
            PlayActorAnimation(actor, 21, 0, 4);
            SetActorNextAnimation(actor, 22, 4, 0);
            set(3);
            break;
        case 3:
            if (IsActorBusy(actor) != 0) break;
            PlayActorAnimation(actor, 1, 0, 8);
            set(4);
            break;
        case 4:
            // The landing place is recorded before the tile's reservation is given up.
            RecordGroundedTransform(&m);
            ReleaseTileReservation(m.x / 128, m.z / 128);
            set(5);
            break;
        // The actor stays in state 5 while the linked actor's climb state is nonzero, then returns
        // to 0, so its normal motion resumes after both are done.
        default:
            set(linked != nullptr && (linked->posture & 0x0F) != 0 ? 5 : 0);
            break;
    }
}

// The vault sequence (posture bits 4-6 = 1..6): onto and off a platform surface.
void StepVault(int32_t actor, ActorModel& m) {
    const int32_t state = (m.posture >> 4) & 7;
    auto set = [&](int32_t next) { m.posture = static_cast<uint8_t>((m.posture & 0x8F) | (next & 7) << 4); };
    // Ends the vault from several states: back to animation 1, with the vault bits cleared so
    // StepActorMotion stops calling this function.
    auto end = [&]() {
        PlayActorAnimation(actor, 1, 0, 8);
        set(0);
    };
    switch (state) {
        case 1:
            PlayActorAnimation(actor, 9, 0, 4);
            // The choice of the next state reads the moveFrames the slide leaves behind. If none
            // are left, state 2 is skipped and state 3 ends the vault at the next step.
            SlideActorToTile(actor, m.moveTargetTile, -1, m.defaultMoveSpeed);
            if (m.moveTargetFacing != kNoFacing) TurnActorByDeltaSteps(actor, NormaliseAngle(m.moveTargetFacing - m.facing), 8);
            set(m.moveFrames != 0 ? 2 : 3);
            break;
        case 2:
            // The slide goes on while this state waits for a platform surface at the actor's
            // position; the animation changes when one is reported.
            if (FindPlatformSurface(m.x, m.y, m.z, 2) == 0) break;
            PlayActorAnimation(actor, 10, 0, 4);
            set(3);
            break;
        case 3:
            if (m.moveFrames == 0) end();
            break;
        case 4:
            PlayActorAnimation(actor, 7, 0, 4);
            SetActorNextAnimation(actor, 37, 4, 0);
            BeginObjectSlide(actor, {m.moveTarget[0], m.moveTarget[1], m.moveTarget[2], 0}, -1);
            set(5);
            break;
        case 5:
            // Either the end of the slide or a surface found under way finishes the move off the
            // platform.
            if (m.moveFrames == 0 || FindPlatformSurface(m.x, m.y, m.z, 3) != 0) end();
            break;
        default:
            // States 6 and 7 run no movement here. They end once neither animation 199 nor 201 is
            // playing and the blend is finished.
            if (m.animationId != 199 && m.animationId != 201 && m.blendStep == 0) end();
            break;
    }
}

void StepActorAlongVector(int32_t actor, ActorModel& m) {
    // Clears the lock bit before any early return, so even a blocked step unlocks the actor.
    m.motion &= static_cast<uint8_t>(~0x20);
    const int32_t dx = m.stepVector[0], dz = m.stepVector[2];
    const Render::ShortVector next{static_cast<int16_t>(m.x + dx), m.y, static_cast<int16_t>(m.z + dz), 0};
    const int32_t ground = ProbeTerrainStep(next, 0, 0, 1);
    // A blocked point or one without a tile leaves the actor where it stands for this frame.
    if (ground == kProbeBlocked || GetTileWordAtPosition(next, 0) == nullptr) return;
    m.x = next.x;
    m.z = next.z;
    // In the air this function supplies the horizontal step, and the phase update handles height
    // and landing.
    if (Phase(m) != 0) {
        UpdateActorMovementMode(actor, m);
        return;
    }
    // Records the lowest ground of the walk, which is the largest y. A rise does not lower the
    // record: after going from y 100 up to y 20, stepping back to 100 is no fall.
    if (m.lowestGround == 0) m.lowestGround = m.y;
    // Ground 80 units below the record starts a fall; 40 units below is walked down and becomes
    // the new record.
    if (ground - m.lowestGround > 64) {
        // Drops what is left of a horizontal slide so that it does not carry the actor on during
        // the fall.
        m.moveRemainder[0] = m.moveRemainder[2] = 0;
        StartFall(actor, m);
    } else {
        m.lowestGround = static_cast<int16_t>(std::max<int32_t>(m.lowestGround, ground));
        m.y = static_cast<int16_t>(ground);
    }
}

}  // namespace

// Takes whole units out of a 4096-per-unit accumulator, at most 8 a call. 40000 gives 8 and leaves
// 7232; the next call gives 1 and sets the accumulator to 0, dropping the fraction. Callers can
// therefore wait for 0 as the end.
int32_t DrainAccumulator(int32_t& a) {
    if (a > 0x7FFF) {
        a -= 0x8000;
        return 8;
    }
    if (a < -0x7FFF) {
        a += 0x8000;
        return -8;
    }
    const int32_t out = a / 4096;
    a = 0;
    return out;
}

void DrainStepAccumulator(std::array<int32_t, 3>& accumulators, std::array<int16_t, 3>& out) {
    for (size_t a = 0; a < 3; ++a) out[a] = static_cast<int16_t>(DrainAccumulator(accumulators[a]));
}

void DrainMoveRemainder(ActorModel* model) {
    if (model == nullptr || model->moveFrames == 0) return;
    for (size_t a = 0; a < 3; ++a) {
        // Dividing by the frames still left spreads the rounding and ends exactly on the target:
        // 10 units over 4 frames move 2, 2, 3 and 3. With no frames left the function returns
        // early, so this never divides by zero.
        const int32_t d = model->moveRemainder[a] / model->moveFrames;
        model->moveRemainder[a] = static_cast<int16_t>(model->moveRemainder[a] - d);
        (a == 0 ? model->x : a == 1 ? model->y : model->z) += static_cast<int16_t>(d);
    }
    --model->moveFrames;
}

void SetLandingBounds(ActorModel* model, const Render::ShortVector& vector) {
    if (model == nullptr) return;
    model->destinationMode = 1;
    // The bound lies 63 units ahead along each axis, just under half a 128-unit tile. A component
    // of 0 counts as positive.
    model->destinationXz = {static_cast<int16_t>(model->x + (vector.x < 0 ? -63 : 63)),
                            static_cast<int16_t>(model->z + (vector.z < 0 ? -63 : 63))};
}

void ResetActorFollowState(ActorModel* model) {
    if (model == nullptr) return;
    // Mode 0 makes the player read commandTarget and commandSpeed; mode 1 makes the other actors
    // read stepHeading and stepSpeed.
    model->stepMode = model->actorId == 0 ? 0 : 1;
    model->commandSpeed = 0;
}

int32_t GetActorAirborneClass(const ActorModel& model) {
    // The first matching test wins, so a set state nibble hides the motion flags. Class 3 can also
    // come from flagsE in the last line.
    if ((model.state & 0x0F) != 0) return 3;
    if ((model.motion & 0x40) != 0) return 4;
    if ((model.motion & 0x20) != 0) return 5;
    if ((model.flagsA & 0x08) != 0) return 6;
    return model.flagsE & 3;
}

// Walks one frame at a speed given in 1/4096 units. It updates the run meters, scales the speed,
// lets the terrain adjust the move, then falls, climbs or steps by the ground height at the new
// point. It returns 3 when the step is refused or blocked, 0 when there is no speed, and otherwise
// the terrain's result.
int32_t StepActorWalk(int32_t actor, int32_t heading, int32_t speed, int32_t options) {
    (void)options;
    ActorModel* mp = actor >= 0 && actor <= 16 ? GetActorModel(actor) : nullptr;
    if (mp == nullptr) return 3;
    ActorModel& m = *mp;
    // Refused during a climb and while a countdown runs, which covers the wait before a take-off.
    if ((m.flagsA & 3) != 0 || (m.posture & 0xF) != 0 || (m.flagsC & 0x10) != 0 || m.moveCountdown > 0) return 3;
    const int32_t half = std::max(1, g_FramePacing / 2);
    if (speed / 4096 >= m.runThreshold && speed > 0) {
        // Meter 0 counts running time and meter 1 walking time, both capped so the byte cannot
        // wrap. Running clears the walking meter, but walking leaves the running meter for the
        // glide test below.
        m.runMeters[0] = static_cast<uint8_t>(std::min(255, m.runMeters[0] + half));
        m.runMeters[1] = 0;
        m.glideHeading = static_cast<uint16_t>(heading);
        m.glideSpeed = static_cast<uint16_t>(std::min(speed / 4096, 0xFFFF));
    } else if (speed > 0) {
        m.runMeters[1] = static_cast<uint8_t>(std::min(255, m.runMeters[1] + half));
        m.glideSpeed = 0;
    } else {
        // Released after a run: glide on along the last run heading, slowing each frame.
        if (m.runMeters[0] > 19 && m.runMeters[1] <= 8 && m.glideSpeed > 0) {
            // With pacing 2, a glide speed of 20 moves the actor at 18, then 16. When it reaches
            // 0, the next test clears the meters and the walk ends. A glide needs a running meter
            // of at least 20 and a walking meter of at most 8.
            m.glideSpeed = static_cast<uint16_t>(std::max(0, m.glideSpeed - g_FramePacing));
            heading = m.glideHeading;
            speed = m.glideSpeed * 4096;
        }
        if (speed == 0) {
            m.runMeters = {0, 0};
            m.glideSpeed = 0;
            return 0;
        }
    }
    // The multiplier counts quarters: 4 is normal speed, 6 is one and a half times, and 0 is read
    // as 4. The product is 64-bit because a large speed could overflow 32 bits.
    const int32_t multiplier = m.speedMultiplier != 0 ? m.speedMultiplier : 4;
    const int64_t product = int64_t{speed} * multiplier;
    int64_t scaled = product / 4;
    // Holds the player to 0x1F000, which is 31 units a frame.
    if (actor == 0 && product > 0x7BFFF) scaled = std::min<int64_t>(scaled, 0x1F000);
    // The speed and the sine each carry a factor of 4096, so dividing by 1 << 24 leaves whole
    // units. Heading 0 points along negative z.
    int32_t dx = static_cast<int32_t>(scaled * Render::CosineFixed(3072 - heading) / (1 << 24));
    int32_t dz = static_cast<int32_t>(scaled * Render::SineFixed(3072 - heading) / (1 << 24));
    if ((m.motion & 0x40) != 0) dx /= 4, dz /= 4;
    TerrainMove move{dx, 0, dz};
    int32_t steps = 0;
    const int32_t result = MoveActorOnTerrain(&m, &move, &steps, 0);
    // Turning comes before the blocked return, so an actor pressed against a wall still turns to
    // face its heading.
    TurnTowardWalkHeading(m, heading);
    if (result == 3) return 3;
    // The ground at the new point, by sub-cell: a step is climbed as one rise.
    const Render::ShortVector next{static_cast<int16_t>(m.x + move.dx), m.y, static_cast<int16_t>(m.z + move.dz), 0};
    const int32_t ground = ProbeTerrainStep(next, 0, 0, 0);
    if (ground == kProbeBlocked) return 3;
    // Positive means the ground lies lower, negative means it rises.
    const int32_t drop = ground - m.y;
    m.climbClass = 0;
    if (drop >= 64) {
        // Holds the player at a deep edge: with a drop of 300, eight calls in a row return 3 and
        // the ninth goes over. A walk step over ground that drops less than 64 sets the count back
        // to 0.
        if (actor == 0 && drop > 255 && m.ledgeRetries < 8) {
            ++m.ledgeRetries;
            return 3;
        }
        m.ledgeRetries = 0;
        // Moves past the edge before the fall begins but keeps the old height, so the airborne
        // phase probes the lower ground and measures the drop from here.
        m.x = next.x;
        m.z = next.z;
        m.lowestGround = m.y;
        StartFall(actor, m);
        return result;
    }
    m.ledgeRetries = 0;
    if (-drop > 32) {
        // Rounds the rise up to steps of 64: 33 to 64 is class 1 and is walked up directly, 65 is
        // class 2, and 256 is class 4. A rise of 257 gives class 5 and is refused.
        const int32_t climbClass = (-drop + 63) / 64;
        m.climbClass = static_cast<uint8_t>(climbClass);
        if (climbClass >= 5) return 3;
        if (climbClass >= 2) {
            TerrainMove out{}, correction{};
            // The tests stop at the first refusal, so the actor is aligned to the edge only after
            // the ledge has proved climbable and wide enough.
            if (TryClimbLedge(&m, &move, &out) == 0 || IsLedgeWideEnough(&m) == 0 ||
                AlignActorToEdge(&m, &correction) == 0)
                return 3;
            // The climb animations by class are battle-module data no record locates: the
            // actor goes up onto the ledge with its walk animation.
            if (actor != 0) {
                PlayActorSound(&m, 12);
            } else {
                // When the player's climb plays effect 42 in place of 41 is not known.
                PlayActorSfx(&m, 41, 43);
            }
        }
    }
    MoveActorByVector(actor, {static_cast<int16_t>(next.x - m.x), 0, static_cast<int16_t>(next.z - m.z), 0}, 0);
    // Height is set apart from the horizontal move and jumps to the probed ground, so a permitted
    // rise is taken within this one frame.
    m.y = static_cast<int16_t>(ground);
    SelectMovementAnimation(m, speed / 4096);  // walk or run by the run threshold
    return result;
}

// Runs one frame of motion in a fixed order: platform carry first, then one kind of movement, then
// platform contact and change, and last the tile and the used-up command. The later steps depend
// on the position the movement leaves.
void StepActorMotion(int32_t actor) {
    ActorModel* mp = GetActorModel(actor);
    if (mp == nullptr) return;
    ActorModel& m = *mp;
    const int32_t stateNumber = m.state & 0xF;
    // States 1 to 5 skip the whole step, including the platform carry and the tile update.
    if (stateNumber >= 1 && stateNumber <= 5) return;
    // Riding a platform: carried by its movement since the last frame.
    const int32_t ridden = m.platform & 0xF;
    if (ridden >= 2) {
        if (const PlatformPlacement* p = GetMovingPlatformTransform(ridden)) {
            const int32_t dx = p->x - m.lastPlatformPosition[0], dy = p->y - m.lastPlatformPosition[1],
                          dz = p->z - m.lastPlatformPosition[2];
            // An all-zero record means that no earlier position is known. The first frame on a
            // platform therefore just stores its position; otherwise the actor would be thrown by
            // the platform's full world coordinates.
            if (m.lastPlatformPosition != std::array<int16_t, 3>{0, 0, 0}) {
                m.x = static_cast<int16_t>(m.x + dx);
                m.y = static_cast<int16_t>(m.y + dy);
                m.z = static_cast<int16_t>(m.z + dz);
                // The carry is also kept in signed bytes, clamped because a larger movement would
                // change sign.
                m.platformDelta = {static_cast<int8_t>(std::clamp(dx, -128, 127)), static_cast<int8_t>(std::clamp(dz, -128, 127))};
            }
            m.lastPlatformPosition = {p->x, p->y, p->z};
        } else {
            // A missing or disabled platform puts the actor off it.
            m.platform &= 0xF0;
            m.lastPlatformPosition = {0, 0, 0};
        }
    }
    if (actor != 0) {
        // The first case that holds uses up the frame, so an actor in the air, in a climb or in a
        // vault ignores its heading step. Mode 2 can come first because StepActorAlongVector runs
        // the air phases itself.
        if (m.stepMode == 2)
            StepActorAlongVector(actor, m);
        else if (Phase(m) != 0)
            UpdateActorMovementMode(actor, m);
        else if ((m.posture & 0x0F) != 0)
            StepClimb(actor, m);
        else if ((m.posture & 0x70) != 0)
            StepVault(actor, m);
        else if (m.stepMode == 4) {
            // Adds the whole vector, height included, without a terrain test.
            m.x = static_cast<int16_t>(m.x + m.stepVector[0]);
            m.y = static_cast<int16_t>(m.y + m.stepVector[1]);
            m.z = static_cast<int16_t>(m.z + m.stepVector[2]);
        } else if (m.stepMode == 3) {
            // Heading step: the unit vector times the speed, facing the heading.
            m.x = static_cast<int16_t>(m.x + int64_t{m.stepVector[0]} * m.stepSpeed / (1 << 24));
            // The unit vector and the speed are both scaled by 4096: a component of 4096 at speed
            // 5 * 4096 moves 5 units. Terrain is not tested and y stays as it is.
            m.z = static_cast<int16_t>(m.z + int64_t{m.stepVector[2]} * m.stepSpeed / (1 << 24));
            TurnTowardWalkHeading(m, m.stepHeading);
        } else if (m.stepMode == 1 && (m.motion & 0x20) == 0 && m.stepSpeed != 0) {
            StepActorWalk(actor, m.stepHeading, m.stepSpeed, 1);
            // The walk may just have started a fall, so the phase is read again and the fall
            // begins in the same frame.
            if (Phase(m) != 0) UpdateActorMovementMode(actor, m);
        }
    } else {
        // A jump with a destination goes before the player's step mode. A plain fall has
        // destination mode 0 and is advanced by the branches below.
        if (Phase(m) != 0 && m.destinationMode != 0) {
            UpdateActorMovementMode(actor, m);
        } else if (m.stepMode == 0 || m.stepMode == 7) {
            const int32_t heading = m.stepMode == 7 ? m.stepHeading : m.commandTarget;
            const int32_t speed = m.stepMode == 7 ? m.stepSpeed : m.commandSpeed;
            // The pad cannot steer a walk while a phase runs. The test is repeated afterwards
            // because the walk itself can start a fall.
            if (Phase(m) == 0) StepActorWalk(actor, heading, speed, 0);
            if (Phase(m) != 0) UpdateActorMovementMode(actor, m);
        } else if (m.stepMode == 2) {
            StepActorAlongVector(actor, m);
        }
    }
    // Platform contact: an actor that touched a platform without riding it comes off it and
    // forgets it once it is no longer near.
    if (actor != 0 && m.platformContact != 0) {
        if (m.platformContact == (m.platform & 0xF)) m.platform &= 0xF0;
        if (IsNearPlatform(m.platformContact, m.x, m.z) == 0) m.platformContact = 0;
        // Draws the landing bounds in to the present position, so the actor does not keep aiming
        // past the platform it touched.
        if (m.destinationMode == 1) m.destinationXz = {m.x, m.z};
    }
    // Platform change.
    const int32_t now = m.platform & 0xF, before = m.platform >> 4;
    // Low nibble is the present platform, high nibble the one at the last update. The old platform
    // is released before the new one is claimed.
    if (now != before) {
        if (before >= 2) SetPlatformStep(before - 2, -1);
        if (now >= 2) SetPlatformStep(now - 2, actor);
        // The room AI keeps off a platform the player rides.
        if (actor == 0) {
            if (before >= 2) ClearRoomAiEventBit(before);
            if (now >= 2) SetRoomAiEventBit(now);
        }
        // Making both nibbles equal marks the change as handled, so it is reported once.
        m.platform = static_cast<uint8_t>(now | now << 4);
    }
    // Runs after the carry and the movement so that the tile matches the final position.
    UpdateTile(m);
    // The step command is used up: the pad or the AI gives the next one.
    ResetActorFollowState(&m);
    // Without this, an actor back in mode 1 would walk on with its old speed and no new command.
    if (actor != 0) m.stepSpeed = 0;
}

void StepAllActorMotion() {
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        const ActorModel* m = GetActorModel(id);
        // Models with display bit 0 set are skipped and keep their pending commands.
        if (m != nullptr && (m->display & 1) == 0) StepActorMotion(id);
    }
}

void UpdateRoomObjectMotion() {
    for (Gimmick* g : g_GimmickTable)
        if (g != nullptr && g->present != 0) UpdateGimmickMotion(g, std::max(1, g_FramePacing / 2));
    StepAllActorMotion();
}

void HaltMovingActors() {
    for (int32_t id = 0; id < kActorModelCount; ++id)
        if (ActorModel* m = GetActorModel(id)) {
            // Both speeds must be cleared, since the player normally walks by commandSpeed and
            // other actors by stepSpeed. Falls and slides under way go on, because they use
            // neither.
            m->commandSpeed = 0;
            m->stepSpeed = 0;
        }
}

// Runs the command of each slot as a small state machine: 128 is a new command, 64 one that is
// under way, 0 none. A nonzero result from a tile event ends the loop at once, so the later slots
// are not updated in that call.
int32_t UpdateActorLocomotion() {
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
        Actor* a = GetActor(slot);
        ActorModel* m = GetActorModel(slot);
        if (a == nullptr || m == nullptr) continue;
        const uint32_t flags = GetActorStateFlags(slot);
        if ((flags & (1u << 24)) != 0) continue;
        // Outside event mode, just the kinds 2 and 4 in the low three bits take commands here.
        if ((a->kind & 0x7) != 2 && (a->kind & 0x7) != 4 && g_InGameMode != kModeEvent) continue;
        if (a->state == 128) {
            const int32_t command = a->command;
            const int32_t argument = a->commandArgument;
            // The first target word packs two signed halves: 0x00200400 is angle 1024 with rate
            // 32.
            const int32_t angle = static_cast<int16_t>(a->commandTarget[0] & 0xFFFF);
            const int32_t rate = static_cast<int16_t>(static_cast<uint32_t>(a->commandTarget[0]) >> 16);
            // A heading toward the argument actor, or the angle word when it has no model.
            auto headingToward = [&](int32_t fallback) {
                if (argument < 16) {
                    if (const ActorModel* o = GetActorModel(argument); o != nullptr && o != m)
                        return (Render::Atan2Fixed(o->x - m->x, o->z - m->z) + 2048) & 0xFFF;
                }
                return fallback & 0xFFF;
            };
            switch (command) {
                case 2:
                    if (argument < 16) HaltActorMotion(slot);
                    else HaltActorForMotion(slot);
                    a->state = 0;
                    break;
                case 3:
                    RequestActorFacing(slot, angle);
                    a->state = 0;
                    break;
                case 4:
                    // This turn is relative to the present facing, while command 3 gives an
                    // absolute angle.
                    RequestActorTurn(slot, m->facing + angle, rate);
                    a->state = 0;
                    break;
                case 9:
                case 10:
                case 15: {
                    const ActorStats* stats = a->stats;
                    int32_t speed = 0;
                    // Command 15 brings its own speed in the rate half; 9 and 10 take it from a
                    // movement profile and stay at 0 without stats.
                    if (command == 15)
                        speed = rate;
                    else if (stats != nullptr)
                        speed = (stats->profiles[1].flags == 2 || stats->profiles[1].flags == 64) ? stats->profiles[1].speed
                                                                                                 : stats->profiles[0].speed;
                    // Command 10 keeps the given angle even when an argument actor exists.
                    const int32_t heading = command == 10 ? angle & 0xFFF : headingToward(angle);
                    m->stepHeading = static_cast<uint16_t>(heading);
                    m->stepSpeed = speed * 4096;
                    m->stepMode = 1;
                    SetActorMovementCommandPacked(slot, static_cast<uint32_t>(heading), speed * 4096, heading);
                    a->state = 64;
                    break;
                }
                case 5:
                    a->state = 0;
                    break;
                case 6:
                case 7: {
                    // Stand facing the current facing, the head toward the absolute angle.
                    SetActorMovementCommandPacked(slot, static_cast<uint16_t>(m->facing), 0, m->facing);
                    const int16_t look[3] = {0, static_cast<int16_t>(angle), 0};
                    SetActorLookTarget(slot, -4, look, command == 6 ? rate : 4096);
                    a->state = 0;
                    break;
                }
                case 8:
                    if ((flags & (1u << 21)) == 0) {
                        const int16_t zero[4] = {0, 0, 0, 0};
                        RequestStepVector(slot, zero);
                    }
                    a->state = 0;
                    break;
                case 16:
                case 17:
                case 19: {
                    const ActorStats* stats = a->stats;
                    // Command 16 looks for profile flag 16, commands 17 and 19 for 32. If the
                    // second profile does not match, the first one's speed is used.
                    const uint8_t want = command == 16 ? 16 : 32;
                    const int32_t speed = stats == nullptr                      ? 0
                                          : stats->profiles[1].flags == want ? stats->profiles[1].speed
                                                                             : stats->profiles[0].speed;
                    Render::ShortVector in{}, v{};
                    if (command == 19) {
                        // The way to the drift point itself: mode 4 adds it to the position.
                        const auto toward = [](int32_t drift, int32_t at) {
                            // With a drift of 500 * 4096 and the actor at 450, the step is 50. The
                            // clamp keeps a distant point from wrapping in 16 bits.
                            return static_cast<int16_t>(std::clamp(drift / 4096 - at, -32768, 32767));
                        };
                        in = {toward(a->drift[0], m->x), 0, toward(a->drift[1], m->z), 0};
                        v = in;
                    } else {
                        in = {static_cast<int16_t>(a->commandTarget[0]), static_cast<int16_t>(a->commandTarget[1]),
                              static_cast<int16_t>(a->commandTarget[2]), 0};
                        // The direction is normalised because step mode 3 multiplies it by the
                        // speed; command 19 must keep the true length instead.
                        Render::NormalizeShortVector(in, v);
                    }
                    const int32_t heading = headingToward((Render::Atan2Fixed(v.x, v.z) + 2048) & 0xFFF);
                    const int16_t vector[4] = {v.x, v.y, v.z, 0};
                    if (command == 19)
                        RequestStepVectorCount(slot, vector, std::max(1, speed));
                    else
                        RequestStepVectorCounts(slot, vector, speed * 4096, heading);
                    a->state = 0;
                    break;
                }
                case 20:
                    PlayActorTurnStep(slot, m->facing);
                    a->state = 64;
                    break;
                case 21:
                case 22: {
                    const uint32_t target = static_cast<uint32_t>(a->commandTarget[0]);
                    if (command == 21)
                        RequestTargetMove(slot, target, headingToward(m->facing));
                    else
                        RequestTargetMoveAlt(slot, target, headingToward(m->facing));
                    a->state = 64;
                    break;
                }
                case 13: {
                    // A long drift is spread over frames, at most 8 units per axis each. State 64
                    // repeats this below until both accumulators are 0.
                    int16_t v[4] = {static_cast<int16_t>(DrainAccumulator(a->drift[0])), 0,
                                    static_cast<int16_t>(DrainAccumulator(a->drift[1])), 0};
                    RequestStepVector(slot, v);
                    a->state = 64;
                    break;
                }
                case 23:
                    // The target is the actor's own tile, so this request serves the heading.
                    RequestTileMove(slot, m->tilePosition, headingToward(m->facing));
                    a->state = 64;
                    break;
                case 24: {
                    // The entry of the actor's action grid the target word selects (row in
                    // bits 0-2, column in bits 13-14): its action, 1 when the entry is empty.
                    const uint32_t word = static_cast<uint32_t>(a->commandTarget[0]);
                    const uint32_t row = word & 7, column = (word >> 13) & 3;
                    if (row > 5 || a->stats == nullptr) {
                        Core::LogFormat(Core::LogLevel::Warn, "actors", "actor {} action entry {}/{} outside the grid",
                                        slot, row, column);
                        a->state = 0;
                        break;
                    }
                    const uint16_t action = a->stats->actionGrid[row][column].actionId;
                    BeginCombatAction(slot, action != 0 ? action : 1);
                    // State 8 matches neither branch here, so this function leaves the slot alone
                    // from now on.
                    a->state = 8;
                    break;
                }
                case 1:
                case 11:
                case 12:
                case 14:
                case 18: {
                    const uint32_t target = static_cast<uint32_t>(a->commandTarget[0]);
                    // A rate of 0 selects the default speed of 18.
                    const int32_t speed = rate != 0 ? rate : 18;
                    if (command == 14)
                        RequestAirborneMotion(slot, &target, speed, m->facing);
                    else if (command == 18)
                        RequestNavigationMotion(slot, &target, speed, m->facing);
                    else
                        RequestActorMotion(slot, &target, speed, m->facing);
                    a->state = 64;
                    break;
                }
                default:
                    a->state = 0;
                    break;
            }
        } else if (a->state == 64) {
            // A running command ends when its bit in the state flags clears. The flags were read
            // before this frame's command handling, so a command started now is first tested in
            // the next call.
            switch (a->command) {
                case 9: case 10: case 11: case 12: case 14: case 15: case 18:
                    if ((flags & (1u << 14)) == 0) a->state = 0;
                    break;
                case 20: case 21: case 22:
                    if ((flags & (1u << 26)) == 0) a->state = 0;
                    break;
                case 23:
                    // The tile move is finished when both of its bits are clear.
                    if ((flags & ((1u << 25) | (1u << 28))) == 0) a->state = 0;
                    break;
                case 13:
                    if (a->drift[0] == 0 && a->drift[1] == 0) a->state = 0;
                    else {
                        int16_t v[4] = {static_cast<int16_t>(DrainAccumulator(a->drift[0])), 0,
                                        static_cast<int16_t>(DrainAccumulator(a->drift[1])), 0};
                        RequestStepVector(slot, v);
                    }
                    break;
                default: break;
            }
        }
        if (g_InGameMode == kModeEvent) {
            // In event mode the motion follows the command directly, and tile entry is not tested.
            StepActorMotion(slot);
        } else if (a->state == 128 || a->state == 64) {
            ObjectPosition p{};
            if (GetObjectPosition(slot, &p) == 0)
                if (const int32_t r = CheckActorEnteredTile(slot, p); r != 0) return r;
        }
    }
    return 0;
}

// ---- Motion requests -------------------------------------------------------------------

namespace {

const uint32_t& RequireTarget(const uint32_t* target) {
    if (target == nullptr) MotionAbort("Motion request requires a packed target");
    return *target;
}

}  // namespace

// Passes the request on to BeginActorWalk and logs the model before and after it. The entry name
// appears in the log and has no effect on the motion.
void StartTracedMotion(ActorModel* model, uint32_t target, int32_t speed, int32_t facing, const char* entry) {
    if (model == nullptr) return;
    ActorModel& m = *model;
    const int32_t actor = m.actorId;
    Core::LogFormat(Core::LogLevel::Debug, "actors.jump",
                    "request actor={} entry={} target=[{},{},{},{}] speed={} facing={} position=[{},{},{}] phase={} "
                    "locked={} airborne={} profile={}",
                    actor, entry, target & 0xFF, (target >> 8) & 0xFF, (target >> 16) & 0xFF, target >> 24, speed,
                    static_cast<int16_t>(facing), m.x, m.y, m.z, m.motion & 7, (m.motion >> 5) & 1, (m.motion >> 6) & 1,
                    m.motionProfileBits);
    BeginActorWalk(model, target, speed, facing);
    Core::LogFormat(Core::LogLevel::Debug, "actors.jump",
                    "result actor={} phase={} countdown={} destination=[{},{}] destination_mode={} jump_frames={} "
                    "root=[{},{},{}] landing_pending={}",
                    actor, m.motion & 7, m.moveCountdown, m.destinationXz[0], m.destinationXz[1], m.destinationMode,
                    m.jumpFrames, m.rootMotion[0], m.rootMotion[1], m.rootMotion[2], m.landingPending);
}

void RequestActorMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing) {
    ActorModel* m = RequireModel(actor);
    const uint32_t t = RequireTarget(target);
    // Bit 0x40 is tested first, so it wins when both bits are set. With 0x20 alone the request
    // becomes a navigation motion, which sets both.
    if ((m->motion & 0x40) != 0) {
        m->motion &= static_cast<uint8_t>(~0x20);
        StartTracedMotion(m, t, speed, facing, "airborne");
    } else if ((m->motion & 0x20) != 0) {
        RequestNavigationMotion(actor, target, speed, facing);
    } else {
        m->motionProfileBits = 1;
        StartTracedMotion(m, t, speed, facing, "plain");
    }
}

void RequestAirborneMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing) {
    ActorModel* m = RequireModel(actor);
    const uint32_t t = RequireTarget(target);
    // Bits 0x40 and 0x20 tell the three kinds of start apart, so they are set before the walk
    // begins.
    m->motion = static_cast<uint8_t>((m->motion | 0x40) & ~0x20);
    StartTracedMotion(m, t, speed, facing, "airborne");
}

void RequestNavigationMotion(int32_t actor, const uint32_t* target, int32_t speed, int32_t facing) {
    ActorModel* m = RequireModel(actor);
    const uint32_t t = RequireTarget(target);
    m->motion |= 0x60;
    PlayActorAnimation(actor, 31, 0, 8);
    StartTracedMotion(m, t, speed, facing, "navigation");
}

void RequestTileMove(int32_t actor, uint32_t target, int32_t value) {
    ActorModel* m = RequireModel(actor);
    // Gives the same move to the actor and to each actor in its carried chain, so they travel
    // together. The step limit stops a chain that leads back to itself.
    for (int32_t step = 0; m != nullptr; ++step) {
        if (step >= kMaxChainSteps) {
            Core::LogFormat(Core::LogLevel::Warn, "actors", "carried actor chain of actor {} loops; stopped", actor);
            return;
        }
        // An actor that already has a tile move pending keeps it, but the walk along the chain
        // goes on.
        if ((m->pendingMoveKind & 0xF) != 1) {
            m->moveSteps = 0;
            // The target fills bits 0-31 and the value bits 48-63. The cast to 16 bits keeps a
            // negative value from spreading further.
            m->pendingMove = uint64_t{target} | uint64_t(static_cast<uint16_t>(value)) << 48;
            m->pendingMoveKind = static_cast<uint8_t>((m->pendingMoveKind & 0xF0) | 1);
        }
        const int32_t carried = m->carriedActor;
        // Carried ids 0 and 1 and ids above 16 end the chain.
        if (carried <= 1 || carried > 16) return;
        m = GetActorModel(carried);
    }
}

void RequestTargetMove(int32_t actor, uint32_t target, int32_t value) {
    ActorModel* m = RequireModel(actor);
    m->pendingMove = uint64_t{target} | uint64_t(static_cast<uint16_t>(value)) << 48;
    // The kind goes into bits 4-6 and the tile-move nibble stays. Both share pendingMove, so this
    // request replaces the target of an earlier one.
    m->pendingMoveKind = static_cast<uint8_t>((m->pendingMoveKind & 0x8F) | 1 << 4);
}

void RequestTargetMoveAlt(int32_t actor, uint32_t target, int32_t value) {
    ActorModel* m = RequireModel(actor);
    m->pendingMove = uint64_t{target} | uint64_t(static_cast<uint16_t>(value)) << 48;
    m->pendingMoveKind = static_cast<uint8_t>((m->pendingMoveKind & 0x8F) | 4 << 4);
}

void RequestStepVectorCounts(int32_t actor, const int16_t* vector, int32_t first, int32_t second) {
    ActorModel* m = RequireModel(actor);
    if (vector == nullptr) MotionAbort("Motion request requires a native step vector");
    // Copies 8 bytes, so the caller must pass four 16-bit values, not three.
    std::memcpy(m->stepVector.data(), vector, 8);
    m->stepCounts = {static_cast<uint16_t>(first), static_cast<uint16_t>(second)};
    m->stepSpeed = first;
    m->stepHeading = static_cast<uint16_t>(second);
    // The lock bit keeps StepActorMotion from starting a mode 1 walk.
    m->motion |= 0x20;
    m->stepMode = 3;
}

void RequestStepVectorCount(int32_t actor, const int16_t* vector, int32_t count) {
    ActorModel* m = RequireModel(actor);
    if (vector == nullptr) MotionAbort("Motion request requires a native step vector");
    std::memcpy(m->stepVector.data(), vector, 8);
    m->stepCounts = {static_cast<uint16_t>(count), static_cast<uint16_t>(count)};
    m->motion |= 0x20;
    m->stepMode = 4;
}

void RequestStepVector(int32_t actor, const int16_t* vector) {
    ActorModel* m = RequireModel(actor);
    if (vector == nullptr) MotionAbort("Motion request requires a native step vector");
    std::memcpy(m->stepVector.data(), vector, 8);
    // Leaves the lock bit alone; StepActorAlongVector clears it when the step runs.
    m->stepMode = 2;
}

int32_t RequestActorFacing(int32_t actor, int32_t angle) {
    ActorModel* m = RequireModel(actor);
    TurnActorToAngle(actor, angle, m->radius < 128 ? 32 : 128);
    PlayActorTurnAnimation(actor, angle);
    return 0;
}

int32_t RequestActorTurn(int32_t actor, int32_t angle, int32_t rate) {
    RequireModel(actor);
    if (rate == 0) {
        // Scripts and the AI can give a zero rate: refused, not fatal.
        Core::LogFormat(Core::LogLevel::Error, "actors", "Actor {} turn has zero angular speed", actor);
        return -1;
    }
    // The sign of the rate is dropped.
    TurnActorAtRate(actor, angle, std::abs(rate));
    PlayActorTurnAnimation(actor, angle);
    return 0;
}

int32_t RecordGroundedTransform(ActorModel* model) {
    if (model == nullptr) MotionAbort("Grounded transform requires an actor");
    model->groundedTile = model->tilePosition;
    model->groundedXzFacing = {model->x, model->z, model->facing};
    // Landing and climbing also record their place here, but the resting tile changes just in
    // phase 0, so a landing in phase 4 leaves it as it was.
    if ((model->motion & 7) == 0) model->restingTile = model->tilePosition;
    return model->facing;
}

// ---- Platform placement -----------------------------------------------------------------

int32_t GetPlatformPlacement(int32_t layer, PlatformPlacement* out) {
    const uint8_t* section = g_RoomSections.sections[17];
    const uint32_t span = g_RoomSections.lengths[17];
    // The section must hold whole 184-byte records, at most four, or 736 bytes.
    if (layer < 2 || layer > 5 || span > kPlatformSectionMax || span % kPlatformBytes != 0) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "Invalid moving-platform layer {} or span {}", layer, span);
        return 0;
    }
    const uint32_t index = static_cast<uint32_t>(layer - 2);
    // A section of 368 bytes holds two platforms: layer 4 would need 552 bytes and is refused.
    if (section == nullptr || out == nullptr || (index + 1) * kPlatformBytes > span) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "Placement requires authored platform layer {} and an output",
                        layer);
        return 0;
    }
    const int32_t bounce = PlatformBounceFrame(static_cast<int32_t>(index));
    if (bounce < 0 || bounce >= 8) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "Invalid bounce frame {} for platform {}", bounce, index);
        return 0;
    }
    const uint8_t* p = section + index * kPlatformBytes + 168;
    int32_t x = 0, y = 0, z = 0;
    // The words are copied out because a byte pointer into the section need not be aligned for
    // 32-bit reads.
    std::memcpy(&x, p, 4);
    std::memcpy(&y, p + 4, 4);
    std::memcpy(&z, p + 8, 4);
    // Height changes sign on the way from the record to actor coordinates: a stored y of 100 *
    // 4096 with a lift of 8 gives -92.
    const int32_t ox = x / 4096, oy = kBounceLift[bounce] - y / 4096, oz = z / 4096;
    // Tested before the values are narrowed to 16 bits, where a larger one would wrap to another
    // place.
    if (ox < -32768 || ox > 32767 || oy < -32768 || oy > 32767 || oz < -32768 || oz > 32767) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "Platform {} placement exceeds actor coordinates ({},{},{})",
                        index, ox, oy, oz);
        return 0;
    }
    *out = {static_cast<int16_t>(ox), static_cast<int16_t>(oy), static_cast<int16_t>(oz), static_cast<int16_t>(index)};
    return 1;
}

const PlatformPlacement* GetMovingPlatformTransform(int32_t layer) {
    const uint32_t span = g_RoomSections.lengths[17];
    // The span is checked here as well, because the flag byte below is read before
    // GetPlatformPlacement runs its own checks.
    if (layer < 2 || layer > 5 || span > kPlatformSectionMax || span % kPlatformBytes != 0) {
        Core::LogFormat(Core::LogLevel::Warn, "field.platform", "Invalid moving-platform layer {} or span {}", layer, span);
        return nullptr;
    }
    const uint32_t index = static_cast<uint32_t>(layer - 2);
    const uint8_t* section = g_RoomSections.sections[17];
    if (section == nullptr || (index + 1) * kPlatformBytes > span) return nullptr;
    // Bit 0x02 in the record's second byte disables the platform. The null result makes
    // StepActorMotion take a rider off it.
    if ((section[index * kPlatformBytes + 1] & 0x02) != 0) return nullptr;
    return GetPlatformPlacement(layer, &g_PlatformScratch) != 0 ? &g_PlatformScratch : nullptr;
}

void ResetLocomotionState() {
    g_LastTerrainProbe = {};
    // Pointers from GetMovingPlatformTransform stay valid but then read zeros.
    g_PlatformScratch = {};
}

}  // namespace OV::Game
