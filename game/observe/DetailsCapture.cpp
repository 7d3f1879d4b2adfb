/*
 * Builds the details record for one observation by copying the snapshot and then reading live game
 * state around it. CaptureObservationDetails drives the work, and the steps append to or fill
 * separate parts of the same record. The item and actor steps loop over the copied snapshot, so
 * the copy has to come first. Inconsistent room or actor data throws and leaves the record partly
 * filled.
 */
#include "game/observe/DetailsRecords.h"

#include "core/Log.h"
#include "game/ai/AiRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/combat/ItemTexts.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetPages.h"
#include "game/combat/Targeting.h"
#include "game/field/Actors.h"
#include "game/field/Terrain.h"
#include "game/observe/GameTextConversion.h"
#include "game/observe/PeripheryObservation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <stdexcept>

namespace OV::Game::Observe {
namespace {

constexpr int32_t kGridSection = 1, kTileWordSection = 2;
constexpr int32_t kMaxGridTiles = 32;
constexpr int32_t kMaxSamplesAcross = 13;
// Bits 11 and 12 together mark a tile without floor; either one alone does not, which is why
// NoFloor compares against the whole mask.
constexpr uint32_t kNoFloorBits = 3u << 11;
constexpr uint32_t kMarkedTileBit = 1u << 17;
constexpr uint32_t kFirstUsableItem = 323, kLastUsableItem = 457;
constexpr uint32_t kFirstAdvancedAction = 106, kLastAdvancedAction = 133;
constexpr uint32_t kActionNameOffset = 28, kActionNameBytes = 24;

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

bool NoFloor(uint32_t word) { return (word & kNoFloorBits) == kNoFloorBits; }
int32_t Height15(int32_t value) { return FloorHeightToY(static_cast<uint16_t>(value)); }

// The floor at a point as the details print it: the layer-0 height, or the top of
// the lowest crate resting on the tile when that lies above the floor level.
int32_t SupportAt(int32_t x, int32_t z) {
    // A negative floor is returned at once, before any crate is looked at, and callers treat it as
    // no support.
    const int32_t floor = static_cast<int16_t>(GetFloorHeight(x, z));
    if (floor < 0) return floor;
    const int32_t tx = x / 128, tz = z / 128;
    // 128 is the starting limit, so a crate counts only when its y is below it. Among several on
    // the tile the smallest y wins.
    int32_t top = 128;
    for (const Gimmick* g : g_GimmickTable) {
        if (g == nullptr || g->present == 0 || (g->display & 1) != 0 || g->motionState != 0 || g->state == 254)
            continue;
        if (g->tileX != tx || g->tileZ != tz) continue;
        top = std::min<int32_t>(top, g->y);
    }
    // The result is packed into 15 bits: a y of 0 gives -128, stored as 32640. Masking keeps it
    // nonnegative as a 16-bit value, so it is not mistaken for a missing floor.
    return top < 128 ? (top - 128) & 0x7FFF : floor;
}

bool GroundAt(int32_t x, int32_t z) {
    const Render::ShortVector point{static_cast<int16_t>(x), 0, static_cast<int16_t>(z), 0};
    return GetTileWordAtPosition(point, 0) != nullptr;
}

// Tests one point of the collision outline: inside the grid, on unmarked ground, near the height
// base and with enough headroom.
bool PointClear(int32_t px, int32_t pz, int32_t base, int32_t height, int32_t width, int32_t depth) {
    // The raw coordinates are tested before dividing, because division truncates toward zero: -5 /
    // 128 is 0 and would pass for tile 0.
    if (px < 0 || pz < 0 || px >= 128 * width || pz >= 128 * depth) return false;
    const uint32_t word = GetTileWordValue(px / 128, pz / 128, 0);
    if (NoFloor(word) || (word & kMarkedTileBit) != 0 || !GroundAt(px, pz)) return false;
    const int32_t floor = SupportAt(px, pz);
    // A step of up to 64 units up or down from base is accepted; 65 is not.
    if (static_cast<int16_t>(floor) < 0 || std::abs(Height15(floor) - base) > 64) return false;
    const int32_t ceiling = static_cast<int16_t>(GetUpperFloorHeight(px, pz));
    // A negative ceiling means there is none, so headroom is unlimited. Otherwise y grows
    // downward, the gap is floor minus ceiling, and a gap equal to the height still fits.
    return ceiling < 0 || Height15(floor) - Height15(ceiling) >= height;
}

void CaptureNavigation(NavigationDetails& nav) {
    const uint8_t* header = g_RoomSections.sections[kGridSection];
    const ActorModel* player = g_ActorModelTable[0];
    // Returning here leaves available false, which marks the navigation block as not captured.
    // This case is not an error, unlike the malformed sizes below.
    if (header == nullptr || g_RoomSections.sections[kTileWordSection] == nullptr || player == nullptr) return;
    // The header is read up to byte 8, so its length is checked before the copies.
    if (g_RoomSections.lengths[kGridSection] < 8) Fail("invalid runtime navigation storage");
    int16_t w16, d16, tiles;
    std::memcpy(&w16, header, 2);
    std::memcpy(&d16, header + 2, 2);
    std::memcpy(&tiles, header + 6, 2);
    const int32_t width = w16, depth = d16;
    // The stored tile count must match the dimensions and the word section must hold four bytes
    // per tile: a 20 by 16 room needs a count of 320 and at least 1280 bytes.
    if (width < 1 || width > kMaxGridTiles || depth < 1 || depth > kMaxGridTiles || tiles != width * depth ||
        g_RoomSections.lengths[kTileWordSection] < 4u * static_cast<uint32_t>(width * depth))
        Fail("invalid runtime navigation storage");

    const int32_t r = player->radius, h = player->height;
    nav.collisionRadius = r;
    nav.collisionHeight = h;
    // One motion value holds three fields: bits 0 to 2, bits 3 and 4, and bit 6. For example 0x4A
    // gives movement mode 2, locomotion state 1 and jumping true.
    nav.movementMode = player->motion & 7u;
    nav.locomotionState = (player->motion >> 3) & 3u;
    nav.jumping = (player->motion & 0x40) != 0;
    nav.routePhase = player->routeByte & 3u;
    ObjectPosition position{};
    // Zero is the success result here. On anything else the facing tile fields keep their zero
    // defaults.
    if (GetObjectPosition(0, &position) == 0) {
        int32_t tile[2];
        GetFacingTile(position, position.facing, tile);
        nav.facingTileX = static_cast<uint32_t>(tile[0]) & 0xFF;
        nav.facingTileZ = static_cast<uint32_t>(tile[1]) & 0xFF;
        nav.facingTileLayer = (position.tile >> 8) & 0xFF;
    }

    // Samples lie 64 units apart, two per tile along each axis, and at most 13 are taken across.
    nav.width = std::min(2 * width, kMaxSamplesAcross);
    nav.depth = std::min(2 * depth, kMaxSamplesAcross);
    // Starts six samples before the player, then shifts the window to stay in the room. In a room
    // 20 tiles wide, x = 1000 gives 15 - 6 = 9 and an origin of 576; x = 100 gives -5, clamped to
    // 0. The upper limit cannot be negative, since nav.width is at most 2 * width.
    const int32_t column = std::clamp(player->x / kNavigationSpacing - 6, 0, 2 * width - nav.width);
    const int32_t row = std::clamp(player->z / kNavigationSpacing - 6, 0, 2 * depth - nav.depth);
    nav.originX = column * kNavigationSpacing;
    nav.originZ = row * kNavigationSpacing;
    // 7/10 approximates the cosine of 45 degrees, putting the diagonal points close to the circle
    // of radius r: 40 gives 28. With the centre and four axis points this makes nine probes.
    const int32_t d = 7 * r / 10;
    const int32_t offsets[9][2] = {{0, 0}, {r, 0}, {-r, 0}, {0, r}, {0, -r}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    nav.samples.reserve(static_cast<size_t>(nav.width * nav.depth));
    for (int32_t j = 0; j < nav.depth; ++j) {
        for (int32_t i = 0; i < nav.width; ++i) {
            const int32_t sx = nav.originX + kNavigationSpacing * i, sz = nav.originZ + kNavigationSpacing * j;
            const uint32_t word = GetTileWordValue(sx / 128, sz / 128, 0);
            const uint32_t probe = !NoFloor(word) && GroundAt(sx, sz) ? 1 : 0;
            NavigationSample s;
            s.packedSupport = SupportAt(sx, sz);
            s.packedCeiling = static_cast<int16_t>(GetUpperFloorHeight(sx, sz));
            // All nine probes are compared with the support height at the sample's own centre, not
            // with the player's height.
            const int32_t base = Height15(s.packedSupport);
            bool clear = true;
            for (const auto& o : offsets)
                if (!PointClear(sx + o[0], sz + o[1], base, h, width, depth)) {
                    clear = false;
                    break;
                }
            // Bit 0 is walkable ground, bit 1 the tile mark and bit 2 full clearance. The centre
            // is one of the probes, so clearance implies ground and no mark: a clear sample is
            // exactly 5.
            s.flags = probe + (((word >> 17) & 1u) << 1) + (clear ? 4u : 0u);
            // Samples are stored row by row, so column i of row j is at j * nav.width + i.
            nav.samples.push_back(s);
        }
    }
    // Set last, so it is true only once the whole grid is filled.
    nav.available = true;
}

std::string ActionName(uint32_t action) {
    const uint8_t* bytes = GetActionRecordBytes(static_cast<int32_t>(action));
    if (bytes == nullptr) return {};
    return GameTextToUtf8(std::span(bytes + kActionNameOffset, kActionNameBytes));
}

void CaptureItemOptions(ObservationDetails& details) {
    const Actor* player = g_ActorTable[0];
    if (player == nullptr || player->stats == nullptr) return;
    for (const ItemStackEntry& stack : details.snapshot.itemStacks) {
        if (stack.id < kFirstUsableItem || stack.id > kLastUsableItem || stack.count <= 0) continue;
        uint32_t v = g_ItemActionTable[stack.id];
        // Moves an item's action up past ranks already known, by three steps at most. With 106 and
        // 107 known and 108 not, v ends at 108; with 106 to 108 known it ends at 109.
        if (v >= kFirstAdvancedAction && v <= kLastAdvancedAction)
            for (int step = 0; step < 3; ++step)
                if (IsActionKnown(static_cast<int32_t>(v))) ++v;
        // Action ids must fit 0 to 255 before the record lookup, so such an item is logged and
        // left out.
        if (v > 255) {
            Core::LogFormat(Core::LogLevel::Warn, "observe", "item {} names action {}, outside 0..255: not listed",
                            stack.id, v);
            continue;
        }
        const ActionRecord& record = GetActionRecord(static_cast<int32_t>(v));
        // The first effect word packs three values: bits 0 to 6, 16 to 21 and 22 to 26. For
        // example 0x00C50003 gives effect 3, calculator 5 and stat factor 3.
        const uint32_t word = record.effectWords[0];
        details.itemOptions.push_back(ItemOption{
            stack.id, v, stack.count, ActionName(v),
            static_cast<uint32_t>(GetActionUsability(0, static_cast<int32_t>(v))), word & 0x7Fu, (word >> 16) & 0x3Fu,
            (word >> 22) & 0x1Fu});
    }
}

void CaptureActors(ObservationDetails& details) {
    for (const ActorSnapshot& base : details.snapshot.actors) {
        const int32_t slot = base.slot;
        const Actor* actor = slot >= 0 && slot < kActorSlotCount ? g_ActorTable[slot] : nullptr;
        // Every actor in the snapshot must still be in the table with stats; a mismatch aborts the
        // capture instead of dropping the actor.
        if (actor == nullptr || actor->stats == nullptr) Fail("diagnostic actor vanished within a frame");
        const ActorStats& stats = *actor->stats;
        ObservedActor& a = details.actors.emplace_back();
        a.base = base;
        // Actor slots can lie beyond the model table, so the index is checked first. Without a
        // model the field stays -1.
        if (const ActorModel* model = slot < kActorModelCount ? g_ActorModelTable[slot] : nullptr)
            a.model = model->modelKind;
        const uint32_t range = stats.weapon.range;
        // The three low bytes are range components in units of 32, so a byte of 10 becomes 320.
        for (int k = 0; k < 3; ++k) a.rangeComponentsWorld[k] = static_cast<int32_t>((range >> (8 * k)) & 0xFF) << 5;
        // The top byte splits into three bits of shape and five of angle: 0x2B gives shape 3 and 5
        // angle steps.
        a.rangeShape = (range >> 24) & 7u;
        a.rangeAngleSteps = range >> 27;
        uint8_t shape[4];
        // The lowest byte is cleared before the reach is computed, so the first range component
        // does not take part in it.
        const uint32_t reachWord = range & ~0xFFu;
        std::memcpy(shape, &reachWord, 4);
        a.rangeNativeExtent = ComputeShapeReach(shape);
        if (const AiActorState* ai = slot < kAiActorCount ? g_AiStateTable[slot] : nullptr) {
            // Bit 0 is active, bit 5 visible, and bits 6 and 7 the relation, where 3 means
            // hostile. So 0xE1 is an active, visible, hostile relation.
            const uint32_t relation = ai->relations[0];
            a.relationToPlayer = static_cast<int32_t>((relation >> 6) & 3u);
            a.relationActive = (relation & 1u) != 0;
            a.playerVisible = (relation & 0x20u) != 0;
            a.hostileToPlayer = (relation & 0xC0u) == 0xC0u;
        }
        a.statusImmunities = stats.immunity;
        for (const auto& row : stats.actionGrid)
            for (const ActionGridEntry& entry : row) {
                const uint32_t id = entry.actionId;
                // Ids outside 1 to 255 are dropped and repeats are listed once, in the order they
                // first appear in the grid.
                if (id < 1 || id > 255 || std::find(a.actionIds.begin(), a.actionIds.end(), id) != a.actionIds.end())
                    continue;
                a.actionIds.push_back(id);
                if (ActionCostKind(GetActionRecord(static_cast<int32_t>(id))) == 1) a.spellActionIds.push_back(id);
            }
        a.baseAttackType = stats.baseAttackType;
        a.shieldPp = stats.shield.pp;
        a.weaponPp = stats.weapon.pp;
    }
}

}  // namespace

ObservationDetails& CaptureObservationDetails(ObservationDetails& details, const ObservationSnapshot& snapshot) {
    // The record is reset first because the capture steps append to its lists; entries of an
    // earlier observation would otherwise remain.
    details = ObservationDetails{};
    CopyObservationSnapshot(details.snapshot, snapshot);
    // An inactive snapshot yields just its copy, with every other part at its defaults.
    if (!snapshot.active) return details;
    CaptureReactionDetails(details);
    for (int32_t i = 0; i < kStatusRuleCount; ++i) details.statusMasks[i] = g_StatusRules[i].applyMask;
    CaptureLearnedAbilities(details);
    CaptureItemOptions(details);
    CaptureMenuDetails(details);
    CaptureDoorDetails(details);
    CaptureContainerDetails(details);
    CaptureNavigation(details.navigation);
    details.selectionStep = g_TargetWindowPhase;
    CaptureActors(details);
    return details;
}

}  // namespace OV::Game::Observe
