/*
 * Checks that with no lab set up the room's placements and scripts stay in use, and that the frame
 * flag can be set and cleared.
 */
#include "game/field/CombatLab.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

TEST(CombatLabTest, WithoutALabTheRoomKeepsItsOwnDataAndScripts) {
    uint8_t placements[40] = {1, 2, 3};
    ApplyCombatLabPlacements(placements, sizeof(placements));
    EXPECT_EQ(placements[0], 1);
    EXPECT_EQ(placements[2], 3);
    EXPECT_EQ(CombatLabKeepsRoomScripts(), 1);
    EXPECT_EQ(LoadEmptyRoomScripts(), 0);

    // Cleared first, so the flag seen next can only come from CombatLabFieldFrame.
    ClearFieldFrameActive();
    EXPECT_FALSE(FieldFrameActive());
    CombatLabFieldFrame();
    EXPECT_TRUE(FieldFrameActive());
    ClearFieldFrameActive();
    EXPECT_FALSE(FieldFrameActive());
}

}  // namespace
}  // namespace OV::Game
