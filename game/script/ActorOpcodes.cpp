/*
 * Carries out the event script commands that act on actors: moving, turning, animating, lighting,
 * loading and measuring them. The interpreter finds a handler through ActorOpcodeRows; the handler
 * reads its operands from the bytes after pc, resolves an actor reference or a group, calls the
 * field or combat service and returns whether the script goes on, retries the command or yields. A
 * reference that names no actor mostly makes a command do nothing. While an event is being
 * skipped, speeds become 0 so that moves finish at once. Several service calls are first reported
 * to a test observer.
 */
#include "game/script/ActorOpcodes.h"

#include "core/Log.h"
#include "game/ai/RoomAi.h"  // calls SetActorEnabled
#include "game/ai/ScriptedNavigation.h"  // calls PollScriptedNavigation, StartScriptedNavigation
#include "game/base/ActionTable.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
// Kept pair with combat: event scripts set stances, use items and launch effects; combat
// fires the room's triggers and hands the field to events.
#include "game/combat/BattleModes.h"  // calls SetActorBattleStance
#include "game/combat/Inventory.h"  // calls ConsumeInventoryItem
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorRenderer.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomExits.h"
#include "game/field/Terrain.h"
#include "game/menu/LootScreen.h"  // calls QueueLootRecord
#include "game/menu/PostBattleScreens.h"  // calls StepBattleModeTransition
#include "game/script/EventActors.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/ScriptState.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <climits>

namespace OV::Game {

// Start index of each of the four animation banks. A script names an animation by bank and number,
// and the sum of both is what the services get.
uint8_t g_AnimationBankBases[4] = {};
uint32_t g_StanceTable[kStanceTableEntries] = {};

void ObserveEventActorCall(const char* service, std::initializer_list<int32_t> arguments) {
    // The span refers to the caller's temporary argument list, so an observer that keeps the
    // values must copy them before it returns.
    if (g_TestSeams.eventActorCallObserver != nullptr) {
        g_TestSeams.eventActorCallObserver(service, std::span<const int32_t>(arguments.begin(), arguments.size()));
    }
}

namespace {

int16_t S16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }

bool Skipping() { return g_EventInterpreter.skipState == kEventSkipping; }

// Narrows each coordinate to 16 bits, so 65472 becomes -64. The fourth component is used by
// EventOpMoveToPoint to carry a facing.
Render::ShortVector Point(int32_t x, int32_t y, int32_t z, int32_t w = 0) {
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), static_cast<int16_t>(w)};
}

void SlideTo(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t speed) {
    ObserveEventActorCall("SlideActorToPoint", {slot, x, y, z, speed});
    SlideActorToPoint(slot, Point(x, y, z), speed);
}

void ClearMotion(int32_t slot) {
    ObserveEventActorCall("ClearActorModelMotion", {slot});
    ClearActorModelMotion(slot);
}

// Turns toward a packed tile word (x, layer and z bytes; the top byte is not a tile's).
void TurnTowardTile(int32_t slot, uint32_t tile, int32_t turn) {
    // The observer gets the whole word, top byte included; the service gets the masked one.
    ObserveEventActorCall("TurnActorTowardPoint", {slot, static_cast<int32_t>(tile), turn});
    TurnActorTowardTile(slot, tile & 0x00FFFFFFu, -1, turn);
}

// A speed or turn byte: 255 the actor's default; skipping places or turns at once.
int32_t Speed(uint8_t value) {
    // Skipping is tested first, so even the default marker 255 becomes 0 while an event is
    // skipped.
    if (Skipping()) return 0;
    return value == 255 ? -1 : value;
}

// The actor slot of a reference, or -1 when it names no actor (literals included).
int32_t Slot(const uint8_t* p) {
    const int32_t slot = ResolveEventActorRef(ReadU16(p));
    return IsEventActorSlot(slot) ? slot : -1;
}

template <typename F>
void ForEachInGroup(const uint8_t* p, F&& action) {
    EventActorList list{};
    CollectEventActors(ReadU16(p), &list);
    for (;;) {
        const int32_t slot = NextEventActor(&list);
        if (slot == kNoEventActor) break;
        action(slot);
    }
}

// A tile is 128 units wide, so tile 3 has its centre at 3 * 128 + 64 = 448.
int32_t TileCentre(int32_t tile) { return tile * 128 + 64; }

// A move of a script: the motion is reset at the end of the event.
void Moved(int32_t slot) { MarkEventActorMoved(slot); }

// Normally the actor finds its way there over the following frames, and EventOpWaitActorState can
// wait for it. While skipping it is put at the goal with speed 0 instead, since nothing would wait
// for the walk.
void WalkTo(int32_t slot, int32_t x, int32_t z) {
    if (Skipping()) {
        SlideTo(slot, x, 0, z, 0);
    } else {
        StartScriptedNavigation(slot, {static_cast<int16_t>(x), 0, static_cast<int16_t>(z), 0}, 0);
    }
    ClearMotion(slot);
    Moved(slot);
}

// A point operand whose x carries the relative bit (bit 0; the value is x >> 1).
void PointOperand(int32_t slot, const uint8_t* p, int32_t* x, int32_t* y, int32_t* z) {
    const int16_t rawX = S16(p);
    *x = rawX >> 1;
    *y = S16(p + 2);
    *z = S16(p + 4);
    // Only x is halved; y and z are plain values. A raw x of 100 means the absolute x 50, while
    // 101 means 50 units from the actor's own x, and y and z then become offsets as well.
    if ((rawX & 1) == 0) return;
    EventActorPlace place{};
    // Without a place to add, the operands stay as the bare offsets.
    if (!GetEventActorPlace(slot, &place)) return;
    *x += place.x;
    *y += place.y;
    *z += place.z;
}

// The integer square root of dx^2 + dz^2, for any two s16 positions.
int32_t GroundDistance(int32_t dx, int32_t dz) {
    // The sum needs 64 bits: two differences of 65535 square to over 8 billion. It is capped to
    // what the square root takes, which limits the result to about 46340. Differences of 300 and
    // 400 give 500.
    const int64_t squared = int64_t{dx} * dx + int64_t{dz} * dz;
    return Render::IntegerSquareRoot(static_cast<int32_t>(std::min<int64_t>(squared, INT32_MAX)));
}

// The vector runs from the second actor to the first. On false dx and dz are left untouched, and
// the callers then write no flags.
bool Distance(const uint8_t* pc, int32_t* dx, int32_t* dz) {
    EventActorPlace a{}, b{};
    if (!GetEventActorPlace(Slot(pc + 1), &a) || !GetEventActorPlace(Slot(pc + 3), &b)) return false;
    *dx = a.x - b.x;
    *dz = a.z - b.z;
    return true;
}

// The top two bits of the byte choose the bank, so the bank is always 0 to 3 and needs no check.
// The low six bits are a separate operand: index 5 with byte 0x83 means number 5 of bank 2, with 3
// left for the caller.
int32_t AnimationIndex(uint8_t index, uint8_t bankByte) { return index + g_AnimationBankBases[bankByte >> 6]; }

// Ties opcode numbers to handlers, in rising order. Opcode 0x22, for example, has no row, so this
// table does not serve it.
constexpr EventOpcodeRow kActorRows[] = {
    {0x1E, &EventOpActorSetting},       {0x1F, &EventOpStoreActorTile},      {0x20, &EventOpSpawnActor},
    {0x21, &EventOpWalkToTile},         {0x23, &EventOpActorDisplay},        {0x24, &EventOpActorSounds},
    {0x25, &EventOpMoveToTile},         {0x26, &EventOpMoveToPoint},         {0x27, &EventOpFaceTile},
    {0x28, &EventOpSlideToPoint},       {0x29, &EventOpAttachActor},         {0x2A, &EventOpWalkToPoint},
    {0x2B, &EventOpTurnActor},          {0x2C, &EventOpFaceActor},           {0x2D, &EventOpFacePoint},
    {0x2E, &EventOpPlaceActorModel},    {0x2F, &EventOpReleaseActors},       {0x31, &EventOpActorLight},
    {0x33, &EventOpMoveWithSpeed},      {0x34, &EventOpLookAtPoint2D},       {0x37, &EventOpSetIdleAnimation},
    {0x38, &EventOpLookAtActor},        {0x39, &EventOpLookAtPoint},         {0x3A, &EventOpLoadAnimations},
    {0x3B, &EventOpWaitModelLoads},     {0x3C, &EventOpRetireAnimationBank}, {0x3D, &EventOpSelectAnimationBank},
    {0x3E, &EventOpLinkActorModel},     {0x3F, &EventOpSetStance},           {0x55, &EventOpPauseEnemies},
    {0x57, &EventOpRestoreActor},       {0x5C, &EventOpLoadEquipment},       {0x5D, &EventOpShadePulse},
    {0x63, &EventOpActorHook},          {0x71, &EventOpActorPreset},         {0xB1, &EventOpRoomVariant},
    {0xB2, &EventOpStoreActorBearing},  {0xB3, &EventOpPauseActors},         {0xB5, &EventOpConsumeItem},
    {0xB6, &EventOpStoreActorDistance},
};

}  // namespace

std::span<const EventOpcodeRow> ActorOpcodeRows() { return kActorRows; }

std::span<const Content::ConsoleAddressRecord> ActorOpcodeAddressRows() {
    using Content::FunctionAt;
    const char* m = kScriptModulePath;
    // The array is static because the returned span only points at it. Besides the handlers it
    // lists four shared helpers, such as CollectEventActors.
    static const Content::ConsoleAddressRecord rows[] = {
        FunctionAt(m, 0x800b7428, EventOpActorSetting),      FunctionAt(m, 0x800b7490, EventOpStoreActorTile),
        FunctionAt(m, 0x800b7574, EventOpSpawnActor),        FunctionAt(m, 0x800b75f4, EventOpWalkToTile),
        FunctionAt(m, 0x800b76a8, EventOpAnimateActor),      FunctionAt(m, 0x800b770c, EventOpActorDisplay),
        FunctionAt(m, 0x800b77dc, EventOpActorSounds),       FunctionAt(m, 0x800b784c, EventOpMoveToTile),
        FunctionAt(m, 0x800b792c, EventOpMoveToPoint),       FunctionAt(m, 0x800b7a98, EventOpFaceTile),
        FunctionAt(m, 0x800b7b58, EventOpSlideToPoint),      FunctionAt(m, 0x800b7c90, EventOpAttachActor),
        FunctionAt(m, 0x800b7d10, EventOpWalkToPoint),       FunctionAt(m, 0x800b7dc4, EventOpTurnActor),
        FunctionAt(m, 0x800b7ef0, EventOpFaceActor),         FunctionAt(m, 0x800b7f84, EventOpFacePoint),
        FunctionAt(m, 0x800b804c, EventOpPlaceActorModel),   FunctionAt(m, 0x800b80b4, EventOpReleaseActors),
        FunctionAt(m, 0x800b810c, EventOpWaitActorState),    FunctionAt(m, 0x800b81a0, EventOpActorLight),
        FunctionAt(m, 0x800b822c, EventOpQueueActorAnimation), FunctionAt(m, 0x800b8290, EventOpMoveWithSpeed),
        FunctionAt(m, 0x800b8360, EventOpLookAtPoint2D),     FunctionAt(m, 0x800b83d4, EventOpAnimateActorFrom),
        FunctionAt(m, 0x800b8438, EventOpQueueActorAnimationAt), FunctionAt(m, 0x800b849c, EventOpSetIdleAnimation),
        FunctionAt(m, 0x800b8510, EventOpLookAtActor),       FunctionAt(m, 0x800b8590, EventOpLookAtPoint),
        FunctionAt(m, 0x800b860c, EventOpLoadAnimations),    FunctionAt(m, 0x800b86e8, EventOpWaitModelLoads),
        FunctionAt(m, 0x800b8708, EventOpRetireAnimationBank), FunctionAt(m, 0x800b8764, EventOpSelectAnimationBank),
        FunctionAt(m, 0x800b8788, EventOpLinkActorModel),    FunctionAt(m, 0x800b884c, EventOpSetStance),
        FunctionAt(m, 0x800b91f0, EventOpWeaponAnimation),   FunctionAt(m, 0x800b9230, EventOpPauseEnemies),
        FunctionAt(m, 0x800b92a0, EventOpRestoreActor),      FunctionAt(m, 0x800b9608, EventOpLoadEquipment),
        FunctionAt(m, 0x800b9670, EventOpShadePulse),        FunctionAt(m, 0x800b97f8, EventOpActorHook),
        FunctionAt(m, 0x800b9d74, EventOpActorPreset),       FunctionAt(m, 0x800bac38, EventOpRoomVariant),
        FunctionAt(m, 0x800bac5c, EventOpStoreActorBearing), FunctionAt(m, 0x800bad78, EventOpPauseActors),
        FunctionAt(m, 0x800bade0, EventOpGiveLoot),          FunctionAt(m, 0x800bae74, EventOpConsumeItem),       FunctionAt(m, 0x800baea0, EventOpStoreActorDistance),
        FunctionAt(m, 0x800baf6c, SetActorsHidden),          FunctionAt(m, 0x800bb68c, CollectEventActors),
        FunctionAt(m, 0x800bb788, NextEventActor),          FunctionAt(m, 0x800bb7c4, GetActorJointScreenAngle),
    };
    return rows;
}

// Bit 0x2000 marks a group. Without it the list holds the one resolved actor; with it, the
// occupied slots in rising order.
void CollectEventActors(uint16_t group, EventActorList* list) {
    *list = {};
    if ((group & 0x2000) == 0) {
        // The clamp makes the number fit the list's byte. A number too high for an actor slot is
        // still stored, and NextEventActor then ends the list on it.
        list->slots[0] = static_cast<uint8_t>(std::clamp(ResolveEventActorRef(group), 0, 255));
        list->count = 1;
        return;
    }
    for (int32_t slot = 0; slot < kEventActorSlots; ++slot) {
        if (!IsActorSlotOccupied(slot)) continue;
        const Actor* actor = GetActor(slot);
        // Group 0x2003 takes only actors of kind 4; the other group values take every occupied
        // slot.
        if (group == 0x2003 && (actor == nullptr || actor->kind != 4)) continue;
        list->slots[list->count++] = static_cast<uint8_t>(slot);
    }
}

// Gives the next slot and moves the cursor on. At the end the cursor stays put, so further calls
// keep returning kNoEventActor.
int32_t NextEventActor(EventActorList* list) {
    if (list->cursor >= list->count || list->cursor >= 17) return kNoEventActor;
    const int32_t slot = list->slots[list->cursor++];
    // A single reference to no actor (a literal, or a slot past 16) ends the list too.
    return IsEventActorSlot(slot) ? slot : kNoEventActor;
}

// Slot 0 is left out. Only bit 0 of an actor's flags changes, so its other display bits survive
// hiding and showing. Enemies are paused and released together with it.
void SetActorsHidden(int32_t on) {
    for (int32_t slot = 1; slot < kEventActorSlots; ++slot) {
        if (!IsActorSlotOccupied(slot)) continue;
        const uint32_t flags = GetActorStateFlags(slot);
        SetActorDisplayFlags(slot, on != 0 ? flags | 1 : flags & ~1u);
    }
    SetAllEnemiesPaused(on);
}

void EmptyActorHook() {}

// Returns 0 when the slot, joint 1 or its screen position is not available, and out then keeps its
// starting values. As 0 can also be a real angle, the return value alone does not show failure.
int16_t GetActorJointScreenAngle(int32_t slot, JointScreenAngle* out) {
    *out = {-1000, 0, 0};
    JointMatrix joint{};
    int32_t length = 0;
    // The matrix itself is not used further; the call only checks that the actor has joint 1.
    if (!IsEventActorSlot(slot) || GetActorJointMatrixById(slot, 1, &joint, &length) != 0) return 0;
    int32_t screen[3] = {};
    if (GetActorJointScreenPosition(slot, 1, screen, 0) != 0) return 0;
    out->angle = static_cast<int16_t>(Render::Atan2Fixed(screen[1] - out->y, screen[0] - out->x));
    return out->angle;
}

EventOpResult EventOpActorSetting(const uint8_t* pc, int32_t, uint32_t) {
    ForEachInGroup(pc + 1, [&](int32_t slot) {
        ObserveEventActorCall("ApplyEventActorSetting", {slot, pc[3]});
        ApplyEventActorSetting(slot, pc[3]);
    });
    return kEventContinue;
}

// Writes three flags in a row from the low bytes of the tile word: 0x00070203 puts 3, 2 and 7 into
// flag, flag + 1 and flag + 2. For a missing actor only the first flag is set, to 255, and the
// other two keep old values, so a script must test the first.
EventOpResult EventOpStoreActorTile(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t flag = ReadU16(pc + 3);
    EventActorPlace place{};
    if (!GetEventActorPlace(Slot(pc + 1), &place)) {
        SetScriptFlag(flag, 255);
        return kEventContinue;
    }
    for (int32_t i = 0; i < 3; ++i) SetScriptFlag(flag + i, static_cast<uint8_t>(place.tileWord >> (8 * i)));
    return kEventContinue;
}

EventOpResult EventOpSpawnActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    // The last operand is a 32-bit value stored as two halves, low half first.
    if (slot >= 0) SpawnScriptActor(slot, ReadU16(pc + 3), ReadU16(pc + 5) | static_cast<uint32_t>(ReadU16(pc + 7)) << 16);
    return kEventContinue;
}

EventOpResult EventOpWalkToTile(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    // The operands are tile numbers for x and z; the byte between them is not read. The actor
    // heads for the middle of the tile.
    if (slot >= 0) WalkTo(slot, TileCentre(pc[3]), TileCentre(pc[5]));
    return kEventContinue;
}

EventOpResult EventOpAnimateActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) PlayActorAnimation(slot, AnimationIndex(pc[3], pc[5]), 0, pc[5] & 0x3F);
    return kEventContinue;
}

// Bits replaces the low flag byte as a whole, while flags 0x1000 and 0x800 can each be set,
// cleared or kept. Options 0x26 enables the actor, sets 0x1000 (bit 2 without bit 3) and keeps
// 0x800 as it was (bit 1).
EventOpResult EventOpActorDisplay(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t bits = pc[3];
    const uint8_t options = pc[4];
    ForEachInGroup(pc + 1, [&](int32_t slot) {
        // Read before SetActorEnabled, so the kept bits are those from before the command.
        const uint32_t state = GetActorStateFlags(slot);
        SetActorEnabled(slot, (options >> 5) & 1);
        uint32_t flags = bits;
        flags |= (options & 8) != 0 ? state & 0x1000 : ((options & 4) != 0 ? 0x1000 : 0);
        flags |= (options & 2) != 0 ? state & 0x800 : ((options & 1) != 0 ? 0x800 : 0);
        SetActorDisplayFlags(slot, flags);
        RefreshEquipmentModelShade(slot);
    });
    return kEventContinue;
}

EventOpResult EventOpActorSounds(const uint8_t* pc, int32_t, uint32_t) {
    // 0x2001 addresses the shared set (-1), the one literal this service takes.
    const bool shared = ReadU16(pc + 1) == 0x2001;
    const int32_t slot = shared ? -1 : Slot(pc + 1);
    // The shared set has slot -1, the same number Slot gives for no actor, so it needs its own
    // test to get through.
    if (slot >= 0 || shared) ConfigureActorSounds(slot, pc + 3);
    return kEventContinue;
}

EventOpResult EventOpMoveToTile(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // All four bytes of the tile word go to the service here, whereas TurnTowardTile drops the top
    // one.
    const uint32_t tile = ReadU16(pc + 3) | static_cast<uint32_t>(ReadU16(pc + 5)) << 16;
    ObserveEventActorCall("MoveActorToTile", {slot, static_cast<int32_t>(tile), Speed(pc[7]), Speed(pc[8])});
    MoveActorToTile(slot, tile, Speed(pc[7]), Speed(pc[8]));
    ClearMotion(slot);
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpMoveToPoint(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    int32_t x = 0, y = 0, z = 0;
    PointOperand(slot, pc + 3, &x, &y, &z);
    // A facing byte counts in 16ths of the 4096-unit circle, so 64 means 1024, a quarter turn. 255
    // is passed as 0x8000 instead, which no real facing reaches, the highest being 254 * 16 =
    // 4064.
    const int32_t facing = pc[9] == 255 ? 0x8000 : pc[9] * 16;
    ObserveEventActorCall("MoveActorToPoint", {slot, x, y, z, facing, Speed(pc[10]), Speed(pc[11])});
    MoveActorToPoint(slot, Point(x, y, z, facing), Speed(pc[10]), Speed(pc[11]));
    ClearMotion(slot);
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpFaceTile(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    ObserveEventActorCall("SetActorTileTarget", {slot, pc[3], pc[4], pc[5], Speed(pc[6])});
    TurnActorTowardTile(slot, PackTile(pc[3], pc[4], pc[5]), -1, Speed(pc[6]));
    ClearMotion(slot);
    Moved(slot);
    return kEventContinue;
}

// Uses the same point operand as EventOpMoveToPoint, relative bit included, but has no facing or
// turn byte; its speed is byte 9.
EventOpResult EventOpSlideToPoint(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    int32_t x = 0, y = 0, z = 0;
    PointOperand(slot, pc + 3, &x, &y, &z);
    SlideTo(slot, x, y, z, Speed(pc[9]));
    ClearMotion(slot);
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpAttachActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // A reference below 0x2000 names a parent to attach to. Anything from 0x2000 up only has the
    // present parent checked. A parent that resolves to no actor changes nothing.
    if (ReadU16(pc + 3) < 0x2000) {
        const int32_t parent = Slot(pc + 3);
        // The services take the parent's joint; the second byte has no use there.
        if (parent >= 0) AttachActorToParent(slot, parent, pc[5]);
    } else {
        CheckActorParentLoaded(slot);
    }
    return kEventContinue;
}

EventOpResult EventOpWalkToPoint(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    // The coordinates are read unsigned, but WalkTo narrows them to 16 bits on both of its paths,
    // so 0xFFC0 still arrives as -64.
    if (slot >= 0) WalkTo(slot, ReadU16(pc + 3), ReadU16(pc + 5));
    return kEventContinue;
}

// Mode 0 turns to the angle and leaves the way round to the service. The other modes work out a
// signed turn from the present facing: 1 forces the positive way, 255 the negative way, and the
// rest take the shorter one.
EventOpResult EventOpTurnActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    const int32_t angle = pc[3] * 16;
    const uint8_t mode = pc[4];
    if (mode == 0) {
        ObserveEventActorCall("TurnActorToAngle", {slot, angle, Speed(pc[5])});
        TurnActorToAngle(slot, angle, Speed(pc[5]));
    } else {
        EventActorPlace place{};
        GetEventActorPlace(slot, &place);
        // With facing 3584 and angle 512 the difference wraps to 1024, which is the shorter way.
        // Mode 255 would turn it into 1024 - 4096 = -3072. A difference of 0 stays 0 in every
        // mode, so no full turn is made.
        int32_t d = (angle - place.facing) & 4095;
        if (d > 2048) d -= 4096;
        if (mode == 1 && d < 0) d += 4096;
        if (mode == 255 && d > 0) d -= 4096;
        ObserveEventActorCall("TurnActorBy", {slot, d, Speed(pc[5])});
        TurnActorByDelta(slot, d, Speed(pc[5]));
    }
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpFaceActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    EventActorPlace target{};
    // The actor turns to the target's tile, not to its exact position. If either actor is missing,
    // nothing turns.
    if (slot < 0 || !GetEventActorPlace(Slot(pc + 3), &target)) return kEventContinue;
    TurnTowardTile(slot, target.tileWord, Speed(pc[5]));
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpFacePoint(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // Builds the tile word from three bytes: 3, 2 and 7 give 0x070203.
    TurnTowardTile(slot, static_cast<uint32_t>(pc[5]) << 16 | ReadU16(pc + 3), Speed(pc[6]));
    Moved(slot);
    return kEventContinue;
}

// Sets the model's place without marking the actor as moved, so this command does not ask for the
// motion reset at the end of the event.
EventOpResult EventOpPlaceActorModel(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    ObserveEventActorCall("PlaceActorModel", {slot, S16(pc + 3), S16(pc + 5), S16(pc + 7), pc[9]});
    PlaceActorModel(slot, S16(pc + 3), S16(pc + 5), S16(pc + 7), pc[9]);
    return kEventContinue;
}

EventOpResult EventOpReleaseActors(const uint8_t* pc, int32_t, uint32_t) {
    ForEachInGroup(pc + 1, [](int32_t slot) { ScriptReleaseActor(slot); });
    return kEventContinue;
}

// Holds the script for as long as one of the masked bits is set in the adjusted state. A missing
// actor never holds it.
EventOpResult EventOpWaitActorState(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    const uint16_t mask = ReadU16(pc + 3);
    // Bits 0 and 7 are flipped, so for them the wait ends when the actor's flag becomes set, while
    // for the other bits it ends when the flag clears. Mask 0x80 thus waits for bit 7 to appear,
    // mask 0x800 for that flag to go away.
    uint32_t state = GetActorStateFlags(slot) ^ 0x81;
    // Polling the path also hands the actor back from scripted navigation once its walk ends.
    if ((mask & 1) != 0 && PollScriptedNavigation(slot) == 0) state |= 1;
    return (state & mask) != 0 ? kEventRetry : kEventContinue;
}

EventOpResult EventOpActorLight(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // A colour of 0, 0, 0 means no fixed light, so black itself cannot be chosen.
    const bool none = pc[3] == 0 && pc[4] == 0 && pc[5] == 0;
    SetActorFixedLight(slot, none ? nullptr : pc + 3);
    return kEventContinue;
}

EventOpResult EventOpQueueActorAnimation(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) SetActorNextAnimation(slot, AnimationIndex(pc[3], pc[5]), pc[5] & 0x3F, 0);
    return kEventContinue;
}

// One opcode with two actions: a nonzero byte 3 slides the actor to the point, zero only turns it
// to face there. The coordinates are always absolute; the relative bit of PointOperand does not
// apply.
EventOpResult EventOpMoveWithSpeed(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    const int32_t x = S16(pc + 4), y = S16(pc + 6), z = S16(pc + 8);
    if (pc[3] != 0) {
        ObserveEventActorCall("MoveActorWithSpeed", {slot, x, y, z, Speed(pc[10])});
        SlideActorToPoint(slot, Point(x, y, z), Speed(pc[10]));
    } else {
        ObserveEventActorCall("AimActorAtPoint", {slot, x, y, z, Speed(pc[10])});
        TurnActorTowardPoint(slot, Point(x, y, z), Speed(pc[10]));
    }
    Moved(slot);
    return kEventContinue;
}

EventOpResult EventOpLookAtPoint2D(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    const int16_t point[3] = {S16(pc + 3), S16(pc + 5), 0};
    // The number 252 stands where a target slot would, to say that the point has just two
    // coordinates; EventOpLookAtPoint uses 255 for three.
    if (slot >= 0) SetActorLookTarget(slot, 252, point, pc[7]);
    return kEventContinue;
}

EventOpResult EventOpAnimateActorFrom(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    // The 16-bit operand at byte 4 pushes the bank byte to byte 6, unlike in EventOpAnimateActor,
    // where it is byte 5.
    if (slot >= 0) PlayActorAnimationFrom(slot, AnimationIndex(pc[3], pc[6]), pc[6] & 0x3F, ReadU16(pc + 4));
    return kEventContinue;
}

EventOpResult EventOpQueueActorAnimationAt(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) SetActorNextAnimation(slot, AnimationIndex(pc[3], pc[6]), pc[6] & 0x3F, ReadU16(pc + 4));
    return kEventContinue;
}

EventOpResult EventOpSetIdleAnimation(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // 255 picks animation 13 directly, with no bank base added, and the bank byte is then ignored
    // even if it is out of range.
    if (pc[4] == 255) {
        ObserveEventActorCall("SetActorIdleAnimation", {slot, 13});
        SetActorIdleAnimation(slot, 13);
    } else if (pc[3] >= std::size(g_AnimationBankBases)) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} animation bank {} refused: there are {}",
                        g_EventInterpreter.eventNumber, pc[3], std::size(g_AnimationBankBases));
    } else {
        ObserveEventActorCall("SetActorIdleAnimation", {slot, pc[4] + g_AnimationBankBases[pc[3]]});
        SetActorIdleAnimation(slot, pc[4] + g_AnimationBankBases[pc[3]]);
    }
    return kEventContinue;
}

EventOpResult EventOpLookAtActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // The literal clears the look target with -2. A reference that merely resolves to no actor
    // leaves the present target in place.
    if (ReadU16(pc + 3) == kEventActorLiteralNone) {
        SetActorLookTarget(slot, -2, nullptr, pc[5]);
    } else if (const int32_t target = Slot(pc + 3); target >= 0) {
        SetActorLookTarget(slot, target, nullptr, pc[5]);
    }
    return kEventContinue;
}

EventOpResult EventOpLookAtPoint(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    const int16_t point[3] = {S16(pc + 3), S16(pc + 5), S16(pc + 7)};
    if (slot >= 0) SetActorLookTarget(slot, 255, point, pc[9]);
    return kEventContinue;
}

EventOpResult EventOpLoadAnimations(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t id = ReadU16(pc + 1);
    const uint8_t b = pc[3];
    // One byte holds three operands: bits 0 and 1 the first argument, bits 2 and 3 the kind of
    // load, the high four bits a number counted from 26. For 0x26 that is argument 2, kind 1 and 2
    // + 26 = 28. Kind 3 loads nothing.
    switch ((b >> 2) & 3) {
        case 0: QueueActorAnimationLoad(b & 3, id); break;
        case 1:
            ObserveEventActorCall("QueueActorAnimationLoadVariant", {b & 3, id, b / 16 + 26});
            QueueActorAnimationLoadVariant(b & 3, id, b / 16 + 26);
            break;
        case 2: QueueSharedAnimationLoad(b & 3, id, b / 16 + 26); break;
        default: break;
    }
    return kEventContinue;
}

EventOpResult EventOpWaitModelLoads(const uint8_t*, int32_t, uint32_t) {
    // Only a positive answer holds the script; zero and negative answers both let it go on.
    return ScriptFindFreeModelLoadSlot() > 0 ? kEventRetry : kEventContinue;
}

// Bit 2 of the operand chooses a release of the slot in the low two bits. Otherwise the bank is
// retired, and a negative answer repeats the command until that succeeds.
EventOpResult EventOpRetireAnimationBank(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t r = pc[1];
    if ((r & 4) != 0) {
        ObserveEventActorCall("ReleaseSharedAnimationSlot", {r & 3});
        ReleaseSharedAnimationSlot(r & 3);
    } else if (RetireSharedAnimationBank(r) < 0) {
        return kEventRetry;
    }
    // While skipping, the handler yields even after success instead of running straight on to the
    // next command.
    return Skipping() ? kEventYield : kEventContinue;
}

EventOpResult EventOpSelectAnimationBank(const uint8_t* pc, int32_t, uint32_t) {
    SelectSharedAnimationBank(pc[1]);
    return kEventContinue;
}

EventOpResult EventOpLinkActorModel(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // A colour of 0, 0, 0 removes the link, and the link word before it is then ignored.
    if (pc[7] != 0 || pc[8] != 0 || pc[9] != 0) {
        // The link word, then the colour.
        const int32_t words[4] = {static_cast<int32_t>(ReadU16(pc + 3) | static_cast<uint32_t>(ReadU16(pc + 5)) << 16),
                                  pc[7], pc[8], pc[9]};
        SetActorModelLink(slot, 1, words);
    } else {
        SetActorModelLink(slot, 0, nullptr);
    }
    return kEventContinue;
}

EventOpResult EventOpSetStance(const uint8_t* pc, int32_t, uint32_t) {
    const uint8_t index = pc[3];
    // Checked once before the group is walked, so a bad index changes no actor at all, and the
    // script still goes on.
    if (index >= kStanceTableEntries) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} stance {} refused: the table holds {}",
                        g_EventInterpreter.eventNumber, index, kStanceTableEntries);
        return kEventContinue;
    }
    ForEachInGroup(pc + 1, [&](int32_t slot) { SetActorBattleStance(slot, static_cast<int32_t>(g_StanceTable[index])); });
    return kEventContinue;
}

EventOpResult EventOpWeaponAnimation(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) PlayActorWeaponAnimation(slot, pc[3]);
    return kEventContinue;
}

EventOpResult EventOpPauseEnemies(const uint8_t* pc, int32_t, uint32_t) {
    SetAllEnemiesPaused(pc[1]);
    return kEventContinue;
}

EventOpResult EventOpRestoreActor(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) RestoreActorFully(slot);
    return kEventContinue;
}

EventOpResult EventOpLoadEquipment(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    // 254 takes the equipment from the actor's stats. Otherwise bytes 3 and 5 name it; byte 4 is
    // not read.
    if (pc[3] == 254) {
        LoadActorEquipmentFromStats(slot);
    } else {
        LoadActorEquipmentModels(slot, pc[3], pc[5]);
    }
    return kEventContinue;
}

EventOpResult EventOpShadePulse(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot >= 0) SetActorShadePulse(slot, pc[3]);
    return kEventContinue;
}

EventOpResult EventOpActorHook(const uint8_t*, int32_t, uint32_t) {
    EmptyActorHook();
    return kEventContinue;
}

EventOpResult EventOpActorPreset(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t slot = Slot(pc + 1);
    if (slot < 0) return kEventContinue;
    ObserveEventActorCall("ApplyActorPreset", {slot, pc[3]});
    ApplyActorPreset(slot, pc[3]);
    return kEventContinue;
}

EventOpResult EventOpRoomVariant(const uint8_t* pc, int32_t, uint32_t) {
    ApplyRoomVariant(pc[1]);
    return kEventContinue;
}

// Stores distance and direction from the second actor to the first in two neighbouring flags. With
// differences 300 and 400 and divisor 10 the first flag gets 50; larger results stop at 255. If
// either actor is missing, both flags keep their old values.
EventOpResult EventOpStoreActorBearing(const uint8_t* pc, int32_t, uint32_t) {
    int32_t dx = 0, dz = 0;
    if (!Distance(pc, &dx, &dz)) return kEventContinue;
    const int32_t divisor = pc[5] == 0 ? 1 : pc[5];  // a zero divisor counts as 1
    const int32_t flag = ReadU16(pc + 6);
    SetScriptFlag(flag, std::min(GroundDistance(dx, dz) / divisor, 255));
    // The angle is shifted down by 4, the reverse of the factor 16 that the turn commands apply to
    // their angle byte.
    SetScriptFlag(flag + 1, Render::Atan2Fixed(dx, dz) >> 4);
    return kEventContinue;
}

EventOpResult EventOpPauseActors(const uint8_t* pc, int32_t, uint32_t) {
    ForEachInGroup(pc + 1, [&](int32_t slot) { SetActorPaused(slot, pc[3]); });
    return kEventContinue;
}

EventOpResult EventOpConsumeItem(const uint8_t* pc, int32_t, uint32_t) {
    ConsumeInventoryItem(ReadU16(pc + 1));
    return kEventContinue;
}

EventOpResult EventOpStoreActorDistance(const uint8_t* pc, int32_t, uint32_t) {
    int32_t dx = 0, dz = 0;
    if (!Distance(pc, &dx, &dz)) return kEventContinue;
    // Counts whole tiles of 128 units, rounded down: a distance of 500 gives 3. Unlike in
    // EventOpStoreActorBearing there is no cap at 255.
    SetScriptFlag(ReadU16(pc + 5), GroundDistance(dx, dz) / 128);
    return kEventContinue;
}

// Runs over several calls, with battleTransition as its memory. The first call queues the loot and
// sets the flag, the next ones step the transition until it reports 0.
EventOpResult EventOpGiveLoot(const uint8_t* pc, int32_t, uint32_t) {
    if (g_FlowOpcodes.battleTransition == 0) {
        QueueLootRecord(ReadU16(pc + 1), pc[3], ReadU16(pc + 4), pc[6]);
        g_FlowOpcodes.battleTransition = 1;
        return kEventRetry;
    }
    if (StepBattleModeTransition() != 0) return kEventRetry;
    // Must be cleared at the end, or the next loot command would skip its queueing and only step
    // the transition.
    g_FlowOpcodes.battleTransition = 0;
    return kEventYield;
}

// With all bases at 0, an animation number means the same in every bank until the bases are filled
// again.
void ResetActorOpcodesState() {
    std::fill(std::begin(g_AnimationBankBases), std::end(g_AnimationBankBases), 0);
    std::fill(std::begin(g_StanceTable), std::end(g_StanceTable), 0);
}

}  // namespace OV::Game
