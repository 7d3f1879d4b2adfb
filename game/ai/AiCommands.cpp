/*
 * Turns an AI intent number from 0 to 17 into a command code and packed arguments written into the
 * actor's own record. IssueAiActorCommand checks the actor, marks its command pending and either
 * fills the fields itself or passes on to a helper for jumps, turns, steps, attacks and walking.
 * The helpers read their inputs (reserved tile, move direction, turn target, selected candidate)
 * from AiActorState, so these must be set before the call. Steps and jumps also write the step
 * target back into that state, and walking first tests the ground ahead and may swap its command
 * for a small correction.
 */
#include "game/ai/AiCommands.h"

#include "core/PrintBridge.h"
#include "game/ai/AiHeights.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/field/TileOccupancy.h"
#include "render/gte/Geometry.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game {

namespace {

// The upper half of the word keeps whatever an earlier command left there, so a reader of such a
// field can rely on the low 16 bits only.
void SetLow16(int32_t& word, int32_t value) {
    word = static_cast<int32_t>((static_cast<uint32_t>(word) & 0xffff0000u) | (static_cast<uint32_t>(value) & 0xffff));
}

// The low half is masked so that a negative value cannot spill its sign bits into the high half:
// Pack16(1, -1) gives 0x1FFFF.
int32_t Pack16(int32_t high, int32_t low) {
    return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | (static_cast<uint32_t>(low) & 0xffff));
}

// Puts both type bytes in one word so that a doubled mask tests them together: 0x8484 asks for
// 0x84 bits in either byte, 0x4242 for 0x42 bits.
uint32_t MovementTypeWord(const AiActorState* s) { return s->movementTypes[0] | s->movementTypes[1] << 8; }

// Step target := the reserved tile's centre at its height.
void SetStepTargetToReservedTile(AiActorState* s) {
    // Tiles are 128 units wide and 64 reaches the centre, so tile 3 gives 448.
    s->stepTarget[0] = static_cast<int16_t>(PackedTileX(s->reservedTile) * 128 + 64);
    s->stepTarget[1] = static_cast<int16_t>(GetAiTileHeightPacked(s->reservedTile));
    s->stepTarget[2] = static_cast<int16_t>(PackedTileZ(s->reservedTile) * 128 + 64);
}

void ReserveTile(uint32_t tile) { ReserveNavTile(PackedTileX(tile), PackedTileZ(tile)); }

void IssueJump(AiActorState* s, Actor* a) {
    a->command = 23;
    a->commandTarget[0] = static_cast<int32_t>(s->reservedTile);
    SetStepTargetToReservedTile(s);
    // Needs the step target written just above. The differences run from target to actor, the same
    // order as the tile heading of intent 6.
    a->commandTarget[1] = Render::Atan2Fixed(s->x - s->stepTarget[0], s->z - s->stepTarget[2]);
    ReserveTile(s->reservedTile);
}

// Turns by one turnRate at a time along the shorter way round, 4096 units being a full circle. The
// current heading is the model's facing plus its turn offset.
void IssueTurn(AiActorState* s, Actor* a) {
    const auto* model = static_cast<const ActorModel*>(a->model);
    if (model == nullptr) FatalAiError("AI turning requires an actor model");
    const int32_t e = model->facing, f = AiModelTurnOffset(model), d = s->turnTarget, g = s->turnRate;
    // The mask wraps the remaining angle into 0..4095: heading 4000 and target 100 leave 196, a
    // short positive turn instead of a long negative one.
    const int32_t h = (d - e - f) & 0xfff;
    // Less than one step remains in either direction, so the exact target angle is sent; a full
    // step would overshoot and swing back.
    if (h == 0 || h < g || 4096 - h < g) {
        a->command = 4;
        a->commandTarget[0] = Pack16(g, d & 0xfff);
        return;
    }
    // The facing is stepped when turnOption is 0 or the offset already reaches 800 units in the
    // turning direction; otherwise the offset itself is stepped. With facing 0, offset 0, target
    // 1024, rate 128 and turnOption set, command 7 gets angle 128.
    const bool l = (h < 2048 ? f >= 800 : f < -799) || s->turnOption == 0;
    const int32_t angle = (h < 2048 ? g : -g) + (l ? e : f);
    a->command = l ? 3 : 7;
    a->commandTarget[0] = Pack16(g, angle);
}

// Moves to the reserved tile, choosing the command by height difference. The difference is
// absolute, so a drop counts like a climb.
void IssueStep(AiActorState* s, Actor* a) {
    const int32_t rise = std::abs(GetAiTileHeightPacked(s->reservedTile) - GetAiTileHeightPacked(s->tileWord));
    Core::LogDebugPrintf("ai.move", "step actor=%d from=%08X to=%08X rise=%d threshold=%u flags=%02X", a->id,
                         s->tileWord, s->reservedTile, rise, static_cast<unsigned>(s->stepHeightLimit),
                         static_cast<unsigned>(s->movementCapability));
    uint8_t code = 11;
    // A rise equal to the limit already counts as too high. Capability bit 0x08 wins over the
    // others, and with none of these bits set code 11 stands despite the height.
    if (rise >= s->stepHeightLimit) {
        if ((s->movementCapability & 0x08) != 0) {
            IssueJump(s, a);
            return;
        }
        if ((s->movementCapability & 0x30) != 0)
            code = 18;
        else if ((s->movementCapability & 0xc0) != 0)
            code = 14;
    }
    a->command = code;
    a->commandTarget[0] = static_cast<int32_t>(s->reservedTile);
    SetStepTargetToReservedTile(s);
    const uint32_t types = MovementTypeWord(s);
    if (s->run != 0 && (types & 0x8484) != 0)
        a->commandTarget[1] = (s->movementTypes[0] & 0x84) != 0 ? s->walkSpeed : s->runSpeed;
    else if ((types & 0x4242) != 0)
        a->commandTarget[1] = (s->movementTypes[0] & 0x42) != 0 ? s->walkSpeed : s->runSpeed;
    else {
        // No usable movement type: the command becomes 2 and the tile is left unreserved.
        a->command = 2;
        return;
    }
    // Actor 0 never reserves a tile here, nor does a step whose reserved tile has a nonzero second
    // byte.
    if (((s->reservedTile >> 8) & 0xff) == 0 && a->id != 0) ReserveTile(s->reservedTile);
}

void IssueAttack(AiActorState* s, Actor* a) {
    const AiCandidate* candidate = s->selectedCandidate;
    // Slot bits 0-2 are the row and bits 3-4 the column; this test rejects rows 6 and 7 before the
    // grid is indexed.
    if (candidate == nullptr || (candidate->slot & 6) == 6) FatalAiError("AI attack requires a valid selected action slot");
    const uint32_t row = candidate->slot & 7, column = (candidate->slot >> 3) & 3;
    a->commandTarget[0] = static_cast<int32_t>(column << 13 | row);
    const AiActionSlot& slot = s->actionGrid[row][column];
    uint32_t first;
    std::memcpy(&first, &slot, 4);
    const uint32_t target = candidate->target;
    // Subtracting 1 and testing bit 1 picks values 0 and 3 of the two-bit field at bits 3-4;
    // values 1 and 2 send the target's id instead.
    if ((((first >> 3) - 1) & 2) != 0) {
        const auto* model = g_ActorModelTable[target & 15];
        if (model == nullptr) FatalAiError("AI positional attack requires a target model");
        a->commandTarget[1] = Pack16(model->y - static_cast<int32_t>((target >> 7) & 0xfff), model->x);
        SetLow16(a->commandTarget[2], model->z);
    } else {
        // Moves target bits 4-6 up to bits 12-14 beside the actor nibble: 0x25 becomes 0x2005.
        a->commandTarget[1] = static_cast<int32_t>(((target >> 4) & 7) << 12 | (target & 15));
    }
    a->command = 24;
}

}  // namespace

int32_t AiModelTurnOffset(const ActorModel* model) { return model->rootYaw; }

void IssueAiActorCommand(AiActorState* s, int32_t intent) {
    if (s == nullptr || intent < 0 || intent > 17) FatalAiError("AI actor command intent is out of bounds");
    if (s->actorId >= kAiActorCount) FatalAiError("AI actor command ID is out of bounds");
    Actor* a = g_ActorTable[s->actorId];
    // The table entry must be the same actor the state points to, otherwise the command would land
    // on a different actor.
    if (a == nullptr || a != s->actor) FatalAiError("AI actor command identity does not match the actor table");
    g_RoomAiHeader.lastCommandIntent = static_cast<uint32_t>(intent);
    a->state = kActorCommandPending;
    a->commandArgument = s->commandTargetId;
    switch (intent) {
    case 0: a->command = 2; break;
    case 1: a->command = 1; break;
    case 2: a->command = 20; break;
    case 3:
        a->command = 3;
        a->commandTarget[0] = Pack16(s->trackingTurnRate, s->moveDirection & 0xfff);
        break;
    case 4: IssueTurn(s, a); break;
    // Here moveDirection is an index of eight, 512 units apart, so 2 becomes 1024; intent 7 passes
    // it on as a ready angle.
    case 5: IssueAiWalkCommand(s, a, s->moveDirection * 512); break;
    case 6:
        IssueAiWalkCommand(s, a,
                           Render::Atan2Fixed(PackedTileX(s->tileWord) - PackedTileX(s->destinationTile),
                                              PackedTileZ(s->tileWord) - PackedTileZ(s->destinationTile)));
        break;
    case 7: IssueAiWalkCommand(s, a, s->moveDirection); break;
    case 8:
        a->command = 19;
        a->commandTarget = {s->targetX, s->targetZ, s->targetHeight};
        break;
    case 9:
    case 10:
        a->command = intent == 9 ? 16 : 17;
        // Same target as intent 8, but packed into 16-bit halves: height above x, then z in the
        // low half of the next word.
        a->commandTarget[0] = Pack16(s->targetHeight, s->targetX);
        SetLow16(a->commandTarget[1], s->targetZ);
        break;
    case 11:
        a->command = 21;
        a->commandTarget[0] = static_cast<int32_t>(s->reservedTile);
        ReserveTile(s->reservedTile);
        break;
    case 12: {
        a->command = 22;
        const int32_t cx = PackedTileX(s->reservedTile) * 128 + 64, cz = PackedTileZ(s->reservedTile) * 128 + 64;
        SetLow16(a->commandTarget[1], cz);
        a->commandTarget[0] =
            Pack16(GetAiHeightAtPosition(PackedTileX(s->reservedTile) * 128, cz) + s->hoverOffset, cx);
        break;
    }
    case 13: IssueJump(s, a); break;
    case 14: IssueStep(s, a); break;
    case 15: IssueAttack(s, a); break;
    case 16:
        a->command = 6;
        a->commandTarget[0] = Pack16(s->turnRate, s->moveDirection);
        break;
    case 17: a->command = 8; break;
    }
}

// Picks command and speed from the movement types, then tests the four corners of the body one
// speed step ahead. If a corner would enter a blocked neighbour tile, the walk may be replaced by
// a shift inside the current tile.
void IssueAiWalkCommand(AiActorState* s, Actor* a, int32_t angle) {
    SetLow16(a->commandTarget[0], angle & 0xfff);
    const uint32_t types = MovementTypeWord(s);
    int32_t speed;
    if (s->run != 0 && (types & 0x8484) != 0) {
        a->command = 10;
        speed = (s->movementTypes[0] & 0x84) != 0 ? s->walkSpeed : s->runSpeed;
    } else if ((s->movementTypes[0] & 0x42) != 0) {
        a->command = 9;
        speed = s->walkSpeed;
    } else if ((s->movementTypes[1] & 0x42) != 0) {
        a->command = 9;
        speed = s->runSpeed;
    } else {
        a->command = 2;
        return;
    }
    a->commandTarget[1] = speed;

    // Converts the heading to the angle used by sine and cosine: heading 0 gives 3072, a step
    // towards lower z. The results are scaled by 4096, hence the shift by 12.
    const int32_t look = (-angle - 1024) & 0xfff;
    const int32_t ax = s->x + ((Render::CosineFixed(look) * speed) >> 12);
    const int32_t az = s->z + ((Render::SineFixed(look) * speed) >> 12);
    const int32_t r = s->bodyRadius;
    const int32_t tx = PackedTileX(s->tileWord), tz = PackedTileZ(s->tileWord);
    // Corner tiles relative to the actor's own: in tile 1 with ax 250 and r 20, the edges 230 and
    // 270 give 0 and 1.
    const int32_t xs[2] = {((ax - r) >> 7) - tx, ((ax + r) >> 7) - tx};
    const int32_t zs[2] = {((az - r) >> 7) - tz, ((az + r) >> 7) - tz};
    const RoomAiHeader& h = g_RoomAiHeader;
    bool failed = false;
    for (int32_t c = 0; c < 4 && !failed; ++c) {
        const int32_t dx = xs[c >> 1], dz = zs[c & 1];
        if (dx == 0 && dz == 0) continue;
        int32_t direction = -1;
        for (int32_t d = 0; d < 8; ++d)
            if (DirectionStepX(h.directionOffsets[d]) == dx && DirectionStepZ(h.directionOffsets[d]) == dz) {
                direction = d;
                break;
            }
        // Only the offsets listed in directionOffsets are accepted, so a speed and radius that
        // carry a corner past them are fatal.
        if (direction < 0) FatalAiErrorf("AI movement corner has unsupported offset (%d,%d)", dx, dz);
        if (h.section != nullptr) {
            if (h.navigation == nullptr || h.occupancy == nullptr || h.directionCells == nullptr)
                FatalAiError("AI regional movement requires terrain grids");
            const int32_t width = static_cast<int32_t>(h.gridExtent & 0xff);
            const int32_t height = static_cast<int32_t>((h.gridExtent >> 8) & 0xff);
            if (tx >= width || tz >= height || tx > 31 || tz > 31)
                FatalAiError("AI regional movement coordinates are out of bounds");
            const int32_t cx = tx + dx, cz = tz + dz;
            // Leaving the 32 by 32 grid counts as blocked, not as an error.
            if (cx < 0 || cx > 31 || cz < 0 || cz > 31) {
                failed = true;
                break;
            }
            const uint8_t cell = *GetDirectionCell(tx, tz);
            const int32_t own = (h.occupancy->cells[tz][tx] >> 10) & 0x3f;
            const int32_t other = (h.occupancy->cells[cz][cx] >> 10) & 0x3f;
            // Blocked by the direction's bit in the cell, or when the neighbour's six-bit level is
            // higher than the actor's; equal or lower levels pass.
            failed = ((cell >> direction) & 1) != 0 || own < other;
        } else {
            failed = IsNeighbourStepBlocked(s->tileWord, direction) != 0;
        }
    }
    if (!failed) return;
    // Aims for the spot where the body just fits inside the tile, on the side the step was heading
    // for: tile 2 with r 20 gives 276 for ax below 320, else 363.
    const int32_t nx = ax < tx * 128 + 64 ? tx * 128 + r : tx * 128 + 127 - r;
    const int32_t nz = az < tz * 128 + 64 ? tz * 128 + r : tz * 128 + 127 - r;
    // When the actor is already there, or this tile is still the last one nudged in, the walk
    // command set above stays in force. This keeps the correction from repeating in one tile.
    if ((nx == s->x && nz == s->z) || SameTile(static_cast<uint32_t>(s->lastNudgedTile), s->tileWord)) return;
    s->lastNudgedTile = static_cast<int32_t>(s->tileWord & kPackedTileMask);
    a->command = 13;
    // The shift is sent as a relative offset with 12 fraction bits, replacing the angle and speed
    // stored earlier.
    a->commandTarget[0] = (nx - s->x) * 4096;
    a->commandTarget[1] = (nz - s->z) * 4096;
}

}  // namespace OV::Game
