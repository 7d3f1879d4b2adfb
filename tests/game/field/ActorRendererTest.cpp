/*
 * Follows a loaded actor model, or a crate, until it becomes pixels: limb matrices are built,
 * polygons are written as packets into a buffer and linked into an ordering table, and a software
 * GPU draws that table. The fixture loads a small model into actor 3 and aims a camera at it.
 * Tests then read joint matrices, the packet cursor or single VRAM pixels. Palette changes are
 * staged and reach VRAM on a flush, so a flush comes before a colour is read or drawn. Much of the
 * state is global, so tests rewind buffers and clear pointers to their locals.
 */
#include "game/field/ActorRenderer.h"

#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomRenderer.h"
#include "game/session/FieldReset.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace OV::Game {
namespace {

// Owns the memory that the global render and model state points into during a test: ordering
// table, packet buffer, cursor, model file bytes and load record. The GPU is shared and held by
// reference.
class ActorRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFieldState();
        Render::ResetRenderState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        // The added part runs from 0 to 4 within each group of 19, so x stays between 4 and 8:
        // entry 18 gives 4 + 18 / 4 = 8, and entry 19 starts again at 4.
        for (int i = 0; i < kBandPositionCount; ++i) g_BandPositions[i] = {uint16_t(4 + (i % 19) / 4), 0};
        InitActorModelSystem();
        table = std::make_unique<FrameOrderingTable>();
        Render::ClearOrderingTableReversed(table->data(), table->size());
        g_CurrentOrderingTable = table.get();
        cursor = buffer.data();
        // The packet space gets the cursor's address, not its value, so drawing moves this member.
        // Comparing it with the buffer's start tells whether packets were written, and assigning
        // it rewinds the buffer.
        space.cursor = &cursor;
        space.end = buffer.data() + buffer.size();
        Render::BindPacketSpace(&space);
        Render::SetScreenOffset(160, 120);
        Render::SetProjectionDistance(256);
        gpu.SetDrawArea(0, 0, 319, 239);
        gpu.SetDrawOffset(0, 0);
    }
    // A model of `limbs` limbs loaded from memory into actor 3 at tile (3, 5).
    ActorModel* Load(size_t limbs = 2) {
        // Needs at least one limb, since limb 0 gets a length below. The fourth number of a vertex
        // is its limb: the quad's four hang on the root, the triangle's three on limb 1. Callers
        // check the result for null, which means that slot 3 stayed empty.
        OV::Test::ModelGeometrySpec g;
        g.limbs.resize(limbs);
        g.limbs[0].length = 100;
        g.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 0}, {40, 40, 0, 0}, {-20, -40, 0, 1},
                      {20, -40, 0, 1}, {-20, 40, 0, 1}};
        g.polygons = {{{4, 5, 6}, {{0, 0}, {15, 0}, {0, 15}}}, {{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 15}, {15, 15}}}};
        std::vector<uint16_t> palette(16);
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint16_t(0x100 + i);
        file = OV::Test::BuildActorModelFile({.geometry = g, .width = 16, .halfHeight = 32, .palette = palette});
        ModelLoadRequest r{};
        r.kind = kModelKindActorMemory;
        r.actor = 3;
        r.model = 5;
        r.record = &record;
        // The request carries an address, not the bytes, so the file is a fixture member and
        // outlives the queued load.
        r.data = reinterpret_cast<uintptr_t>(file.data());
        r.position = 3u | (5u << 16);
        r.type = 255;
        EXPECT_GE(QueueModelLoad(r, uint32_t(file.size())), 0);
        WaitForModelQueue();
        ActorModel* m = g_ActorModelTable[3];
        if (m != nullptr) m->display &= static_cast<uint8_t>(~1);  // loaded models start hidden
        return m;
    }
    // The camera 1,000 units in front of the actor's feet, looking along +z.
    void LookAtActor(const ActorModel& m) {
        // With 4096 as 1.0 this view only translates: the actor's position maps to (0, 0, 1000),
        // the screen centre. It is computed from the position at the time of the call, so a moved
        // actor needs a new call.
        Render::Matrix4096 view;
        view.m[0] = view.m[4] = view.m[8] = 4096;
        view.t[0] = -m.x;
        view.t[1] = -m.y;
        view.t[2] = 1000 - m.z;
        g_ViewContext.viewMatrix = view;
    }

    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::unique_ptr<FrameOrderingTable> table;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    uint8_t* cursor = nullptr;
    Render::PacketSpace space;
    std::string file;
    ActorModel record{};
};

TEST_F(ActorRendererTest, LoadedModelDrawsWithItsBandTextureAndPalette) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    LookAtActor(*m);
    // Texels are looked up in the palette in VRAM, so the row has to arrive there before the
    // ordering table is drawn.
    FlushPaletteUpload();
    DrawActorModel(m, 0, 1);
    Render::DrawOrderingTable(table->data() + kChainHeadEntry);
    // 4-bit texels index the actor's palette 0x100 + i, uploaded to its row.
    const uint16_t centre = gpu.VramAt(160, 120) & 0x7FFF;
    EXPECT_GE(centre, 0x101);
    EXPECT_LE(centre, 0x10F);
    // Limb 1's joint projects to x 160 - 25.6 = 134.4. Its triangle spans about 129.3 to 139.5
    // across and 109.8 to 130.2 down, so this pixel is inside it.
    const uint16_t limb1 = gpu.VramAt(131, 115) & 0x7FFF;
    EXPECT_GE(limb1, 0x101) << "limb 1, 100 units along minus x";
    EXPECT_LE(limb1, 0x10F);
    // This pixel lies in the gap between the triangle, which ends near x 139.5, and the quad,
    // which starts at 160 - 40 × 256 / 1000, near 149.8.
    EXPECT_EQ(gpu.VramAt(145, 120), 0);
    // The joint matrices keep the limbs' world places for the joint queries.
    EXPECT_EQ(m->jointMatrices[1].t[0], m->x - 100);
    int32_t limb[2];
    ASSERT_EQ(GetActorLimbPosition(3, 1, limb, 0), 0);
    EXPECT_EQ(limb[0] & 0xFFFF, 134) << "x 160 - 100 x 256 / 1000, rounded down";
    EXPECT_EQ(limb[0] >> 16, 120);
    EXPECT_EQ(limb[1], 250) << "depth 1000 / 4";
    ASSERT_EQ(GetActorLimbPosition(3, 0, limb, 0), 0);
    EXPECT_EQ(limb[0] & 0xFFFF, 160);
    // The last argument picks the point on the limb: 0 the joint, 1 the far end, 2 the middle. The
    // middle is 50 units along: 160 - 12.8 = 147.2, stored as 147.
    ASSERT_EQ(GetActorLimbPosition(3, 0, limb, 1), 0);
    EXPECT_EQ(limb[0] & 0xFFFF, 134) << "the root's far end: minus its length of 100";
    ASSERT_EQ(GetActorLimbPosition(3, 0, limb, 2), 0);
    EXPECT_EQ(limb[0] & 0xFFFF, 147) << "its middle";
    EXPECT_EQ(GetActorLimbPosition(3, 2, limb, 0), -4);
    EXPECT_EQ(GetActorLimbPosition(0, 0, limb, 0), -1);
}

TEST_F(ActorRendererTest, AttachedModelsHangOnTheirParentsLimb) {
    ActorModel* parent = Load();
    ASSERT_NE(parent, nullptr);
    LookAtActor(*parent);
    // A child is placed from its parent's stored joint matrices, so the parent has to be
    // transformed first.
    ASSERT_EQ(TransformActorLimbs(parent, 0), 1);
    auto child = std::make_unique<ActorModel>(*parent);
    child->actorId = 7;
    child->parentId = 3;
    child->parentJoint = 1;
    child->x = 10, child->y = 0, child->z = 0;
    child->facing = 0;
    ASSERT_EQ(TransformActorLimbs(child.get(), 0), 1);
    EXPECT_EQ(child->jointMatrices[0].t[0], parent->jointMatrices[1].t[0] + 10) << "offset from the parent's limb 1";

    struct Case {
        const char* name;
        const ActorModel* model;
        uint8_t parentId, bone;
        const char* message;
    };
    // The rows tell apart a parent number out of range (17), a joint the parent lacks (2, where 0
    // and 1 exist) and a usable number with no model behind it (9), which is only deferred. The
    // last row's values stay in the child and set up the check after the loop.
    const Case cases[] = {
        {"no child", nullptr, 0, 0, "Cannot resolve a null child actor"},
        {"parent 17", child.get(), 17, 0, "Invalid parent actor=7 parent=17 bone=0"},
        {"bone 2 of two", child.get(), 3, 2, "Invalid bone actor=7 parent=3 bone=2 parent_bones=2"},
        {"parent not loaded", child.get(), 9, 0, "Deferred draw actor=7 parent=9 bone=0: parent unavailable"},
    };
    for (const Case& c : cases) {
        if (c.model != nullptr) child->parentId = c.parentId, child->parentJoint = c.bone;
        OV::Test::LogCapture log;
        EXPECT_EQ(ResolveAttachmentParent(c.model), nullptr) << c.name;
        ASSERT_FALSE(log.records.empty()) << c.name;
        EXPECT_EQ(log.records.back().channel, "actors.attachment") << c.name;
        EXPECT_EQ(log.records.back().message, c.message) << c.name;
    }
    EXPECT_EQ(TransformActorLimbs(child.get(), 0), 0) << "a child waits for its parent";
}

// Angles count 4096 to a full turn and matrix entries use 4096 as 1.0. Entry 0 of a limb turned in
// yaw is the cosine: 4096 for no turn, 0 for a quarter.
TEST_F(ActorRendererTest, HeadJointsFollowTheLookAngles) {
    ActorModel* m = Load(3);
    ASSERT_NE(m, nullptr);
    // Limb 2 becomes a head joint (kind 1); limb 1 stays plain.
    std::vector<uint8_t> data(m->modelData, m->modelData + m->modelDataSize);
    // Limb entries start at byte 64 and take 16 bytes each, with the joint kind in byte 8. For
    // limb 2 that is 64 + 32 + 8 = 104.
    data[64 + 16 * 2 + 8] = 1;
    m->modelData = data.data();
    m->headYaw = 1024;  // a quarter turn
    ASSERT_EQ(TransformActorLimbs(m, 0), 1);
    EXPECT_EQ(m->jointMatrices[1].m[0], 4096);
    EXPECT_EQ(m->jointMatrices[2].m[0], 0) << "the head turned a quarter";
    // Kind 9 faces the camera in yaw: with the eye straight along +x it turns a quarter.
    data[64 + 16 * 2 + 8] = 9;
    m->headYaw = 0;
    const int32_t limbX = m->x - 100;  // limb 2 hangs on the root, 100 along minus x
    // Eye coordinates are scaled by 4096. The offset starts from limb 2's own x, not the actor's,
    // so that the eye lies exactly along +x from the joint.
    g_ViewContext.eye = {(limbX + 1000) * 4096, m->y * 4096, m->z * 4096, 0};
    ASSERT_EQ(TransformActorLimbs(m, 0), 1);
    EXPECT_EQ(m->jointMatrices[2].m[0], 0);
    g_ViewContext.eye = {limbX * 4096, m->y * 4096, (m->z + 1000) * 4096, 0};
    ASSERT_EQ(TransformActorLimbs(m, 0), 1);
    EXPECT_EQ(m->jointMatrices[2].m[0], 4096) << "facing the eye straight ahead";
    m->modelData = nullptr;  // the loader's block is not this copy
}

// Head and neck joints follow headYaw, while spin joints follow a counter that drawing advances.
// The counter moves before the limbs are transformed, so one draw from 0 already shows a quarter
// turn.
TEST_F(ActorRendererTest, NeckJointsShareTheHeadTurnAndSpinJointsTurnWithTheCounter) {
    ActorModel* m = Load(3);
    ASSERT_NE(m, nullptr);
    LookAtActor(*m);
    std::vector<uint8_t> data(m->modelData, m->modelData + m->modelDataSize);
    m->modelData = data.data();
    // Limb 2's matrix after one drawn frame, by its joint kind: the head yaw is an eighth
    // of a turn, the spin counter starts at 0 and moves a quarter turn a frame.
    struct Case {
        const char* name;
        uint8_t kind;
        bool spinOn;
        int cosEntry, sinEntry;  // where the turn shows: cos 0 for a quarter turn
        int16_t cos;
    };
    // The counter has 256 steps to a turn, so a speed of 64 is a quarter. The yaw is 1024, and the
    // neck's half of it, 512, is an eighth of a turn: 4096 × 0.7071 gives 2896. Kind 4 has to stay
    // ahead of kind 6, which is compared with the sine it leaves.
    const Case cases[] = {
        {"head takes the whole yaw", 1, false, 0, 2, 0},
        {"neck takes half", 2, false, 0, 2, 2896},
        {"spin about x", 3, true, 4, 5, 0},
        {"spin about y", 4, true, 0, 2, 0},
        {"spin about z", 5, true, 0, 1, 0},
        {"spin about y backwards", 6, true, 0, 2, 0},
        {"spin kinds stand still while the spin is off", 4, false, 0, 2, 4096},
    };
    int16_t sinY = 0;
    for (const Case& c : cases) {
        data[64 + 16 * 2 + 8] = c.kind;
        m->headYaw = c.kind <= 2 ? 1024 : 0;
        m->spinAngle = 0;
        m->spinSpeed = 64;
        m->flagsC = c.spinOn ? 0x20 : 0;
        DrawActorModel(m, 0, 1);
        EXPECT_EQ(m->jointMatrices[2].m[c.cosEntry], c.cos) << c.name;
        // The sign of the sine depends on axis and direction, so only its size is checked here. A
        // full 4096 in this entry shows that the turn is about the expected axis.
        if (c.cos == 0) {
            EXPECT_EQ(std::abs(m->jointMatrices[2].m[c.sinEntry]), 4096) << c.name;
        }
        if (c.kind == 4 && c.spinOn) sinY = m->jointMatrices[2].m[2];
        if (c.kind == 6) {
            EXPECT_EQ(m->jointMatrices[2].m[2], -sinY) << c.name;
        }
        EXPECT_EQ(m->jointMatrices[1].m[0], 4096) << c.name << ": the plain limb stays";
        EXPECT_EQ(m->spinAngle, c.spinOn ? 64 : 0) << c.name;
    }
    // The counter runs on with each drawn frame: a half turn after two, a whole after four.
    data[64 + 16 * 2 + 8] = 4;
    m->flagsC = 0x20;
    DrawActorModel(m, 0, 1);
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(m->jointMatrices[2].m[0], -4096);
    DrawActorModel(m, 0, 1);
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(m->jointMatrices[2].m[0], 4096);
    // Bit 2 of display marks the model as active. Four steps of 64 have brought the counter round
    // to 0, so one step too many would show as 64.
    m->display &= static_cast<uint8_t>(~4);
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(m->spinAngle, 0) << "an inactive model's counter stands";
    m->modelData = nullptr;
}

TEST_F(ActorRendererTest, ModelsWhollyPastTheFarDepthAreCulledShadowAndAll) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    m->radius = 50, m->height = 50;  // reaches 100 from its root
    m->motion = 0;
    // Looking down on the actor so that its shadow shows; the root 1,000 in front.
    Render::Matrix4096 view;
    Render::RotationMatrixFromAngles({1024, 0, 0, 0}, view);
    g_ViewContext.viewMatrix = view;
    // The root's world place can be read only after this transform. The view holds just a rotation
    // so far; its translation is worked out from the rotated root below.
    ASSERT_EQ(TransformActorLimbs(m, 0), 1);
    const JointMatrix& root = m->jointMatrices[0];
    const int32_t rootZ = (view.m[6] * root.t[0] + view.m[7] * root.t[1] + view.m[8] * root.t[2]) >> 12;
    // Cancelling the rotated x and y and topping z up to 1,000 puts the root at (0, 0, 1000).
    view.t[0] = -((view.m[0] * root.t[0] + view.m[1] * root.t[1] + view.m[2] * root.t[2]) >> 12);
    view.t[1] = -((view.m[3] * root.t[0] + view.m[4] * root.t[1] + view.m[5] * root.t[2]) >> 12);
    view.t[2] = 1000 - rootZ;
    g_ViewContext.viewMatrix = view;
    struct Case {
        int32_t farDepth;
        bool drawn;
    };
    // (1,000 - 100) / 4 = 225: the model's nearest reach.
    for (const Case c : {Case{2047, true}, Case{226, true}, Case{225, false}}) {
        SetRoomFarDepth(c.farDepth);
        cursor = buffer.data();
        DrawActorModel(m, 0, 0);
        EXPECT_EQ(cursor != buffer.data(), c.drawn) << "far depth " << c.farDepth;
    }
}

// The colour with `add` added to each 5-bit channel (at most 31).
uint16_t Lifted(uint16_t c, int add) {
    // Each channel is clamped on its own, so nothing carries into the next. Lifted(0x105, 4) turns
    // red 5, green 8, blue 0 into 9, 12, 4, which is 0x1189.
    auto ch = [&](int shift) { return std::min(31, ((c >> shift) & 31) + add) << shift; };
    return uint16_t((c & 0x8000) | ch(0) | ch(5) | ch(10));
}

TEST_F(ActorRendererTest, ShadePulseLiftsThePaletteRowUpAndDownAndStopsOnTheSavedColours) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    // Actor 3's palette row is slot 7: VRAM row 231 once the frame flushes it.
    auto rowColour = [&](int i) {
        FlushPaletteUpload();
        return gpu.VramAt(768 + i, 231);
    };
    EXPECT_EQ(rowColour(5), 0x105);
    SetActorShadePulse(3, 32);  // a step of 64: the level runs 64, 128, 64, 0, 64 ...
    // The lift is the level divided by 16, counted from the saved colour and not from the previous
    // frame's.
    for (const int lift : {4, 8, 4, 0, 4}) {
        PulseActorColours(3, *m);
        EXPECT_EQ(rowColour(5), Lifted(0x105, lift)) << "lift " << lift;
        EXPECT_EQ(rowColour(15), Lifted(0x10F, lift)) << "all 16 colours";
    }
    SetActorShadePulse(3, 0);
    EXPECT_EQ(rowColour(5), 0x105) << "stopping brings the saved colours back";
    PulseActorColours(3, *m);
    EXPECT_EQ(rowColour(5), 0x105);
    // Transparent colours and the mask bit are kept.
    EXPECT_EQ(BrightenColour(0x0000, 64), 0x0000);
    // The amount is in 8-bit units here: 64 / 8 = 8 per 5-bit channel. Black with bit 15 set is
    // therefore lifted to 0xA108, whereas plain 0x0000 stays as it is.
    EXPECT_EQ(BrightenColour(0x8000, 64), 0x8000 | Lifted(0, 8));
    EXPECT_EQ(BrightenColour(0x801F, 64), 0x801F | Lifted(0, 8)) << "red stays at 31";
}

TEST_F(ActorRendererTest, PaletteFadesDarkenTheRowUntilNothingIsLit) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    // Kind 1 takes 4 x the amount off every channel: 0x105 (red 5, green 8) loses 4.
    EXPECT_TRUE(FadeActorPalettes(3, 1, 1));
    FlushPaletteUpload();
    // Red 5 and green 8 drop to 1 and 4, blue stops at 0 instead of wrapping, and bit 15 is set:
    // 0x8081.
    EXPECT_EQ(gpu.VramAt(768 + 5, 231), 0x8000 | 1 | 4 << 5);
    EXPECT_EQ(m->savedPalettes[0][5], 0x105) << "the saved palette stays for the way back";
    EXPECT_FALSE(FadeActorPalettes(3, 1, 4)) << "all channels at 0 (red was at most 15)";
    EXPECT_FALSE(FadeActorPalettes(16, 1, 1)) << "no model";
    UploadActorPalettes(3);
    FlushPaletteUpload();
    EXPECT_EQ(gpu.VramAt(768 + 5, 231), 0x105);
}

// States 2 to 14 form the glow cycle. The rows fit a level of (state - 1) × 12 up to 84 at state
// 8, then (15 - state) × 12 down to 12 at state 14, which leads back to 2. State 1 rests with
// level 0, and the values tested past 14 return to it.
TEST_F(ActorRendererTest, HighlightGlowCyclesThroughItsStates) {
    struct Case {
        int32_t state, next, level;
    };
    const Case cases[] = {{0, 2, 0}, {1, 1, 0}, {2, 3, 12}, {7, 8, 72}, {8, 9, 84},
                          {9, 10, 72}, {14, 2, 12}, {15, 1, 0}, {200, 1, 0}};
    for (const Case& c : cases) {
        // Starts at a level that no row expects, so a call that leaves it unset fails.
        int32_t level = -1;
        EXPECT_EQ(StepPaletteEffectState(c.state, &level), c.next) << "state " << c.state;
        EXPECT_EQ(level, c.level) << "state " << c.state;
    }
}

TEST_F(ActorRendererTest, HighlightedBodyPartsDrawWithTheGlowingSecondRow) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    LookAtActor(*m);
    // Actor 3 carries body part 1 on limb 1 (the triangle).
    auto stats = std::make_unique<ActorStats>();
    Actor actor{};
    actor.stats = stats.get();
    stats->bodyParts[1].nameIndex = 1;
    stats->bodyParts[1].jointIndex = 1;
    g_ActorTable[3] = &actor;
    ASSERT_EQ(SetActorHighlightBit(3, 1), 0);
    // Three frames: the start, then glow steps 2 and 3 (a lift of 24 in 8-bit units).
    for (int frame = 0; frame < 3; ++frame) UpdateActorPaletteEffect(3, *m);
    EXPECT_EQ(m->highlightState, 4);
    FlushPaletteUpload();
    DrawActorModel(m, 0, 1);
    Render::DrawOrderingTable(table->data() + kChainHeadEntry);
    const uint16_t triangle = gpu.VramAt(131, 115) & 0x7FFF, quad = gpu.VramAt(160, 120) & 0x7FFF;
    EXPECT_GE(quad, 0x101) << "the unhighlighted root keeps the first row";
    EXPECT_LE(quad, 0x10F);
    bool lifted = false;
    for (int i = 1; i < 16; ++i) lifted = lifted || triangle == Lifted(uint16_t(0x100 + i), 3);
    EXPECT_TRUE(lifted) << std::hex << triangle << ": limb 1 draws from the glowing row";

    // Every part highlighted: the whole model glows.
    uint8_t limbs[kMaxActorJoints];
    // Part n has the bit 0x80 >> n, so part 1 is 0x40 and part 0 is 0x80. With all bits set the
    // root is marked too, although no part sits on it.
    m->highlightBits = 0xFF;
    MarkHighlightedLimbs(3, *m, limbs);
    EXPECT_EQ(limbs[0] + limbs[1], 2);
    // The root has no part: highlighting part 1 marks only limb 1.
    m->highlightBits = 0x40;
    // The array still holds the 1s of the call before, so a 0 shows that unmarked limbs are
    // cleared as well.
    MarkHighlightedLimbs(3, *m, limbs);
    EXPECT_EQ(limbs[0], 0);
    EXPECT_EQ(limbs[1], 1);
    m->highlightBits = 0x80;
    MarkHighlightedLimbs(3, *m, limbs);
    EXPECT_EQ(limbs[1], 0) << "part 0 sits nowhere";
    // The table points at an Actor local to this test, so the slot is emptied before that object
    // goes away.
    g_ActorTable[3] = nullptr;
}

// The light found at the actor's x and z is pulled halfway towards 128, then the actor's signed
// offsets × 4 are added and the result is held within 0 to 255. A fixed light replaces the room's
// and is not halved.
TEST_F(ActorRendererTest, PolygonsTakeTheRoomLightUnderTheActorAndItsOffsets) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    // One light triangle of R 0x40, G 0x80, B 0xC0 over the actor's corner of the room;
    // elsewhere the default R 0x60, G 0x40, B 0x20.
    std::vector<uint8_t> lights = OV::Test::BuildLightTriangleSection(
        0x204060, {OV::Test::MakeLightTriangle({0, 0, 0, 2000, 2000, 0}, 0xC08040, 0xC08040, 0xC08040)}, {});
    struct Case {
        const char* name;
        bool room;
        int16_t x, z;
        std::array<uint8_t, 3> offsets;  // B, G, R
        bool fixed;
        uint32_t colour;  // 0xBBGGRR of every polygon (texture colour 128 modulated)
    };
    // On the triangle red 64 becomes 128 - 64 / 2 = 96, green 128 stays and blue 192 becomes 160:
    // 0xA08060. Offsets of -8 and 4 then take blue to 160 - 32 = 128 and red to 96 + 16 = 112:
    // 0x808070.
    const Case cases[] = {
        {"no room light: neutral", false, 448, 704, {0, 0, 0}, false, 0x808080},
        {"on the light triangle: halved around 128", true, 448, 704, {0, 0, 0}, false, 0xA08060},
        {"off it: the room's default", true, 1900, 1900, {0, 0, 0}, false, 0x506070},
        {"signed offsets x 4", true, 448, 704, {uint8_t(-8), 0, 4}, false, 0x808070},
        {"offsets clamp", true, 448, 704, {uint8_t(-64), 0, 127}, false, 0x0080FF},
        {"a fixed light replaces the room's", true, 448, 704, {0, 0, 0}, true, 0x0A141E},
    };
    for (const Case& c : cases) {
        g_RoomSections.loaded = c.room ? 1 : 0;
        g_RoomSections.sections[4] = c.room ? lights.data() : nullptr;
        g_RoomSections.lengths[4] = c.room ? uint32_t(lights.size()) : 0;
        m->x = c.x, m->z = c.z;
        std::memcpy(m->lightOffset.data(), c.offsets.data(), 3);
        const uint8_t fixedColour[3] = {10, 20, 30};
        SetActorFixedLight(3, c.fixed ? fixedColour : nullptr);
        LookAtActor(*m);
        cursor = buffer.data();
        DrawActorModel(m, 0, 1);
        ASSERT_GT(cursor, buffer.data()) << c.name;
        // Word 0 of a packet is its ordering table link. Word 1 has the drawing command in its top
        // byte and the colour below, hence the mask.
        const auto* words = reinterpret_cast<const uint32_t*>(buffer.data());
        EXPECT_EQ(words[1] & 0xFFFFFF, c.colour) << c.name;
    }
    g_RoomSections.loaded = 0;
    g_RoomSections.sections[4] = nullptr;
}

TEST_F(ActorRendererTest, CratesDrawFromTheCratePageWithTheirVariantsPaletteRow) {
    // A 4-bit texture at (0, 256) whose texels all take colour 1; colour 1 of CLUT 2 is
    // red in the crates' palette row (237) and green in their own row (255).
    std::vector<uint16_t> texels(16 * 16, 0x1111);
    gpu.WriteRect({0, 256, 16, 16}, texels.data());
    // CLUT 2 starts at x 768 + 2 × 16 = 800. The same texel comes out red or green, so a pixel
    // tells which row was used.
    const uint16_t red[2] = {0, 0x001F}, green[2] = {0, 0x03E0};
    gpu.WriteRect({768 + 32, 237, 2, 1}, red);
    gpu.WriteRect({768 + 32, 255, 2, 1}, green);
    OV::Test::ModelGeometrySpec spec;
    spec.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 0}, {40, 40, 0, 0}};
    spec.polygons = {{{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 15}, {15, 15}}}};
    const std::string model = OV::Test::BuildModelGeometry(spec);
    Gimmick crate{};
    crate.present = 1;
    crate.display = 2;
    crate.carrier = -1;
    crate.x = 1000, crate.y = 436, crate.z = 2000;  // its middle 64 lower, at y 500
    crate.model = reinterpret_cast<const uint8_t*>(model.data());
    crate.modelBytes = uint32_t(model.size());
    crate.modelLimbs = 1;
    crate.polygonCounts = {0, 1, 0};
    crate.paletteIndex = 2;
    Render::Matrix4096 view;
    view.m[0] = view.m[4] = view.m[8] = 4096;
    view.t[0] = -1000, view.t[1] = -500, view.t[2] = 1000 - 2000;

    struct Case {
        const char* name;
        uint8_t variant, display;
        uint16_t centre;
    };
    for (const Case c : {Case{"variant 0: the crates' palette", 0, 2, 0x001F},
                         Case{"other variants: their own row", 3, 2, 0x03E0},
                         Case{"hidden", 0, 3, 0}, Case{"not shown", 0, 0, 0}}) {
        // Pixels left by one case could satisfy the next, and old links would lead into packets
        // that are being overwritten, so screen, table and cursor are all reset.
        gpu.FillRect({0, 0, 320, 240}, 0, 0, 0);
        Render::ClearOrderingTableReversed(table->data(), table->size());
        cursor = buffer.data();
        crate.variant = c.variant, crate.display = c.display;
        DrawGimmickModel(&crate, view);
        Render::DrawOrderingTable(table->data() + kChainHeadEntry);
        EXPECT_EQ(gpu.VramAt(160, 120) & 0x7FFF, c.centre) << c.name;
        EXPECT_EQ(gpu.VramAt(150, 120) & 0x7FFF, c.centre) << c.name << ": 10 of its 40 units along";
        EXPECT_EQ(gpu.VramAt(175, 120), 0) << c.name << ": past its edge at 170";
        EXPECT_EQ(crate.matrix.t[1], 500) << c.name << ": the matrix is kept whether or not it draws";
    }
    // Its own scale (64 = 1.0) and angles go into the kept matrix.
    crate.scale = {128, 64, 64};
    DrawGimmickModel(&crate, view);
    EXPECT_EQ(crate.matrix.m[0], 8192);
    // A cleared scale counts as 1.0, not as zero: the carried crate below still has entries of
    // full size.
    crate.scale = {};
    crate.rotation = {0, 1024, 0};
    DrawGimmickModel(&crate, view);
    EXPECT_EQ(crate.matrix.m[0], 0) << "a quarter turn";

    // Carried: at the midpoint of the carrier's joints 240 and 241, turned its way.
    ActorModel* carrier = Load();
    ASSERT_NE(carrier, nullptr);
    std::vector<uint8_t> data(carrier->modelData, carrier->modelData + carrier->modelDataSize);
    // Byte 6 of a limb's entry is the number its joint is found by. Root and limb 1 become 240 and
    // 241, the pair a carried crate hangs between.
    data[64 + 6] = 240, data[64 + 16 + 6] = 241;
    carrier->modelData = data.data();
    carrier->facing = 2048;
    LookAtActor(*carrier);
    ASSERT_EQ(TransformActorLimbs(carrier, 0), 1);
    crate.carrier = 3;
    crate.rotation = {};
    DrawGimmickModel(&crate, g_ViewContext.viewMatrix);
    EXPECT_EQ(crate.matrix.t[0], (carrier->jointMatrices[0].t[0] + carrier->jointMatrices[1].t[0]) / 2);
    EXPECT_EQ(crate.matrix.t[2], carrier->jointMatrices[0].t[2]);
    EXPECT_EQ(crate.matrix.m[0], -4096) << "a half turn, as its carrier";
    carrier->modelData = nullptr;

    // A model that fails its checks is skipped with a message.
    crate.carrier = -1;
    crate.modelLimbs = 43;
    // Shown again, so that an unmoved cursor is due to the limb count of 43 and not to a hidden
    // crate.
    crate.display = 2;
    OV::Test::LogCapture log;
    cursor = buffer.data();
    DrawGimmickModel(&crate, view);
    EXPECT_EQ(cursor, buffer.data());
    ASSERT_FALSE(log.records.empty());
    EXPECT_EQ(log.records.back().message, "Invalid gimmick model data");
}

// One field is spoiled at a time and mended before the next. The last draw succeeds, which shows
// that the earlier ones stopped because of that field.
TEST_F(ActorRendererTest, HiddenBrokenAndTooLargeModelsDrawNothing) {
    ActorModel* m = Load();
    ASSERT_NE(m, nullptr);
    LookAtActor(*m);
    m->display |= 1;  // hidden again
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(cursor, buffer.data());
    m->display &= static_cast<uint8_t>(~1);
    m->textureSlot = 25;
    OV::Test::LogCapture log;
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(cursor, buffer.data());
    ASSERT_FALSE(log.records.empty());
    EXPECT_EQ(log.records.back().message, "Invalid actor model 3 data or texture slot");
    m->textureSlot = 0;
    m->jointCount = 43;
    DrawActorModel(m, 0, 1);
    EXPECT_EQ(cursor, buffer.data());
    m->jointCount = 2;
    DrawActorModel(m, 0, 1);
    EXPECT_GT(cursor, buffer.data());
}

}  // namespace
}  // namespace OV::Game
