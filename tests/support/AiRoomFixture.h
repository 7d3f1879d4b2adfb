#pragma once
// A room with AI for tests: a flat collision grid, tile words (areas and cell bits), an
// optional AI section (room section 5) with its route words, gates, patrol rows, bounds
// and direction cells, optional moving platforms, set up through the real room AI
// set-up; and actors with AI states linked into the actor list the way AI creation
// leaves them. Heights and areas can be changed on the built grids afterwards.

#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace OV::Test {

struct AiRoomSpec {
    int16_t width = 32, height = 32;
    uint8_t floor = 10;                // pattern byte of every sub-cell: height (100 - 2 x floor) x 8
    std::vector<uint32_t> tileWords;   // width x height; missing ones are 0 (area 0)
    bool section = true;               // an AI section (room section 5)
    uint32_t sectionBytes = 0;         // 0: the head plus one direction cell a tile
    std::array<uint32_t, 256> routes{};
    std::array<std::array<uint16_t, 2>, 8> gates{};  // {near tile, platform tile}, x bits 0-4, z bits 5-9
    std::array<std::array<uint16_t, 8>, 4> patrol{};
    std::array<uint16_t, 8> spawnWords{};
    uint32_t roomAiWord = 150u << 21;
    std::array<uint8_t, 4> bounds = {31, 31, 0, 0};
    uint32_t platformSectionBytes = 0;  // a room section 17 of that many bytes
    // Or moving platforms waiting at their tops {x, y, z}; bit n of disabledPlatforms disables platform n.
    std::vector<std::array<int16_t, 3>> platformTops;
    uint32_t disabledPlatforms = 0;
    std::vector<Game::TileEventRecord> tileEvents;  // room section 8
};

inline uint16_t GateTile(int32_t x, int32_t z) { return static_cast<uint16_t>((x & 31) | (z & 31) << 5); }
// A route word point: z bits 0-4, x bits 5-9 (then the flags above them).
inline uint32_t RoutePoint(int32_t x, int32_t z, uint32_t flags = 0) {
    return static_cast<uint32_t>(z & 31) | static_cast<uint32_t>(x & 31) << 5 | flags;
}

class AiRoomFixture {
public:
    void Build(const AiRoomSpec& spec) {
        using namespace Game;
        if (g_GameHeap.arena == nullptr) InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        spec_ = spec;
        collision_ = BuildFlatCollisionGrid(spec.width, spec.height, 100, spec.floor);
        std::vector<uint32_t> words = spec.tileWords;
        words.resize(size_t(spec.width) * spec.height, 0);
        tiles_ = BuildTileWords(words);
        SetSection(1, collision_);
        SetSection(2, tiles_);
        if (spec.section) {
            const uint32_t bytes =
                spec.sectionBytes != 0 ? spec.sectionBytes : kRoomAiSectionHeadBytes + uint32_t(spec.width) * spec.height;
            section_.assign(bytes, '\0');
            auto put = [&](size_t at, const void* p, size_t n) {
                if (at + n <= section_.size()) std::memcpy(section_.data() + at, p, n);
            };
            put(0, spec.routes.data(), 1024);
            put(kRoomAiPatrolOffset, spec.patrol.data(), 64);
            put(kRoomAiSpawnOffset, spec.spawnWords.data(), 16);
            put(kRoomAiWordOffset, &spec.roomAiWord, 4);
            for (int k = 0; k < 8; ++k) put(kRoomAiGateOffset + 4 * k, spec.gates[k].data(), 4);
            put(kRoomAiBoundsOffset, spec.bounds.data(), 4);
            SetSection(5, section_);
        }
        if (spec.platformSectionBytes != 0) {
            platforms_.assign(spec.platformSectionBytes, '\0');
            SetSection(17, platforms_);
        }
        if (!spec.platformTops.empty()) {
            const std::vector<uint8_t> bytes = BuildPlatformSection(spec.platformTops);
            platforms_.assign(bytes.begin(), bytes.end());
            for (size_t i = 0; i < spec.platformTops.size(); ++i)
                if ((spec.disabledPlatforms >> i) & 1) platforms_[i * sizeof(Game::MovingPlatform) + 1] |= 0x02;
            SetSection(17, platforms_);
        }
        if (!spec.tileEvents.empty()) {
            events_.assign(reinterpret_cast<const char*>(spec.tileEvents.data()),
                           spec.tileEvents.size() * sizeof(Game::TileEventRecord));
            SetSection(8, events_);
        }
    }

    // Builds and sets the room AI up.
    void Install(const AiRoomSpec& spec = {}) {
        Build(spec);
        Game::SetUpRoomAi();
    }

    // The direction cell of a tile (bit d: a wall toward direction d).
    uint8_t& DirectionCell(int32_t x, int32_t z) {
        return reinterpret_cast<uint8_t&>(section_[Game::kRoomAiSectionHeadBytes + size_t(z) * spec_.width + x]);
    }
    // A wall between two neighbouring tiles, in both directions.
    void Wall(int32_t x, int32_t z, int32_t direction) {
        static constexpr int dx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, dz[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        DirectionCell(x, z) |= static_cast<uint8_t>(1u << direction);
        const int nx = x + dx[direction], nz = z + dz[direction];
        if (nx >= 0 && nz >= 0 && nx < spec_.width && nz < spec_.height)
            DirectionCell(nx, nz) |= static_cast<uint8_t>(1u << ((direction + 4) & 7));
    }
    uint16_t& Nav(int32_t x, int32_t z) { return Game::g_NavTileGrid->cells[z][x]; }
    uint16_t& Occupancy(int32_t x, int32_t z) { return Game::g_GimmickOccupancyGrid->cells[z][x]; }
    void SetArea(int32_t x, int32_t z, int32_t area) {
        Nav(x, z) = static_cast<uint16_t>((Nav(x, z) & ~Game::kNavAreaMask) | (area & 15));
    }
    // A 15-bit tile height (a multiple of 64), gimmicks kept.
    void SetHeight(int32_t x, int32_t z, int32_t height) {
        Occupancy(x, z) = static_cast<uint16_t>((Occupancy(x, z) & ~Game::kOccupancyHeightMask) | ((height >> 6) & 0x3ff));
    }

    // An actor with an AI state on tile (x, z), walking at 32 a frame, linked into the
    // actor list after the actors before it.
    Game::AiActorState* AddActor(int32_t slot, int32_t x, int32_t z) {
        using namespace Game;
        TestActor t = PlaceTestActor(slot, {.kind = slot == 0 ? kActorKindPlayer : kActorKindHostile,
                                            .x = static_cast<int16_t>(x * 128 + 64),
                                            .y = static_cast<int16_t>(GroundY()),
                                            .z = static_cast<int16_t>(z * 128 + 64)});
        t.model->radius = 40;
        t.model->height = 128;
        auto* s = static_cast<AiActorState*>(GameHeapAllocBottom(kAiActorStateBytes));
        std::memset(s, 0, sizeof *s);
        s->actor = t.actor;
        s->model = t.model;
        s->stats = t.stats;
        s->modelPosition = &t.model->x;
        s->modelTile = &t.model->tilePosition;
        s->actorId = static_cast<uint8_t>(slot);
        s->movementTypes = {0x02, 0x04};  // walks with the first type, runs with the second
        s->walkSpeed = 32;
        s->runSpeed = 48;
        s->fastestSpeed = 48;
        s->stepHeightLimit = 64;
        s->stepDistanceLimit = 1;
        s->bodyRadius = 40;
        s->collisionSize = 40;
        s->bodyHeight = 128;
        s->hoverOffset = -128;
        s->commandTargetId = kAiNoActor;
        s->partnerId = kAiNoActor;
        s->attentionTarget = kAiNoActor;
        s->targetMemory = -1;
        s->rememberedTargetTile = 0xffffffffu;
        s->lastNudgedTile = -1;
        s->defaultTurnRate = 64;
        s->movementCooldownEnable = 1;
        RefreshAiMoveCapability(s);
        g_AiStateTable[slot] = s;
        g_AiActiveMask |= 1u << slot;
        actors_[slot] = t.actor;
        Link();
        SyncFromModel(s);
        RefreshRoomAiHeader();
        return s;
    }

    // Copies the model's position and tile into its AI state (the per-frame refresh).
    static void SyncFromModel(Game::AiActorState* s) {
        s->tileWord = s->model->tilePosition;
        s->x = s->model->x;
        s->y = s->model->y;
        s->z = s->model->z;
        s->coarsePosition = static_cast<uint32_t>(s->x >> 6) | static_cast<uint32_t>(s->z >> 6) << 16;
        if (Game::g_NavTileGrid != nullptr)
            s->tileClass = static_cast<uint8_t>(
                Game::g_NavTileGrid->cells[(s->tileWord >> 16) & 31][s->tileWord & 31] & Game::kNavAreaMask);
    }

    int32_t GroundY() const { return (100 - 2 * spec_.floor) * 8; }

private:
    void SetSection(int index, std::string& bytes) {
        Game::g_RoomSections.sections[index] = reinterpret_cast<uint8_t*>(bytes.data());
        Game::g_RoomSections.lengths[index] = static_cast<uint32_t>(bytes.size());
    }
    void Link() {
        Game::Actor* previous = nullptr;
        for (Game::Actor* a : actors_) {
            if (a == nullptr) continue;
            a->next = nullptr;
            if (previous != nullptr) previous->next = a;
            previous = a;
        }
    }

    AiRoomSpec spec_;
    std::string collision_, tiles_, section_, platforms_, events_;
    std::array<Game::Actor*, 16> actors_{};
};

// A way to stop the game in a fresh room: each case runs in a death test from a reset
// game state and must end with the message (a regular expression).
struct AiRoomDeathCase {
    const char* name;
    void (*run)(AiRoomFixture&);
    const char* message;
};
inline void ExpectEachCaseStopsTheGame(std::initializer_list<AiRoomDeathCase> cases) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const AiRoomDeathCase& c : cases) {
        EXPECT_DEATH(
            {
                OV::Game::ResetAllGameState();
                AiRoomFixture r;
                c.run(r);
            },
            c.message)
            << c.name;
    }
}

}  // namespace OV::Test
