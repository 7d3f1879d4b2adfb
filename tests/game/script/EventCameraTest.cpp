/*
 * Drives the event camera with single script instructions and checks its tracks, its scalar
 * channels and the view they produce. SetUp gives the view a known look-at and eye before the
 * camera record is created, since the tracks take their start from it. Run dispatches an
 * instruction that sets up a move, and Frame advances the channels and copies the result into the
 * view. The idle mask ties the tests together: a bit is clear while its channel is busy, so 255
 * means that everything has settled.
 */
#include "ScriptTestFixture.h"

#include "game/base/ScriptFlags.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/ModelLoader.h"
#include "game/script/EventActors.h"

#include <cmath>
#include "game/base/FileLoad.h"
#include "game/base/ViewContext.h"
#include "game/field/RoomRenderer.h"
#include "game/field/ScreenTransition.h"
#include "game/script/EventCamera.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"

namespace OV::Game {
namespace {

using Render::LongVector;

// View coordinates are fixed point with 4096 steps to a world unit, while instruction operands are
// whole units: operand 300 becomes 300 * 4096.
constexpr int32_t kUnit = 4096;

class EventCameraTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The look-at starts at (100, 0, 200) and the eye at (100, -500, 0). This has to precede
        // BeginEventCamera, or the tracks would start from another view.
        g_ViewContext.target = {100 * kUnit, 0, 200 * kUnit, 0};
        g_ViewContext.eye = {100 * kUnit, -500 * kUnit, 0, 0};
        BeginEventCamera();
        ASSERT_NE(g_EventCamera, nullptr);
    }
    // Opcodes 0xC0 and up drive this track and 0xD0 and up the eye. The low digit is the command:
    // 0 sets the destination, the others start a move toward one.
    EventCameraTrack& LookAt() { return g_EventCamera->tracks[0]; }
    EventCameraTrack& Eye() { return g_EventCamera->tracks[1]; }
    EventOpResult Run(std::initializer_list<uint8_t> instruction) {
        std::vector<uint8_t> bytes(instruction);
        EXPECT_EQ(bytes.size(), g_EventOpLengthTable[bytes[0]]) << "opcode " << int(bytes[0]);
        uint8_t* pc = g_EventInterpreter.scriptBuffer + 16;
        std::memcpy(pc, bytes.data(), bytes.size());
        return g_EventDispatchTable[bytes[0]](pc, 0, bytes[0]);
    }
    // Stepping comes before applying, so the view shows this frame's values and not those of the
    // frame before.
    void Frame() {
        StepEventCameraChannels();
        StepEventOverlayChannels();
        ApplyEventCamera();
    }
    // Static because the hook is a lambda without captures and can reach only static data.
    static inline LongVector s_FieldTarget{}, s_FieldEye{};
    void FieldView(LongVector target, LongVector eye) {
        s_FieldTarget = target;
        s_FieldEye = eye;
        // The hook receives the eye first and the target second, the reverse of FieldView's own
        // parameters.
        SetFieldViewHook([](LongVector* e, LongVector* t) {
            *e = s_FieldEye;
            *t = s_FieldTarget;
        });
    }
};

TEST_F(EventCameraTest, TracksStartAtTheViewAndEaseToTheirDestination) {
    EXPECT_EQ(GetEventCameraIdleMask(), 255);
    EXPECT_EQ(LookAt().current.z, 200 * kUnit);
    EXPECT_EQ(Eye().current.y, -500 * kUnit);
    Run({0xC0, 0x2C, 0x01, 0, 0, 0xC8, 0});  // look-at destination (300, 0, 200)
    EXPECT_EQ(LookAt().destination.x, 300 * kUnit);
    Run({0xC2, 0, 4});  // linear over 4
    // Bit 0 belongs to the look-at track: 255 - 1 = 254 while it moves.
    EXPECT_EQ(GetEventCameraIdleMask(), 254);
    // From 100 to 300 in 4 linear frames is 50 units a frame.
    const int32_t expected[] = {150, 200, 250, 300};
    for (int32_t x : expected) {
        Frame();
        EXPECT_EQ(LookAt().current.x, x * kUnit);
        EXPECT_EQ(g_ViewContext.target.x, x * kUnit);
    }
    EXPECT_EQ(GetEventCameraIdleMask(), 255);

    // Command 1 lands at once; command 9 moves by the delta to the destination.
    Run({0xD0, 0, 0, 0, 0, 0, 0});
    Run({0xD1});
    EXPECT_EQ(Eye().current.y, 0);
    EXPECT_EQ(LookAt().reference.y, 0) << "the other track's reference follows";
    Run({0xD0, 10, 0, 0, 0, 0, 0});
    // Half of the way from 0 to 10 after one of two frames, hence 5.
    Run({0xD9, 2});
    Frame();
    EXPECT_EQ(Eye().current.x, 5 * kUnit);
}

TEST_F(EventCameraTest, ZeroAndOverlongDurationsAreMended) {
    Run({0xC0, 0x2C, 0x01, 0, 0, 0xC8, 0});
    {
        OV::Test::LogCapture log(Core::LogLevel::Debug, "event.camera");
        Run({0xC2, 0, 0});
        Frame();
        EXPECT_EQ(LookAt().mode, kTrackIdle) << "a zero-duration track lands and idles";
        EXPECT_EQ(LookAt().current.x, 300 * kUnit);
        EXPECT_EQ(log.Messages(Core::LogLevel::Debug, "event.camera"),
                  std::vector<std::string>{"zero duration track=look_at mode=2 easing=0 elapsed=0 tick_speed=1"});
    }
    // Path moves: duration = distance / divisor, a zero divisor counts as 255, at most 255 frames.
    Run({0xC0, 0x00, 0x00, 0, 0, 0xC8, 0});
    // The track stands at x = 300 and no frame runs between the two path commands, so both measure
    // the same 300 units.
    Run({0xCB, 0, 0});
    EXPECT_EQ(LookAt().duration, 1) << "300 units / 255";
    Run({0xCB, 0, 1});
    EXPECT_EQ(LookAt().duration, 255) << "300 frames clamp to 255";
    // A shake of no duration never starts; one with a duration runs and ends.
    Run({0xEF, 2, 10, 0xFF, 0, 0});
    EXPECT_EQ(GetEventCameraIdleMask() & 0x80, 0x80);
    // Bit 7 of the idle mask covers the shakes. This one lasts two frames, so the bit returns
    // after the second.
    Run({0xEF, 2, 10, 0x57, 0, 2});
    EXPECT_EQ(GetEventCameraIdleMask() & 0x80, 0);
    Frame();
    Frame();
    EXPECT_EQ(GetEventCameraIdleMask() & 0x80, 0x80);
    Run({0xEF, 2, 10, 0x57, 0, 9});
    Run({0xEF, 0, 0, 0, 0, 0});
    EXPECT_EQ(GetEventCameraIdleMask() & 0x80, 0x80) << "amplitude 0 stops the shakes";
}

TEST_F(EventCameraTest, ReturnToTheFieldMovesOnlyFromFarAwayAndHonoursTheHold) {
    // 30 units from the look-at and 9 from the eye: under 40 in total.
    FieldView({130 * kUnit, 0, 200 * kUnit, 0}, {100 * kUnit, -491 * kUnit, 0, 0});
    ReturnEventCameraToField(-1, -1);
    EXPECT_EQ(GetEventCameraIdleMask(), 255);
    // 300 + 100 units: both tracks move over 10 frames.
    FieldView({400 * kUnit, 0, 200 * kUnit, 0}, {100 * kUnit, -400 * kUnit, 0, 0});
    ReturnEventCameraToField(-1, -1);
    EXPECT_EQ(LookAt().mode, kTrackLine);
    EXPECT_EQ(LookAt().duration, 10);
    EXPECT_EQ(Eye().destination.y, -400 * kUnit);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(GetEventCameraIdleMask(), 255);
    EXPECT_EQ(g_ViewContext.target.x, 400 * kUnit);

    // With the hold the next return does nothing but clear it, and the view is the field's.
    FieldView({0, 0, 0, 0}, {0, -1000 * kUnit, 0, 0});
    // Sets the hold that the next return consumes. The track destinations are left alone, although
    // the field view is now far away.
    Run({0xB7, 7, 1});
    ReturnEventCameraToField(-1, -1);
    EXPECT_EQ(g_EventCameraHold, 0);
    EXPECT_EQ(GetEventCameraIdleMask(), 255);
    Run({0xB7, 7, 1});
    Frame();
    // The eye's track still rests at -400, so -1000 can only have come from the field view hook.
    EXPECT_EQ(g_ViewContext.eye.y, -1000 * kUnit);

    EXPECT_EQ(Run({0xE9, 255, 0}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.cameraReturned, 1);
}

TEST_F(EventCameraTest, ScalarChannelsEaseAndApply) {
    Run({0xEA, 0, 0, 0});
    Run({0xEB, 100, 0, 0});
    // The scale operand counts in steps of 128: 16 gives 2048 here and 8 gives 1024 below.
    Run({0xEC, 16, 0, 0});
    Frame();
    EXPECT_EQ(g_ProjectionDistance, 512);
    EXPECT_EQ(g_ViewNearDepth, 100);
    EXPECT_EQ(g_ViewContext.viewScale, 2048);
    // The renderer follows: projection, the room's near depth and its detail depth.
    EXPECT_EQ(Render::g_GeometryRegisters.projectionDistance, 512);
    EXPECT_EQ(g_RoomNearDepth, 100);
    EXPECT_EQ(g_RoomTextureLodDepth, 2048 / 8);
    // Eases from 512 to 800 in two frames, so the first shows the midpoint, 656.
    Run({0xEA, 200, 0, 2});
    // Bit 3 is the projection channel's.
    EXPECT_EQ(GetEventCameraIdleMask(), 255 & ~8);
    Frame();
    EXPECT_EQ(g_ProjectionDistance, 656);
    EXPECT_EQ(Render::g_GeometryRegisters.projectionDistance, 656);
    Frame();
    EXPECT_EQ(g_ProjectionDistance, 800);
    // With the far-depth hold a new scale leaves the detail depth alone.
    g_EventInterpreter.farDepthHold = 1;
    Run({0xEC, 8, 0, 0});
    Frame();
    EXPECT_EQ(g_ViewContext.viewScale, 1024);
    // An eighth of the new scale would be 128; the hold keeps the earlier 256.
    EXPECT_EQ(g_RoomTextureLodDepth, 2048 / 8);
    EXPECT_EQ(GetEventCameraIdleMask(), 255);

    // Angles take the short way unless the curve byte forces a direction.
    struct Case {
        uint16_t target;
        uint8_t d;
        int32_t delta;
    };
    // From roll 0, target 3800 is nearest by 3800 - 4096 = -296, but 0x20 forces the positive way,
    // 3800. Target 100 is nearest by 100, but 0x05 forces 100 - 4096 = -3996.
    for (const Case& c : {Case{3800, 0x10, -296}, Case{3800, 0x20, 3800}, Case{100, 0x05, -3996}, Case{100, 0x10, 100}}) {
        // Puts the roll back to 0, so each delta is measured from the same angle.
        g_EventCamera->roll = {};
        Run({0xE2, static_cast<uint8_t>(c.target & 0xFF), static_cast<uint8_t>(c.target >> 8), c.d, 4});
        EXPECT_EQ(g_EventCamera->roll.delta, c.delta) << c.target << " " << int(c.d);
    }
    Run({0xE2, 0x10, 0, 0x10, 0});
    Frame();
    EXPECT_EQ(g_ViewContext.angles.roll, 16);
}

TEST_F(EventCameraTest, AnchorFoldsIntoTheTracksWhenCleared) {
    PlaceTestActor(4, {.x = 10, .z = 20});
    Run({0xE8, 4, 0x10});
    // Refreshes the anchor from the actor's position (10, 20) and must run before the frame that
    // uses it: 100 + 10 = 110.
    UpdateEventCameraAnchor();
    Frame();
    EXPECT_EQ(g_ViewContext.target.x, 110 * kUnit) << "points are relative to the anchor";
    // Clearing the anchor adds its offset to the track points. The track moves from 100 to 110
    // while the view stays at 110, so the picture does not jump.
    Run({0xE8, 0, 0x20});
    EXPECT_EQ(LookAt().current.x, 110 * kUnit);
    EXPECT_EQ(g_EventCamera->anchor, kEventActorLiteralNone);
    UpdateEventCameraAnchor();
    Frame();
    EXPECT_EQ(g_ViewContext.target.x, 110 * kUnit);
}

TEST_F(EventCameraTest, OrbitsKeepTheirDistanceAndActorPointsComeFromTheActor) {
    // Look-at at (100, 0, 200); the eye 200 units from it along -z orbits a quarter turn.
    Eye().current = {100 * kUnit, 0, 0, 0};
    Run({0xD0, 0x2C, 0x01, 0, 0, 0xC8, 0});  // destination (300, 0, 200): 200 units along +x
    Run({0xD4, 0x01, 0, 4});                  // positive turn, linear, 4 frames
    for (int i = 0; i < 4; ++i) {
        Frame();
        // Widened to 64 bits because 200 units are 819200 steps, whose square does not fit 32
        // bits.
        const int64_t dx = Eye().current.x - LookAt().current.x, dz = Eye().current.z - LookAt().current.z;
        // Checked on every frame, since a straight move would have the right end points too but
        // pass only about 141 units from the centre halfway. The tolerance leaves room for
        // rounding.
        EXPECT_NEAR(std::sqrt(double(dx * dx + dz * dz)) / kUnit, 200.0, 1.0) << "frame " << i;
    }
    EXPECT_NEAR(double(Eye().current.x) / kUnit, 300.0, 1.0);
    EXPECT_NEAR(double(Eye().current.z) / kUnit, 200.0, 1.0);

    // Command 3 keeps the distance to the other track's point while it moves.
    Eye().current = {100 * kUnit, 0, 0, 0};
    Run({0xD0, 0x90, 0x01, 0, 0, 0xC8, 0});  // (400, 0, 200)
    Run({0xD3, 0, 2});
    Frame();
    const int64_t dx = Eye().current.x - LookAt().current.x, dz = Eye().current.z - LookAt().current.z;
    // A straight move would be at (250, 100) by now, about 180 units from the look-at, so 200
    // shows that the distance is held.
    EXPECT_NEAR(std::sqrt(double(dx * dx + dz * dz)) / kUnit, 200.0, 1.0);

    // Commands 7 and 10: an actor's point plus an offset, turned by its facing for 10.
    PlaceTestActor(6, {.x = 1000, .y = -50, .z = 2000, .facing = 1024});
    Run({0xC7, 6, 0x10, 0, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(LookAt().destination.x, 1010 * kUnit);
    EXPECT_EQ(LookAt().destination.y, -50 * kUnit);
    // The same offset of 10 along x, now turned by facing 1024, lands on z: 2000 - 10 = 1990.
    Run({0xCA, 6, 0x10, 0, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(LookAt().destination.x, 1000 * kUnit) << "a quarter turn puts x into z";
    EXPECT_EQ(LookAt().destination.z, 1990 * kUnit);
    Run({0xCA, 0, 0x20, 0, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(LookAt().destination.z, 1990 * kUnit) << "no actor: the destination stays";
}

TEST_F(EventCameraTest, FieldViewAndDurationsByDistance) {
    FieldView({40 * kUnit, 0, 0, 0}, {40 * kUnit, -100 * kUnit, 0, 0});
    // The height is added to the track's current point only: -100 - 30 = -130, while the
    // destination keeps the field's -100. A move from one to the other therefore undoes the zoom
    // height.
    g_FieldViewHeights[1] = -30;
    g_ScriptFlags.bytes[kFlagEventCameraZoomed] = 1;
    StoreFieldViewIntoTracks(1);
    EXPECT_EQ(Eye().current.y, -130 * kUnit) << "raised by the height of the zoom";
    EXPECT_EQ(Eye().destination.y, -100 * kUnit);
    EXPECT_EQ(LookAt().current.x, 40 * kUnit);

    Run({0xC0, 0x2C, 0x01, 0, 0, 0, 0});  // (300, 0, 0): 260 units from the look-at
    // The duration already in the track scales the result: 100 gives 26 frames for 260 units, so 3
    // comes to less than one frame and is raised to 1.
    LookAt().duration = 100;
    SetTrackDurationByDistance(0);
    EXPECT_EQ(LookAt().duration, 26);
    LookAt().duration = 3;
    SetTrackDurationByDistance(0);
    EXPECT_EQ(LookAt().duration, 1) << "at least one frame";
}

TEST_F(EventCameraTest, TheRecordIsFreedOnceAndAFullHeapStartsNoEvent) {
    EndEventCamera();
    EXPECT_EQ(g_EventCamera, nullptr);
    EndEventCamera();  // a second end frees nothing (the heap would abort on a double free)
    // Large blocks first, then small ones for the remaining gaps, until not even 24 bytes can be
    // had and the camera record finds no place.
    while (GameHeapAllocTop(64 * 1024) != nullptr) {
    }
    while (GameHeapAllocTop(24) != nullptr) {
    }
    OV::Test::LogCapture log;
    // Set to a running state, so the idle state checked below must come from the failed start.
    g_EventInterpreter.runState = kEventChooseSource;
    BeginEventCamera();
    EXPECT_EQ(g_EventCamera, nullptr);
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_TRUE(LogContains(log, "no room for the event camera"));
}

}  // namespace
}  // namespace OV::Game
