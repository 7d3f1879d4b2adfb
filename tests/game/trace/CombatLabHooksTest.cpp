#include "game/trace/CombatLabHooks.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

TEST(CombatLabTest, WithoutALabTheRoomKeepsItsOwnDataAndScripts) {
    const uint8_t placements[40] = {1, 2, 3};
    const uint8_t* table = placements;
    uint32_t size = sizeof(placements);
    ApplyCombatLabPlacements(&table, &size);
    EXPECT_EQ(table, placements);
    EXPECT_EQ(size, sizeof(placements));
    EXPECT_EQ(CombatLabKeepsRoomScripts(), 1);
    EXPECT_EQ(LoadEmptyRoomScripts(), 0);

    ClearFieldFrameActive();
    EXPECT_FALSE(FieldFrameActive());
    CombatLabFieldFrame();
    EXPECT_TRUE(FieldFrameActive());
    ClearFieldFrameActive();
    EXPECT_FALSE(FieldFrameActive());
}

}  // namespace
}  // namespace OV::Game
