// The player's pad walk and the movement commands: turns, walks to a tile or a point,
// straight slides and the ballistic jump or drop. Turns and slides are stored as a
// remainder over a number of frames that the actor pass plays out.

#include "game/field/Locomotion.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::Game {

namespace {

constexpr uint32_t kPadR2 = 0x0002;

// Wraps an angle (4096 to the full turn) into -2048..2047, so a difference of two facings becomes
// the shorter way round: 3000 gives -1096. The mask handles negative input as well.
int32_t NormaliseAngle(int32_t a) { return ((a + 2048) & 0xFFF) - 2048; }

// Rounds up so that a started frame counts as a whole one: 8200 over 4096 gives 3. A zero a gives
// 0, which the callers' start functions take as "apply at once", and so does a divisor of 0 or
// less.
int32_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : static_cast<int32_t>((a + b - 1) / b); }

// Only reports the absent actor; the null still comes back and each caller has to return on it.
ActorModel* ModelOrLog(int32_t actor, const char* what) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) Core::LogFormat(Core::LogLevel::Debug, "actors", "{} skips absent actor={}", what, actor);
    return m;
}

int32_t FloorAt(int32_t x, int32_t z) { return FloorHeightToY(GetFloorHeight(x, z)); }

// Common end of the yaw turns. With no steps the facing jumps by delta and is wrapped to 0..4095;
// otherwise the facing stays put and the signed delta is left as the remainder for turnFrames
// frames. A timed turn overwrites the pitch and roll remainders with 0, so it replaces a running
// three-axis rotation.
void StartTurn(ActorModel& m, int32_t delta, int32_t steps) {
    m.turnDelta = static_cast<int16_t>(delta);
    m.turnAccumulators = {0, 0};
    if (steps <= 0) {
        m.facing = static_cast<int16_t>((m.facing + delta) & 0xFFF);
        m.turnFrames = 0;
        m.turnSteps = 0;
        m.rotationRemainder[1] = 0;
        return;
    }
    m.turnSteps = static_cast<uint16_t>(steps);
    m.turnFrames = static_cast<uint16_t>(steps);
    m.rotationRemainder = {0, static_cast<int16_t>(delta), 0};
}

// Common end of the slides; the d values are offsets from the present position, not targets.
// Without steps the actor moves at once and its tile follows; with steps only the remainder and
// frame count are stored, and tilePosition is left to the caller.
void StartSlide(ActorModel& m, int32_t dx, int32_t dy, int32_t dz, int32_t steps) {
    if (steps <= 0) {
        m.x = static_cast<int16_t>(m.x + dx);
        m.y = static_cast<int16_t>(m.y + dy);
        m.z = static_cast<int16_t>(m.z + dz);
        m.moveFrames = 0;
        m.moveRemainder = {0, 0, 0};
        // Rewrites only the X tile (byte 0) and Z tile (byte 2); the layer and direction bytes are
        // kept. A tile is 128 units, so x 1000 lies in tile 7.
        m.tilePosition = (m.tilePosition & 0xFF00FF00u) | (static_cast<uint32_t>(m.x / 128) & 0xFF) |
                         (static_cast<uint32_t>(m.z / 128) & 0xFF) << 16;
        return;
    }
    // The division drops the fraction: 100 units in 3 steps give a velocity of 33. The full 100
    // stays in moveRemainder, so the lost unit is still on record.
    m.stepVelocity = {static_cast<int16_t>(dx / steps), static_cast<int16_t>(dy / steps), static_cast<int16_t>(dz / steps)};
    m.moveSteps = static_cast<uint16_t>(steps);
    m.moveFrames = static_cast<uint16_t>(steps);
    m.moveRemainder = {static_cast<int16_t>(dx), static_cast<int16_t>(dy), static_cast<int16_t>(dz)};
}

// The squares are summed as doubles, since large offsets on three axes could overflow 32 bits. The
// root is cut to whole units.
int32_t Distance3(int32_t dx, int32_t dy, int32_t dz) {
    return static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
}

bool OnTile(const ActorModel& m, uint32_t target) {
    return m.x / 128 == static_cast<int32_t>(target & 0xFF) && m.z / 128 == static_cast<int32_t>((target >> 16) & 0xFF);
}

// Shift 0 picks the X byte of a packed tile and shift 16 the Z byte. Tile 7 has its centre at 7 *
// 128 + 64 = 960.
int32_t TileCentre(uint32_t target, int shift) { return static_cast<int32_t>((target >> shift) & 0xFF) * 128 + 64; }

}  // namespace

// The result is relative to the present facing, so callers add m.facing to get an absolute angle.
// A point at the actor's own X and Z has no direction and gives 0, meaning no turn.
int32_t BearingToPoint(const ActorModel& m, int32_t x, int32_t z) {
    const int32_t dx = x - m.x, dz = z - m.z;
    if (dx == 0 && dz == 0) return 0;
    return NormaliseAngle(3072 - Render::Atan2Fixed(dz, dx) - m.facing);
}

// ---- Pad walk --------------------------------------------------------------------------

int32_t ApplyPlayerMovementInput() {
    ActorModel* m = GetActorModel(0);
    ActorStats* stats = GetActorStats(0);
    if (m == nullptr) return 0;
    const uint32_t flags = GetActorStateFlags(0);
    const int32_t walk = stats != nullptr && stats->baseSpeeds[0] != 0 ? stats->baseSpeeds[0] : 9;
    const int32_t run = stats != nullptr && stats->baseSpeeds[1] != 0 ? stats->baseSpeeds[1] : 18;
    int32_t heading = 0, speed = 0;
    const int32_t transition = g_ScreenTransition.state;
    // In these transition states the pad is ignored and the camera rotation is not updated. A
    // non-negative extra word leaves heading and speed at 0, so the player is commanded to stand.
    if (transition == 1 || transition == 2 || transition == 4) {
        // The room-change request's entry direction, at walking pace.
        if (static_cast<int32_t>(g_RoomDestination.extra) < 0) {
            // After the shift the mask leaves two bits, so the heading is one of the quarter turns
            // 0, 1024, 2048 or 3072. An entry word of 0x4000 gives 0x800, which is 2048.
            heading = static_cast<int32_t>((g_RoomDestination.entryWord & 0xFFFF) >> 3) & 0xC00;
            speed = walk * 2048;
        }
        SetActorMovementCommand(0, static_cast<uint32_t>(heading), speed);
        return speed != 0 ? 1 : 0;
    }
    UpdateFieldCameraRotation();
    int32_t dx = 0, dy = 0;
    if (g_Pads.records[0].deviceType == 7) {
        const int32_t x = g_Pads.sticks[2], y = g_Pads.sticks[3];
        // Values 64..192 are the dead zone, and beyond it only the excess counts: x 250 gives dx
        // -58, y 20 gives dy -44. X is negated to match the buttons below, where right is
        // negative.
        if (x > 192) dx = 192 - x;
        if (x < 64) dx = 64 - x;
        if (y > 192) dy = y - 192;
        if (y < 64) dy = y - 64;
    }
    const uint32_t held = g_Pads.held, pressed = g_Pads.pressed;
    // The direction buttons count only while the stick is at rest. Opposite buttons held together
    // cancel to 0.
    if (dx == 0 && dy == 0) {
        if (held & kPadDown) dy += 16;
        if (held & kPadUp) dy -= 16;
        dx = 16 * (((held & kPadLeft) != 0 ? 1 : 0) - ((held & kPadRight) != 0 ? 1 : 0));
    }
    g_FieldCamera.distance = std::clamp(g_FieldCamera.distance, kNearDistance, kFarDistance);
    const int32_t yaw = g_FieldCamera.yaw;
    if (dx != 0 || dy != 0) {
        // Adding the camera yaw makes the direction relative to the view. The XOR with 0x800 adds
        // half a turn while staying inside 0..4095: 0x100 becomes 0x900. Only the direction of the
        // stick matters, because the speed below does not depend on how far it is pushed.
        heading = ((Render::Atan2Fixed(dx, dy) + yaw) & 0xFFF) ^ 0x800;
        // State flag 19 holds the player to the walk speed. Without it running is the default and
        // holding R2 selects walking. Speeds carry 12 fraction bits, so 18 is passed on as 73728.
        if (flags & (1u << 19))
            speed = walk * 4096;
        else
            speed = ((held & kPadR2) != 0 ? walk : run) * 4096;
        // Uses the press and not the held state, so one press gives one quick step.
        // PlayerQuickStep takes over the command, hence the return before the ordinary one below.
        if ((pressed & kPadSquare) != 0) {
            PlayerQuickStep(0, heading, speed);
            return 1;
        }
    } else if ((pressed & kPadSquare) != 0 && (flags & (1u << 19)) == 0 && (m->flagsA & 3) == 0 &&
               (m->motion & 0x18) == 0 && (m->motion & 7) == 0) {
        heading = ((Render::Atan2Fixed(0, 0) + yaw) & 0xFFF) ^ 0x800;
        PlayActorAnimation(0, 47, 0, 4);
        m->moveCountdown = 6;
        m->motion = static_cast<uint8_t>((m->motion & ~7) | 2);
        m->stepMode = 7;
        m->stepHeading = static_cast<uint16_t>(heading);
        m->stepSpeed = 0;
    }
    SetActorMovementCommand(0, static_cast<uint32_t>(heading), speed);
    return 0;
}

// Starts a step unless a scripted move or the motion bits 0x18 forbid it. When a motion is already
// active in the low three bits, the request becomes an ordinary movement command, so the running
// step is not restarted.
void PlayerQuickStep(int32_t actor, int32_t heading, int32_t speed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr || (m->flagsA & 3) != 0 || (m->motion & 0x18) != 0) return;
    if ((m->motion & 7) != 0) {
        SetActorMovementCommand(actor, static_cast<uint32_t>(heading), speed);
        return;
    }
    if (speed != 0) {
        // Compares whole units, as runThreshold is stored without the fraction: 73728 / 4096 = 18
        // against the threshold. State 6 is chosen at or above it, 1 below it.
        m->state = static_cast<uint8_t>((m->state & ~7) | (speed / 4096 >= m->runThreshold ? 6 : 1));
        m->moveCountdown = 0;
        m->motion = static_cast<uint8_t>((m->motion & ~7) | 1);
    } else {
        m->state &= static_cast<uint8_t>(~7);
        PlayActorAnimation(actor, 47, 0, 4);
        m->moveCountdown = 6;
        m->motion = static_cast<uint8_t>((m->motion & ~7) | 2);
    }
    m->stepMode = 7;
    m->stepHeading = static_cast<uint16_t>(heading);
    m->stepSpeed = speed;
}

// ---- Turns ------------------------------------------------------------------------------

void TurnActorToAngle(int32_t actor, int32_t angle, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    const int32_t s = speed == -1 ? m->defaultTurnSpeed : speed;
    const int32_t delta = NormaliseAngle(angle - m->facing);
    StartTurn(*m, delta, CeilDiv(int64_t{std::abs(delta)} * s, 4096));
}

// Away from the tile the actor turns to face its centre; already on it, the actor takes the
// direction in the top byte, in units of 16. Any steps value but -1 is the frame count itself, and
// the speed is then ignored.
void TurnActorTowardTile(int32_t actor, uint32_t target, int32_t steps, int32_t speed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    const int32_t angle = OnTile(*m, target) ? static_cast<int32_t>(target >> 24) * 16
                                             : m->facing + BearingToPoint(*m, TileCentre(target, 0), TileCentre(target, 16));
    const int32_t delta = NormaliseAngle(angle - m->facing);
    const int32_t s = speed == -1 ? m->defaultTurnSpeed : speed;
    StartTurn(*m, delta, steps == -1 ? CeilDiv(int64_t{std::abs(delta)} * s, 4096) : steps);
}

void TurnActorTowardPoint(int32_t actor, const Render::ShortVector& point, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    TurnActorToAngle(actor, m->facing + BearingToPoint(*m, point.x, point.z), speed);
}

// Here rate is angle units per frame, so a larger value is faster, the reverse of the speed in
// TurnActorToAngle. A delta of 1000 at rate 300 takes 4 frames. A rate of 0 or less leaves the
// actor untouched.
void TurnActorAtRate(int32_t actor, int32_t angle, int32_t rate) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr || rate <= 0) return;
    const int32_t delta = NormaliseAngle(angle - m->facing);
    StartTurn(*m, delta, CeilDiv(std::abs(delta), rate));
}

// Keeps the sign and size of delta instead of taking the shorter way: 3072 really turns three
// quarters round, where TurnActorToAngle would turn -1024.
void TurnActorByDelta(int32_t actor, int32_t delta, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    const int32_t s = speed == -1 ? m->defaultTurnSpeed : speed;
    StartTurn(*m, delta % 4096, CeilDiv(int64_t{std::abs(delta)} * s, 4096));
}

// Like TurnActorByDelta, but with the frame count given: -1 derives it from the default turn speed
// and 0 turns at once. The model is returned so that a caller can go on with it, null when absent.
ActorModel* TurnActorByDeltaSteps(int32_t actor, int32_t delta, int32_t steps) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return nullptr;
    StartTurn(*m, delta % 4096, steps == -1 ? CeilDiv(int64_t{std::abs(delta)} * m->defaultTurnSpeed, 4096) : steps);
    return m;
}

void TurnActorByDeltaQuiet(int32_t actor, int32_t delta, int32_t steps) { TurnActorByDeltaSteps(actor, delta, steps); }

void StepScriptedYaw(ActorModel& m) {
    if (m.rootCount > 0) {
        // Dividing what is left by the frames left makes the last step land exactly on the target:
        // 100 over 3 frames goes 33, 33, 34. The remaining way is measured afresh each time, so a
        // target changed midway is still reached.
        const int32_t remaining = NormaliseAngle(m.rootTargetYaw - m.rootYaw);
        m.rootYaw = static_cast<int16_t>((m.rootYaw + remaining / m.rootCount) & 0xFFF);
        --m.rootCount;
    }
    if (m.rootSteps > 0) {
        // The two base offsets follow the same scheme under their own counter. What was added is
        // taken off the pending amount, which is therefore 0 when rootSteps runs out.
        for (size_t axis = 0; axis < 2; ++axis) {
            const int32_t step = m.rootPending[axis] / m.rootSteps;
            m.rootBase[axis] = static_cast<int16_t>(m.rootBase[axis] + step);
            m.rootPending[axis] = static_cast<int16_t>(m.rootPending[axis] - step);
        }
        --m.rootSteps;
    }
}

// Rotates all three axes over one shared frame count, so they finish together. With count -1 the
// largest angle decides: {512, 1024, 0} at default speed 8 takes 2 frames. The angles are relative
// and are not reduced to the shorter way.
ActorModel* RotateActorByCount(int32_t actor, const Render::ShortVector& angles, int32_t count) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    const int32_t largest = std::max({std::abs(int32_t{angles.x}), std::abs(int32_t{angles.y}), std::abs(int32_t{angles.z})});
    const int32_t frames = count == -1 ? CeilDiv(int64_t{largest} * m->defaultTurnSpeed, 4096) : count;
    if (frames <= 0) {
        m->pitch = static_cast<int16_t>((m->pitch + angles.x) & 0xFFF);
        m->facing = static_cast<int16_t>((m->facing + angles.y) & 0xFFF);
        m->roll = static_cast<int16_t>((m->roll + angles.z) & 0xFFF);
        m->turnFrames = 0;
        return m;
    }
    m->rotationRemainder = {angles.x, angles.y, angles.z};
    m->turnFrames = static_cast<uint16_t>(frames);
    return m;
}

// Turns the speed into a frame count from the largest angle and hands over to RotateActorByCount.
// Speed 0 or three zero angles give count 0, which applies the rotation at once.
ActorModel* RotateActorBy(int32_t actor, const Render::ShortVector& angles, int32_t speed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    const int32_t s = speed == -1 ? m->defaultTurnSpeed : speed;
    const int32_t largest = std::max({std::abs(int32_t{angles.x}), std::abs(int32_t{angles.y}), std::abs(int32_t{angles.z})});
    return RotateActorByCount(actor, angles, CeilDiv(int64_t{largest} * s, 4096));
}

// Takes absolute angles and reduces each axis to its shorter way before the relative rotation. The
// frame count thus follows from the largest real difference, not from the target angles.
ActorModel* RotateActorTo(int32_t actor, const Render::ShortVector& angles, int32_t speed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    const Render::ShortVector delta{static_cast<int16_t>(NormaliseAngle(angles.x - m->pitch)),
                                    static_cast<int16_t>(NormaliseAngle(angles.y - m->facing)),
                                    static_cast<int16_t>(NormaliseAngle(angles.z - m->roll)), 0};
    return RotateActorBy(actor, delta, speed);
}

ActorModel* SetActorScaleTarget(int32_t actor, const Render::ShortVector& scale, int32_t frames) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    if (frames == 0) {
        m->scale = {scale.x, scale.y, scale.z};
        m->scaleFrames = 0;
        return m;
    }
    m->scaleRemainder = {static_cast<int16_t>(scale.x - m->scale[0]), static_cast<int16_t>(scale.y - m->scale[1]),
                         static_cast<int16_t>(scale.z - m->scale[2])};
    // With the target already reached, the frame count is set to 0 instead of running a scaling
    // that changes nothing.
    const bool differs = m->scaleRemainder[0] != 0 || m->scaleRemainder[1] != 0 || m->scaleRemainder[2] != 0;
    m->scaleFrames = static_cast<uint16_t>(differs ? frames : 0);
    return m;
}

// ---- Walks and slides --------------------------------------------------------------------

void SlideActorToTile(int32_t actor, uint32_t target, int32_t steps, int32_t speed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    const int32_t x = TileCentre(target, 0), z = TileCentre(target, 16);
    const int32_t dx = x - m->x, dy = FloorAt(x, z) - m->y, dz = z - m->z;
    const int32_t s = speed == -1 ? m->defaultMoveSpeed : speed;
    StartSlide(*m, dx, dy, dz, steps == -1 ? CeilDiv(int64_t{Distance3(dx, dy, dz)} * s, 128) : steps);
}

// Takes Y from the point as it is, without asking for the floor. The frame count follows the
// distance over all three axes, so a height difference lengthens the slide.
void SlideActorToPoint(int32_t actor, const Render::ShortVector& point, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "absolute slide");
    if (m == nullptr) return;
    const int32_t s = speed == -1 ? m->defaultMoveSpeed : speed;
    const int32_t dx = point.x - m->x, dy = point.y - m->y, dz = point.z - m->z;
    StartSlide(*m, dx, dy, dz, CeilDiv(int64_t{Distance3(dx, dy, dz)} * s, 128));
}

// The vector is an offset from the present position, not a target. Speed 0 or a zero vector gives
// no steps and so takes effect at once.
void SetActorSlideVector(int32_t actor, const Render::ShortVector& vector, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    const int32_t s = speed == -1 ? m->defaultMoveSpeed : speed;
    StartSlide(*m, vector.x, vector.y, vector.z, CeilDiv(int64_t{Distance3(vector.x, vector.y, vector.z)} * s, 128));
}

// Slides to an absolute point in a given number of frames, or at the default speed for -1.
// RunActorScriptedMove uses it when the move is timed in frames.
void BeginObjectSlide(int32_t actor, const Render::ShortVector& point, int32_t steps) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    const int32_t dx = point.x - m->x, dy = point.y - m->y, dz = point.z - m->z;
    StartSlide(*m, dx, dy, dz, steps == -1 ? CeilDiv(int64_t{Distance3(dx, dy, dz)} * m->defaultMoveSpeed, 128) : steps);
}

void MoveActorByVector(int32_t actor, const Render::ShortVector& vector, int32_t steps) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    StartSlide(*m, vector.x, vector.y, vector.z,
               steps == -1 ? CeilDiv(int64_t{Distance3(vector.x, vector.y, vector.z)} * m->defaultMoveSpeed, 128) : steps);
}

// Packs X tile, layer, Z tile and direction into target, from the low byte up. Two zero speeds
// place the actor at once; otherwise only the turn starts here, and RunActorScriptedMove begins
// the slide when the turn is over.
void MoveActorToTile(int32_t actor, uint32_t target, int32_t speed, int32_t turnSpeed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    const int32_t direction = static_cast<int32_t>(target >> 24);
    if (speed == 0 && turnSpeed == 0) {
        SlideActorToTile(actor, target, 0, 0);
        m->facing = static_cast<int16_t>((direction * 16) & 0xFFF);
        // Has to follow the slide, which rewrites only the X and Z bytes; this also takes over
        // layer and direction.
        m->tilePosition = target;
        return;
    }
    TurnActorTowardTile(actor, target, -1, turnSpeed);
    m->currentMoveSpeed = static_cast<uint16_t>(speed == -1 ? m->defaultMoveSpeed : speed);
    m->currentTurnSpeed = static_cast<uint16_t>(turnSpeed == -1 ? m->defaultTurnSpeed : turnSpeed);
    const int32_t x = TileCentre(target, 0), z = TileCentre(target, 16);
    m->moveTargetTile = target;
    m->moveTarget = {static_cast<int16_t>(x), static_cast<int16_t>(FloorAt(x, z)), static_cast<int16_t>(z)};
    // Direction 0xFF asks for no closing turn. Others are in sixteenths of the angle unit range:
    // 0x40 gives 1024, a quarter turn.
    m->moveTargetFacing = direction == 0xFF ? kNoFacing : static_cast<int16_t>(direction * 16);
    m->motion = static_cast<uint8_t>(m->motion & ~7);
    m->flagsA = static_cast<uint8_t>((m->flagsA & ~3) | 1);
}

// Two fields of the point have a second use: y equal to kNoFacing asks for the floor height, and
// pad holds the final facing or kNoFacing for none.
void MoveActorToPoint(int32_t actor, const Render::ShortVector& point, int32_t speed, int32_t turnSpeed) {
    ActorModel* m = ModelOrLog(actor, "movement");
    if (m == nullptr) return;
    const int32_t y = point.y == kNoFacing ? FloorAt(point.x, point.z) : point.y;
    const bool standing = m->x == point.x && m->z == point.z;
    if (speed == 0 && turnSpeed == 0) {
        if (point.pad != kNoFacing)
            m->facing = static_cast<int16_t>(point.pad & 0xFFF);
        else if (!standing)
            m->facing = static_cast<int16_t>((m->facing + BearingToPoint(*m, point.x, point.z)) & 0xFFF);
        StartSlide(*m, point.x - m->x, y - m->y, point.z - m->z, 0);
        return;
    }
    if (standing) {
        if (point.pad == kNoFacing) return;
        TurnActorToAngle(actor, point.pad, turnSpeed);
    } else {
        TurnActorToAngle(actor, m->facing + BearingToPoint(*m, point.x, point.z), turnSpeed);
    }
    m->currentMoveSpeed = static_cast<uint16_t>(speed == -1 ? m->defaultMoveSpeed : speed);
    m->moveTarget = {point.x, static_cast<int16_t>(y), point.z};
    m->moveTargetFacing = point.pad;
    m->flagsA = static_cast<uint8_t>((m->flagsA & ~3) | 1);
}

// Books the destination tile at the start of the slide, not at its end. The direction byte of the
// old tilePosition is kept, while SlideActorToTileAtOwnSpeed replaces the whole word.
void SlideActorOntoTile(int32_t actor, uint32_t target, int32_t speed) {
    ActorModel* m = ModelOrLog(actor, "movement wrapper");
    if (m == nullptr) return;
    SlideActorToTile(actor, target, -1, speed == -1 ? m->defaultMoveSpeed : speed);
    m->tilePosition = (m->tilePosition & 0xFF000000u) | (target & 0x00FFFFFFu);
}

void SlideActorToTileAtOwnSpeed(int32_t actor, uint32_t target, int32_t steps) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    SlideActorToTile(actor, target, steps, m->defaultMoveSpeed);
    m->tilePosition = target;
}

// Only turns the actor toward the tile, over steps frames or at its default turn speed for -1. Its
// position and tilePosition stay as they are.
void MoveActorAtOwnSpeed(int32_t actor, uint32_t target, int32_t steps) {
    if (ActorModel* m = GetActorModel(actor)) TurnActorTowardTile(actor, target, steps, m->defaultTurnSpeed);
}

void PlaceActorOnTileTurned(int32_t actor, uint32_t target, int32_t speed, int32_t steps) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    if (speed == 0 && steps == 0) {
        SlideActorToTile(actor, target, 0, 0);
        m->facing = static_cast<int16_t>(((target >> 24) * 16) & 0xFFF);
        m->flagsA &= static_cast<uint8_t>(~3);
    } else {
        TurnActorTowardTile(actor, target, steps, m->defaultTurnSpeed);
        m->flagsA = static_cast<uint8_t>((m->flagsA & ~3) | 1);
    }
    // Here speed is a frame count: bit 0x04, set below, makes RunActorScriptedMove pass moveSteps
    // to BeginObjectSlide instead of using a speed. The facing target is kNoFacing, so no closing
    // turn follows the slide.
    m->moveSteps = static_cast<uint16_t>(speed);
    m->moveTargetTile = target;
    m->moveTarget = {static_cast<int16_t>(TileCentre(target, 0)),
                     static_cast<int16_t>(FloorAt(TileCentre(target, 0), TileCentre(target, 16))),
                     static_cast<int16_t>(TileCentre(target, 16))};
    m->moveTargetFacing = kNoFacing;
    m->tilePosition = target;
    m->flagsA |= 0x04;
}

// Puts the actor and those linked behind it on their stored target tiles at once, so
// moveTargetTile must be set for each. A linked id below 2 ends the chain, and the step limit
// stops one that loops.
void SnapActorChainToTiles(ActorModel* model) {
    ActorModel* m = model;
    for (int32_t step = 0; m != nullptr && step < kMaxChainSteps; ++step) {
        SlideActorToTile(m->actorId, m->moveTargetTile, 0, 0);
        m->tilePosition = m->moveTargetTile;
        m->nextAnimationId = 0;
        // The low half of posture is 4 only while the grounded transform is recorded, and is
        // cleared right after.
        m->posture = static_cast<uint8_t>((m->posture & 0xF0) | 4);
        RecordGroundedTransform(m);
        m->posture &= 0xF0;
        if (m->linkedId < 2) return;
        m = GetActorModel(m->linkedId);
    }
    if (m != nullptr)
        Core::LogFormat(Core::LogLevel::Warn, "actors", "linked actor chain longer than {} steps ends", kMaxChainSteps);
}

// Forced motion: turning (2) until the turn is over, then moving toward the stored target.
void RunActorScriptedMove(int32_t actor, ActorModel* model) {
    if (model == nullptr) return;
    ActorModel& m = *model;
    // Each call makes at most one transition. Phase 1 waits for the turn, starts the slide and
    // sets phase 2; phase 2 waits for the slide, starts the closing turn if a facing is stored and
    // clears the phase to 0.
    switch (m.flagsA & 3) {
        case 2:
            if (m.moveFrames != 0) return;
            PlayActorAnimation(actor, 1, 0, 8);
            if (m.moveTargetFacing != kNoFacing) {
                if ((m.flagsA & 4) != 0)
                    TurnActorByDeltaQuiet(actor, NormaliseAngle(m.moveTargetFacing - m.facing), m.moveSteps);
                else
                    TurnActorToAngle(actor, m.moveTargetFacing, m.currentTurnSpeed);
            }
            m.flagsA &= static_cast<uint8_t>(~3);
            break;
        case 1:
            if (m.turnFrames != 0) return;
            PlayActorAnimation(actor, (m.motion & 0x20) ? 31 : 2, 0, 8);
            if ((m.flagsA & 4) != 0)
                BeginObjectSlide(actor, {m.moveTarget[0], m.moveTarget[1], m.moveTarget[2], 0}, m.moveSteps);
            else
                SlideActorToPoint(actor, {m.moveTarget[0], m.moveTarget[1], m.moveTarget[2], 0}, m.currentMoveSpeed);
            m.flagsA = static_cast<uint8_t>((m.flagsA & ~3) | 2);
            break;
        default: break;
    }
}

// ---- Motion state -----------------------------------------------------------------------

ActorModel* ClearActorModelMotion(int32_t actor) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    m->moveCountdown = 0;
    m->state &= static_cast<uint8_t>(~0x10);
    m->pendingMoveKind &= static_cast<uint8_t>(~0x70);
    m->motion &= static_cast<uint8_t>(~0x1F);
    m->display &= static_cast<uint8_t>(~0x40);
    return m;
}

ActorModel* ClearActorMotionState(int32_t actor) {
    ActorModel* m = ClearActorModelMotion(actor);
    if (m == nullptr) return nullptr;
    m->moveFrames = 0;
    m->rootMotion = {0, 0, 0};
    return m;
}

ActorModel* ResetActorMotion(int32_t actor) {
    ActorModel* m = ClearActorMotionState(actor);
    // State 32 survives the reset; any other actor state returns to 0.
    if (Actor* a = GetActor(actor); a != nullptr && a->state != 32) a->state = 0;
    return m;
}

ActorModel* ResetObjectMotion(int32_t actor) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return nullptr;
    m->stepHeading = 0;
    m->stepSpeed = 0;
    m->flagsB &= static_cast<uint8_t>(~0x80);
    return m;
}

void SetObjectSpeedLimits(int32_t actor, int32_t walk, int32_t run) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    // Walking counts as walking: the walk threshold from the walk speed, the run threshold
    // from the run speed (none when running is not faster).
    m->walkThreshold = static_cast<uint8_t>(std::clamp(walk / 4096, 0, 255));
    m->runThreshold = static_cast<uint8_t>(walk < run ? std::clamp(run / 4096, 0, 255) : 255);
}

void SetActorMoveSpeeds(int32_t actor, int32_t moveSpeed, int32_t turnSpeed) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr) return;
    // Negative speeds become 1 and not 0, because 0 would make the default moves and turns happen
    // at once.
    m->defaultMoveSpeed = static_cast<uint16_t>(moveSpeed < 0 ? 1 : moveSpeed);
    m->defaultTurnSpeed = static_cast<uint16_t>(turnSpeed < 0 ? 1 : turnSpeed);
}

// Either output pointer may be null. An absent actor yields 0 for both values.
void GetActorMoveSpeeds(int32_t actor, int32_t* moveSpeed, int32_t* turnSpeed) {
    const ActorModel* m = GetActorModel(actor);
    if (moveSpeed != nullptr) *moveSpeed = m != nullptr ? m->defaultMoveSpeed : 0;
    if (turnSpeed != nullptr) *turnSpeed = m != nullptr ? m->defaultTurnSpeed : 0;
}

// Plans a ballistic move to a tile: landing point, frame count, then the velocities that fit it.
// It is refused while the low motion bits are set, and sets them to 2 itself.
void BeginActorWalk(ActorModel* model, uint32_t target, int32_t speed, int32_t facing) {
    if (model == nullptr || (model->motion & 7) != 0) return;
    ActorModel& m = *model;
    m.moveCountdown = static_cast<uint8_t>(speed >= m.runThreshold ? 2 : 6);
    m.landingPending = 0;
    // Slow walks still jump at 18 units per frame, with landingPending recording that the speed
    // was raised. The countdown above is chosen from the speed as requested.
    if (speed <= 17) {
        speed = 18;
        m.landingPending = 1;
    }
    speed = std::max(speed, 1);
    const int32_t layer = (target >> 8) & 0xFF;
    int32_t x = TileCentre(target, 0), z = TileCentre(target, 16), y = 0;
    // Layers 2..5 belong to moving platforms, so the landing point is the platform's present
    // position; without one the floor at the tile centre is used.
    if (layer >= 2 && layer <= 5) {
        if (const PlatformPlacement* p = GetMovingPlatformTransform(layer)) x = p->x, y = p->y, z = p->z;
        else y = FloorAt(x, z);
    } else {
        y = FloorAt(x, z);
    }
    m.pendingMove = target;
    m.destinationXz = {static_cast<int16_t>(x), static_cast<int16_t>(z)};
    const int32_t r = m.lightModel != 0 ? 1 : 6;
    const int32_t dx = x - m.x, dz = z - m.z, drop = y - m.y;
    const int32_t distance = static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dz) * dz));
    int32_t frames = std::max(1, CeilDiv(distance, speed));
    int32_t animation = 47;
    if (drop > 0) {
        // Positive drop means a lower landing. The fall is added up frame by frame: with r 6 it
        // grows by 3, 6, 9 and so on, so a drop of 128 takes 9 frames (135). The longer of fall
        // time and horizontal time is used.
        int32_t fall = 0, fallFrames = 0;
        while (fall < drop && fallFrames < 256) fall += (++fallFrames * r) / 2;
        frames = std::max(frames, fallFrames);
        if (m.lightModel != 0) animation = 35;
    } else {
        if (m.actorId != 0) PlayActorSound(&m, 12);  // the take-off
        while ((std::abs(dx) > speed * frames || std::abs(dz) > speed * frames) && frames < 256) ++frames;
        if (m.lightModel != 0) animation = 33;
    }
    frames = std::max(frames, 1);
    m.stepVelocity = {static_cast<int16_t>(dx / frames), 0, static_cast<int16_t>(dz / frames)};
    // Initial vertical speed: the rise or drop over the frames under gravity r / 2 per frame.
    m.verticalSpeed = (drop - r * frames * (frames - 1) / 4) / frames;
    m.ballisticFrames = static_cast<int16_t>(frames);
    m.jumpFrames = static_cast<int16_t>(frames);
    m.destinationMode = 2;
    PlayActorAnimation(m.actorId, animation, 0, 4);
    m.motion = static_cast<uint8_t>((m.motion & ~7) | 2);
    // At speed 8 even a half turn takes only 4 frames.
    TurnActorToAngle(m.actorId, facing, 8);
}

}  // namespace OV::Game
