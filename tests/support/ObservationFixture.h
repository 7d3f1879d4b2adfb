#pragma once
// A game state for the player observations: a room parsed from a built room file
// (collision grid, tile words, tile events and whatever else the spec holds), the
// in-play marks, an action record with its target candidates and the targeting
// display, queued loot, carried items and actors with AI states. Everything it
// installs is taken back by ResetAllGameState and its destructor.

#include "game/ai/AiRecords.h"
#include "game/boot/GameServices.h"
#include "game/boot/SessionFlow.h"
#include "game/combat/ActionTable.h"
#include "game/combat/Inventory.h"
#include "game/combat/TargetSphere.h"
#include "game/trace/CombatLabHooks.h"
#include "game/field/GameHeap.h"
#include "game/field/InGameModes.h"
#include "game/field/Mechanisms.h"
#include "game/field/RoomData.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OV::Test {

// 12-byte tile-event record of room section 8.
inline std::string TileEventBytes(int16_t x, int16_t z, int16_t kind, int8_t activation, uint8_t fade) {
    std::string s(12, '\0');
    std::memcpy(s.data(), &x, 2);
    std::memcpy(s.data() + 2, &z, 2);
    std::memcpy(s.data() + 6, &kind, 2);
    s[10] = static_cast<char>(activation);
    s[11] = static_cast<char>(fade);
    return s;
}

class ObservedWorld {
public:
    ObservedWorld() {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GameHeapArena(), Game::kGameHeapArenaBytes);
    }
    ~ObservedWorld() {
        Game::g_ActionState = nullptr;
        Game::g_TargetSphere = nullptr;
        for (int32_t i = 0; i < Game::kAiActorCount; ++i) Game::g_AiStateTable[i] = nullptr;
        Game::ResetAllGameState();
    }
    ObservedWorld(const ObservedWorld&) = delete;
    ObservedWorld& operator=(const ObservedWorld&) = delete;

    // The field frame up, the in-game session running, the given mode and phase.
    void EnterPlay(int32_t mode = 1, int32_t subMode = 0) {
        Game::CombatLabFieldFrame();
        Game::g_Session.inGameSessionActive = true;
        Game::g_InGameMode = mode;
        Game::g_InGameSubMode = subMode;
    }

    // Parses the room through the room loader's own section set-up.
    void InstallRoom(const RoomFileSpec& spec) {
        file_ = BuildRoomFile(spec);
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        Game::RoomFileHeader header{};
        ASSERT_TRUE(Game::CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(Game::ParseRoomSections(0, bytes.subspan(header.pairs[Game::kRoomPairData].offset)), 1);
    }
    // A flat room of width x depth tiles with the given tile words and tile events.
    void InstallFlatRoom(int16_t width, int16_t depth, std::vector<uint32_t> words = {}, std::string tileEvents = {}) {
        RoomFileSpec spec;
        spec.sections[1] = BuildFlatCollisionGrid(width, depth, 100, 10);
        words.resize(size_t(width) * depth, 0);
        spec.sections[2] = BuildTileWords(words);
        spec.sections[8] = std::move(tileEvents);
        InstallRoom(spec);
    }

    Game::ActionState& Action() {
        if (!action_) action_ = std::make_unique<Game::ActionState>();
        Game::g_ActionState = action_.get();
        return *action_;
    }
    // count candidates, candidate i aimed at actor i % 16 on limb i % 6 at (i, -i, 2i).
    void SetCandidates(uint32_t count) {
        Game::ActionState& a = Action();
        a.targetEntryCount = static_cast<uint16_t>(count);
        for (uint32_t i = 0; i < count && i < a.entries.size(); ++i) {
            Game::TargetEntry& e = a.entries[i];
            e = {};
            e.x = static_cast<int16_t>(i), e.y = static_cast<int16_t>(-int32_t(i)), e.z = static_cast<int16_t>(2 * i);
            e.targetId = static_cast<uint8_t>(i % 16);
            e.part = static_cast<uint8_t>(i % 6);
        }
    }
    Game::TargetSphereDisplay& Sphere() {
        if (!sphere_) sphere_ = std::make_unique<Game::TargetSphereDisplay>();
        Game::g_TargetSphere = sphere_.get();
        return *sphere_;
    }

    // Queues a loot record (at the head of the queue, as the game does) with up to
    // three {id, count} entries.
    Game::LootRecord& QueueLoot(uint32_t source, std::vector<std::pair<uint16_t, uint8_t>> items = {}) {
        Game::LootRecord& r = loot_.emplace_back();
        r = {};
        r.source = source;
        for (size_t k = 0; k < items.size() && k < 3; ++k) r.items[k] = {items[k].first, 3, items[k].second};
        Game::PushLootRecord(&r);
        return r;
    }

    // An actor with stats (and, when ai, a zeroed AI state with the given candidates).
    TestActor AddActor(int32_t slot, bool ai = false, const TestActorSpec& spec = {}) {
        TestActor t = PlaceTestActor(slot, spec);
        if (ai) {
            Game::AiActorState& s = ai_.emplace_back();
            s = {};
            Game::g_AiStateTable[slot] = &s;
        }
        return t;
    }

private:
    std::string file_;
    std::unique_ptr<Game::ActionState> action_;
    std::unique_ptr<Game::TargetSphereDisplay> sphere_;
    std::deque<Game::LootRecord> loot_;
    std::deque<Game::AiActorState> ai_;
};

}  // namespace OV::Test
