/*
 * Takes a combat action from its start to its list of targets. BeginCombatAction prepares action
 * slot 0 and calls SetUpTargeting, which uses two category flags to pick a builder or goes
 * straight to BeginAction. The builders write candidates to the shared entries array, count them
 * in targetEntryCount and set g_InGameSubMode. The Step functions then run repeatedly, returning 0
 * while a choice is open, and end in BeginAction or, for an area, in CollectAreaTargets, which
 * narrows the entries and opens a second stage. Separate functions turn the entries, the cursor or
 * the room's contents into the slot's final targets.
 */
#include "game/combat/Targeting.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionCycle.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetShapes.h"
#include "game/combat/TargetSphere.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/PaletteFades.h"
#include "game/field/Terrain.h"
#include "game/screens/BattleHud.h"  // calls SetHudStanceIcon
#include "game/script/EventScript.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"  // calls GameTextCodeLength; reads g_TextNumberSlots
#include "game/ui/MenuText.h"  // calls ExpandGameText
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"  // calls CloseMessageWindow, ConfigureHelpWindow, SetMessageWindowText
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace OV::Game {

// Indexed by action category. chooseInRange and bodyParts steer SetUpTargeting, while selfAllowed
// and sideMask decide which actors IsEligible lets through. Bit 7 of a side mask also admits room
// containers in BuildChoiceTargets.
TargetCategoryTables g_TargetCategoryTables{};

namespace {

// Entry indices travel in bytes where 255 means no choice, so 255 entries with indices 0 to 254
// are the most that can be told apart from it.
inline constexpr int32_t kEntryLimit = 255;  // entry indices stay below 255

// The slot previews are resolved into (17 KB, kept for the process).
ActionSlot& PreviewScratch() {
    // One slot serves all previews, so a result lasts only until the next one. Preview copies what
    // it needs into the entry straight away.
    static std::unique_ptr<ActionSlot> scratch = std::make_unique<ActionSlot>();
    return *scratch;
}

// Requires g_ActionState to be set. BeginCombatAction tests it before its first use; the other
// functions here count on an action being under way.
ActionState& State() { return *g_ActionState; }
ActionSlot& Command() { return g_ActionState->slots[0]; }
int32_t Attacker() { return Command().attacker.actorSlot; }
bool PlayerActs() { return g_ActionState->playerActing != 0; }

uint32_t Category(int32_t action) { return ActionCategory(GetActionRecord(action)); }
// Falls back to record 0 when the lookup gives null, because the callers index the bytes without a
// test of their own.
const uint8_t* RecordBytes(int32_t action) {
    const uint8_t* b = GetActionRecordBytes(action);
    return b != nullptr ? b : GetActionRecordBytes(0);
}

Render::ShortVector Anchor(int32_t actor, int32_t anchor) {
    JointPoint p{};
    GetActorAnchorPosition(actor, anchor, &p, 0);
    return {p.x, p.y, static_cast<int16_t>(p.z), 0};
}
Render::ShortVector JointByTag(int32_t actor, int32_t tag) {
    JointPoint p{};
    GetActorJointPositionByTag(actor, tag, &p, 0);
    return {p.x, p.y, static_cast<int16_t>(p.z), 0};
}
// Reads the first eight bytes of the actor's aim as a point. The same field is read elsewhere here
// as a target id in aim[0] and a part in aim[2], so what it holds depends on the kind of action
// being aimed.
Render::ShortVector AimPoint(int32_t actor) {
    Render::ShortVector v{};
    if (const Actor* a = GetActor(actor)) std::memcpy(&v, a->aim.data(), 8);
    return v;
}

// The range shape bytes of an action for an attacker (byte 4 = 255: the weapon's).
std::array<uint8_t, 4> RangeShape(int32_t action, int32_t actor) {
    const uint8_t* b = RecordBytes(action);
    std::array<uint8_t, 4> s{b[4], b[5], b[6], b[7]};
    // The weapon's four bytes replace all four of the action's, not only the first. An actor
    // without stats ends up with an all-zero shape.
    if (b[4] == 255) {
        s = {};
        if (const ActorStats* st = GetActorStats(actor)) std::memcpy(s.data(), &st->weapon.range, 4);
        s[3] &= 0xFF;
    }
    return s;
}

bool IsEligible(int32_t j, uint32_t c) {
    const Actor* a = GetActor(j);
    if (a == nullptr) return false;
    // Bit 0 must be set and bits 24 and 25 clear: flags of 0x1 pass, 0x1000001 and 0 do not.
    if ((GetActorStateFlags(j) & 0x3000001u) != 1) return false;
    if (j == Attacker() && g_TargetCategoryTables.selfAllowed[c] == 0) return false;
    // The kind word is the actor's side: a paused actor (bit 15) reads negative.
    if (static_cast<int16_t>(a->kind) < 0) return false;
    // One shared bit between the actor's kind and the category's mask is enough.
    return (a->kind & g_TargetCategoryTables.sideMask[c]) != 0;
}

// Appends an entry; false (logged) when the entry capacity is reached.
TargetEntry* AddEntry(int32_t& n) {
    if (n >= kEntryLimit) {
        Core::LogFormat(Core::LogLevel::Warn, "targeting", "target entries full ({}): further candidates dropped", n);
        return nullptr;
    }
    // n is both the count and the next free index, and it moves only on success, so callers can
    // store it as the list length even after a refusal. The entry is reset first, so fields a
    // caller leaves alone hold no data from an earlier list.
    TargetEntry* e = &State().entries[n++];
    *e = TargetEntry{};
    return e;
}

void Preview(TargetEntry& e, int32_t action) {
    // Ids from 16 up stand for things in the room, not actors, so there are no stats to resolve
    // against.
    if (e.targetId >= 16) return;
    int32_t part = e.part;
    // Part 255 means the actor as a whole. The default part is used only for the calculation; the
    // entry itself keeps 255, and SetTargetOfEntry makes the same substitution later.
    if (part == 255) {
        const ActorStats* st = GetActorStats(e.targetId);
        part = st != nullptr ? st->defaultPart : 0;
    }
    ActionSlot& scratch = PreviewScratch();
    PreviewActionOnTarget(action, Attacker(), e.targetId, part, scratch);
    FillTargetPreview(e, action, scratch);
}

// Adds the candidates of one eligible actor that pass the filter (null: all).
template <typename Filter>
void AddActorCandidates(int32_t& n, int32_t j, uint32_t c, int32_t action, Filter inside, bool preview) {
    // With body parts, each of up to six tagged joints is tested on its own, so an actor half
    // inside the shape offers only the parts that are inside. Without them the actor is one entry,
    // judged by its root anchor alone.
    if (g_TargetCategoryTables.bodyParts[c] != 0) {
        for (int32_t tag = 0; tag < 6; ++tag) {
            const int32_t joint = FindActorJoint(j, tag, 2);
            // A negative joint means this actor has no part with that tag.
            if (joint < 0) continue;
            const Render::ShortVector p = JointByTag(j, tag);
            if (!inside(p)) continue;
            TargetEntry* e = AddEntry(n);
            if (e == nullptr) return;
            e->x = p.x, e->y = p.y, e->z = p.z;
            e->nameIndex = static_cast<uint8_t>(GetActorJointAttribute(j, joint, 0));
            e->targetId = static_cast<uint8_t>(j);
            e->part = static_cast<uint8_t>(tag);
            if (preview) Preview(*e, action);
        }
        return;
    }
    const Render::ShortVector p = Anchor(j, kAnchorRoot);
    if (!inside(p)) return;
    TargetEntry* e = AddEntry(n);
    if (e == nullptr) return;
    e->x = p.x, e->y = p.y, e->z = p.z;
    // Name index 16 makes ComposeTargetHelpLine show the actor's own name instead of a text from
    // the name table.
    e->nameIndex = 16;
    e->targetId = static_cast<uint8_t>(j);
    e->part = 255;
    if (preview) Preview(*e, action);
}

// The last shape byte packs the kind in its low three bits and the tilt in the upper five, which
// stay in place as the pitch: 0x44 gives kind 4 and pitch 64. The whole shape is reset first, so
// yaw and centre have to be set after this call.
void ShapeFromBytes(TargetShape& s, const uint8_t* r, uint8_t kindTilt, uint8_t shapeClass) {
    s = TargetShape{};
    s.kind = kindTilt & 7;
    s.shapeClass = shapeClass;
    s.radiusX = r[0];
    s.radiusY = r[1];
    s.radiusZ = r[2];
    s.pitch = static_cast<uint8_t>(kindTilt & 0xF8);
}
void Centre(TargetShape& s, const Render::ShortVector& p) { s.x = p.x, s.y = p.y, s.z = p.z; }

void CloseDisplay() {
    StopTargetSphereAnimation();
    HideTargetSphere();
    ClearTargetSphereShape();
    FreeTargetSphereDisplay();
}

void SetTargetOfEntry(CombatResult& t, const TargetEntry& e, bool positionKindOne) {
    ClearCombatResult(t);
    // Ids above 15 become a position instead of an actor. Unless the caller forces kind 1, bit 4
    // of the id selects the kind: 0x13 gives 4, 0x23 gives 1. The id itself goes along as the
    // fourth value of the position.
    if (e.targetId > 15) {
        t.targetKind = positionKindOne ? 1 : ((e.targetId & 0x10) != 0 ? 4 : 1);
        SetResultPosition(t, {e.x, e.y, e.z, e.targetId});
        return;
    }
    t.targetKind = 0;
    t.actorSlot = e.targetId;
    uint8_t limb = e.part;
    if (limb == 255) {
        const ActorStats* st = GetActorStats(e.targetId);
        limb = st != nullptr ? st->defaultPart : 0;
    }
    t.limb = limb;
}

// The slot's point lives in the first eight bytes of trailing as four 16-bit values, the last of
// them zero.
void SetSlotPoint(ActionSlot& slot, const Render::ShortVector& p) {
    const int16_t w[4] = {p.x, p.y, p.z, 0};
    std::memcpy(slot.trailing.data(), w, 8);
}

// When the bounds cross, the result is lo; std::clamp would be undefined there.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, v)); }

// Appends a zero- or 231-ended game text (codes with an operand whole), leaving room
// for the end code.
void AppendText(uint8_t* out, size_t capacity, size_t& n, const uint8_t* text) {
    for (size_t i = 0; text[i] != 0 && text[i] != 231;) {
        // Stepping by whole codes keeps an operand byte that happens to be 0 or 231 from being
        // taken for the end of the text.
        const size_t length = GameTextCodeLength(text[i]);
        // The extra byte keeps room for the end code. With a capacity of 1024, n can reach 1023 at
        // most, so the 231 that ComposeTargetHelpLine appends always fits, however many texts came
        // before.
        if (n + length + 1 > capacity) break;
        for (size_t k = 0; k < length; ++k) out[n++] = text[i + k];
        i += length;
    }
}

}  // namespace

// The help line of an entry: its name, then the detail texts by preview kind, with the
// previewed amount and chance in number slots 0 and 1 for the texts' number inserts.
void ComposeTargetHelpLine(const TargetEntry& e) {
    // The display must exist, since the expanded line is stored in its helpText.
    TargetSphereDisplay& d = *g_TargetSphere;
    std::array<uint8_t, 1024> composed{};
    uint8_t* out = composed.data();
    const size_t capacity = composed.size();
    size_t n = 0;
    const uint8_t* name = nullptr;
    if (e.targetId < 16 && e.nameIndex == 16) {
        const ActorStats* st = GetActorStats(e.targetId);
        // Holds 24 name bytes plus a zero, so AppendText stops even when the name fills its field.
        // It is read before this function returns, so the next call may overwrite it.
        static uint8_t actorName[25];
        if (st != nullptr) {
            std::memcpy(actorName, st->identity.data(), 24);
            actorName[24] = 0;
            name = actorName;
        }
    } else if (e.targetId < 16) {
        name = TableText(g_TargetNameTable, e.nameIndex);
    } else {
        // Ids are grouped in blocks of 32: 16 to 31 use text 17, 32 to 63 use text 18.
        name = TableText(g_TargetNameTable, 17u + e.targetId / 32u);
    }
    if (name != nullptr) AppendText(out, capacity, n, name);
    const auto detail = [&](uint32_t index) { AppendText(out, capacity, n, TableText(g_TargetHelpTable, index)); };
    const Actor* a = e.targetId < 16 ? GetActor(e.targetId) : nullptr;
    if (a != nullptr && (a->kind & kActorKindObject) != 0) {
        detail(e.previewChance == 0 ? 6 : 7);
        detail(7u + e.previewCategory);
        detail(22u + e.previewDamageType);
        detail(26u + e.previewElement);
    } else if (e.previewKind == 58 || e.previewKind == 62 || e.previewKind == 59 || e.previewKind == 63) {
        // The choice of text matches FillTargetPreview, where kinds 58 and 62 store an hp amount
        // and kinds 59 and 63 an mp amount.
        detail(e.previewKind == 58 || e.previewKind == 62 ? 21 : 22);
        detail(7u + e.previewCategory);
        detail(22u + e.previewDamageType);
        detail(26u + e.previewElement);
        detail(33u + e.targetClass);
    } else {
        AppendText(out, capacity, n, StatusIconText(e.previewStatus));
    }
    out[n++] = 231;
    // The numbers have to be in their slots before the text is expanded, because the inserts are
    // resolved there.
    g_TextNumberSlots[0] = e.previewAmount;
    g_TextNumberSlots[1] = e.previewChance;
    const size_t end = ExpandGameText(std::span<uint8_t>(d.helpText, sizeof d.helpText), std::span<const uint8_t>(out, n));
    // The span runs one past end so that the end code is passed along with the text.
    SetMessageWindowText(7, std::span<const uint8_t>(d.helpText, end + 1));
}

const uint8_t* TargetAreaTable() { return g_CategoryReactionTable; }

// Actor 0 is the player. Only for that actor is playerActing set and the display built; other
// actors go through the same targeting steps without a display.
void BeginCombatAction(int32_t actor, int32_t action) {
    if (g_ActionState == nullptr) return;
    ActionState& s = State();
    g_InGameMode = kModeAction;
    ClearActionSlot(s.slots[0]);
    s.slots[0].attacker.targetKind = 0;
    s.slots[0].attacker.actorSlot = static_cast<uint8_t>(actor);
    s.slots[0].action = static_cast<uint16_t>(action);
    // Where the action begins: the side its hits come from for staggers and hit reactions.
    if (const ActorModel* m = GetActorModel(actor)) {
        s.attackerX = m->x;
        s.attackerY = m->y;
        s.attackerZ = m->z;
    }
    StoreActionCameraDistance();
    ResetTargetingGaugeTimer();
    s.playerActing = actor == 0 ? 1 : 0;
    // 255 means nothing chosen, both for the cursor and for the window's answer.
    s.targetCursor = 255;
    s.windowChoice = 255;
    // Entry 0 starts as the target the actor already aims at. When SetUpTargeting goes straight to
    // BeginAction, no list is built and this entry still stands; otherwise the first candidate
    // found overwrites it.
    if (const Actor* a = GetActor(actor)) {
        s.entries[0].targetId = a->aim[0];
        s.entries[0].part = a->aim[2];
    }
    s.slots[0].targetCount = 0;
    s.aiWaitFrames = 0;
    s.actionTimer = 0;
    HaltActorMotion(actor);
    if (actor == 0) {
        // Has to come before SetUpTargeting below, which gives this display its shapes.
        BuildTargetSphereDisplay();
        FlashPaletteSlots(13, 4, -4, -4, 0);
    }
    ResumeAllActors();
    for (int32_t j = 0; j < 16; ++j) {
        if (j == actor) continue;
        const uint32_t flags = GetActorStateFlags(j);
        // Clears bit 2 of every other actor that has it and leaves the rest of the flags as they
        // were.
        if ((flags & 4) != 0) SetActorDisplayFlags(j, flags & ~4u);
    }
    if (actor == 0) SetFieldOverlayShown(0);
    SetAmbientFreeze(1);
    SetPlatformsPaused(1);
    if (actor == 0) SetActorMarkersSuppressed(1);
    SetUpTargeting(action);
    SetPaletteEffectsEnabled(0);
}

// Can be called again for the same action: StepCursorTargeting does so after a cancelled list.
// That is why any shape from an earlier round is cleared first.
void SetUpTargeting(int32_t action) {
    Command().action = static_cast<uint16_t>(action);
    StopTargetSphereAnimation();
    HideTargetSphere();
    ClearTargetSphereShape();
    // Action 0 skips the category tables, the eligibility test, the range test and the previews;
    // every tagged joint found on actor 1 is listed.
    if (action == 0) {
        // The fixed set-up: the player against actor slot 1.
        ActionState& s = State();
        s.cursorShape = TargetShape{1, 3, static_cast<int16_t>(GetActorFacing(0)), 4, 4, 4, 0, 0, 0, 0, 0};
        Centre(s.cursorShape, Anchor(0, kAnchorTop));
        ConfigureTargetSphere(s.cursorShape, nullptr, 0, nullptr);
        s.hitShape = TargetShape{2, 3, static_cast<int16_t>(GetActorFacing(1)), 4, 4, 4, 0, 0, 0, 0, 0};
        Centre(s.hitShape, Anchor(1, kAnchorTop));
        SetTargetSphereShape(s.hitShape);
        int32_t n = 0;
        for (int32_t tag = 0; tag < 6; ++tag) {
            const int32_t joint = FindActorJoint(1, tag, 2);
            if (joint < 0) continue;
            // The result is used without a null test because at most six entries are added from
            // index 0, far below the limit.
            TargetEntry* e = AddEntry(n);
            const Render::ShortVector p = JointByTag(1, tag);
            e->x = p.x, e->y = p.y, e->z = p.z;
            e->nameIndex = static_cast<uint8_t>(GetActorJointAttribute(1, joint, 0));
            e->targetId = 1;
            e->part = static_cast<uint8_t>(tag);
        }
        s.targetEntryCount = static_cast<uint16_t>(n);
        BindTargets(n, s.entries.data(), 0);
        g_InGameSubMode = 1;
        return;
    }
    const uint32_t c = Category(action);
    // Choosing and area together mean placing an area first; choosing alone means picking from a
    // list; area alone takes whatever the shape covers; neither starts the action at once. In the
    // mode passed on, bit 0 stands for body parts and bit 1 separates the list (2, 3) from the
    // area (0, 1).
    const bool choose = g_TargetCategoryTables.chooseInRange[c] != 0, area = TargetAreaTable()[c] != 0;
    const bool parts = g_TargetCategoryTables.bodyParts[c] != 0;
    if (choose && area)
        BuildAreaTargets(parts ? 1 : 0);
    else if (choose)
        BuildChoiceTargets(parts ? 3 : 2);
    else if (area)
        BuildGroupTargets();
    else
        BeginAction(0);
}

// For actions whose area starts at the attacker, with nothing to place. The record's range bytes
// serve as the hit shape here, and everything eligible inside it becomes a target.
void BuildGroupTargets() {
    ActionState& s = State();
    const int32_t action = Command().action, attacker = Attacker();
    const uint8_t* b = RecordBytes(action);
    const uint32_t c = Category(action);
    ShapeFromBytes(s.hitShape, b + 4, b[7], 1);
    // Overrides the tilt bits of byte 7, so only the kind is taken from that byte. The player's
    // shape keeps this pitch and a yaw of 0; for other actors both are replaced below.
    s.hitShape.pitch = 64;
    JointPoint j0p{};
    GetActorJointPosition(attacker, 0, &j0p, 0);
    const Render::ShortVector j0{j0p.x, j0p.y, static_cast<int16_t>(j0p.z), 0};
    if (!PlayerActs()) {
        const Render::ShortVector aim = AimPoint(attacker);
        SetSlotPoint(Command(), aim);
        const int32_t dx = aim.x - j0.x, dy = aim.y - j0.y, dz = aim.z - j0.z;
        s.hitShape.yaw = static_cast<int16_t>(Render::Atan2Fixed(dx, dz));
        // Angles have 4096 units to a turn and the pitch byte 256, hence the division by 16; 64 is
        // the quarter turn that stands for level. An aim point at the joint's own height gives 64,
        // one as far below as it is away gives 512 / 16 + 64 = 96.
        s.hitShape.pitch = static_cast<uint8_t>(
            Render::Atan2Fixed(dy, Render::IntegerSquareRoot(dx * dx + dz * dz)) / 16 + 64);
    }
    Centre(s.hitShape, j0);
    if (PlayerActs()) SetTargetSphereShape(s.hitShape);
    int32_t n = 0;
    for (int32_t j = 0; j < 16; ++j) {
        if (!IsEligible(j, c)) continue;
        AddActorCandidates(n, j, c, action,
                           [&](const Render::ShortVector& p) { return IsPointInTargetShape(s.hitShape, p.x, p.y, p.z) != 0; },
                           true);
    }
    s.targetEntryCount = static_cast<uint16_t>(n);
    BindTargets(n, s.entries.data(), 1);
    s.targetCursor = 240;
    g_InGameSubMode = 3;
}

// Lists the eligible actors, and for some categories containers, inside the range of the action or
// weapon. The player picks from the list later in the target window; for any other actor the pick
// is made here from its aim.
void BuildChoiceTargets(int32_t mode) {
    ActionState& s = State();
    const int32_t action = Command().action, attacker = Attacker();
    const uint32_t c = Category(action);
    s.targetMode = static_cast<uint32_t>(mode);
    const std::array<uint8_t, 4> r = RangeShape(action, attacker);
    ShapeFromBytes(s.cursorShape, r.data(), r[3], 1);
    s.cursorShape.yaw = static_cast<int16_t>(GetActorFacing(attacker));
    Centre(s.cursorShape, Anchor(attacker, kAnchorTop));
    if (PlayerActs()) ConfigureTargetSphere(s.cursorShape, nullptr, 0, nullptr);
    int32_t n = 0;
    const auto inside = [&](const Render::ShortVector& p) {
        return IsPointInTargetShape(s.cursorShape, p.x, p.y, p.z) != 0;
    };
    for (int32_t j = 0; j < 16; ++j)
        if (IsEligible(j, c)) AddActorCandidates(n, j, c, action, inside, true);
    if ((g_TargetCategoryTables.sideMask[c] & 0x80) != 0) {
        int32_t count = 0;
        RoomContainerRecord* containers = GetRoomContainerRecords(&count);
        // A missing record array or a negative count is treated as no containers.
        count = containers != nullptr ? std::max(count, 0) : 0;
        const ActorStats* st = GetActorStats(attacker);
        for (int32_t i = 0; i < count; ++i) {
            const RoomContainerRecord& rc = containers[i];
            if (rc.busy >= 64) continue;
            // Uses the centre of the container's tile, so tile 3 gives 3 * 128 + 64 = 448. The
            // shift pair on the height drops bit 15 and extends the sign from bit 14: 0x7FF0
            // becomes -16.
            const Render::ShortVector p{static_cast<int16_t>(rc.tileX * 128 + 64),
                                        static_cast<int16_t>(static_cast<int16_t>(GetFloorHeight(rc.tileX * 128 + 64, rc.tileZ * 128 + 64) << 1) >> 1),
                                        static_cast<int16_t>(rc.tileZ * 128 + 64), 0};
            if (!inside(p)) continue;
            TargetEntry* e = AddEntry(n);
            // Leaves only the loop, so the entries gathered so far are still counted and bound.
            if (e == nullptr) break;
            e->x = p.x, e->y = p.y, e->z = p.z;
            e->nameIndex = 16;
            e->part = 16;
            // Starting at 0x20 keeps container ids clear of the actor slots 0 to 15, which is how
            // later steps tell the two apart.
            e->targetId = static_cast<uint8_t>(0x20 + i);
            e->previewCategory = 10;
            const bool sealed = (rc.lockKind == 2 || rc.lockKind == 3) && rc.switchState == 0;
            // Worked out here because Preview skips ids from 16 up. A sealed container and a
            // strength of 50 give (5000 + 15000) >> 8 = 78; an unsealed one, or an attacker
            // without stats, gives 0.
            e->previewChance =
                sealed && st != nullptr ? static_cast<uint16_t>((st->strength.current * 100 + 15000) >> 8) : 0;
        }
    }
    s.targetEntryCount = static_cast<uint16_t>(n);
    if (PlayerActs()) BindTargets(n, s.entries.data(), 0);
    // Looks for the aimed actor and part, then for the actor with any part. The loop runs to the
    // end, so the last match counts: aiming at actor 2, part 3, with parts 1, 3 and 4 of actor 2
    // listed, picks the middle entry by part. With no match the cursor stays as it was.
    if (!PlayerActs() && n > 0) {
        const Actor* a = GetActor(attacker);
        int32_t byPart = -1, byId = -1;
        for (int32_t i = 0; i < n && a != nullptr; ++i) {
            if (s.entries[i].targetId != a->aim[0]) continue;
            byId = i;
            if (s.entries[i].part == a->aim[2]) byPart = i;
        }
        const int32_t pick = byPart >= 0 ? byPart : byId;
        if (pick >= 0) s.targetCursor = static_cast<uint8_t>(pick);
    }
    g_InGameSubMode = 1;
}

// Gathers eligible actors without a range test or preview, since the area has not been placed yet.
// CollectAreaTargets does both once the point is known. Only actor slots 0 to 9 are considered
// here, against 16 in the other builders.
void BuildAreaTargets(int32_t mode) {
    ActionState& s = State();
    const int32_t action = Command().action, attacker = Attacker();
    const uint8_t* b = RecordBytes(action);
    const uint32_t c = Category(action);
    s.targetMode = static_cast<uint32_t>(mode);
    ShapeFromBytes(s.cursorShape, b + 4, b[7], 2);
    s.cursorShape.yaw = static_cast<int16_t>(GetActorFacing(attacker));
    // Bytes 4 to 7 of the record describe how far the cursor may go, bytes 8 to 11 the area that
    // is hit around it.
    ShapeFromBytes(s.hitShape, b + 8, b[11], 0);
    int32_t n = 0;
    for (int32_t j = 0; j < 10; ++j)
        if (IsEligible(j, c)) AddActorCandidates(n, j, c, action, [](const Render::ShortVector&) { return true; }, false);
    s.targetEntryCount = static_cast<uint16_t>(n);
    Centre(s.cursorShape, Anchor(attacker, kAnchorTop));
    // Without a player the aim point is the answer. Its cancelled field is 0, so
    // CollectAreaTargets goes straight on.
    if (!PlayerActs()) {
        const Render::ShortVector aim = AimPoint(attacker);
        s.cursorPoint = {aim.x, aim.y, aim.z, 0};
    }
    if (PlayerActs()) ConfigureTargetSphere(s.cursorShape, &s.hitShape, n, s.entries.data());
    g_InGameSubMode = 2;
}

int32_t StepAreaCursor(TargetPoint& point) {
    TargetSphereDisplay& d = *g_TargetSphere;
    TargetShape& r = d.first;
    TargetShape& a = d.second;
    // While the display opens, input is ignored and the point stays at the centre of the range.
    if (d.openCount != 0) {
        point = {r.x, r.y, r.z, point.cancelled};
        DrawTargetSphereTerrain(r, d.openCount - 1);
        return 0;
    }
    const int32_t sx = ApplyStickDeadZone(static_cast<uint8_t>(g_Pads.sticks[2]));
    const int32_t sy = ApplyStickDeadZone(static_cast<uint8_t>(g_Pads.sticks[3]));
    // Radius bytes count in steps of 32 units, so a radius y of 10 lets the height move by up to
    // 320.
    const int32_t ry = r.radiusY * 32;
    const uint32_t held = g_Pads.held, pressed = g_Pads.pressed;
    const int32_t kind = r.kind & 0x7F;
    // Settled before the stage can change below, so the Circle press that ends the height stage
    // cannot also confirm the position in the same frame. Holding Square while placing goes back
    // to adjusting the height.
    const bool placing = d.stage == 1 && (held & kPadSquare) == 0;  // this frame's buttons
    if (!placing) {
        int32_t dh = sy / 8;
        if (dh == 0) dh = (held & kPadUp) != 0 ? -8 : (held & kPadDown) != 0 ? 8 : 0;
        // Negative y is up. Kinds 1 and 2 extend both ways from their centre; the others allow
        // only heights from the centre upwards.
        d.offsetHeight = static_cast<int16_t>(Clamp(d.offsetHeight + dh, -ry, (kind == 1 || kind == 2) ? ry : 0));
        if (d.stage == 0) {
            if ((pressed & kPadCross) != 0) {
                Audio::PlaySystemSfx6();
                point.cancelled = 1;
                return 1;
            }
            if ((pressed & kPadCircle) != 0) {
                Audio::PlaySystemSfx5();
                d.stage = 1;
                // Bit 7 hides a shape: the range goes and the hit area appears. Cross in the
                // placing stage swaps them back.
                r.kind |= 0x80;
                a.kind &= 0x7F;
            }
        }
    } else {
        // Turns the pad's direction by the camera and the shape's own yaw, so the cursor moves as
        // seen on screen while the offsets stay in the shape's axes.
        const int32_t g = -r.yaw - GetViewContext()->angles.yaw;
        int32_t dx = sx, dz = sy;
        if (dx == 0 && dz == 0) {
            dx = (held & kPadRight) != 0 ? 64 : (held & kPadLeft) != 0 ? -64 : 0;
            dz = (held & kPadDown) != 0 ? 64 : (held & kPadUp) != 0 ? -64 : 0;
        }
        const int32_t cg = Render::CosineFixed(g), sg = Render::SineFixed(g);
        // Offsets are fractions of the radius, with 4096 at the rim. A held direction button moves
        // 4096 * 64 >> 10 = 256 a frame, so the rim is 16 frames from the centre.
        const int32_t nx = static_cast<int16_t>(((cg * -dx - dz * sg + 512) >> 10) + d.offsetX);
        const int32_t nz = static_cast<int16_t>(((sg * -dx + dz * cg + 512) >> 10) + d.offsetZ);
        const int32_t len = Render::IntegerSquareRoot(nx * nx + nz * nz);
        if (len > 4096) {
            // Onto the rim: kept when it points along the move, else the cursor slides.
            const int32_t rx = nx * 4096 / len, rz = nz * 4096 / len;
            const int32_t moveAngle = Render::Atan2Fixed(nx - d.offsetX, nz - d.offsetZ);
            const int32_t rimAngle = Render::Atan2Fixed(rx - d.offsetX, rz - d.offsetZ);
            // Wraps the difference to -2048 to 2047, so directions on either side of zero count as
            // close: 4090 against 5 gives -11, not 4085.
            const int32_t diff = ((moveAngle - rimAngle + 2048) & 4095) - 2048;
            if (std::abs(diff) > 8 || (rx == d.offsetX && rz == d.offsetZ)) {
                d.offsetX = static_cast<int16_t>(rx);
                d.offsetZ = static_cast<int16_t>(rz);
            }
        } else {
            d.offsetX = static_cast<int16_t>(nx);
            d.offsetZ = static_cast<int16_t>(nz);
        }
    }
    // The hit area is still centred where the previous frame left it, which is why a confirm calls
    // this again further down, after the move.
    UpdateTargetsInShape(d.areaEntries, d.areaEntryCount);
    bool confirm = false;
    if (placing) {
        if ((pressed & kPadCross) != 0) {
            Audio::PlaySystemSfx6();
            r.kind &= 0x7F;
            a.kind |= 0x80;
            d.stage = 0;
            // Returning to the height stage hides the hit area, so the highlights it gave must go
            // too. Ids from 16 up are not actors and have none.
            for (int32_t i = 0; i < d.areaEntryCount && d.areaEntries != nullptr; ++i)
                if (d.areaEntries[i].targetId < 16) ClearActorHighlightBit(d.areaEntries[i].targetId, d.areaEntries[i].part);
        } else if ((pressed & kPadCircle) != 0) {
            Audio::PlaySystemSfx5();
            confirm = true;
        }
    }
    // The footprint scale of the height; a zero radius y keeps the full scale.
    const int32_t h = d.offsetHeight;
    if (r.radiusY != 0) {
        switch (kind) {
            case 1: {
                // q is the height as a share of the radius, 64 at the top, and the root gives the
                // width of an ellipsoid's slice. With radius y 10 and height -160, q is -32 and
                // 4096 - 1024 = 3072 goes into the root. The max keeps rounding from passing a
                // negative number.
                const int32_t q = h * 2 / r.radiusY;
                d.scale = Render::SquareRootFixed(std::max(0, 4096 - q * q));
                break;
            }
            // Kind 4 narrows from full width at the centre height to nothing at the top, and kind
            // 5 does the opposite. For radius y 10 and height -80 the scales are 3072 and 1024.
            case 4: d.scale = (r.radiusY * 4096 + h * 128) / r.radiusY; break;
            case 5: d.scale = -h * 128 / r.radiusY; break;
            case 2:
            case 3: d.scale = 4096; break;
            default: break;
        }
    } else {
        d.scale = 4096;
    }
    d.scale = Clamp(d.scale, 0, 4096);
    Render::ShortVector p{r.x, static_cast<int16_t>(r.y + h), r.z, 0};
    if (p.y >= -1) {
        // Kept above the floor plane: the height is pulled back to two units above it.
        d.offsetHeight = static_cast<int16_t>(-r.y - 2);
        p.y = -2;
    }
    int32_t axes[9];
    ComputeTargetSphereAxes(r, r.yaw, axes);
    if (GetViewContext()->packetCursor != nullptr) DrawSphereTerrain(&p, axes, d.scale);
    // Shrinks the offsets to the slice at the current height before the axes turn them into world
    // units; adding 2048 rounds the shift by 12 to the nearest value.
    const int32_t gx = (d.scale * d.offsetX + 2048) >> 12, gz = (d.scale * d.offsetZ + 2048) >> 12;
    int32_t px = p.x + ((gx * axes[0] + gz * axes[6] + 2048) >> 12);
    int32_t pz = p.z + ((gx * axes[2] + gz * axes[8] + 2048) >> 12);
    // Bits 4 to 19 hold the width and bits 20 up the depth, both in tiles of 128 units. A width of
    // 20 makes 2559 the last valid x; a width of 0 makes it -1, the case tested below.
    const uint32_t extent = GetRoomGridExtent();
    const int32_t maxX = static_cast<int32_t>((extent >> 4) & 0xFFFF) * 128 - 1, maxZ = static_cast<int32_t>(extent >> 20) * 128 - 1;
    // Without a room grid there is nothing to clamp to.
    const int32_t cx = maxX < 0 ? px : Clamp(px, 0, maxX), cz = maxZ < 0 ? pz : Clamp(pz, 0, maxZ);
    if (cx != px || cz != pz) {
        // Solve the offsets back from the clamped point.
        const int64_t det = int64_t{axes[0]} * axes[8] - int64_t{axes[6]} * axes[2];
        // A zero determinant or scale cannot be divided by. The offsets then stay as they are and
        // only the resulting point is clamped.
        if (det != 0 && d.scale != 0) {
            const int64_t ex = int64_t{cx - p.x} << 12, ez = int64_t{cz - p.z} << 12;
            const int64_t ngx = (ex * axes[8] - ez * axes[6]) / det, ngz = (ez * axes[0] - ex * axes[2]) / det;
            d.offsetX = static_cast<int16_t>(Clamp(static_cast<int32_t>((ngx << 12) / d.scale), -32768, 32767));
            d.offsetZ = static_cast<int16_t>(Clamp(static_cast<int32_t>((ngz << 12) / d.scale), -32768, 32767));
        }
        px = cx;
        pz = cz;
    }
    p.x = static_cast<int16_t>(px);
    p.z = static_cast<int16_t>(pz);
    DrawTargetSphereMarker(p, d.stage == 0 ? 1 : 0);
    // The hit area follows the cursor only while it is shown, so it stays put during the height
    // stage.
    if ((a.kind & 0x80) == 0) Centre(a, p);
    point = {p.x, p.y, p.z, 0};
    if (confirm) {
        UpdateTargetsInShape(d.areaEntries, d.areaEntryCount);
        return 1;
    }
    return 0;
}

// Ends the area stage. A confirmed point reduces the candidates to those inside the hit area and
// moves on to sub mode 3, even if none are left. A cancel closes the display and then either
// returns 1, when bit 0 of record byte 2 is set, or ends the action.
int32_t CollectAreaTargets() {
    ActionState& s = State();
    // Kept for CollectCursorTargets, which uses it as the slot's point when the player acts.
    s.confirmedPoint = s.cursorPoint;
    HideTargetSphere();
    const int32_t action = Command().action;
    if (s.cursorPoint.cancelled != 0) {
        CloseDisplay();
        if ((RecordBytes(action)[2] & 1) != 0) return 1;
        FreeMenuWindows();
        EndAction(0);
        return 0;
    }
    Centre(s.hitShape, {s.cursorPoint.x, s.cursorPoint.y, s.cursorPoint.z, 0});
    if (PlayerActs()) SetTargetSphereShape(s.hitShape);
    const bool parts = g_TargetCategoryTables.bodyParts[Category(action)] != 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < s.targetEntryCount && i < kEntryLimit; ++i) {
        // A copy, because the list is compacted in place: while nothing has been dropped, k is
        // this same entry, and resetting it below would wipe the values still to be read. kept
        // never passes i, so no unread entry is overwritten.
        const TargetEntry e = s.entries[i];
        if (IsPointInTargetShape(s.hitShape, e.x, e.y, e.z) == 0) continue;
        TargetEntry& k = s.entries[kept++];
        if (parts) {
            k = e;
        } else {
            k = TargetEntry{};
            k.x = e.x, k.y = e.y, k.z = e.z, k.w = e.w;
            k.targetId = e.targetId;
            k.nameIndex = 16;
            k.part = 255;
        }
        // The first preview for these entries, as BuildAreaTargets leaves it out.
        Preview(k, action);
    }
    s.targetEntryCount = static_cast<uint16_t>(kept);
    BindTargets(kept, s.entries.data(), 1);
    g_InGameSubMode = 3;
    return 0;
}

// Runs the target window by phases: 0 to 15 bring in the labels, 16 and 17 handle an empty page,
// 18 waits for the labels to settle, 19 takes input, 20 reports the choice and 21 closes. Returns
// 1 when finished, with out at 255 if nothing was chosen.
int32_t StepTargetWindow(uint8_t* out) {
    // A null pointer restarts the window. Without it the phase would stay where the last window
    // ended, and the next call would close at once.
    if (out == nullptr) {
        g_TargetWindowPhase = 0;
        g_TargetWindowFresh = true;
        return 0;
    }
    *out = 255;
    TargetSphereDisplay* d = g_TargetSphere;
    // Without a display the window counts as cancelled: it is finished and out stays 255.
    if (d == nullptr) return 1;
    uint8_t& phase = g_TargetWindowPhase;
    const TargetColumns& cols = g_TargetColumns;
    if (phase == 0 && g_TargetWindowFresh) {
        g_TargetWindowFresh = false;
        d->markerColour = 0x808080;
        ConfigureHelpWindow(0);
        UpdateTargetHighlights(2);
        SplitTargetColumns();
        if (d->visibleCount <= 0) phase = 16;
    }
    if (phase <= 15) {
        // One row of both columns comes in per call, until the longer column is done: lengths 3
        // and 2 use phases 0 to 2, then jump to 18.
        if (phase >= cols.a.length && phase >= cols.b.length) {
            phase = 18;
        } else {
            InitTargetLabel(phase, kLabelRight, 0);
            InitTargetLabel(phase, kLabelLeft, 1);
            ++phase;
        }
        return 0;
    }
    switch (phase) {
        case 16:
            ConfigureHelpWindow(1);
            SetMessageWindowText(7, std::span<const uint8_t>(TableText(g_TargetHelpTable, 0), 1));
            if ((g_Pads.pressed & (kPadCircle | kPadCross)) != 0) {
                Audio::PlaySystemSfx6();
                phase = 17;
            }
            return 0;
        case 17:
            // BuildAreaTargets is the builder that gives its range shape class 2, so the flag is
            // set only when this list followed an area cursor.
            g_RetargetKeepsSphere = d->first.shapeClass == 2 ? 1 : 0;
            phase = 21;
            return 0;
        case 18:
            if (AreTargetLabelsSettled()) {
                phase = 19;
                // A negative visibleCount would turn into a large unsigned value and let the
                // cursor through, so it is raised to 0 before the comparison.
                if (d->cursor != 255 && d->cursor < static_cast<uint8_t>(std::max<int8_t>(d->visibleCount, 0)))
                    ComposeTargetHelpLine(d->pageEntries[d->cursor]);
            }
            return 0;
        case 19: {
            // A button handled for the page uses up this frame's input.
            if (HandleTargetPageButtons() != 0) return 0;
            const uint32_t pressed = g_Pads.pressed, repeat = g_Pads.repeat;
            if ((pressed & kPadCross) != 0) {
                Audio::PlaySystemSfx6();
                SlideOutTargetLabels();
                g_RetargetKeepsSphere = d->first.shapeClass == 2 ? 1 : 0;
                phase = 21;
                return 0;
            }
            if ((pressed & kPadCircle) != 0) {
                *out = static_cast<uint8_t>(PageToGlobalIndex(d->cursor));
                SlideOutTargetLabels();
                phase = 20;
                return 0;
            }
            // The cursor as a ring over column A then column B.
            int32_t colOf = 0, rowOf = 0;
            for (int32_t i = 0; i < cols.a.length; ++i)
                if (cols.a.rows[i] == d->cursor) colOf = 0, rowOf = i;
            for (int32_t i = 0; i < cols.b.length; ++i)
                if (cols.b.rows[i] == d->cursor) colOf = 1, rowOf = i;
            const int32_t ringLength = cols.a.length + cols.b.length;
            // Column B continues the numbering after column A. With 4 and 3 rows, row 1 of B is
            // position 5, and Down from position 6 returns to 0.
            int32_t ring = colOf == 0 ? rowOf : cols.a.length + rowOf;
            const uint8_t old = d->cursor;
            if ((repeat & kPadL2) != 0) {
                // The first entry of the next group: A's groups, then B's, then A's first row.
                int32_t groupCount = cols.a.groupCount + cols.b.groupCount;
                int32_t next = -1;
                for (int32_t gi = 0; gi < groupCount; ++gi) {
                    const TargetGroup& g = gi < cols.a.groupCount ? cols.a.groups[gi] : cols.b.groups[gi - cols.a.groupCount];
                    const TargetEntry& cur = d->pageEntries[d->cursor];
                    // Finds the group that the current entry belongs to by its target id. If it is
                    // the last group, or none matches, next stays -1 and the cursor returns to A's
                    // first row.
                    if (g.id == cur.targetId) {
                        next = gi + 1 < groupCount ? gi + 1 : -1;
                        break;
                    }
                }
                if (next < 0) {
                    d->cursor = cols.a.length > 0 ? cols.a.rows[0] : d->cursor;
                } else {
                    const TargetGroup& g = next < cols.a.groupCount ? cols.a.groups[next] : cols.b.groups[next - cols.a.groupCount];
                    d->cursor = g.first;
                }
            } else if ((repeat & kPadUp) != 0 && ringLength > 0) {
                // Adding the length first keeps the remainder from going negative at position 0.
                ring = (ring + ringLength - 1) % ringLength;
            } else if ((repeat & kPadDown) != 0 && ringLength > 0) {
                ring = (ring + 1) % ringLength;
            } else if ((pressed & kPadLeft) != 0 && colOf == 0 && cols.b.length > 0) {
                // Left goes from A to B and Right goes back. The row is limited to the other
                // column's last one, so row 5 of A lands on row 2 of a B with three rows.
                ring = cols.a.length + std::min(rowOf, cols.b.length - 1);
            } else if ((pressed & kPadRight) != 0 && colOf == 1 && cols.a.length > 0) {
                ring = std::min(rowOf, cols.a.length - 1);
            }
            // L2 has already set the cursor, and the ring position still names the old row, so it
            // must not be applied then.
            if ((repeat & kPadL2) == 0 && ringLength > 0)
                d->cursor = ring < cols.a.length ? cols.a.rows[ring] : cols.b.rows[ring - cols.a.length];
            for (int32_t i = 0; i < kTargetLabelCount; ++i) d->labels[i].highlight = 0;
            for (int32_t i = 0; i < cols.a.length; ++i)
                if (cols.a.rows[i] == d->cursor) d->labels[LabelIndex(i, 0)].highlight = 1, d->labels[LabelIndex(i, 0)].fade = 0;
            for (int32_t i = 0; i < cols.b.length; ++i)
                if (cols.b.rows[i] == d->cursor) d->labels[LabelIndex(i, 1)].highlight = 1, d->labels[LabelIndex(i, 1)].fade = 0;
            // The highlighted label's step counts up to 33 and then repeats 18 to 33.
            for (TargetLabel& l : d->labels)
                if (l.highlight != 0) l.lineStep = l.lineStep >= 33 ? 18 : static_cast<uint8_t>(l.lineStep + 1);
            if (d->cursor != old) {
                Audio::PlaySystemSfx4();
                UpdateTargetHighlights(1);
                UpdateTargetHighlights(2);
            }
            if (d->cursor != old && d->cursor != 255 && d->cursor < static_cast<uint8_t>(std::max<int8_t>(d->visibleCount, 0)))
                ComposeTargetHelpLine(d->pageEntries[d->cursor]);
            return 0;
        }
        // out is reset to 255 at the start of every call, so the index found in phase 19 has to be
        // worked out again for the call that returns 1.
        case 20:
            *out = static_cast<uint8_t>(PageToGlobalIndex(d->cursor));
            [[fallthrough]];
        case 21:
            CloseMessageWindow(7);
            HideTargetSphere();
            return 1;
        default: return 0;
    }
}

// A cancelled window is not handled here: its 255 goes into targetCursor and BeginAction runs all
// the same.
int32_t StepCommandTargeting() {
    ActionState& s = State();
    if (PlayerActs()) {
        if (Attacker() == 0) {
            if (StepTargetWindow(&s.windowChoice) != 1) return 0;
            // While the player acts through another actor, the first 30 calls return 0 and the
            // 31st goes on.
            s.targetCursor = s.windowChoice;
        } else if (++s.aiWaitFrames <= 30) {
            return 0;
        }
    }
    return BeginAction(1);
}

int32_t StepAreaTargeting() {
    ActionState& s = State();
    if (PlayerActs()) {
        if (Attacker() == 0) {
            // If there is no display this keeps returning 0, unlike StepTargetWindow, which
            // reports itself finished.
            if (g_TargetSphere == nullptr || StepAreaCursor(s.cursorPoint) != 1) return 0;
        } else if (++s.aiWaitFrames <= 30) {
            return 0;
        }
    }
    return CollectAreaTargets();
}

// Confirms a list that has already been narrowed. Returns 1 when the player backs out of an action
// that has no earlier choice to go back to.
int32_t StepCursorTargeting() {
    ActionState& s = State();
    if (!PlayerActs()) {
        s.targetCursor = 0;
        return BeginAction(2);
    }
    if (StepTargetWindow(&s.windowChoice) != 1) return 0;
    s.targetCursor = s.windowChoice;
    if (s.targetCursor != 255) return BeginAction(2);
    const int32_t action = Command().action;
    // A cancel returns to the range choice, rebuilding the candidates from the start, because the
    // list was cut down after that choice.
    if (g_TargetCategoryTables.chooseInRange[Category(action)] != 0) {
        SetUpTargeting(action);
        return 0;
    }
    CloseDisplay();
    return 1;
}

void TakeTargetUnderCursor() {
    ActionState& s = State();
    ActionSlot& slot = Command();
    // Also covers a cancelled choice, since 255 is never a valid index. The slot is then left with
    // no targets.
    if (s.targetCursor >= s.targetEntryCount || s.targetCursor >= kEntryLimit) {
        slot.targetCount = 0;
        return;
    }
    slot.targetCount = 1;
    const TargetEntry& e = s.entries[s.targetCursor];
    SetTargetOfEntry(slot.targets[0], e, false);
    // The slot's point is the target's position, except when an actor targets itself; then a point
    // behind the actor is used.
    if (slot.attacker.targetKind != 0 || e.targetId != Attacker())
        SetSlotPoint(slot, {e.x, e.y, e.z, 0});
    else
        SetTargetPointBehindActor(0);
}

void CollectCursorTargets() {
    ActionState& s = State();
    ActionSlot& slot = Command();
    // Entries beyond the slot's capacity are left out in list order.
    const int32_t n = std::min<int32_t>(s.targetEntryCount, kMaxActionTargets);
    slot.targetCount = static_cast<uint16_t>(n);
    for (int32_t i = 0; i < n; ++i) SetTargetOfEntry(slot.targets[i], s.entries[i], true);
    // The player's point is the one saved by CollectAreaTargets; any other actor uses its aim.
    if (!PlayerActs())
        SetSlotPoint(slot, AimPoint(Attacker()));
    else
        SetSlotPoint(slot, {s.confirmedPoint.x, s.confirmedPoint.y, s.confirmedPoint.z, 0});
}

void GatherCommandTargets() {
    ActionSlot& slot = Command();
    slot.targetCount = 0;
    // Returns false once the slot is full, which the loops below use to stop early.
    const auto add = [&](uint32_t kind, int16_t x, int16_t y, int16_t z, uint16_t w) {
        if (slot.targetCount >= kMaxActionTargets) {
            Core::LogFormat(Core::LogLevel::Warn, "targeting", "command targets full ({}): further targets dropped",
                            slot.targetCount);
            return false;
        }
        CombatResult& t = slot.targets[slot.targetCount++];
        ClearCombatResult(t);
        t.targetKind = kind;
        SetResultPosition(t, {x, y, z, w});
        return true;
    };
    if (slot.action == 79) {
        PlatformTop tops[13]{};
        // Limits the reported count to the size of the array before it is used as a loop bound.
        const int32_t n = std::clamp(ListActivePlatforms(tops), 0, 13);
        for (int32_t i = 0; i < n; ++i)
            if (!add(5, tops[i].x, tops[i].y, tops[i].z, 64)) break;
    } else if (slot.action == 93 || slot.action == 241) {
        // Every tile event of the room but save points, tile by tile.
        const uint32_t extent = GetRoomGridExtent();
        const int32_t width = static_cast<int32_t>((extent >> 4) & 0xFFFF), height = static_cast<int32_t>(extent >> 20);
        bool room = true;
        // room turns false when the slot is full and ends both loops. At most 32 by 32 tiles are
        // scanned, whatever the grid's size.
        for (int32_t tz = 0; room && tz < std::min(height, 32); ++tz)
            for (int32_t tx = 0; room && tx < std::min(width, 32); ++tx) {
                const TileEventRecord* event = FindTileEvent(tx, tz, 0);
                // An event counts only on the tile it names as its own, so one found from a
                // different tile is not added again.
                if (event == nullptr || event->kind == kSavePointKind || event->tileX != tx || event->tileZ != tz) continue;
                const int32_t x = tx * 128 + 64, z = tz * 128 + 64;
                room = add(3, static_cast<int16_t>(x),
                           static_cast<int16_t>(static_cast<int16_t>(GetFloorHeight(x, z) << 1) >> 1),
                           static_cast<int16_t>(z), 128);
            }
    }
    SetTargetPointBehindActor(0);
}

// The argument is ignored; the actor is the attacker of slot 0.
void SetTargetPointBehindActor(int32_t) {
    ObjectPosition p{};
    const int32_t attacker = Attacker();
    GetObjectPosition(attacker, &p);
    const int32_t facing = GetActorFacing(attacker);
    // 2048 is half a turn, and sine and cosine reach 4096, so the point lies 4096 units behind the
    // actor: a facing of 0 gives z - 4096.
    SetSlotPoint(Command(), {static_cast<int16_t>(p.x + Render::SineFixed(facing + 2048)), p.y,
                             static_cast<int16_t>(p.z + Render::CosineFixed(facing + 2048)), 0});
}

// Copies the first target of a resolved action into the entry, so the result must have been
// resolved for this entry's target alone.
void FillTargetPreview(TargetEntry& entry, int32_t action, const ActionSlot& result) {
    const ActionRecord& record = GetActionRecord(action);
    const CombatResult& r = result.targets[0];
    entry.previewKind = static_cast<uint8_t>(record.effectWords[1] & 0x7F);
    entry.previewAmount = 0;
    if (entry.previewKind == 58 || entry.previewKind == 62) entry.previewAmount = static_cast<uint16_t>(r.hp);
    if (entry.previewKind == 59 || entry.previewKind == 63) entry.previewAmount = static_cast<uint16_t>(r.mp);
    entry.previewChance = r.hitChance;
    // Keeps status bits 5 to 28 and drops those below and above.
    entry.previewStatus = r.statusSet & 0x1FFFFFE0u;
    entry.previewCategory = static_cast<uint8_t>(ActionCategory(record));
    entry.previewDamageType = result.damageType;
    entry.previewElement = result.element;
    const ActorStats* st = entry.targetId < 16 ? GetActorStats(entry.targetId) : nullptr;
    // The class is in bits 24 to 26 of the class word; it is 0 for anything that is not an actor.
    entry.targetClass = st != nullptr ? static_cast<uint8_t>((st->classWord >> 24) & 7) : 0;
}

// Picks the radius that lies along the reach for the kind and scales it by the tilt, whose 32
// steps of 128 make a full turn. Kind 1 without tilt and a third byte of 10 gives 4096 * 10 >> 7 =
// 320, the same 32 units per step as elsewhere.
int32_t ComputeShapeReach(const uint8_t shape[4]) {
    const int32_t k = shape[3] & 7, t = shape[3] >> 3;
    const int32_t radius = (k == 1 || k == 2 || k == 4) ? shape[2] : shape[1];
    const int32_t trig = (k >= 1 && k <= 4) ? Render::CosineFixed(t * 128) : Render::SineFixed(t * 128);
    return (std::abs(trig) * radius >> 7) & 0xFFFFF;
}

int32_t GetActionReach(int32_t action, int32_t limit) {
    const uint8_t* b = RecordBytes(action);
    const uint16_t flags = static_cast<uint16_t>(b[14] | (b[15] << 8));
    // This flag takes precedence: the reach comes straight from byte 9 and the limit is not
    // applied.
    if ((flags & 0x2000) != 0) return b[9] * 32;
    if ((flags & 0x80) == 0) return 0;
    const int32_t reach = ComputeShapeReach(b + 8);
    // A reach at or over the limit gives 0 instead of being cut to it: with a limit of 320, 319 is
    // returned and 320 becomes 0.
    return reach < limit ? reach : 0;
}

// Uses the range bytes, with the weapon's in their place where the action asks for them, and
// returns a square so that callers can compare it with squared distances without a root.
int32_t GetActionReachSquared(int32_t actor, int32_t action) {
    const std::array<uint8_t, 4> s = RangeShape(action, actor);
    const int32_t k = s[3] & 7, t = s[3] >> 3;
    const int32_t radius = (k == 1 || k == 2 || k == 4) ? s[2] : s[1];
    const int32_t trig = (k >= 1 && k <= 4) ? Render::CosineFixed(t * 128) : Render::SineFixed(t * 128);
    const int64_t c = int64_t{std::abs(trig)} * radius * 32;
    int64_t d = c >> 12;
    // 0x21000 is 33 * 4096, so 32 units come off only when at least 1 remains. An untilted radius
    // of 10 gives 320 - 32 = 288 and returns 82944, while a reach of 32 stays 32.
    if (c >= 0x21000) d -= 32;
    return static_cast<int32_t>(d * d);
}

// A zero side mask lets no actor through IsEligible, so the tables have to be filled again before
// the next action is targeted.
void ResetTargetingState() { g_TargetCategoryTables = {}; }

}  // namespace OV::Game
