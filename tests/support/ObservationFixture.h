#pragma once
// A game state for the player observations: a room parsed from a built room file
// (collision grid, tile words, tile events and whatever else its sections describe), the
// in-play marks, an action record with its target candidates and the targeting
// display, queued loot, carried items and actors with AI states. Everything it
// installs is taken back by ResetAllGameState and its destructor.

#include "game/ai/AiRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/RoomData.h"
#include "game/combat/Inventory.h"
#include "game/combat/TargetSphere.h"
#include "game/field/Mechanisms.h"
#include "game/menu/AbilityScreens.h"
#include "game/session/GameServices.h"
#include "game/trace/CombatLabHooks.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// 12-byte door (transition) record of room section 3.
inline std::string DoorRecordBytes(uint8_t zone, uint8_t room, uint16_t tileWord, uint8_t requiredValue,
                                   uint16_t flagWord, uint8_t doorId) {
    std::string s(12, '\0');
    s[0] = static_cast<char>(zone);
    s[1] = static_cast<char>(room);
    std::memcpy(s.data() + 2, &tileWord, 2);
    s[4] = static_cast<char>(requiredValue);
    std::memcpy(s.data() + 6, &flagWord, 2);
    s[8] = static_cast<char>(doorId);
    return s;
}

// 564-byte container record of room section 18 with up to three miscellaneous
// {id, count} entries at bytes 552, 556 and 560.
struct ContainerRecordSpec {
    int16_t tileX = 0, tileZ = 0, layer = 0, lockKind = 0, openedFlag = 0, facing = 0;
    std::array<std::pair<uint16_t, uint8_t>, 3> misc{};
};
inline std::string ContainerRecordBytes(const ContainerRecordSpec& c) {
    std::string s(564, '\0');
    const auto put = [&](size_t at, int16_t v) { std::memcpy(s.data() + at, &v, 2); };
    put(0, c.tileX), put(2, c.tileZ), put(4, c.layer), put(12, c.lockKind), put(16, c.openedFlag), put(18, c.facing);
    for (size_t k = 0; k < 3; ++k) {
        std::memcpy(s.data() + 552 + 4 * k, &c.misc[k].first, 2);
        s[552 + 4 * k + 3] = static_cast<char>(c.misc[k].second);
    }
    return s;
}

// Capital letters, digits and spaces as game text (no end code).
inline std::vector<uint8_t> GameTextBytes(const std::string& text) {
    std::vector<uint8_t> out;
    for (char c : text)
        out.push_back(c == ' ' ? 0x8F : c >= '0' && c <= '9' ? uint8_t(c - '0') : uint8_t(c - 'A' + 0x0A));
    return out;
}

class ObservedWorld {
public:
    ObservedWorld() {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    }
    // The game's records point into this world's storage: they go back with it.
    ~ObservedWorld() { Game::ResetAllGameState(); }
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

    // A flat 2 x 2 room with the given door and container sections (absent when null).
    void InstallDoorsAndContainers(const std::string* doors, const std::string* containers) {
        RoomFileSpec spec;
        spec.sections[1] = BuildFlatCollisionGrid(2, 2, 100, 10);
        spec.sections[2] = BuildTileWords(std::vector<uint32_t>(4, 0));
        if (doors != nullptr) spec.sections[3] = *doors;
        if (containers != nullptr) spec.sections[18] = *containers;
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

    // A movable object in the slot: present, at rest, carried by nobody, resting on nothing.
    Game::Gimmick& AddObject(int32_t slot) {
        Game::Gimmick& g = objects_.emplace_back();
        g = {};
        g.present = 1;
        g.carrier = -1;
        g.restsOn = -1;
        Game::g_GimmickTable[static_cast<size_t>(slot)] = &g;
        return g;
    }

    // Spell list g (0 warlock, 1 shaman, 2 sorcerer, 3 enchanter) holding these ids.
    void SetSpellList(int32_t g, std::vector<uint8_t> ids) {
        spellLists_[static_cast<size_t>(g)] = std::move(ids);
        Game::g_ActionGroupLists[g] = spellLists_[static_cast<size_t>(g)].data();
        Game::g_ActionGroupCounts[g] = static_cast<uint8_t>(spellLists_[static_cast<size_t>(g)].size());
    }
    // An action's name (capital letters, as game text), cost kind and cost, and its AI word.
    static void DescribeAction(int32_t id, const std::string& name, uint8_t costKind, uint8_t cost, uint16_t aiFlags) {
        Game::ActionRecord& r = Game::g_ActionTable.records[static_cast<size_t>(id)];
        r.flags = static_cast<uint8_t>((r.flags & ~0x0Eu) | (costKind & 7u) << 1);
        r.cost = cost;
        r.reachFlags = aiFlags;
        r.reserved28.fill(0xE7);
        const std::vector<uint8_t> text = GameTextBytes(name);
        std::copy_n(text.begin(), std::min(text.size(), r.reserved28.size()), r.reserved28.begin());
    }

    // The menu's window block, taken from the game heap as the menu does.
    static Game::MenuWindowBlock& OpenMenuWindows() {
        EXPECT_TRUE(Game::AllocateMenuWindowBlock());
        return *Game::g_MenuWindowBlock;
    }
    // An open menu list of these row names (empty: a row whose name was null), rows in
    // disabled restricted; the cursor on row cursor.
    void OpenListRows(const std::vector<std::string>& names, const std::vector<int32_t>& disabled = {},
                      int32_t cursor = 0) {
        listRows_.assign(names.size(), Game::MenuListRow{});
        for (size_t j = 0; j < names.size(); ++j) {
            Game::MenuListRow& row = listRows_[j];
            row.name.fill(0xE7);
            const std::vector<uint8_t> text = GameTextBytes(names[j]);
            std::copy_n(text.begin(), std::min(text.size(), row.name.size()), row.name.begin());
        }
        for (int32_t j : disabled) listRows_[static_cast<size_t>(j)].value |= Game::kRowRestricted;
        Game::g_MenuList.rows = listRows_.data();
        Game::g_MenuList.count = static_cast<uint16_t>(names.size());
        Game::g_MenuList.top = 0;
        Game::g_MenuList.cursor = cursor;
    }

private:
    std::string file_;
    std::vector<Game::MenuListRow> listRows_;
    std::array<std::vector<uint8_t>, 4> spellLists_;
    std::deque<Game::Gimmick> objects_;
    std::unique_ptr<Game::ActionState> action_;
    std::unique_ptr<Game::TargetSphereDisplay> sphere_;
    std::deque<Game::LootRecord> loot_;
    std::deque<Game::AiActorState> ai_;
};

}  // namespace OV::Test
