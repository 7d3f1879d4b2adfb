/*
 * Checks the frame records that RecordPlayerObservation writes to a trace, by reading the
 * events.jsonl files back. Each case builds a world, captures it into a snapshot, records one
 * frame inside a scope that ends the trace, and only then parses the output. The first two tests
 * look at the record's contents outside and during play; the last checks how the trace's flags and
 * an open script trace choose between the main file, the script file and a shared object.
 */
#include "game/observe/FrameRecord.h"
#include "game/observe/SessionObservation.h"
#include "game/trace/TraceTestSupport.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

namespace OV::Game::Observe {
namespace {

using nlohmann::json;
namespace fx = OV::Test;

class FrameRecordTest : public fx::TraceTest {};

// The 28 keys present in each frame record, in play or not. A size check of 28 together with a
// lookup of each name proves that there are no extra keys; a new base key has to be added here and
// in the counts 28 and 29 below.
const char* const kBaseKeys[] = {
    "input", "ready", "zone", "room", "control_mode", "game_over", "field_rendering_enabled", "menu_state",
    "menu_highlighted_row", "frame_buffer", "transition", "native_buttons", "native_pressed", "action_phase",
    "action", "source_actor", "target_count", "area_center", "area_positioning", "area_volumes",
    "target_previews", "target_page", "rewards_available", "pending_loot", "items", "learned_actions",
    "floor_triggers", "actors"};

// Returns the frame records in file order. Records of other categories, or with no category at
// all, are dropped, so the counts in the tests are of frames only.
std::vector<json> Frames(const std::filesystem::path& file) {
    std::vector<json> frames;
    for (json& r : fx::ReadRecords(file))
        if (r.value("category", "") == "frame") frames.push_back(std::move(r));
    return frames;
}

TEST_F(FrameRecordTest, OutsidePlayTheBaseBlockHoldsDefaultsAndEmptyArrays) {
    fx::ObservedWorld w;
    Core::HostPadState pad;
    std::filesystem::path file;
    {
        // The braces end the trace's life before its file is read; the path is copied out first
        // because Folder() can't be asked afterwards.
        GameplayTrace trace(Parent(), "host", {}, false, false);
        file = trace.Folder() / "events.jsonl";
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        // The null json passed as the scene is what keeps the "scene" key out of the record; the
        // next test passes an empty object and gets the key with {}.
        RecordPlayerObservation(trace, 5, pad, s, json());
    }
    const std::vector<json> frames = Frames(file);
    ASSERT_EQ(frames.size(), 1u);
    const json& d = frames[0]["data"];
    EXPECT_EQ(frames[0]["tick"], 5);
    EXPECT_EQ(d.size(), 28u);
    for (const char* key : kBaseKeys) EXPECT_TRUE(d.contains(key)) << key;
    for (const char* key : {"actors", "pending_loot", "items", "floor_triggers", "target_previews", "area_volumes",
                            "learned_actions"})
        EXPECT_EQ(d[key], json::array()) << key;
    EXPECT_EQ(d["ready"], false);
    EXPECT_EQ(d["menu_state"], -1);
    EXPECT_EQ(d["target_page"]["selected"], -1);
    // An untouched pad reports its sticks as 128, the middle of the byte range, not 0.
    EXPECT_EQ(d["input"], (json{{"analog", false},
                                {"held", 0},
                                {"pressed", 0},
                                {"released", 0},
                                {"repeat", 0},
                                {"sticks", {128, 128, 128, 128}}}));
    EXPECT_FALSE(d.contains("scene"));
    // The roulette block is left out altogether while rouletteActive is false, rather than written
    // with defaults.
    EXPECT_FALSE(d.contains("roulette"));
}

TEST_F(FrameRecordTest, BlocksOfAStateInPlay) {
    fx::ObservedWorld w;
    w.InstallFlatRoom(2, 2);
    w.EnterPlay(2, 1);
    w.AddActor(0);
    w.SetCandidates(1);
    // Part 255 stands for no part: the preview must report limb -1, not 255.
    w.Action().entries[0].part = 255;
    w.QueueLoot(9);
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    // These fields are set after the capture so that it can't overwrite them.
    s.rouletteActive = true;
    s.rouletteAnimation = -1;  // written unsigned
    s.randomState = 0xDEADBEEF;
    s.nativeButtons = 0x8000;
    Core::HostPadState pad;
    // Differs from nativeButtons on purpose: input.held must come from the host pad (0x40) and
    // native_buttons from the snapshot (0x8000).
    pad.buttons = 0x40;
    pad.analog = {1, 2, 3, 255};
    pad.analogConnected = true;
    std::filesystem::path file;
    {
        GameplayTrace trace(Parent(), "host", {}, false, false);
        file = trace.Folder() / "events.jsonl";
        RecordPlayerObservation(trace, 1, pad, s, json::object());
    }
    const json d = Frames(file).at(0)["data"];
    EXPECT_EQ(d["ready"], true);
    EXPECT_EQ(d["actors"].size(), 1u);
    EXPECT_EQ(d["pending_loot"], (json::array({{{"items", json::array()}, {"source_actor", 9}}})));
    EXPECT_EQ(d["target_previews"][0]["limb"], -1);
    EXPECT_EQ(d["native_buttons"].get<uint64_t>(), 0x8000u);
    EXPECT_EQ(d["input"]["sticks"], json::array({1, 2, 3, 255}));
    EXPECT_EQ(d["input"]["held"], 0x40);
    EXPECT_EQ(d["scene"], json::object());
    ASSERT_TRUE(d.contains("roulette"));
    EXPECT_EQ(d["roulette"].size(), 7u);
    // The int -1 wraps to 0xFFFFFFFF when written as unsigned 32-bit.
    EXPECT_EQ(d["roulette"]["animation"].get<uint64_t>(), 0xFFFFFFFFu);
    EXPECT_EQ(d["roulette"]["bios_state"].get<uint64_t>(), 0xDEADBEEFu);
}

// The six combinations of the trace's flags and an open script trace.
TEST_F(FrameRecordTest, TraceSettingsChooseTheObjectsAndWhereTheyGo) {
    // The first three fields are the settings, the other four the expected result. World details
    // in the main file follow observations alone. The main file gets no frame only in the fourth
    // row, where verification and a script trace are on without observations. A shared object
    // appears only when all three are on.
    struct Case {
        bool observations, verification, script;
        bool inMain, inScript, detailsInMain, shared;
    } const cases[] = {
        {false, false, true, true, true, false, false},
        {true, false, true, true, true, true, false},
        {false, true, false, true, false, false, false},
        {false, true, true, false, true, false, false},
        {true, true, false, true, false, true, false},
        {true, true, true, true, true, true, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        fx::ObservedWorld w;
        w.InstallFlatRoom(2, 2);
        w.EnterPlay();
        w.AddActor(0);
        std::filesystem::path mainFile, scriptFile;
        {
            GameplayTrace trace(Parent(), "host", {}, c.observations, c.verification);
            mainFile = trace.Folder() / "events.jsonl";
            // The script trace is a second folder with its own events.jsonl, opened before the
            // frame is recorded so that the frame can reach it.
            if (c.script) scriptFile = trace.BeginScriptTrace(1, 0) / "events.jsonl";
            ObservationSnapshot s;
            CaptureEncounterSnapshot(s);
            RecordPlayerObservation(trace, 3, Core::HostPadState{}, s, ObserveSession(s));
        }
        const std::vector<json> main = Frames(mainFile);
        ASSERT_EQ(main.size(), c.inMain ? 1u : 0u);
        if (c.inMain) {
            EXPECT_EQ(main[0]["data"].contains("player_schema"), c.detailsInMain);
            EXPECT_TRUE(main[0]["data"].contains("scene"));
        }
        if (!c.script) continue;
        const std::vector<json> script = Frames(scriptFile);
        ASSERT_EQ(script.size(), c.inScript ? 1u : 0u);
        if (!c.inScript) continue;
        const json& copy = script[0];
        EXPECT_EQ(copy.contains("shared_record_sequence"), c.shared);
        // Without sharing, a frame written to both files must carry the same data in each. In the
        // fourth row the main file has no frame, so there is nothing to compare.
        if (!c.shared) {
            if (c.inMain) { EXPECT_EQ(copy["data"], main[0]["data"]); }
            continue;
        }
        // The script copy names the main record by its sequence number, so a reader can find the
        // fuller object from it.
        EXPECT_EQ(copy["shared_record_sequence"], main[0]["sequence"]);
        // The shared object is the base block and the scene, without the world details.
        json expected = main[0]["data"];
        json shared = copy["data"];
        EXPECT_FALSE(shared.contains("player_schema"));
        EXPECT_TRUE(shared.contains("scene"));
        for (const char* key : kBaseKeys) EXPECT_TRUE(shared.contains(key)) << key;
        // The 28 base keys plus "scene".
        EXPECT_EQ(shared.size(), 29u);
        EXPECT_EQ(shared["scene"], expected["scene"]);
        // The details also add keys inside target_page, which is itself a base key. Dropping only
        // the extra top-level keys would let selection_step leak into the shared object.
        EXPECT_FALSE(shared["target_page"].contains("selection_step"));
        EXPECT_TRUE(expected["target_page"].contains("selection_step"));
    }
}

}  // namespace
}  // namespace OV::Game::Observe
