#include "game/base/ActionTable.h"
#include "game/session/GameServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace OV::Game {
namespace {

struct LearnedCase {
    const char* name;
    std::vector<std::pair<int, uint8_t>> bits;  // bitmap byte, value
    std::set<int> learned;
};

// Every record starts with the known bit and some other property bits set, so a
// cleared bit must clear the flag and keep bits 0..6.
TEST(LearnedActionFlagsTest, BitmapBytesMapMostSignificantBitFirst) {
    const LearnedCase cases[] = {
        {"all zeros", {}, {}},
        {"byte 0 = 0x80", {{0, 0x80}}, {0}},
        {"byte 0 = 0x01", {{0, 0x01}}, {7}},
        {"byte 31 = 0x01", {{31, 0x01}}, {255}},
        {"mixed", {{1, 0x41}, {23, 0xFF}}, {9, 15, 184, 185, 186, 187, 188, 189, 190, 191}},
    };
    for (const LearnedCase& c : cases) {
        ResetAllGameState();
        for (auto& r : g_ActionTable.records) r.knownFlags = 0xC5;
        for (const auto& [byte, value] : c.bits) g_LearnedActionBits[byte] = value;
        UnpackLearnedActionFlags();
        const ActionTable once = g_ActionTable;
        UnpackLearnedActionFlags();
        EXPECT_EQ(std::memcmp(&once, &g_ActionTable, sizeof once), 0) << c.name << ": twice is once";
        for (int n = 0; n < 256; ++n)
            ASSERT_EQ(g_ActionTable.records[n].knownFlags, c.learned.count(n) != 0 ? 0xC5 : 0x45)
                << c.name << ", action " << n;
    }
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
