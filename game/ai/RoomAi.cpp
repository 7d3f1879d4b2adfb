/*
 * Builds, drives and tears down the AI data of one room. Set-up turns the room's tiles into a
 * navigation grid and a height grid inside one heap record, publishes pointers to that record and
 * to tables within the room's AI section, then settles which platform-dependent routes are open.
 * In a frame, the shared header is refreshed from those globals first, then actors, plans and the
 * highlight are stepped, and the random accumulator is written back last. The navigation grid
 * pointer is the sign that room AI exists, so the frame update does nothing before set-up or after
 * teardown.
 */
#include "game/ai/RoomAi.h"

#include "core/CrashHandler.h"
#include "core/PrintBridge.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiAreas.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

namespace {

constexpr const char* kChannel = "ai";
constexpr int kAiSection = 5, kCollisionSection = 1, kEnvironmentSection = 10, kPlatformSection = 17;
// The limit equals 14 records of 184 bytes and is exclusive, so a section that passes the check in
// CheckRouteAvailability holds at most 13, the size of its platform array.
constexpr uint32_t kPlatformRecordBytes = 184, kPlatformSectionLimit = 2576;
constexpr int32_t kMaxListedPlatforms = 13;

// Copies bytes rather than casting the pointer, since a word may start at an address that is not a
// multiple of four.
uint32_t LoadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t LoadU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

[[noreturn]] void FatalRouteAvailability(const char* cause) {
    Core::FatalStopPrintf(kChannel, "Route availability: %s", cause);
}

}  // namespace

void FatalAiError(const char* message) {
    Core::FatalStop(kChannel, message);
}

void FatalAiErrorf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 511 characters. The finished text is handed on as a plain
    // message, so a percent sign in it is not formatted a second time here.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Core::FatalStop(kChannel, text);
}

// ---------------------------------------------------------------------------------
// The room's AI section.

uint32_t GetRoomAiSectionLength() { return g_RoomAiSection != nullptr ? GetRoomSectionLength(kAiSection) : 0; }

// The route table is 256 words at the very start of the section. A missing section or a bad index
// reads as 0, which has neither gate bit set and so passes as an ungated route in
// CheckRouteAvailability.
uint32_t ReadRouteWord(int32_t index) {
    if (g_RoomAiSection == nullptr || index < 0 || index > 255) return 0;
    return LoadU32(g_RoomAiSection + 4 * index);
}

void WriteRouteWord(int32_t index, uint32_t word) {
    if (g_RoomAiSection == nullptr || index < 0 || index > 255) return;
    std::memcpy(g_RoomAiSection + 4 * index, &word, 4);
}

// A gate is a pair of 16-bit words: gate 3 with which 1 is read at byte 14. Only the lowest bit of
// which counts.
uint16_t ReadRouteGateWord(int32_t gate, int32_t which) {
    if (g_RoomAiRouteGates == nullptr || gate < 0 || gate > 7) return 0;
    return LoadU16(g_RoomAiRouteGates + 4 * gate + 2 * (which & 1));
}

// Four rows of eight 16-bit points, 16 bytes a row: row 2, index 5 lies at byte 42. A refused
// request gives 0, which a caller cannot tell from a stored 0.
uint16_t ReadPatrolWaypoint(int32_t row, int32_t index) {
    if (g_RoomAiPatrol == nullptr || row < 0 || row > 3 || index < 0 || index > 7) return 0;
    return LoadU16(g_RoomAiPatrol + 16 * row + 2 * index);
}

uint16_t ReadSpecialPoint(int32_t index) {
    if (g_RoomAiSpawnWords == nullptr || index < 0 || index > 7) return 0;
    return LoadU16(g_RoomAiSpawnWords + 2 * index);
}

uint32_t ReadRoomAiWord() { return g_RoomAiSection != nullptr ? LoadU32(g_RoomAiSection + kRoomAiWordOffset) : 0; }

// ---------------------------------------------------------------------------------
// Header and driver.

RoomAiHeader* GetRoomAiHeader() { return &g_RoomAiHeader; }

// Copies the globals into the header, including the random accumulator. Whatever the header's
// accumulator gained since the last StoreAiRandomAccumulator is lost if this runs before that
// store. Returns the grid extent, or 0 without a room.
uint32_t RefreshRoomAiHeader() {
    RoomAiHeader& h = g_RoomAiHeader;
    h.actorStates = g_AiStateTable;
    h.room = g_RoomAiState;
    h.occupancy = g_GimmickOccupancyGrid;
    h.navigation = g_NavTileGrid;
    h.section = g_RoomAiSection;
    if (g_RoomAiSection != nullptr) {
        const uint32_t length = GetRoomSectionLength(kAiSection);
        // Without this check the subtraction below would wrap to a huge unsigned size, and the
        // bounds test in FindDirectionCell would let reads run past the section.
        if (length < kRoomAiSectionHeadBytes) FatalAiError("AI terrain bitmap header is truncated");
        h.directionCells = g_RoomAiSection + kRoomAiSectionHeadBytes;
        h.directionCellBytes = length - kRoomAiSectionHeadBytes;
    } else {
        h.directionCells = nullptr;
        h.directionCellBytes = 0;
    }
    h.randomAccumulator = g_AiRandomAccumulator;
    h.directionOffsets = g_AiDirectionOffsets;
    h.gridExtent = 0;
    if (g_RoomAiState != nullptr) h.gridExtent = g_RoomAiState->gridExtent;
    return h.gridExtent;
}

// Tries the ids after previous in rising order, wrapping at 16, and comes back to previous last,
// so one active actor is not chosen twice running while another is active. With mask 0x0009 and
// previous 3 it tries 4 to 15, then finds 0; from 0 the next call finds 3. An empty mask gives 0.
uint32_t NextRoundRobinActor(uint32_t mask, uint32_t previous) {
    mask &= 0xffff;
    if (mask == 0) return 0;
    const uint32_t d = previous & 15;
    static constexpr int32_t kOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, -7, -6, -5, -4, -3, -2};
    for (int32_t step : kOrder) {
        // Eight steps forward and eight back are the same id modulo 16, so flipping bit 3 serves
        // for both.
        const uint32_t id = step == 8 ? (d ^ 8) : static_cast<uint32_t>(static_cast<int32_t>(d) + step) & 15;
        if ((mask >> id) & 1) return id;
    }
    const uint32_t before = (d + 15) & 15;
    // If the id just before is inactive as well, the only bit a non-empty mask can still hold is d
    // itself.
    return ((mask >> before) & 1) != 0 ? before : d;
}

void UpdateRoomAi() {
    // No grid simply means no room AI. A grid without the room state or the actor list is
    // inconsistent and therefore fatal.
    if (g_NavTileGrid == nullptr) return;
    if (g_RoomAiState == nullptr || g_ActorTable[0] == nullptr)
        FatalAiError("AI update requires a room and the linked actor list");
    RefreshRoomAiHeader();
    g_AiRoundRobinCursor = NextRoundRobinActor(g_AiActiveMask, g_AiRoundRobinCursor);
    StepAiActors();
    StepAiPlans();
    StepEngagementHighlight();
    StoreAiRandomAccumulator();
}

uint32_t StoreAiRandomAccumulator() {
    g_AiRandomAccumulator = g_RoomAiHeader.randomAccumulator;
    return g_AiRandomAccumulator;
}

AiActorState* SetAiMoveSpeeds(int32_t actorId, int32_t walk, int32_t run) {
    if (actorId < 0 || actorId >= kAiActorCount) Core::FatalStopFormat(kChannel, "AI move speeds: actor ID {} is out of bounds", actorId);
    AiActorState* state = g_AiStateTable[actorId];
    if (state == nullptr) return nullptr;
    state->walkSpeed = static_cast<uint8_t>(walk);
    // The low byte of run, provided walk lies in 0 to 255: higher bits of walk are merged in as
    // well, so walk 300 with run 10 stores 11.
    state->runSpeed = static_cast<uint8_t>(((static_cast<uint32_t>(run) << 8) | static_cast<uint32_t>(walk)) >> 8);
    // The comparison uses the full arguments and only its result is cut to a byte.
    state->fastestSpeed = static_cast<uint8_t>(std::max(walk, run));
    return state;
}

// The low byte of the capability is the OR of both movement types. Bits 4 or 5 in either type give
// class 1, which wins over bit 3, which gives class 2; otherwise the class is 0. Types 0x08 and
// 0x01 make v 0x0108, the capability 0x0109 and the class 2. StepScriptedNavigation steers by tile
// for a non-zero class and by exact point for class 0.
uint8_t RefreshAiMoveCapability(AiActorState* state) {
    const uint32_t v = state->movementTypes[0] | static_cast<uint32_t>(state->movementTypes[1]) << 8;
    state->movementCapability = static_cast<uint16_t>(v | (v >> 8));
    state->movementClass =
        (v & 0x3030) != 0 ? 1 : static_cast<uint8_t>(((state->movementCapability & 0xff) >> 2) & 2);
    return state->movementClass;
}

void TickAiActorCounters(AiActorState* state) {
    if (state->reactionDelay > 0) --state->reactionDelay;
    if (state->actionCooldown > 0) --state->actionCooldown;
}

// ---------------------------------------------------------------------------------
// Set-up.

uint16_t RearrangeTileWordBits(uint32_t w) {
    uint32_t cell = (w >> 23) & 0x1f;
    cell |= ((w >> 17) & 1) << 5;
    cell |= ((w >> 28) & 1) << 6;
    cell |= ((w >> 31) & 1) << 11;
    cell |= ((w >> 30) & 1) << 12;
    cell |= ((w >> 29) & 1) << 13;
    return static_cast<uint16_t>(cell);
}

int32_t ComputeAiTileHeight(int32_t x, int32_t z) {
    const int32_t a = 128 * x, b = 128 * z;
    // Floor values sign-extended from 16 bits: a negative one is no floor.
    const auto sample = [](int32_t px, int32_t pz) { return static_cast<int32_t>(static_cast<int16_t>(GetFloorHeight(px, pz))); };
    // Drops bit 15 and sign-extends from bit 14, so a no-floor sample still yields the height in
    // its low 15 bits: 0x8140 reads as 320, just as 0x0140 does.
    const auto as15 = [](int32_t v) { return ((v & 0x7fff) ^ 0x4000) - 0x4000; };
    const int32_t centre = sample(a + 64, b + 64);
    std::array<int32_t, 16> samples{};
    bool anyNoFloor = false;
    int32_t best = as15(centre);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) {
            // Samples lie 32 units apart across a tile of 128, starting at its corner, so they
            // reach offset 96 and the far edge belongs to the next tile.
            const int32_t v = sample(a + 32 * i, b + 32 * j);
            samples[4 * i + j] = v;
            anyNoFloor |= v < 0;
            best = std::max(best, as15(v));
        }
    // The windows are 2 by 2 blocks of the sample grid. One block entirely on floor is enough to
    // keep the maximum. A hole at sample 5 alone leaves block 2, 3, 6, 7 whole; holes at 5, 6 and
    // 9 touch all eight listed blocks, and the centre sample is used.
    if (anyNoFloor) {
        static constexpr std::array<std::array<int, 4>, 8> kWindows = {{{1, 2, 5, 6},
                                                                        {2, 3, 6, 7},
                                                                        {0, 1, 4, 5},
                                                                        {4, 5, 8, 9},
                                                                        {5, 6, 9, 10},
                                                                        {6, 7, 10, 11},
                                                                        {8, 9, 12, 13},
                                                                        {9, 10, 13, 14}}};
        bool everyWindow = true;
        for (const auto& window : kWindows) {
            bool hole = false;
            for (int k : window) hole |= samples[k] < 0;
            everyWindow &= hole;
        }
        if (everyWindow) return as15(centre);
    }
    return best;
}

// Checks its input before touching the record, so a return of 0 leaves the record unwritten. A
// room without an AI section or a collision section is accepted and keeps the defaults.
int32_t BuildRoomAiState(RoomAiState* record) {
    const uint8_t* section = GetRoomSection(kAiSection);
    const uint32_t sectionBytes = section != nullptr ? GetRoomSectionLength(kAiSection) : 0;
    bool refused = record == nullptr || (section != nullptr && sectionBytes < kRoomAiSectionHeadBytes);
    if (const uint8_t* grid = GetRoomSection(kCollisionSection);
        !refused && grid != nullptr && GetRoomSectionLength(kCollisionSection) >= sizeof(RoomCollisionGrid)) {
        RoomCollisionGrid header;
        std::memcpy(&header, grid, sizeof header);
        refused = header.width > kAiGridSize || header.height > kAiGridSize;
    }
    if (refused) {
        Core::LogErrorPrintf(kChannel, "Invalid room AI header: auxiliary_bytes=%u", sectionBytes);
        return 0;
    }

    std::memset(record, 0, sizeof *record);
    const uint32_t extent = GetRoomGridExtent();
    // The extent holds width in its low half and height in its high half, both in sixteenths of a
    // tile count. 0x01400200 gives width 32 and height 20, repacked as 0x1420 with one byte each.
    const uint32_t width = (extent & 0xffff) >> 4, height = extent >> 20;
    const uint32_t aiExtent = (width & 0xff) | (height & 0xff) << 8;
    record->bounds = {static_cast<uint8_t>(width), static_cast<uint8_t>(height), 0, 0};
    record->gridExtent = aiExtent;
    record->baseHeight = GetRoomSection(kEnvironmentSection) != nullptr ? -64 * GetRoomEnvironmentLevel() : 0;
    record->engagedCooldown = 150;

    for (int32_t i = 0; i < kAiGridSize * kAiGridSize; ++i) {
        const int32_t x = i % kAiGridSize, z = i / kAiGridSize;
        const RoomTileWord* word = GetTileWord(x, z, 0);
        if (word == nullptr) {
            // The occupancy cell keeps the 0 from the memset; the navigation mark is what tells
            // this tile from one at height 0.
            record->navigation.cells[z][x] = kNavNoTile;
            continue;
        }
        // Heights are stored in steps of 64 in 10 bits, so 320 becomes 5. The cast to 16 bits
        // comes before the shift, so -64 becomes 1023 and the upper six bits stay free.
        record->occupancy.cells[z][x] = static_cast<uint16_t>(static_cast<uint16_t>(ComputeAiTileHeight(x, z)) >> 6);
        uint16_t cell = RearrangeTileWordBits(ReadTileWord(word));
        if (const TileEventRecord* event = FindTileEvent(x, z, 0); event != nullptr) {
            uint8_t bytes[sizeof(TileEventRecord)];
            std::memcpy(bytes, event, sizeof bytes);
            const uint16_t kind = LoadU16(bytes + 6), which = LoadU16(bytes + 8);
            // Other kinds and numbers above 1 leave no mark, which also keeps the shift within the
            // two event bits.
            if (kind <= 15 && which <= 1) cell |= static_cast<uint16_t>(kNavTileEvent0 << which);
        }
        record->navigation.cells[z][x] = cell;
    }

    if (section != nullptr) {
        // The section's own bounds replace those derived from the grid, while gridExtent keeps the
        // grid's real size.
        std::memcpy(record->bounds.data(), section + kRoomAiBoundsOffset, 4);
        const uint32_t word = LoadU32(section + kRoomAiWordOffset);
        // Bits 21 to 28 are the cooldown, bit 20 the flag and bits 29 to 31 the limit. 0x52D00000
        // gives cooldown 150, flag 1 and limit 2. The cast to a byte is what strips the limit from
        // the cooldown.
        record->engagedCooldown = static_cast<uint8_t>(word >> 21);
        record->roomFlag = static_cast<uint8_t>((word >> 20) & 1);
        record->engagedLimit = static_cast<uint8_t>(word >> 29);
    }
    return 1;
}

void SetUpRoomAi() {
    auto* record = static_cast<RoomAiState*>(GameHeapAllocBottom(kRoomAiStateBytes));
    if (record == nullptr) {
        Core::FatalStopPrintf(kChannel, "Room AI allocation failed: bytes=%zu", static_cast<size_t>(kRoomAiStateBytes));
    }
    if (BuildRoomAiState(record) == 0) {
        GameHeapFreeBottom(record);
        Core::FatalStop(kChannel, "Room AI initialization rejected the room header");
    }
    // The globals are set only after the build has succeeded, so a refused record is never
    // published. The special terrain needs the two grid pointers, and the route check needs the
    // section and gate pointers, so both come last.
    g_RoomAiState = record;
    g_NavTileGrid = &record->navigation;
    g_GimmickOccupancyGrid = &record->occupancy;
    g_RoomAiSection = GetRoomSection(kAiSection);
    g_RoomAiPatrol = g_RoomAiSection != nullptr ? g_RoomAiSection + kRoomAiPatrolOffset : nullptr;
    g_RoomAiSpawnWords = g_RoomAiSection != nullptr ? g_RoomAiSection + kRoomAiSpawnOffset : nullptr;
    g_RoomAiRouteGates = g_RoomAiSection != nullptr ? g_RoomAiSection + kRoomAiGateOffset : nullptr;
    RefreshRoomAiHeader();
    SeedAiRandom(GetRandomState());  // the AI's own generator, from the shared one's state
    BuildSpecialTerrain();
    CheckRouteAvailability();
}

void RebuildRoomAi() { SetUpRoomAi(); }

void BuildSpecialTerrain() {
    if (g_NavTileGrid == nullptr || g_GimmickOccupancyGrid == nullptr)
        FatalAiError("Special terrain build requires active native maps");
    BuildAiSpecialTerrain();
}

// Decides for route words with a gate bit whether an active platform serves them, and writes the
// answer back into the room's section in place. Ungated words are left untouched.
void CheckRouteAvailability() {
    uint32_t active = 0;
    if (GetRoomSection(kPlatformSection) != nullptr) {
        const uint32_t bytes = GetRoomSectionLength(kPlatformSection);
        if (bytes >= kPlatformSectionLimit || bytes % kPlatformRecordBytes != 0)
            FatalRouteAvailability("moving-platform count exceeds the original bounded buffer");
        std::array<PlatformTop, kMaxListedPlatforms> platforms{};
        const int32_t count = ListActivePlatforms(platforms.data());
        if (count < 0 || count > kMaxListedPlatforms)
            FatalRouteAvailability("moving-platform producer returned an invalid count");
        for (int32_t i = 0; i < count; ++i) active |= 1u << (static_cast<uint32_t>(platforms[i].index) & 31);
    }
    uint8_t* section = g_RoomAiSection;
    if (section == nullptr) return;
    // The words are rewritten in place, so pointers left over from another room would corrupt
    // foreign data; they are compared with the active section first.
    if (section != GetRoomSection(kAiSection) || GetRoomSectionLength(kAiSection) < kRoomAiSectionHeadBytes ||
        g_RoomAiRouteGates != section + kRoomAiGateOffset)
        FatalRouteAvailability("route table does not belong to the active room auxiliary section");

    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t w = ReadRouteWord(i);
        const bool gated1 = (w & (1u << 10)) != 0, gated2 = (w & (1u << 26)) != 0;
        if (active != 0 && i == 0 && gated2 && !gated1)
            FatalRouteAvailability("first route word depends on an original stack-register value");
        if (!gated1 && !gated2) continue;
        // The low half holds a tile in bits 0 to 9, its gate bit 10, a number in bits 13 and 14
        // and the result in bit 15; the high half repeats this 16 bits up. Both result bits start
        // set and are cleared only on a match, so a second run does not depend on the first. With
        // no active platform both stay set.
        uint32_t r = w | 0x80008000u;
        uint32_t m1 = (w >> 13) & 3;
        uint32_t m2 = 1u << ((w >> 29) & 3);
        const uint32_t z1 = w & 31, x1 = (w >> 5) & 31, z2 = (w >> 16) & 31, x2 = (w >> 21) & 31;
        for (int32_t k = 0; k < 8; ++k) {
            const uint16_t gate = ReadRouteGateWord(k, 0);
            const uint32_t gx = gate & 31, gz = (gate >> 5) & 31;
            if ((r & (1u << 10)) != 0 && x1 == gx) {
                // The mask carries over from gate to gate, so the order of the gate table matters.
                // Starting from number 2, a first match in x gives 4, and if z differs there, a
                // second match in x gives 16.
                m1 = 1u << (m1 % 32);
                if (z1 == gz) {
                    m1 &= active;
                    if (m1 != 0) r &= ~(1u << 15);
                }
            }
            if (k > 0) m2 = 1u << (m2 % 32);
            if ((r & (1u << 26)) != 0) {
                m2 &= active;
                if (x2 == gx && z2 == gz && m2 != 0) r &= ~(1u << 31);
            }
        }
        WriteRouteWord(i, r);
    }
}

// ---------------------------------------------------------------------------------
// Grid operations.

int32_t FindDirectionCell(int32_t x, int32_t z, const uint8_t** out) {
    const RoomAiHeader& h = g_RoomAiHeader;
    const uint32_t width = h.gridExtent & 0xff, height = (h.gridExtent >> 8) & 0xff;
    if (h.directionCells == nullptr || width < 1 || width > 32 || height < 1 || height > 32 || x < 0 || z < 0 ||
        static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(z) >= height) {
        Core::LogErrorPrintf(kChannel, "Invalid AI direction cell: tile=%d,%d grid=%u,%u", x, z, width, height);
        return 0;
    }
    // One byte per tile, row by row at the room's real width rather than 32: at width 20, tile
    // (3,2) is byte 43.
    const size_t index = static_cast<size_t>(z) * width + static_cast<size_t>(x);
    if (index >= h.directionCellBytes) {
        Core::LogErrorPrintf(kChannel, "AI direction cell exceeds source payload: tile=%d,%d index=%zu bytes=%zu", x,
                             z, index, static_cast<size_t>(h.directionCellBytes));
        return 0;
    }
    if (out != nullptr) *out = h.directionCells + index;
    return 1;
}

const uint8_t* GetDirectionCell(int32_t x, int32_t z) {
    const uint8_t* cell = nullptr;
    if (FindDirectionCell(x, z, &cell) == 0) Core::FatalStopFormat(kChannel, "AI direction cell ({},{}) is outside the room", x, z);
    return cell;
}

// Returns 1 for a step that leaves the grid or enters a tile with a negative raw height. Bad
// directions and start tiles are fatal, not blocked.
int32_t IsNeighbourStepBlocked(uint32_t packedTile, int32_t direction) {
    if (direction < 0 || direction > 7) FatalAiErrorf("AI neighbor direction %d is out of bounds", direction);
    const int32_t x = PackedTileX(packedTile), z = PackedTileZ(packedTile);
    if (x > 31 || z > 31) FatalAiErrorf("AI navigation tile (%d,%d) is out of bounds", x, z);
    const uint8_t offsets = g_RoomAiHeader.directionOffsets[direction];
    const int32_t dx = DirectionStepX(offsets), dz = DirectionStepZ(offsets);
    // A decoded step ranges from -2 to 1, so only -2 and the null step need refusing.
    if (dx < -1 || dz < -1 || (dx == 0 && dz == 0))
        FatalAiErrorf("AI neighbor direction %d has invalid delta (%d,%d)", direction, dx, dz);
    const int32_t nx = x + dx, nz = z + dz;
    if (nx < 0 || nx > 31 || nz < 0 || nz > 31) return 1;
    if (GetAiTileHeightRaw(nx, nz) < 0) return 1;
    // The difference counts both ways, so a drop blocks like a climb: 63 units pass, 64 do not.
    return std::abs(GetAiTileHeight(x, z) - GetAiTileHeight(nx, nz)) > 63 ? 1 : 0;
}

bool HasNavigationState(int32_t actorId) {
    if (actorId < 0 || actorId >= kAiActorCount) FatalAiErrorf("AI navigation actor ID %d is out of bounds", actorId);
    return g_NavTileGrid != nullptr && g_AiStateTable[actorId] != nullptr;
}

int32_t GetRoomReferenceHeight() { return g_RoomAiState != nullptr ? g_RoomAiState->baseHeight : 0; }

// ---------------------------------------------------------------------------------
// Teardown.

namespace {

// Only forgets the pointers; freeing the record is left to the caller. Nulling the grid pointer
// also makes scripted path requests return early.
void ClearRoomAiPointers() {
    g_RoomAiHeader = RoomAiHeader{};
    g_RoomAiState = nullptr;
    g_NavTileGrid = nullptr;
    g_GimmickOccupancyGrid = nullptr;
    g_RoomAiSection = nullptr;
    g_RoomAiPatrol = nullptr;
    g_RoomAiSpawnWords = nullptr;
    g_RoomAiRouteGates = nullptr;
}

}  // namespace

void TeardownRoomAi() {
    // The actors go first, while the room record and its grids still exist, and the record is
    // freed before its only pointer is cleared.
    for (Actor* actor : g_ActorTable)
        if (actor != nullptr) TeardownActorAi(actor);
    GameHeapFreeBottom(g_RoomAiState);
    ClearRoomAiPointers();
}

// For use after the arena has been reset: it frees nothing, because the blocks these pointers
// named went with the arena. Unlike TeardownRoomAi, it empties the state table and the active mask
// directly.
void ResetRoomAiBindings() {
    ClearRoomAiPointers();
    g_AiStateTable = {};
    g_AiActiveMask = 0;
    g_AiRoundRobinCursor = 0;
    ForgetAiPlannerBindings();
    g_AiActionCommitted = 0;
    Core::LogDebugPrintf("ai.lifecycle", "invalidated AI bindings after game-arena reset");
}

// How the AI leaders are chosen again is not known: they stay as they are.
void RefreshAiLeaders() {}

// Repeating a call that leaves the chain as it was only sets the animation lock again and causes
// no new planning.
void SetActorEnabled(int32_t slot, int32_t disable) {
    Actor* a = GetActor(slot);
    if (!a) return;
    bool changed;
    if (disable) {
        changed = UnlinkActorFromChain(a);
        // Any non-zero value unlinks the actor, but only bit 0 reaches the lock, so 2 unlinks and
        // passes 0.
        SetActorAnimationLocked(slot, disable & 1);
        if (changed) ClearActorFromAi(slot);
    } else {
        changed = LinkActorIntoChain(a);
        SetActorAnimationLocked(slot, 0);
        if (changed) RefreshAiLeaders();
    }
    // Comes after the chain and AI changes, so the new plans start from the updated set of actors.
    if (changed) PlanAllActorActions();
}

}  // namespace OV::Game
