/*
 * Checks how a field actor's joints are found, placed and used to aim its reactions to a blow. The
 * fixture builds one actor with a chain of three joints and an animation bank in memory and
 * registers it in slot 4; the tests then change its fields and call the functions by slot number.
 * Results come back as return codes, with negative values for refusals, or as changes to the
 * model's animation id, turn remainder, step mode and posture.
 */
#include "game/field/ActorJoints.h"

#include "game/field/ActorAnimation.h"
#include "game/session/FieldReset.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

class ActorJointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFieldState();
        // Joint 0 is the root, joint 1 hangs on it and joint 2 on joint 1. Their lengths, ids, tag
        // and kind differ so that a lookup hitting the wrong joint gives a wrong number.
        OV::Test::ModelGeometrySpec g;
        g.limbs = {{.length = 100, .jointId = 7}, {.length = 40, .parent = 0, .jointId = 240, .groupTag = 0x32},
                   {.length = 20, .parent = 1, .kind = 2, .jointId = 9}};
        geometry = OV::Test::BuildModelGeometry(g);
        model = std::make_unique<ActorModel>();
        // Must come before the assignments below. The tests rely on fields left at zero, such as
        // the position, the posture and the root joint's matrix.
        std::memset(static_cast<void*>(model.get()), 0, sizeof(ActorModel));
        m().actorId = 4;
        m().jointCount = 3;
        m().radius = 64;
        m().motion = 0x80;  // weapon drawn
        m().boundHeaderIndex = 255;
        m().modelData = reinterpret_cast<const uint8_t*>(geometry.data());
        m().modelDataSize = uint32_t(geometry.size());
        // Every hit reaction the tests ask for exists in the own bank.
        std::vector<uint8_t> ids(100, 0);
        std::vector<OV::Test::SequenceSpec> one(1, OV::Test::SequenceSpec{.length = 5});
        bank = OV::Test::BuildSequenceBank(3, one, ids);
        m().ownBank = reinterpret_cast<const uint8_t*>(bank.data());
        m().ownBankBytes = uint32_t(bank.size());
        m().ownBankCount = 100;
        // Both banks share the same bytes, so a reaction finds the same sequence whichever of the
        // two it reads.
        m().secondBank = m().ownBank;
        m().secondBankBytes = m().ownBankBytes;
        m().secondBankCount = 100;
        g_ActorModelTable[4] = model.get();
    }
    void TearDown() override { ResetFieldState(); }
    ActorModel& m() { return *model; }

    // The model keeps raw pointers into these two strings, so they must not be changed or
    // reassigned while it is in use.
    std::string geometry, bank;
    std::unique_ptr<ActorModel> model;
};

TEST_F(ActorJointsTest, JointsAreFoundByIdGroupTagAndType) {
    struct Case {
        int value, kind, expected;
    };
    // Kind 0 matches the joint id. Joint 1's tag 0x32 answers to 2 under kind 1 and to 1 under
    // kind 2, the same values GetActorJointAttribute returns below. Kind 3 matches the limb's
    // kind, here joint 2. An unmatched value and the unknown kind 4 both give -4.
    const Case cases[] = {
        {255, 0, 0}, {255, 9, 0},  // 255 is joint 0 without a search
        {240, 0, 1}, {9, 0, 2},   {2, 1, 1},  {1, 2, 1},
        {2, 3, 2},   {99, 0, -4}, {0, 4, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(FindActorJoint(4, c.value, c.kind), c.expected) << c.value << "/" << c.kind;
    EXPECT_EQ(FindActorJoint(5, 240, 0), -4) << "no model";
    EXPECT_EQ(GetActorJointAttribute(4, 1, 2), 1);
    EXPECT_EQ(GetActorJointAttribute(4, 0, 2), -3);
    EXPECT_EQ(GetActorJointAttribute(4, 1, 1), 2);
    EXPECT_EQ(GetActorJointAttribute(4, 0, 1), -3);
}

TEST_F(ActorJointsTest, AnchorsAndJointPoints) {
    m().x = 500, m().y = -10, m().z = 700, m().headHeight = 90;
    // An unrotated joint (4096 is 1.0) at a place of its own, so its x of 400 can't be mistaken
    // for the actor's 500.
    m().jointMatrices[1] = {{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {400, -50, 700}};
    JointPoint p;
    ASSERT_EQ(GetActorAnchorPosition(4, kAnchorFeet, &p, 0), 0);
    EXPECT_EQ(p.x, 500);
    // Y grows downward, so the head lies at -10 - 90 = -100.
    ASSERT_EQ(GetActorAnchorPosition(4, kAnchorHead, &p, 0), 0);
    EXPECT_EQ(p.y, -100);
    // A value that is no named anchor is searched as a joint id: 240 is joint 1.
    ASSERT_EQ(GetActorAnchorPosition(4, 240, &p, 0), 0);
    EXPECT_EQ(p.x, 400);
    // Mode 1 goes the full limb length of 40, 400 - 40 = 360; mode 2 goes half of it, 400 - 20 =
    // 380.
    ASSERT_EQ(TransformJointPoint(4, 1, &p, 1), 0);
    EXPECT_EQ(p.x, 360) << "minus the limb's length along its x axis";
    ASSERT_EQ(TransformJointPoint(4, 1, &p, 2), 0);
    EXPECT_EQ(p.x, 380);
    EXPECT_EQ(GetActorAnchorPosition(4, 77, &p, 0), -4);
    // With three joints the last valid index is 2, so 3 is the first one refused.
    EXPECT_EQ(TransformJointPoint(4, 3, &p, 0), -1);
    EXPECT_EQ(GetActorAnchorPosition(9, kAnchorFeet, &p, 0), -1);

    int32_t screen[3];
    EXPECT_EQ(GetActorJointScreenPosition(4, kAnchorHead, screen, 0), 0);
    // Nothing else changes between the two calls, so the refusal can only come from the posture.
    m().posture = 0x23;
    EXPECT_EQ(GetActorJointScreenPosition(4, kAnchorHead, screen, 0), -1) << "refused while the posture nibble is set";
}

TEST_F(ActorJointsTest, ReactionsChooseTheirPoseByTheHeightOfTheBlow) {
    struct Case {
        const char* name;
        int16_t pointY;  // the root joint is at y 0, the point 1,000 units away
        int hit, flinch;
    };
    // With y growing downward, a positive pointY lies below the root. Relative to a level blow,
    // one from far below plays the next id and one from far above the previous: 181 and 179 around
    // 180 for a hit, 174 and 172 around 173 for a flinch.
    const Case cases[] = {
        {"level", 0, 180, 173},
        {"from far below", 2000, 181, 174},
        {"from far above", -2000, 179, 172},
    };
    for (const Case& c : cases) {
        const int16_t point[3] = {int16_t(m().x + 1000), c.pointY, m().z};
        m().boundHeaderIndex = 255;
        m().boundBank = nullptr;
        PlayActorHitReaction(4, point);
        EXPECT_EQ(m().animationId, c.hit) << c.name << " (+100 with the weapon drawn)";
        // The hit reaction has just bound a bank; clearing it lets the flinch start unbound as
        // well.
        m().boundBank = nullptr;
        PlayActorFlinch(4, point, 0);
        EXPECT_EQ(m().animationId, c.flinch) << c.name;
    }
    // Clears the id left by the last flinch, so that a kind that does nothing can be told from one
    // that plays.
    m().animationId = 0;
    const int16_t point[3] = {0, 0, 0};
    PlayActorInteractionPose(4, point, 8);
    EXPECT_EQ(m().animationId, 0) << "kind 8 does nothing";
    PlayActorInteractionPose(4, point, 5);
    EXPECT_EQ(m().animationId, 130);
}

// Facing 0 looks down -z. A reaction turns the actor toward the blow (the facing remainder is
// the bearing of the point), and a stagger plays 64 for blows from the front and left, 66 else.
TEST_F(ActorJointsTest, ReactionsTurnTowardTheBlowAndStaggerByItsSide) {
    struct Case {
        const char* name;
        int16_t dx, dz;
        int remainder, stagger;
    };
    // A full turn is 4096, so a blow from the side leaves a quarter turn, 1024, positive to the
    // left and negative to the right. Directly behind comes out as -2048, not 2048, which puts it
    // with the right-hand side and stagger 66.
    const Case cases[] = {
        {"ahead", 0, -1000, 0, 164},
        {"from the right", 1000, 0, -1024, 166},
        {"from behind", 0, 1000, -2048, 166},
        {"from the left", -1000, 0, 1024, 164},
    };
    // The remainder isn't cleared between cases, so a reaction must replace it, not add to it:
    // adding would give -3072 for the blow from behind.
    for (const Case& c : cases) {
        const int16_t point[3] = {int16_t(m().x + c.dx), 0, int16_t(m().z + c.dz)};
        PlayActorInteractionPose(4, point, 5);
        EXPECT_EQ(m().rotationRemainder[1], c.remainder) << c.name;
        m().boundBank = nullptr;
        PlayActorStagger(4, point);
        EXPECT_EQ(m().animationId, c.stagger) << c.name << " (+100 with the weapon drawn)";
    }
    // A stagger ends the step command and a held posture; the player's hit reaction its step.
    const int16_t point[3] = {0, 0, -1000};
    m().stepMode = 4;
    m().posture = 0x03;
    PlayActorStagger(4, point);
    EXPECT_EQ(m().stepMode, 1) << "back to the AI's steps";
    EXPECT_EQ(m().posture & 0x0F, 0) << "the chain was put down on its tiles";
    // The same model now also stands in slot 0 as the player. Its step mode ends at 0, where actor
    // 4 went back to 1.
    m().actorId = 0;
    g_ActorModelTable[0] = model.get();
    m().stepMode = 4;
    PlayActorHitReaction(0, point);
    EXPECT_EQ(m().stepMode, 0);
}

}  // namespace
}  // namespace OV::Game
