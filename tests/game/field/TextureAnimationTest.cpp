#include "game/field/ModelTextures.h"

#include "../screens/ScreensTestSupport.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/AnimationBanks.h"
#include "game/session/GameServices.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

constexpr int32_t kActor = 3, kBand = 2, kPage = 26, kRow = 8;
// The bank image starts at (640, 256); band 2 lies at (512, 384).
constexpr int32_t kImageX = (kPage % 16) * 64, kBandX = 512, kBandY = 384;

uint16_t ImagePixel(int32_t x, int32_t y) { return static_cast<uint16_t>((x - kImageX) * 64 + (y - 256) + 1); }

// Actor 3 with an 8-bit texture in band 2, a row in shared bank 1 whose image is in page
// 26, and channel 0 frames of 4 x 5 VRAM units, three to a row, from (4, 4) of its row.
class TextureAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        frame_ = std::make_unique<OV::Test::ScreensFrame>();
        actor_ = OV::Test::PlaceTestActor(kActor);
        ResetVramSlots();
        ASSERT_EQ(ReserveVramSlots(kPage, 1, kBankImageOwner), kPage);
        g_ActiveSharedBank = 1;
        g_SharedAnimationBanks[0].page = kPage;
        g_BandPositions[kBand] = {8, 1};
        g_BandRows[kBand] = 2;
        ActorModel& m = *actor_.model;
        m.textureSlot = kBand;
        m.textureFlags = 0x80;
        m.sharedBankRows = {kRow, 255, 255};
        ActorTextureAnimation& a = g_ActorTextureAnimations[kActor];
        a.channels[0] = {2, 8, 4, 3};
        a.rects[2] = {16, 6, 8, 5};
        std::vector<uint8_t> image(64 * 64 * 2);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const uint16_t v = ImagePixel(kImageX + x, 256 + y);
                image[(y * 64 + x) * 2] = uint8_t(v);
                image[(y * 64 + x) * 2 + 1] = uint8_t(v >> 8);
            }
        ASSERT_TRUE(UploadVramPixels(kImageX, 256, 64, 64, image));
    }
    void TearDown() override {
        frame_.reset();
        ResetAllGameState();
    }
    void Sequence0(int32_t number, std::vector<uint8_t> pairs) {
        std::copy(pairs.begin(), pairs.end(), g_TextureSequences.channel0[number - 1]);
    }
    size_t Copies() const { return frame_->BytesUsed() / 24; }
    // Frame f (from 0) of channel 0 lies in the band at (8, 6).
    void ExpectBandShows(int32_t f) {
        const int32_t sx = kImageX + 4 + 4 * (f % 3), sy = 256 + kRow + 4 + 5 * (f / 3);
        auto& gpu = Render::GetSoftwareGpu();
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(gpu.VramAt(kBandX + 8 + x, kBandY + 6 + y), ImagePixel(sx + x, sy + y))
                    << "frame " << f << " at " << x << "," << y;
    }
    std::unique_ptr<OV::Test::ScreensFrame> frame_;
    OV::Test::TestActor actor_{};
    Render::Matrix4096 view_{};
};

TEST_F(TextureAnimationTest, TheActorPassCopiesEachFrameOfThePlayingSequenceIntoTheBand) {
    Sequence0(1, {2, 0, 5, 1, 0, 0});
    ASSERT_EQ(SetActorTextureAnimation(kActor, 0, 1, 1), 0);
    // The first step leaves the first pair (0 ticks) for frame 5; the copy runs first in the frame.
    UpdateAndDrawActors(view_);
    frame_->Draw();
    ExpectBandShows(4);
    // Frame 5 is held for its tick, then the sequence wraps to frame 2.
    for (int32_t i = 0; i < 2; ++i) {
        frame_->Restart();
        UpdateAndDrawActors(view_);
        frame_->Draw();
    }
    ExpectBandShows(1);
    EXPECT_EQ(actor_.model->textureChannelSequence[0], 0);
}

TEST_F(TextureAnimationTest, ChannelStatesAndMissingDataDecideWhatIsCopied) {
    ActorModel& m = *actor_.model;
    Sequence0(1, {3, 0, 1, 0, 0, 0});
    Sequence0(2, {0, 0});
    Sequence0(3, {200, 0, 0, 0});  // its place runs off the bottom of VRAM
    struct Case {
        const char* what;
        uint8_t state;
        int32_t steps;
        size_t copies;
        uint8_t stateAfter;
    };
    const Case cases[] = {
        {"playing", 0x11, 3, 3, 0x11},
        {"paused", 0x21, 3, 0, 0x21},
        {"stopped runs on to frame 1", 0x01, 3, 1, 0x00},
        {"an empty sequence lets go", 0x12, 1, 0, 0x00},
        {"a copy leaving VRAM is refused", 0x13, 1, 0, 0x13},
        {"no sequence", 0x10, 2, 0, 0x10},
    };
    for (const Case& c : cases) {
        frame_->Restart();
        m.textureChannelState = {c.state, 0};
        m.textureChannelSequence = {0, 0};
        g_ActorTextureAnimations[kActor].ticks[0] = 0;
        for (int32_t i = 0; i < c.steps; ++i) StepActorTextureAnimations(&m);
        EXPECT_EQ(Copies(), c.copies) << c.what;
        EXPECT_EQ(m.textureChannelState[0], c.stateAfter) << c.what;
    }
    // Without the bank's image page, or without a row in the bank, nothing is copied.
    m.textureChannelState = {0x11, 0};
    frame_->Restart();
    g_SharedAnimationBanks[0].page = 0;
    StepActorTextureAnimations(&m);
    EXPECT_EQ(m.textureChannelSequence[0], 0) << "a channel does not step without the bank's image";
    g_SharedAnimationBanks[0].page = kPage;
    m.sharedBankRows[0] = 255;
    StepActorTextureAnimations(&m);
    EXPECT_EQ(Copies(), 0u);
}

TEST_F(TextureAnimationTest, ADescriptorWithoutFramesPerRowTakesTheModelDefaults) {
    ActorTextureAnimation& a = g_ActorTextureAnimations[kActor];
    a.channels[0] = {};
    a.defaults[0] = {0, 8, 4, 3};  // the rectangle index is always 5 for channel 0
    a.rects[5] = a.rects[2];
    CopyTextureAnimationFrame(actor_.model, 0, 7);
    // The copy heads the frame's draw list, ahead of everything the frame draws.
    PacketTag* table = g_CurrentOrderingTable->data();
    EXPECT_NE(Render::ResolvePacketIndex(Render::PacketLink(table[kChainHeadEntry])), table + kChainHeadEntry - 1);
    frame_->Draw();
    ExpectBandShows(7);
    a.defaults[0].perRow = 0;
    frame_->Restart();
    CopyTextureAnimationFrame(actor_.model, 0, 0);
    EXPECT_EQ(Copies(), 0u);
}

TEST_F(TextureAnimationTest, ChannelOneStartsItsCountAtTheActorTimesTen) {
    ActorModel& m = *actor_.model;
    const uint8_t sequence[] = {1, 40, 2, 0, 0, 0};
    std::copy(std::begin(sequence), std::end(sequence), g_TextureSequences.channel1[0]);
    g_ActorTextureAnimations[kActor].channels[1] = {2, 8, 4, 3};
    ASSERT_EQ(SetActorTextureAnimation(kActor, 1, 1, 1), 0);
    for (int32_t i = 0; i < 10; ++i) StepActorTextureAnimations(&m);
    EXPECT_EQ(m.textureChannelSequence[1], 0);
    StepActorTextureAnimations(&m);
    EXPECT_EQ(m.textureChannelSequence[1], 1);
}

TEST_F(TextureAnimationTest, RetiringTheBankRestoresFrameZeroBeforeItsPageIsReleased) {
    // Channel 1 has no descriptor: only channel 0's frame 0 comes back.
    EXPECT_EQ(RetireModelBank(1, 1), 0);
    EXPECT_EQ(Copies(), 1u);
    EXPECT_EQ(g_VramSlotOwners[kPage], kPageReleasedNow);
    EXPECT_EQ(g_SharedAnimationBanks[0].page, 0);
    frame_->Draw();
    ExpectBandShows(0);
    EXPECT_EQ(RetireBankImage(1), 0) << "no page left to release";
    EXPECT_EQ(RetireBankImage(4), -1);

    // A bank that is not the active one releases its page without restoring.
    frame_->Restart();
    AgeVramSlotReleases();
    AgeVramSlotReleases();
    ASSERT_EQ(ReserveVramSlots(kPage, 1, kBankImageOwner), kPage);
    g_SharedAnimationBanks[0].page = kPage;
    g_ActiveSharedBank = 2;
    EXPECT_EQ(RetireBankImage(1), 0);
    EXPECT_EQ(Copies(), 0u);
    EXPECT_EQ(g_VramSlotOwners[kPage], kPageReleasedNow);

    // A page another owner holds is not released.
    g_VramSlotOwners[kPage] = 5;
    g_SharedAnimationBanks[0].page = kPage;
    EXPECT_EQ(RetireBankImage(1), -3);
    EXPECT_EQ(RetireModelBank(1, 1), -3);
    EXPECT_EQ(g_VramSlotOwners[kPage], 5);
}

}  // namespace
}  // namespace OV::Game
