// Palette fades and coloured lights: effect colours, fade timing and increments,
// the pulsing types, direct uploads and the lights' outputs.
#include "game/field/PaletteFades.h"

#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomRenderer.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace OV::Game {
namespace {

// Red sits in bits 0-4, green in 5-9, blue in 10-14 and the mask in bit 15, so Colour(10, 10, 10)
// is 10 + 320 + 10240 = 0x294A. The arguments are not masked: a channel outside 0..31 would spill
// into its neighbours.
constexpr uint16_t Colour(int r, int g, int b, int mask = 0) { return uint16_t(r | g << 5 | b << 10 | mask << 15); }

class PaletteFadesTest : public ::testing::Test {
protected:
    // Slots, lights and VRAM are global, so each test has to begin from a reset. The type 9 test,
    // for one, ends with slot 0 still active, and that pulse would otherwise run on into the next
    // test.
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }

    // Actors 0..15 with models, their light offsets set to a marker a light output overwrites.
    static void PlaceActors() {
        // The marker is not zero, so a light that writes a neutral 0, 0, 0 can be told from one
        // that writes nothing.
        for (int32_t slot = 0; slot < 16; ++slot) OV::Test::PlaceTestActor(slot).model->lightOffset = {9, 9, 9};
    }
    // Channel 0 red, 1 green, 2 blue; the actor record keeps them as B, G, R.
    static int8_t LightOffset(int32_t actor, int32_t channel) {
        // The bytes are unsigned in the record but hold signed offsets: 0xF0 reads back as -16.
        return static_cast<int8_t>(g_ActorModelTable[actor]->lightOffset[2 - channel]);
    }
    static bool LightUntouched(int32_t actor) { return g_ActorModelTable[actor]->lightOffset == std::array<uint8_t, 3>{9, 9, 9}; }

    // Slot 0: colour 0 transparent, then the given colour everywhere else.
    static void LoadSlot(uint16_t colour, int32_t slot = 0) {
        // The given colour also becomes the slot's saved base, which several effect types read, so
        // loading again undoes both earlier fades and their results.
        std::array<uint16_t, 256> colours;
        colours.fill(colour);
        colours[0] = 0;
        SetPaletteColours(colours.data(), slot, 0, 256);
    }
    // Returns the number of steps the slot took, 0 if it was idle. The cap of 1000 ends the loop
    // for a pulse that does not finish; it lies well above the longest fade tested, 496 frames.
    static int32_t FramesUntilDone(int32_t slot = 0) {
        int32_t frames = 0;
        while (g_PaletteSlots[slot].active != 0 && frames < 1000) StepPaletteFades(), ++frames;
        return frames;
    }
};

TEST(PaletteFadeIncrements, EveryChangeSumsExactlyOverEachStepCount) {
    // Differences from -31 to 31 are all that two 5-bit channels can have. The step counts are
    // those the timing test below arrives at.
    for (int32_t steps : {16, 8, 4, 2})
        for (int32_t d = -31; d <= 31; ++d) {
            int32_t sum = 0;
            for (int32_t k = 0; k < steps; ++k) {
                const int32_t increment = PaletteFadeIncrement(d, steps, k);
                // With increments that do not change sign and a sum of exactly d, a channel stays
                // between its start and its target during the whole fade, and needs no correction
                // at the end.
                EXPECT_TRUE(d >= 0 ? increment >= 0 : increment <= 0) << d << " over " << steps;
                sum += increment;
            }
            EXPECT_EQ(sum, d) << "over " << steps << " steps";
        }
    // A change of -1 happens at the first step, +1 at the last.
    EXPECT_EQ(PaletteFadeIncrement(-1, 16, 0), -1);
    // Both ends agree with taking differences of floor(d * k / steps): for d = 1 the floor stays 0
    // up to k = 15 and reaches 1 at 16, while for d = -1 it is already -1 at k = 1.
    EXPECT_EQ(PaletteFadeIncrement(1, 16, 14), 0);
    EXPECT_EQ(PaletteFadeIncrement(1, 16, 15), 1);
}

TEST_F(PaletteFadesTest, AFadeLastsItsStepsTimesDurationOverEightFrames) {
    // The frame counts fit 16 steps of duration / 8 whole frames from 8 upwards, and 2 * duration
    // steps of one frame below that. Duration 24 gives 16 * 3 = 48. Duration 255 gives 16 * 31 =
    // 496 rather than 510, because the division drops its remainder.
    const std::pair<int32_t, int32_t> cases[] = {{1, 2}, {2, 4}, {4, 8}, {8, 16}, {16, 32}, {24, 48}, {255, 496}};
    for (auto [duration, frames] : cases) {
        SCOPED_TRACE(duration);
        LoadSlot(Colour(10, 10, 10));
        ApplyPaletteEffect(0, duration, 0, 5, -5, 3);
        EXPECT_EQ(FramesUntilDone(), frames);
        // The target is the same for all durations: 10 + 5, 10 - 5 and 10 + 3, however many steps
        // the change was split into.
        EXPECT_EQ(g_WorkingPalette[0][1], Colour(15, 5, 13));
    }
}

TEST_F(PaletteFadesTest, EffectTypesComputeTheirTargetsFromTheColourTheBaseAndTheParameters) {
    // Targets follow from current (8, 16, 24), base (4, 12, 20) and parameters (1, 2, 3). Type 0
    // adds to the current colour and type 4 to the base; types 1 and 5 halve these first, so type
    // 1 gives 4 + 1, 8 + 2, 12 + 3. Types 2 and 6 add to one grey, 14 or 10, and 3 and 7 to half
    // of it. Type 12 inverts: 31 - 8 + 1 = 24. Types 8 and 15 give the base back.
    struct Case {
        int32_t type;
        std::array<int32_t, 3> target;
    } const cases[] = {
        {0, {9, 18, 27}},  {1, {5, 10, 15}},  {2, {15, 16, 17}}, {3, {8, 9, 10}},   {4, {5, 14, 23}},
        {9, {5, 14, 23}},  {5, {3, 8, 13}},   {6, {11, 12, 13}}, {7, {6, 7, 8}},    {8, {4, 12, 20}},
        {15, {4, 12, 20}}, {12, {24, 17, 10}}, {13, {4, 11, 18}}, {16, {9, 18, 27}}, {11, {8, 16, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LoadSlot(Colour(4, 12, 20, 1));            // the base
        // Duration 0 applies at once. Moving the current colour away from the base makes a type
        // that reads the wrong one of the two give a different target.
        ApplyPaletteEffect(0, 0, 0, 4, 4, 4);     // current (8, 16, 24)
        ApplyPaletteEffect(c.type, 0, 0, 1, 2, 3);
        EXPECT_EQ(g_WorkingPalette[0][7], Colour(c.target[0], c.target[1], c.target[2], 1));
    }
    // Limits: channels stay in 0..31 and a colour never becomes transparent.
    LoadSlot(Colour(20, 20, 20));
    // 20 + 30 is held at 31 and 20 - 30 at 0.
    ApplyPaletteEffect(0, 0, 0, 30, -30, 0);
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(31, 0, 20));
    // The channels would all end at 0, and the value 0 means transparent, so the result is the
    // darkest blue, 0x0400, instead.
    ApplyPaletteEffect(0, 0, 0, -31, 0, -31);
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(0, 0, 1));
}

TEST_F(PaletteFadesTest, TheTransparentColourNeverChangesAndAFadeToBlackEndsBlue) {
    std::array<uint16_t, 256> colours{};
    colours[1] = Colour(1, 0, 0);
    SetPaletteColours(colours.data(), 0, 0, 256);
    // One step of red is all colour 1 has, so this fade passes through black, the case where the
    // blue substitute has to appear.
    ApplyPaletteEffect(0, 4, 0, -1, 0, 0);
    FramesUntilDone();
    EXPECT_EQ(g_WorkingPalette[0][0], 0);
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(0, 0, 1));
    ApplyPaletteEffect(0, 0, 0, 5, 5, 5);
    // Inverting black would give white plus the parameters, which makes type 12 the strongest
    // check that colour 0 is skipped.
    ApplyPaletteEffect(12, 0, 0, 5, 5, 5);
    EXPECT_EQ(g_WorkingPalette[0][0], 0);
}

TEST_F(PaletteFadesTest, TypeNinePulsesBetweenBasePlusParametersAndBasePlusHalf) {
    LoadSlot(Colour(10, 10, 10));
    ApplyPaletteEffect(9, 1, 0, 8, 8, 8);
    for (int cycle = 0; cycle < 4; ++cycle) {
        // Duration 1 is two frames for each half of the pulse. The first half rises from 10 to 10
        // + 8 = 18; after that the colour swings between 18 and 10 + 8 / 2 = 14, without going
        // back to the base.
        StepPaletteFades(), StepPaletteFades();
        EXPECT_EQ(g_WorkingPalette[0][1], Colour(18, 18, 18)) << cycle;
        StepPaletteFades(), StepPaletteFades();
        EXPECT_EQ(g_WorkingPalette[0][1], Colour(14, 14, 14)) << cycle;
    }
    EXPECT_EQ(g_PaletteSlots[0].active, 1);
}

TEST_F(PaletteFadesTest, DirectUploadsWriteVramRowsAndTheFlushUploadsTheWorkingPalette) {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::array<uint16_t, 16> row;
    for (int i = 0; i < 16; ++i) row[i] = uint16_t(0x100 + i);
    // Slot s is VRAM row 224 + s and colour c is column 768 + c, so slot 14 from colour 16 lands
    // at (784, 238) and ends at column 799. This slot is written to VRAM at once and leaves the
    // dirty flag clear.
    SetPaletteColours(row.data(), 14, 16, 16);
    EXPECT_EQ(gpu.VramAt(783, 238), 0);
    EXPECT_EQ(gpu.VramAt(784, 238), 0x100);
    EXPECT_EQ(gpu.VramAt(799, 238), 0x10F);
    EXPECT_EQ(gpu.VramAt(800, 238), 0);
    EXPECT_EQ(g_PaletteDirty, 0);

    SetPaletteColours(row.data(), 288, 0, 16);  // row 512: below VRAM
    // 250 + 16 is 266, past the 256 colours. The whole call is refused, so not even the six
    // colours that would fit are written.
    SetPaletteColours(row.data(), 2, 250, 16);  // past colour 255
    EXPECT_EQ(gpu.VramAt(768, 0), 0);           // no wrap to the top of VRAM
    EXPECT_EQ(g_WorkingPalette[2][250], 0);
    EXPECT_EQ(g_PaletteDirty, 0);

    // 240 + 16 is exactly 256, the last position that fits. Slot 2 goes through the working
    // palette, so VRAM stays unchanged until the flush, which also clears the dirty flag.
    SetPaletteColours(row.data(), 2, 240, 16);
    EXPECT_EQ(gpu.VramAt(768 + 240, 226), 0);
    FlushPaletteUpload();
    EXPECT_EQ(gpu.VramAt(768 + 245, 226), 0x105);
    EXPECT_EQ(g_PaletteDirty, 0);
}

TEST_F(PaletteFadesTest, SlotColoursFadeInKeepingTheMaskBitsAndTheRoomSlotsReadTheirOwnRows) {
    LoadSlot(Colour(10, 10, 10, 1), 5);
    std::array<uint16_t, 16 + 256> colours;
    colours.fill(Colour(20, 0, 10));
    // Sets up a fade and leaves the current colour as it is until the first step. The source
    // colours have no mask bit; the result keeps the bit the slot already had.
    SetActorPaletteSlotColours(2, 1, colours.data(), 1);  // slot 5 from colour 16 on
    EXPECT_EQ(g_WorkingPalette[5][1], Colour(10, 10, 10, 1));
    EXPECT_EQ(FramesUntilDone(5), 4);
    EXPECT_EQ(g_WorkingPalette[5][1], Colour(20, 0, 10, 1));
    EXPECT_EQ(g_PaletteSlots[5].saved[1], Colour(10, 10, 10, 1));  // the base stays

    std::array<uint16_t, 768> room;
    // Row n has red n + 1, so the red value found in a slot tells which row it was read from.
    for (int i = 0; i < 768; ++i) room[i] = Colour(i / 256 + 1, 0, 0);
    // Cleared by hand because the fade above went through the working palette. The two loads that
    // follow differ in this flag: LoadPaletteSlot leaves it alone and SetRoomPaletteSlots sets it.
    g_PaletteDirty = 0;
    LoadPaletteSlot(0, 2, room.data() + 512);
    EXPECT_EQ(g_WorkingPalette[2][9], Colour(3, 0, 0));
    EXPECT_EQ(g_PaletteDirty, 0);
    SetRoomPaletteSlots(0, room.data(), 0, 0);
    EXPECT_EQ(g_WorkingPalette[0][9], Colour(1, 0, 0));
    EXPECT_EQ(g_WorkingPalette[1][9], Colour(2, 0, 0));
    EXPECT_EQ(g_PaletteDirty, 1);
    SetPaletteEffectsEnabled(0);
    // Offset by one row, so slot 0 would turn to red 2 if the call took effect with effects off.
    // It keeps red 1.
    SetRoomPaletteSlots(0, room.data() + 256, 0, 0);
    EXPECT_EQ(g_WorkingPalette[0][9], Colour(1, 0, 0));
}

TEST_F(PaletteFadesTest, DisabledEffectsStopTheFlashesButNotTheDirectCalls) {
    PlaceActors();
    LoadSlot(Colour(10, 10, 10));
    LoadSlot(Colour(10, 10, 10), 13);
    SetPaletteEffectsEnabled(0);
    FlashPaletteSlots(0, 0, 5, 5, 5);
    FlashPalettesAndLight(0, 0, 5, 5, 5);
    FlashActorPaletteAndLight(0, 0, 0, 5, 5, 5);
    FlashColourLight(0, 0, 3, 5, 5, 5);
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(10, 10, 10));
    EXPECT_EQ(g_WorkingPalette[13][1], Colour(10, 10, 10));
    EXPECT_TRUE(LightUntouched(0));
    // The switch is tested by the flash calls and not by ApplyPaletteEffect, which still fades red
    // from 10 to 14.
    ApplyPaletteEffect(0, 2, 0, 4, 0, 0);
    FramesUntilDone();
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(14, 10, 10));

    SetPaletteEffectsEnabled(1);
    // Starts from what the direct call left: slot 0 goes from (14, 10, 10) to (15, 11, 11), slot
    // 13 from 10 to 11.
    FlashPalettesAndLight(0, 0, 1, 1, 1);
    EXPECT_EQ(g_WorkingPalette[0][1], Colour(15, 11, 11));
    EXPECT_EQ(g_WorkingPalette[13][1], Colour(11, 11, 11));
    FlashActorPaletteAndLight(0, 0, 9, 5, 5, 5);  // actors above 8 are ignored
    // All sixteen markers are still there, which shows that FlashPalettesAndLight above wrote no
    // actor's offset either.
    for (int32_t actor = 0; actor < 16; ++actor) EXPECT_TRUE(LightUntouched(actor)) << actor;
}

TEST_F(PaletteFadesTest, LightsStartNeutralFadeOverTwiceTheirFramesAndStayWithinTheirLimits) {
    PlaceActors();
    // Zero parameters at duration 0 make each light write its neutral value. Every marker turning
    // to 0 shows that the lights together cover all sixteen actors.
    for (int32_t light = 0; light < kColourLights; ++light) ApplyLightEffect(0, 0, light, 0, 0, 0);
    for (int32_t actor = 0; actor < 16; ++actor)
        EXPECT_EQ(LightOffset(actor, 0) | LightOffset(actor, 1) | LightOffset(actor, 2), 0) << actor;
    EXPECT_EQ(g_RoomTintParams.active, 0);

    // Light n drives actor n - 1, and light 0 is the room's. Duration 4 takes 8 frames; the flag
    // is read before each step, so it must hold through the eighth and drop after it.
    ApplyLightEffect(0, 4, 2, 16, 0, -16);
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(g_ColourLights[2].active, 1) << frame;
        StepColourLights();
    }
    EXPECT_EQ(g_ColourLights[2].active, 0);
    EXPECT_EQ(LightOffset(1, 0), 16);
    EXPECT_EQ(LightOffset(1, 2), -16);

    // The limits belong to the light's own value, whose neutral is 64: 64 + 100 is held at 128 and
    // 64 - 100 at 0. The actor gets the distance from neutral, hence 64 and -64.
    ApplyLightEffect(0, 0, 1, 100, -100, 0);  // 0..128
    EXPECT_EQ(LightOffset(0, 0), 64);
    EXPECT_EQ(LightOffset(0, 1), -64);

    // The room light drives the room tint; the grey types also raise its level.
    ApplyLightEffect(2, 0, 0, 4, 0, 0);
    EXPECT_EQ(g_RoomTintParams.active, 1);
    EXPECT_EQ(g_RoomTintParams.red, 4);
    EXPECT_EQ(g_RoomTintParams.grey, 0x1000);
    // Type 8 returns the light to its base, as it does for palettes, and a neutral room light
    // switches the tint off.
    ApplyLightEffect(8, 0, 0, 0, 0, 0);
    EXPECT_EQ(g_RoomTintParams.active, 0);
}

TEST_F(PaletteFadesTest, LightPulsesAlternateAndAnActorLightStopsWhenEffectsGoOff) {
    PlaceActors();
    ApplyLightEffect(9, 1, 1, 8, 8, 8);
    uint8_t gradient[20] = {100, 100, 100, 0};
    // The gradient has to be set before LoadRoomLightColours, which takes it as the base for the
    // offsets: 100 + 8 and 100 + 4 below depend on that order.
    SetBackgroundGradient(gradient);
    LoadRoomLightColours();
    OffsetLightColours(9, 1, 8, 8, 8);
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Actor lights and gradient colours have separate step functions, so both are advanced by
        // two frames per half pulse.
        StepColourLights(), StepColourLights(), StepLightColourFades(), StepLightColourFades();
        EXPECT_EQ(LightOffset(0, 1), 8) << cycle;
        EXPECT_EQ(GetBackgroundGradientColours()[1], 108) << cycle;
        StepColourLights(), StepColourLights(), StepLightColourFades(), StepLightColourFades();
        EXPECT_EQ(LightOffset(0, 1), 4) << cycle;
        EXPECT_EQ(GetBackgroundGradientColours()[1], 104) << cycle;
    }
    SetPaletteEffectsEnabled(0);
    // The light stands at 4 when effects go off. Two frames bring it up to 8, and there it stops
    // instead of turning back, so the last two steps change nothing.
    for (int frame = 0; frame < 4; ++frame) StepColourLights();
    EXPECT_EQ(g_ColourLights[1].active, 0);
    EXPECT_EQ(LightOffset(0, 1), 8);
}

TEST_F(PaletteFadesTest, RoomLightColoursFadeIntoTheBackgroundGradient) {
    const uint8_t start[20] = {10, 20, 30, 0, 40, 50, 60, 0, 0, 0, 0, 0, 1, 2, 3, 0, 200, 200, 200, 0};
    SetBackgroundGradient(start);
    LoadRoomLightColours();
    const uint8_t target[20] = {20, 20, 20, 0, 0, 0, 0, 0, 8, 8, 8, 0, 1, 2, 3, 0, 100, 100, 100, 0};
    StartLightColourFade(2, target);
    // The 20 bytes are five colours of three channels and a zero byte. Duration 2 takes four
    // frames, as in the other fades, and all five must arrive together, whether rising, falling or
    // unchanged.
    for (int frame = 0; frame < 4; ++frame) StepLightColourFades();
    EXPECT_EQ(g_LightColourFade.active, 0);
    EXPECT_EQ(0, std::memcmp(GetBackgroundGradientColours(), target, 20));

    // Against the saved room colours: type 8 restores them at once.
    OffsetLightColours(8, 0, 0, 0, 0);
    EXPECT_EQ(0, std::memcmp(GetBackgroundGradientColours(), start, 20));
    OffsetLightColours(0, 0, 100, 0, 0);  // limited to 255
    EXPECT_EQ(GetBackgroundGradientColours()[16], 255);
}

TEST_F(PaletteFadesTest, FadeKindsStepColourArraysAndTellWhetherAnyIsLit) {
    // Kind 0 takes 2 from red and green and ignores blue even when deciding "lit"; kind 1 takes 4
    // from all three. Kind 3 adds 2 up to 31. Kind 4 moves by up to 2 towards the reference, so 9,
    // 9, 9 becomes 7, 8, 7 against 2, 8, 3.
    struct Case {
        int32_t kind;
        uint16_t colour, result;
        bool lit;
    } const cases[] = {
        {0, Colour(3, 1, 9), Colour(1, 0, 9, 1), true},   {0, Colour(2, 2, 9), Colour(0, 0, 9, 1), false},
        {1, Colour(5, 4, 9), Colour(1, 0, 5, 1), true},   {2, Colour(1, 1, 1), 0xFFFF, false},
        {3, Colour(30, 30, 1), Colour(31, 31, 3, 1), false}, {4, Colour(9, 9, 9), Colour(7, 8, 7), true},
        {5, Colour(1, 1, 1), Colour(0, 0, 0, 1), false},  {6, Colour(1, 1, 1), 0x8000, false},
        {7, Colour(1, 1, 1), Colour(1, 1, 1), false},
    };
    const uint16_t reference = Colour(2, 8, 3);
    for (const Case& c : cases) {
        uint16_t colour = c.colour;
        EXPECT_EQ(FadeColourArray(&colour, 1, 1, c.kind, &reference), c.lit) << c.kind;
        EXPECT_EQ(colour, c.result) << c.kind;
    }
    // Each channel is within 2 of the reference, so this one call arrives and reports that nothing
    // is left to do.
    uint16_t atReference = Colour(3, 8, 4);
    EXPECT_FALSE(FadeColourArray(&atReference, 1, 1, 4, &reference));

    uint8_t colour[3] = {10, 50, 30};
    const uint8_t towards[3] = {20, 40, 30};
    // The sign of the step picks the direction: a positive one raises channels below the target, a
    // negative one lowers those above. 10 + 16 stops at 20, and 50 waits for the negative step.
    // The result tells whether a channel moved, so the last call gives false although 46 is still
    // not 40.
    EXPECT_TRUE(StepColourTowards(colour, towards, 16));
    EXPECT_EQ(colour[0], 20);
    EXPECT_EQ(colour[1], 50);
    EXPECT_TRUE(StepColourTowards(colour, towards, -4));
    EXPECT_EQ(colour[1], 46);
    EXPECT_FALSE(StepColourTowards(colour, towards, 4));
}

TEST_F(PaletteFadesTest, TintedSlotsKeepTransparentAndMaskBitsAndNeverTurnTransparent) {
    std::array<uint16_t, 256> colours{};
    colours[1] = Colour(2, 2, 2, 1);
    colours[2] = Colour(20, 10, 0);
    // The last argument 1 writes the working palette as well as the saved colours. Each channel is
    // shifted and limited alone: red 2 - 5 is held at 0 while green becomes 3.
    SetPaletteSlotOffset(colours.data(), 3, -5, 1, 0, 1);
    EXPECT_EQ(g_WorkingPalette[3][0], 0);
    EXPECT_EQ(g_WorkingPalette[3][1], Colour(0, 3, 2, 1));
    EXPECT_EQ(g_WorkingPalette[3][2], Colour(15, 11, 0));
    EXPECT_EQ(g_PaletteSlots[3].saved[2], Colour(15, 11, 0));
    // Type 5 halves the colours passed in, 20 and 10 to 10 and 5, not the (15, 11, 0) the slot
    // holds.
    SetPaletteSlotTinted(5, colours.data(), 3, 0, 0, 0, 0);  // saved only
    EXPECT_EQ(g_PaletteSlots[3].saved[2], Colour(10, 5, 0));
    EXPECT_EQ(g_WorkingPalette[3][2], Colour(15, 11, 0));
}

}  // namespace
}  // namespace OV::Game
