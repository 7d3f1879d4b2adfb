/*
 * Checks the save text format from both sides: records go through the writer and back through the
 * decoder, and damaged texts go through the decoder alone, which must refuse them with an exact
 * "path: message" string. A seeded base text feeds most damage tests; each works on its own copy,
 * edits it as a JSON value or as raw text, and recomputes the checksum when the checksum is not
 * the point. The expected strings also fix the order in which faults are found, so moving a check
 * in the decoder can fail a test even if the set of refused documents stays the same. The last
 * tests call the semantic checks and the record comparison directly, without any text.
 */
#include "game/save/SaveDocument.h"
#include "game/save/SaveStateDocument.h"
#include "tests/game/save/SaveSamples.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace OV::Game::Save {
namespace {

// Compares the meaningful bytes (everything but the record's tail padding).
bool SameRecord(const SaveState& a, const SaveState& b) {
    // Raw bytes are stricter than CompareSaveStates: fields the document does not carry, such as
    // tavrek.headWord, count here too. A sample therefore has to hold in those fields whatever the
    // decoder leaves there, or the round trip fails although the text is right.
    return std::memcmp(&a, &b, offsetof(SaveState, hasNewGameEntry) + 1) == 0;
}

// A failed build is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then goes on with an empty string, which the decoder refuses, so one failed
// build can show up as several failures.
std::string Build(const SaveState& state) {
    auto text = BuildSaveDocument(state);
    EXPECT_TRUE(text.Ok()) << text.ErrorText();
    return text.Ok() ? *text : std::string();
}

// Counts a container as one value plus everything inside it, by recursion; object keys are not
// counted. For example {"a":[1,2]} gives 4: the object, the array and two numbers.
size_t CountValues(const Json& value) {
    size_t count = 1;
    if (value.is_structured()) {
        for (const Json& child : value) count += CountValues(child);
    }
    return count;
}

TEST(SaveDocument, RandomStatesRoundTripToTheSameRecordAndText) {
    // The seed is the whole input of a sample, so the seed printed with a failure is enough to
    // reproduce it.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        const SaveState original = Samples::RandomState(seed);
        const std::string text = Build(original);
        auto decoded = DecodeSaveDocument(text);
        ASSERT_TRUE(decoded.Ok()) << "seed " << seed << ": " << decoded.ErrorText();
        EXPECT_TRUE(SameRecord(original, *decoded)) << "seed " << seed;
        // Encoding the decoded record again must give identical text, checksum included. This
        // catches a writer whose output depends on anything besides the record's content.
        EXPECT_EQ(Build(*decoded), text) << "seed " << seed;
        auto same = CompareSaveStates(original, *decoded);
        // The result is tested before it is dereferenced, since the comparison itself can fail
        // with an error instead of answering true or false.
        ASSERT_TRUE(same.Ok());
        EXPECT_TRUE(*same);
    }
}

TEST(SaveDocument, FullStateFitsTheValueLimitAndRoundTrips) {
    const SaveState full = Samples::FullState();
    const std::string text = Build(full);
    const Json parsed = Json::parse(text);
    // The reader refuses texts with too many values, so the limit has to leave room for the
    // fullest record the writer can be given here. Adding fields to the format raises this count;
    // the limit may then have to rise with it.
    EXPECT_LE(CountValues(parsed), kMaxSaveValues);
    EXPECT_EQ(parsed["state"]["learned_actions"].size(), 256u);
    EXPECT_EQ(parsed["state"]["visits"]["maps"].size(), 512u);
    EXPECT_EQ(parsed["state"]["visits"]["areas"].size(), 64u);
    EXPECT_EQ(parsed["state"]["score"]["defeated_enemies"].size(), 832u);
    // IDs count from zero, so a full set of 832 enemies ends at 831. Seeing it last also shows
    // that the set is written in ascending order.
    EXPECT_EQ(parsed["state"]["score"]["defeated_enemies"].back(), "enemy/831");
    auto decoded = DecodeSaveDocument(text);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_TRUE(SameRecord(full, *decoded));
}

TEST(SaveDocument, TextFormIsSortedIndentedAndChecksummedOverTheCompactForm) {
    SaveState state{};
    // A zeroed record does not pass the semantic checks. Generation and location zone are the two
    // fields that must be nonzero before the builder accepts it.
    state.generation = 7;
    state.savedUnixMs = 1234;
    state.body.location.zone = 1;
    const std::string text = Build(state);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. It fixes the two-space indent and the checksum as first member; the next check
    // fixes that no newline follows the closing brace.
    EXPECT_EQ(text.rfind("{\n  \"checksum\": \"", 0), 0u);
    EXPECT_EQ(text.back(), '}');
    const Json parsed = Json::parse(text);
    std::vector<std::string> keys;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
    // Seven members is the shape without a new game entry, and it goes with version 3. With an
    // entry there is an eighth member and the version is 4.
    EXPECT_EQ(keys, (std::vector<std::string>{"checksum", "format", "generation", "saved_unix_ms", "source_game",
                                              "state", "version"}));
    EXPECT_EQ(parsed["version"], 3);
    EXPECT_EQ(parsed["state"].size(), 17u);
    // An empty set must be written as [] and not as null, which is what a default-constructed JSON
    // value would give.
    EXPECT_EQ(parsed["state"]["learned_actions"], Json::array());
    // Fixed-size tables are written in full even when every entry is zero, unlike the ID sets,
    // which list just the members that are set.
    EXPECT_EQ(parsed["state"]["script_flags"].size(), 1088u);
    EXPECT_EQ(parsed["state"]["settings"]["container_empty"], false);
    EXPECT_EQ(parsed["state"]["storage"]["misc"].size(), 256u);
    EXPECT_EQ(parsed["state"]["inventory"]["gems"].size(), 48u);
    EXPECT_EQ(parsed["state"]["score"]["trials"][7].size(), 3u);
    // The checksum cannot cover itself, so it is removed before hashing. The hash runs over the
    // compact dump, not the indented text, and is written as 16 upper-case hex digits with leading
    // zeros: 0x1F would become 000000000000001F.
    Json without = parsed;
    without.erase("checksum");
    EXPECT_EQ(parsed["checksum"], fmt::format("{:016X}", Fnv1a64(without.dump())));

    // Layout does not count: a compact, differently ordered text is the same document.
    const std::string compact = parsed.dump();
    auto decoded = DecodeSaveDocument(compact);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_TRUE(SameRecord(state, *decoded));
}

TEST(SaveDocument, Fnv1aMatchesKnownVectors) {
    // With no input bytes the hash is its starting value, so this vector pins the offset basis.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ull);
    // One byte is enough to tell FNV-1a from FNV-1: here the byte is XORed in before the
    // multiplication, and the other order gives a different result.
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(SaveDocument, VersionFourCarriesTheNewGameEntry) {
    SaveState state = Samples::RandomState(99);
    state.hasNewGameEntry = 1;
    // The wide values set every bit of the packed words, so each bit field must come out at its
    // maximum. The leading 1 and 0 keep the entry in the start room that the semantic checks
    // demand; a record from another room could not be built.
    state.newGameEntry = NewGameEntry{1, 0, 0xFFFF, 0xFFFFFFFFu, 255, 9, 10, 11};
    const std::string text = Build(state);
    const Json parsed = Json::parse(text);
    EXPECT_EQ(parsed.size(), 8u);
    EXPECT_EQ(parsed["version"], 4);
    const Json& entry = parsed["new_game_entry"];
    // The eight source values unpack into 17 named members, because packed words are split into
    // their separate bit fields.
    EXPECT_EQ(entry.size(), 17u);
    EXPECT_EQ(entry["has_entry_step"], true);
    EXPECT_EQ(entry["reserved_bit"], true);
    // All ones in a ten-bit field read as 1023, and in a five-bit field, as for tile_z below, as
    // 31. A wrong shift that pulls in zeros or a wrong mask would change these numbers.
    EXPECT_EQ(entry["required_flag_id"], 1023);
    EXPECT_EQ(entry["tile_z"], 31);
    auto decoded = DecodeSaveDocument(text);
    ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText();
    EXPECT_TRUE(SameRecord(state, *decoded));
}

TEST(SaveDocument, WriterEncodesPackedAndSignedFields) {
    SaveState state = Samples::RandomState(5);
    // All bits set shows the width of each part: the byte must split into 2 + 3 + 3 bits, giving
    // 3, 7 and 7 in the checks below. The shapeAngle byte splits into 3 + 5 bits, giving 7 and 31.
    state.body.inventory.blades[0].flags = 0xFF;
    state.body.inventory.blades[0].range = state.body.inventory.blades[0].secondRange = 255;
    state.body.inventory.blades[0].thirdRange = 255;
    state.body.inventory.blades[0].shapeAngle = 0xFF;
    state.body.inventory.blades[0].strength = -1;
    // The two index fields differ in signedness. The gem index is signed and must come out as -1,
    // while the same all-ones pattern in the unsigned grip index must come out as 65535.
    state.body.inventory.gems[0].index = -1;
    state.body.inventory.grips[0].index = 0xFFFF;
    state.body.inventory.misc[0] = ItemStackEntry{300, 5, 2};
    // The trial word holds the time in its low 24 bits, the round from bit 24 and the difficulty
    // in bit 31, so this value must unpack to time 5, round 1 and difficulty true.
    state.body.score.trials[0][0] = 5u | (1u << 24) | (1u << 31);
    // Signed here but unsigned for the limb on the next line: the body's hp must be written as -1
    // and the limb's as 65535.
    state.body.tavrek.hp = -1;
    state.body.tavrek.limbs[0].hp = 0xFFFF;
    state.body.sceneTimer.frames = -1;
    state.body.visits.maps = {};
    // First and last bit of the 512-bit set, to catch an off-by-one at either end of the
    // conversion from bits to IDs.
    SetBit(state.body.visits.maps, 0);
    SetBit(state.body.visits.maps, 511);
    // Learned actions use one array element per action, not one bit. The sample's random entries
    // are cleared first so that the ID list holds exactly the two set here.
    state.body.learnedActions.fill(0);
    state.body.learnedActions[1] = state.body.learnedActions[17] = 1;
    state.body.roomCache[0].zone = 0;
    state.body.location.zone = 200;
    Json object = Json::object();
    // Serializing directly skips the envelope, the checksum and the builder's checks. The members
    // of "state" land at the top level of the object, hence the paths without a "state" step
    // below.
    SerializeSaveState(state, object);
    const Json& blade = object["inventory"]["blades"][0];
    EXPECT_EQ(blade["damage_type"], 3);
    EXPECT_EQ(blade["cost_type"], 7);
    EXPECT_EQ(blade["source_flags"], 7);
    // A brace list made up of string-first pairs becomes a JSON object. The lists of plain ID
    // strings further down become arrays, although they are written much alike.
    EXPECT_EQ(blade["range"], (Json{{"range", 255}, {"second_range", 255}, {"third_range", 255}, {"shape", 7},
                                   {"angle", 31}}));
    EXPECT_EQ(blade["strength"], -1);
    EXPECT_EQ(object["inventory"]["gems"][0]["index"], -1);
    EXPECT_EQ(object["inventory"]["grips"][0]["index"], 65535);
    EXPECT_EQ(object["inventory"]["misc"][0], (Json{{"definition", "item/300"}, {"count", 5}, {"index", 2}}));
    EXPECT_EQ(object["score"]["trials"][0][0], (Json{{"time", 5}, {"round", 1}, {"difficulty", true}}));
    EXPECT_EQ(object["tavrek"]["hp"], -1);
    EXPECT_EQ(object["tavrek"]["limbs"][0]["hp"], 65535);
    EXPECT_EQ(object["scene_timer"]["frames"], -1);
    EXPECT_EQ(object["visits"]["maps"], (Json{"map/0", "map/511"}));
    EXPECT_EQ(object["learned_actions"], (Json{"action/1", "action/17"}));
    // Zone 0 is a valid ID in the room cache and is written like any other number. The same zone
    // as the current location is refused by the semantic checks.
    EXPECT_EQ(object["room_cache"][0]["zone"], "zone/0");
    EXPECT_EQ(object["location"]["zone"], "zone/200");
    EXPECT_EQ(object["inventory"]["weapons"][0]["name_glyphs"].size(), 24u);
}

// ---- Hostile documents ----

struct Mutation {
    // Becomes part of the generated test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    std::function<void(Json&)> change;
    // Full error text, compared for equality: the path, a colon and the message. Rewording a
    // message in the decoder means changing it here.
    const char* expected;
    // Left true, the checksum matches the changed content and the reported fault is the one the
    // row introduced. Rows that test the checksum itself set it to false, since resealing would
    // undo their change.
    bool reseal = true;  // recompute the checksum after the change
};

// The returned reference points into the document, so it can be assigned, erased from or appended
// to in place. On a mutable document a pointer to a missing object member inserts a null there
// instead of failing, so a mistyped path shows up as an unexpected error text.
Json& At(Json& document, const char* pointer) { return document[Json::json_pointer(pointer)]; }

class SaveDocumentMutations : public ::testing::TestWithParam<Mutation> {};

// Builds the text on first use and shares it between tests; returning by value lets each test edit
// its own copy. The entry is placed in zone 1, room 0 to pass the builder's check, which makes
// this a version 4 document with all eight envelope members.
std::string BaseText() {
    static const std::string text = [] {
        // The seed matters beyond repeatability: a later test searches this text for a
        // room_cache_slot of 0, so another seed may break it.
        SaveState state = Samples::RandomState(42);
        state.hasNewGameEntry = 1;
        state.newGameEntry.zone = 1;
        state.newGameEntry.room = 0;
        return BuildSaveDocument(state).Value();
    }();
    return text;
}

TEST_P(SaveDocumentMutations, GiveTheFirstFaultAsPathAndMessage) {
    const Mutation& mutation = GetParam();
    Json document = Json::parse(BaseText());
    mutation.change(document);
    // One row replaces the whole document with an array. Erasing by key throws on anything but an
    // object, so such a document goes to the decoder without a seal.
    if (mutation.reseal && document.is_object()) {
        // The old checksum goes first so that the new one is computed over the document without
        // that member, the form the writer hashes.
        document.erase("checksum");
        document["checksum"] = ComputeSaveChecksum(document);
    }
    auto decoded = DecodeSaveDocument(document.dump(2));
    ASSERT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.ErrorText(), mutation.expected);
}

// Many rows sit one step past a limit: tile_x 32 for a five-bit field, hp 32768 and -32769 for a
// signed 16-bit one. Rows with two faults fix the order of checks; OtherFormat also sets version
// 9, yet the format fault must be the one reported. A value too large for its storage type and a
// value too wide for its bit field give different messages, so the row must match the kind of
// field.
const Mutation kMutations[] = {
    // Envelope.
    {"TopLevelArray", [](Json& d) { d = Json::array({1}); }, "/: incorrect save envelope fields"},
    {"MissingState", [](Json& d) { d.erase("state"); }, "/: incorrect save envelope fields"},
    {"ExtraEnvelopeMember", [](Json& d) { d["extra"] = 1; }, "/: incorrect save envelope fields"},
    {"VersionFourWithoutEntry", [](Json& d) { d.erase("new_game_entry"); }, "/: incorrect save envelope fields"},
    {"VersionThreeWithEntry", [](Json& d) { d["version"] = 3; }, "/: incorrect save envelope fields"},
    {"OtherFormat", [](Json& d) { d["format"] = "ov-save"; d["version"] = 9; },
     "/: unsupported save format or source game"},
    {"SourceGameTrailingSpace", [](Json& d) { d["source_game"] = "SLUS-07713 "; },
     "/: unsupported save format or source game"},
    {"VersionFive", [](Json& d) { d["version"] = 5; }, "/version: unsupported version"},
    {"VersionAsFloat", [](Json& d) { d["version"] = 4.0; }, "/version: expected an integer"},
    {"VersionNegative", [](Json& d) { d["version"] = -1; }, "/version: integer exceeds field range"},
    {"ChecksumNumber", [](Json& d) { d["checksum"] = 5; }, "/checksum: expected a string", false},
    {"ChecksumLowerCase",
     [](Json& d) {
         std::string c = d["checksum"];
         // The cast avoids passing a negative char to tolower, which would be undefined.
         for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
         // A checksum made up of digits alone has no lower-case form and would still be correct.
         // In that case the first digit is changed, so that the row is wrong for any checksum.
         if (c == d["checksum"]) c[0] = c[0] == '0' ? '1' : '0';
         d["checksum"] = c;
     },
     "/checksum: save integrity check failed", false},
    {"ChangedChecksumDigit",
     [](Json& d) {
         std::string c = d["checksum"];
         // Picks a digit that differs from the present one: a last digit of 0 becomes 1 and
         // anything else becomes 0. Writing a fixed digit could leave the checksum as it was.
         c[15] = c[15] == '0' ? '1' : '0';
         d["checksum"] = c;
     },
     "/checksum: save integrity check failed", false},
    {"ChangedValueKeptChecksum", [](Json& d) { d["generation"] = d["generation"].get<uint64_t>() + 1; },
     "/checksum: save integrity check failed", false},
    {"GenerationFloat", [](Json& d) { d["generation"] = 1.0; }, "/generation: expected an integer"},
    {"GenerationBoolean", [](Json& d) { d["generation"] = true; }, "/generation: expected an integer"},
    {"GenerationNegative", [](Json& d) { d["generation"] = -1; }, "/generation: integer exceeds field range"},
    {"GenerationBeyond64Bits", [](Json& d) { d["generation"] = 18446744073709551616.0; },
     "/generation: expected an integer"},
    {"GenerationZero", [](Json& d) { d["generation"] = 0; }, "/generation: expected a positive generation"},
    {"TimestampBeyond9999", [](Json& d) { d["saved_unix_ms"] = 253402300800000ull; },
     "/saved_unix_ms: timestamp is beyond year 9999"},
    {"StateNotObject", [](Json& d) { d["state"] = Json::array(); }, "/state: expected an object"},
    {"StateExtraMember", [](Json& d) { d["state"]["extra"] = 0; }, "/state: unknown or missing object fields"},
    {"StateMissingArts", [](Json& d) { d["state"].erase("arts"); }, "/state/arts: required field is missing"},
    // New game entry.
    {"EntryNotObject", [](Json& d) { d["new_game_entry"] = 1; }, "/new_game_entry: expected an object"},
    {"EntryStepAsInteger", [](Json& d) { d["new_game_entry"]["has_entry_step"] = 1; },
     "/new_game_entry/has_entry_step: expected a boolean"},
    {"EntryTileXTooWide", [](Json& d) { d["new_game_entry"]["tile_x"] = 32; },
     "/new_game_entry/tile_x: bit field exceeds source range"},
    {"EntryMissingZone", [](Json& d) { d["new_game_entry"].erase("zone"); },
     "/new_game_entry/zone: required field is missing"},
    {"EntryExtraMember", [](Json& d) { d["new_game_entry"]["extra"] = 0; },
     "/new_game_entry: unknown or missing object fields"},
    {"EntryDoorTooLarge", [](Json& d) { d["new_game_entry"]["door_id"] = 256; },
     "/new_game_entry/door_id: integer exceeds field range"},
    {"EntryOtherRoom", [](Json& d) { d["new_game_entry"]["room"] = 1; },
     "/new_game_entry: expected the original start room"},
    // Integers and bit fields.
    {"FlagTooLarge", [](Json& d) { At(d, "/state/script_flags/5") = 256; },
     "/state/script_flags/5: integer exceeds field range"},
    {"FlagsOneShort", [](Json& d) { d["state"]["script_flags"].erase(0); },
     "/state/script_flags: incorrect array extent"},
    {"FlagsOneLong", [](Json& d) { d["state"]["script_flags"].push_back(0); },
     "/state/script_flags: incorrect array extent"},
    {"FlagsAsObject", [](Json& d) { d["state"]["script_flags"] = Json::object(); },
     "/state/script_flags: incorrect array extent"},
    {"UnsignedNegative", [](Json& d) { At(d, "/state/settings/menu_flags") = -1; },
     "/state/settings/menu_flags: integer exceeds field range"},
    {"IntegerWithFraction", [](Json& d) { At(d, "/state/settings/cursor_memory") = 1.0; },
     "/state/settings/cursor_memory: expected an integer"},
    {"BooleanForNumber", [](Json& d) { At(d, "/state/room_cache_slot") = true; },
     "/state/room_cache_slot: expected an integer"},
    {"StringForNumber", [](Json& d) { At(d, "/state/arts/total_kills") = "3"; },
     "/state/arts/total_kills: expected an integer"},
    {"PlayTicksNegative", [](Json& d) { At(d, "/state/play_ticks") = -1; },
     "/state/play_ticks: integer exceeds field range"},
    {"ModeFlagsSixteen", [](Json& d) { At(d, "/state/settings/mode_flags") = 16; },
     "/state/settings/mode_flags: bit field exceeds source range"},
    {"SwitchAsInteger", [](Json& d) { At(d, "/state/settings/container_empty") = 0; },
     "/state/settings/container_empty: expected a boolean"},
    {"SignedSixteenTooLarge", [](Json& d) { At(d, "/state/tavrek/hp") = 32768; },
     "/state/tavrek/hp: integer exceeds field range"},
    {"SignedSixteenTooSmall", [](Json& d) { At(d, "/state/tavrek/hp") = -32769; },
     "/state/tavrek/hp: integer exceeds field range"},
    {"SignedEightTooSmall", [](Json& d) { At(d, "/state/scene_timer/hours") = -129; },
     "/state/scene_timer/hours: integer exceeds field range"},
    {"TrialTimeTooWide", [](Json& d) { At(d, "/state/score/trials/4/2/time") = 16777216; },
     "/state/score/trials/4/2/time: bit field exceeds source range"},
    {"TrialDifficultyInteger", [](Json& d) { At(d, "/state/score/trials/0/0/difficulty") = 1; },
     "/state/score/trials/0/0/difficulty: expected a boolean"},
    {"TrialsInnerShort", [](Json& d) { At(d, "/state/score/trials/3").erase(0); },
     "/state/score/trials/3: incorrect array extent"},
    {"BladeDamageTypeFour", [](Json& d) { At(d, "/state/inventory/blades/2/damage_type") = 4; },
     "/state/inventory/blades/2/damage_type: bit field exceeds source range"},
    {"BladeAngleBoolean", [](Json& d) { At(d, "/state/storage/blades/9/range/angle") = true; },
     "/state/storage/blades/9/range/angle: expected an integer"},
    {"GripIndexNegative", [](Json& d) { At(d, "/state/storage/grips/1/index") = -1; },
     "/state/storage/grips/1/index: integer exceeds field range"},
    {"NameGlyphTooLarge", [](Json& d) { At(d, "/state/inventory/weapons/7/name_glyphs/23") = 256; },
     "/state/inventory/weapons/7/name_glyphs/23: integer exceeds field range"},
    {"NameGlyphsOneLong", [](Json& d) { At(d, "/state/inventory/weapons/0/name_glyphs").push_back(0); },
     "/state/inventory/weapons/0/name_glyphs: incorrect array extent"},
    // Arrays of the wrong length.
    {"LimbTypesShort", [](Json& d) { At(d, "/state/tavrek/limbs/2/types").erase(3); },
     "/state/tavrek/limbs/2/types: incorrect array extent"},
    {"RoomCacheThreeEntries", [](Json& d) { d["state"]["room_cache"].erase(3); },
     "/state/room_cache: incorrect array extent"},
    {"RoomCacheEntryNumber", [](Json& d) { At(d, "/state/room_cache/1") = 5; },
     "/state/room_cache/1: expected an object"},
    {"StorageGemsOneLong", [](Json& d) { At(d, "/state/storage/gems").push_back(At(d, "/state/storage/gems/0")); },
     "/state/storage/gems: incorrect array extent"},
    {"InventoryMiscShort", [](Json& d) { At(d, "/state/inventory/misc").erase(63); },
     "/state/inventory/misc: incorrect array extent"},
    {"ShuffleOneLong", [](Json& d) { At(d, "/state/random/shuffle").push_back(0); },
     "/state/random/shuffle: incorrect array extent"},
    {"TilePositionAsArray", [](Json& d) { At(d, "/state/location/previous_tile") = Json::array({0, 0, 0}); },
     "/state/location/previous_tile: expected an object"},
    // Missing and extra members at each level.
    {"SettingsExtra", [](Json& d) { d["state"]["settings"]["zzz"] = 1; },
     "/state/settings: unknown or missing object fields"},
    {"LimbExtra", [](Json& d) { At(d, "/state/tavrek/limbs/4")["extra"] = 1; },
     "/state/tavrek/limbs/4: unknown or missing object fields"},
    {"BladeMissingCost", [](Json& d) { At(d, "/state/inventory/blades/3").erase("cost"); },
     "/state/inventory/blades/3/cost: required field is missing"},
    {"BladeExtra", [](Json& d) { At(d, "/state/inventory/blades/3")["extra"] = 1; },
     "/state/inventory/blades/3: unknown or missing object fields"},
    {"BladeRangeExtra", [](Json& d) { At(d, "/state/inventory/blades/0/range")["extra"] = 1; },
     "/state/inventory/blades/0/range: unknown or missing object fields"},
    {"ShieldBaseMissingLimb", [](Json& d) { At(d, "/state/storage/shields/31/base").erase("limb"); },
     "/state/storage/shields/31/base/limb: required field is missing"},
    {"ActorExtra", [](Json& d) { At(d, "/state/room_cache/2/actors/7")["extra"] = 1; },
     "/state/room_cache/2/actors/7: unknown or missing object fields"},
    {"ActorMissingLimbHp", [](Json& d) { At(d, "/state/room_cache/1/actors/7").erase("limb_hp"); },
     "/state/room_cache/1/actors/7/limb_hp: required field is missing"},
    {"PlacementExtra", [](Json& d) { At(d, "/state/location/saved_placement")["extra"] = 1; },
     "/state/location/saved_placement: unknown or missing object fields"},
    {"PlacementMissingTile", [](Json& d) { At(d, "/state/location/saved_placement").erase("tile"); },
     "/state/location/saved_placement/tile: required field is missing"},
    {"PlacementTileExtra", [](Json& d) { At(d, "/state/location/saved_placement/tile")["w"] = 1; },
     "/state/location/saved_placement/tile: unknown or missing object fields"},
    {"MissingWinsOverExtra",
     [](Json& d) {
         // Removing one member and adding another keeps the member count the same, so a count
         // alone would notice nothing. The missing member must be named in preference to the
         // unknown one.
         At(d, "/state/settings").erase("vibration");
         At(d, "/state/settings")["extra"] = 1;
     },
     "/state/settings/vibration: required field is missing"},
    {"CameraFaultBeforeLocationFault",
     [](Json& d) {
         // The fault applied first is not the one expected: the result depends on the decoder
         // reaching the camera before the location, not on the order of these edits.
         At(d, "/state/location/facing") = "north";
         At(d, "/state/camera/pitch") = "up";
     },
     "/state/camera/pitch: expected an integer"},
    // Identifiers.
    {"BladeDefinition256", [](Json& d) { At(d, "/state/inventory/blades/1/definition") = "blade/256"; },
     "/state/inventory/blades/1/definition: invalid or out-of-range ID"},
    {"BladeDefinitionLeadingZeros", [](Json& d) { At(d, "/state/inventory/blades/1/definition") = "blade/007"; },
     "/state/inventory/blades/1/definition: invalid or out-of-range ID"},
    {"BladeDefinitionOfArmorKind", [](Json& d) { At(d, "/state/inventory/blades/1/definition") = "armor/1"; },
     "/state/inventory/blades/1/definition: incorrect ID kind or empty ID"},
    {"LocationRoomOfZoneKind", [](Json& d) { At(d, "/state/location/room") = "zone/3"; },
     "/state/location/room: incorrect ID kind or empty ID"},
    {"RoomCacheZone256", [](Json& d) { At(d, "/state/room_cache/0/zone") = "zone/256"; },
     "/state/room_cache/0/zone: invalid or out-of-range ID"},
    {"ModelAsNumber", [](Json& d) { At(d, "/state/storage/armor/0/model") = 3; },
     "/state/storage/armor/0/model: expected a stable string ID"},
    {"ItemIdEmpty", [](Json& d) { At(d, "/state/inventory/misc/0/definition") = "item/"; },
     "/state/inventory/misc/0/definition: incorrect ID kind or empty ID"},
    {"ActionOutOfRange", [](Json& d) { d["state"]["learned_actions"] = Json{"action/256"}; },
     "/state/learned_actions/0: invalid or out-of-range ID"},
    {"ActionTwice", [](Json& d) { d["state"]["learned_actions"] = Json{"action/3", "action/3"}; },
     "/state/learned_actions: duplicate ID"},
    {"AreasTooMany",
     [](Json& d) {
         Json areas = Json::array();
         // The 65 entries run from area/0 to area/63 and then repeat area/0. Each ID is valid by
         // itself, but the list is both too long and holds a duplicate, and the length must be
         // reported.
         for (int i = 0; i < 65; ++i) areas.push_back(fmt::format("area/{}", i % 64));
         At(d, "/state/visits/areas") = areas;
     },
     "/state/visits/areas: incorrect ID-set extent"},
    {"EnemyWithSign", [](Json& d) { At(d, "/state/score/defeated_enemies") = Json{"enemy/+1"}; },
     "/state/score/defeated_enemies/0: invalid or out-of-range ID"},
    // Semantic checks after a clean read.
    {"LocationZoneZero", [](Json& d) { At(d, "/state/location/zone") = "zone/0"; },
     "/state/location: invalid zone, room, scene or facing"},
    {"FloorLayerTwo", [](Json& d) { At(d, "/state/location/floor_layer") = 2; },
     "/state/location: unsupported static collision layer"},
    {"ShuffleIndex97", [](Json& d) { At(d, "/state/random/shuffle_index") = 97; },
     "/state/random: invalid shuffle state"},
};

// This single instantiation feeds the whole table to every parameterized test of the fixture,
// including the one below. A new row is thus run through both readers.
INSTANTIATE_TEST_SUITE_P(Table, SaveDocumentMutations, ::testing::ValuesIn(kMutations),
                         [](const auto& info) { return std::string(info.param.name); });

// Escaping the envelope's "checksum" key leaves the document the same but takes it off the
// one-pass reader for canonical text: both readers must give the same answer.
TEST_P(SaveDocumentMutations, GiveTheSameAnswerThroughTheGeneralReader) {
    const Mutation& mutation = GetParam();
    Json document = Json::parse(BaseText());
    mutation.change(document);
    if (mutation.reseal && document.is_object()) {
        document.erase("checksum");
        document["checksum"] = ComputeSaveChecksum(document);
    }
    std::string text = document.dump(2);
    // The first match is the envelope's own key, because the dump puts it ahead of the other
    // members. The top-level array row has no such key, which is why a failed search is allowed.
    const size_t key = text.find("\"checksum\"");
    // The ten characters replaced are the eight letters and both quotes. The seal stays valid,
    // since it was computed from the document's content and not from how its keys are spelled.
    if (key != std::string::npos) text.replace(key, 10, "\"\\u0063hecksum\"");
    EXPECT_EQ(DecodeSaveDocument(text).ErrorText(), mutation.expected);
}

TEST(SaveDocument, TextVariantsOfOneDocumentReadAsTheSameRecord) {
    const std::string text = BaseText();
    const SaveState base = DecodeSaveDocument(text).Value();
    // Changes the first match and no other. A search text that is missing from the base is
    // recorded as a failure, so a variant cannot pass unnoticed as an unchanged copy.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string copy = text;
        const size_t at = copy.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) copy.replace(at, from.size(), to);
        return copy;
    };
    // The two leading spaces take in the whole indent, so each offset is the start of a line, and
    // each end lies just past the newline. The lines can then be exchanged with their commas and
    // the text stays valid JSON.
    const size_t format = text.find("  \"format\"");
    const size_t generation = text.find("  \"generation\"");
    const size_t formatEnd = text.find('\n', format) + 1;
    const size_t generationEnd = text.find('\n', generation) + 1;
    std::string swapped = text.substr(0, format) + text.substr(generation, generationEnd - generation) +
                          text.substr(formatEnd, generation - formatEnd) +
                          text.substr(format, formatEnd - format) + text.substr(generationEnd);
    const std::string variants[] = {
        Json::parse(text).dump(),                                            // compact
        replaced("\"source_game\"", "\"source\\u005fgame\""),              // an escaped key
        replaced("\"zone/", "\"zone\\/"),                                    // an escaped character in a value
        replaced("\"room_cache_slot\": 0", "\"room_cache_slot\": -0"),  // -0 reads as 0
        swapped,                                                             // members out of order
    };
    // Makes sure that the cut and paste really moved something; otherwise the out-of-order variant
    // would test nothing.
    ASSERT_NE(swapped, text);
    for (const std::string& variant : variants) {
        auto decoded = DecodeSaveDocument(variant);
        ASSERT_TRUE(decoded.Ok()) << decoded.ErrorText() << "\n" << variant.substr(0, 200);
        EXPECT_TRUE(SameRecord(base, *decoded));
    }
}

// Number spellings at the edges of what the readers take as integers, each sealed with
// the checksum of the document as read.
TEST(SaveDocument, NumberSpellingsAtTheIntegerEdgesReadAsTheJsonReaderReadsThem) {
    const std::string base = BaseText();
    auto respelled = [&](const std::string& within, const std::string& key, const std::string& spelling) {
        std::string text = base;
        // A key such as "hp" can occur in several objects, so the search begins at the given
        // anchor and takes the first match after it.
        const size_t from = within.empty() ? 0 : text.find(within);
        const size_t at = text.find("\"" + key + "\": ", from);
        EXPECT_NE(at, std::string::npos) << key;
        // Skips the key, its two quotes, the colon and the space: four characters besides the key,
        // so six for "hp". The value then runs up to the next comma or newline, which holds for
        // the indented layout.
        const size_t value = at + key.size() + 4;
        text.replace(value, text.find_first_of(",\n", value) - value, spelling);
        // The seal is computed from the parsed value, but written into the text by replacing its
        // 16 digits. Dumping the document instead would respell the number and lose what the case
        // is about.
        Json document = Json::parse(text);
        document.erase("checksum");
        const std::string seal = "\"checksum\": \"";
        text.replace(text.find(seal) + seal.size(), 16, ComputeSaveChecksum(document));
        return text;
    };
    struct Case {
        const char* within;
        const char* key;
        const char* spelling;
        const char* expected;  // null: reads as the base record
    };
    // The smallest signed 64-bit value still reads as an integer and fails on the field's range;
    // one less no longer fits and is not an integer at all. The largest unsigned 64-bit value
    // passes as an integer for play_ticks, so the refusal comes from the later semantic check.
    const Case cases[] = {
        {"", "generation", "18446744073709551616", "/generation: expected an integer"},  // beyond 64 bits
        {"", "generation", "1e2", "/generation: expected an integer"},
        {"", "generation", "-0", "/generation: expected a positive generation"},
        {"\"tavrek\"", "hp", "-9223372036854775808", "/state/tavrek/hp: integer exceeds field range"},
        {"\"tavrek\"", "hp", "-9223372036854775809", "/state/tavrek/hp: expected an integer"},
        {"", "play_ticks", "18446744073709551615", "/state: invalid room-cache slot or play time"},
        {"", "room_cache_slot", "-0", nullptr},
    };
    const SaveState record = DecodeSaveDocument(base).Value();
    for (const Case& c : cases) {
        auto decoded = DecodeSaveDocument(respelled(c.within, c.key, c.spelling));
        if (c.expected) {
            EXPECT_EQ(decoded.ErrorText(), c.expected) << c.key << " = " << c.spelling;
        } else {
            ASSERT_TRUE(decoded.Ok()) << c.key << " = " << c.spelling << ": " << decoded.ErrorText();
            EXPECT_TRUE(SameRecord(record, *decoded));
        }
    }
}

// Text-level faults that a JSON value cannot express.
TEST(SaveDocument, DuplicateKeysAreRefusedAtAnyDepthAndSpelling) {
    const std::string base = BaseText();
    // Inserts at the first match of the anchor, ahead of the existing members. The copy is then
    // the first occurrence and the document's own member becomes the duplicate; each inserted
    // piece brings its own comma.
    auto insert_after = [&](const std::string& anchor, const std::string& text) {
        std::string copy = base;
        const size_t at = copy.find(anchor);
        EXPECT_NE(at, std::string::npos);
        copy.insert(at + anchor.size(), text);
        return copy;
    };
    // The second case spells the f of "format" as an escape, so keys must be compared after
    // unescaping. The last two sit in nested objects, and the error still carries the root path.
    const std::string cases[] = {
        insert_after("{", "\"format\": \"x\","),
        insert_after("{", "\"\\u0066ormat\": \"x\","),
        insert_after("\"settings\": {", "\"menu_flags\": 0,"),
        insert_after("\"range\": {", "\"angle\": 0,"),
    };
    for (const std::string& text : cases) {
        auto decoded = DecodeSaveDocument(text);
        ASSERT_FALSE(decoded.Ok());
        EXPECT_EQ(decoded.ErrorText(), "/: duplicate object key");
    }
}

TEST(SaveDocument, ByteCountLimitsAreExact) {
    EXPECT_EQ(DecodeSaveDocument("").ErrorText(), "/: invalid save byte count");
    std::string text = BaseText();
    // Trailing blanks are valid JSON and not part of the checksummed content, so padding reaches
    // the exact limit without changing the document. This relies on the base text being shorter
    // than the limit, as resize would otherwise cut it.
    text.resize(kMaxSaveBytes, ' ');
    auto decoded = DecodeSaveDocument(text);
    EXPECT_TRUE(decoded.Ok()) << decoded.ErrorText();
    text.push_back(' ');
    EXPECT_EQ(DecodeSaveDocument(text).ErrorText(), "/: invalid save byte count");
}

// Wraps the inner text in that many arrays: depth 2 around "0" gives [[0]].
std::string Nested(size_t depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(SaveDocument, NestingLimitIsSixtyFiveContainers) {
    // An envelope fault here means that the nesting check was passed. 65 empty containers are
    // accepted, but a number inside the 65th sits one level deeper and is refused.
    EXPECT_EQ(DecodeSaveDocument(Nested(65, "")).ErrorText(), "/: incorrect save envelope fields");
    EXPECT_EQ(DecodeSaveDocument(Nested(65, "0")).ErrorText(), "/: save nesting limit exceeded");
    EXPECT_EQ(DecodeSaveDocument(Nested(66, "")).ErrorText(), "/: save nesting limit exceeded");
    // Objects count like arrays: 63 arrays and two objects make 65 containers. Putting a member
    // into the innermost object, as on the next line, goes one level too deep.
    EXPECT_EQ(DecodeSaveDocument(Nested(63, "{\"a\":{}}")).ErrorText(), "/: incorrect save envelope fields");
    EXPECT_EQ(DecodeSaveDocument(Nested(63, "{\"a\":{\"b\":1}}")).ErrorText(), "/: save nesting limit exceeded");
    // The last policy fault in text order is the one reported; a later syntax error does not hide it.
    EXPECT_EQ(DecodeSaveDocument("[" + Nested(70, "") + ",{\"a\":1,\"a\":2}]").ErrorText(),
              "/: duplicate object key");
    EXPECT_EQ(DecodeSaveDocument("[{\"a\":1,\"a\":2}," + Nested(70, "") + "]").ErrorText(),
              "/: save nesting limit exceeded");
    // The extra bracket makes the text malformed, yet the nesting fault found before it is the one
    // reported. The cases below have no such earlier fault and give the plain syntax message.
    EXPECT_EQ(DecodeSaveDocument(Nested(70, "") + "]").ErrorText(), "/: save nesting limit exceeded");
    EXPECT_EQ(DecodeSaveDocument("{\"a\":1,}").ErrorText(), "/: malformed JSON");
    EXPECT_EQ(DecodeSaveDocument("{} x").ErrorText(), "/: malformed JSON");
    // The byte 0xFF cannot occur in UTF-8, so a string that holds it is malformed even though its
    // quotes and braces match.
    EXPECT_EQ(DecodeSaveDocument("{\"a\":\"\xff\"}").ErrorText(), "/: malformed JSON");
    EXPECT_EQ(DecodeSaveDocument("{/*c*/}").ErrorText(), "/: malformed JSON");
}

TEST(SaveDocument, HostileDocumentsAreRefusedWithinTheLimits) {
    // Exactly at the byte limit, so the size check lets it through and the nesting limit has to
    // stop it. The brackets are never closed, but the nesting fault takes precedence over the
    // syntax error.
    EXPECT_EQ(DecodeSaveDocument(std::string(kMaxSaveBytes, '[')).ErrorText(), "/: save nesting limit exceeded");

    std::string array = "[0";
    // Gives one number more than the limit, as the array starts with a zero before the loop; the
    // array itself counts as well.
    for (size_t i = 0; i < kMaxSaveValues; ++i) array += ",0";
    array += "]";
    EXPECT_EQ(DecodeSaveDocument(array).ErrorText(), "/: save value limit exceeded");

    std::string keys = "{";
    // Keys are distinct hexadecimal numbers, so no duplicate fault can arise. The closing key
    // "end" contains an n and cannot equal any of them.
    for (size_t i = 0; keys.size() < kMaxSaveBytes / 8; ++i) keys += fmt::format("\"{:x}\":0,", i);
    keys += "\"end\":0}";
    EXPECT_EQ(DecodeSaveDocument(keys).ErrorText(), "/: save value limit exceeded");
    // A duplicate after the limit is still found: the last policy fault is reported.
    keys.back() = ',';
    // The closing brace was turned into a comma to reopen the object. "0" is the key written for
    // the first index, so this is a true duplicate far behind the point where the limit was
    // passed.
    keys += "\"0\":1}";
    EXPECT_EQ(DecodeSaveDocument(keys).ErrorText(), "/: duplicate object key");
}

// An object whose keys all fall in one bucket of a 1024-slot table under the standard
// library's hash. The member bound refuses it after a bounded number of keys, whatever
// they hash to.
std::string CollidingKeyObject(size_t members) {
    std::string text = "{";
    // Keeps the low ten bits of the hash, the slot in a table of 1024. Taking the target from "k0"
    // means that k0 itself qualifies and is the first key in the object, which a later test relies
    // on to repeat it.
    const size_t target = std::hash<std::string_view>{}("k0") & 1023;
    size_t found = 0;
    // Tries k0, k1, k2 and so on until enough keys land in the slot. About one in 1024 does if the
    // hash spreads evenly, so 20000 members take some twenty million attempts; much larger counts
    // would slow the test noticeably.
    for (uint64_t i = 0; found < members; ++i) {
        const std::string key = fmt::format("k{}", i);
        if ((std::hash<std::string_view>{}(key) & 1023) != target) continue;
        fmt::format_to(std::back_inserter(text), "{}\"{}\":0", found++ == 0 ? "" : ",", key);
    }
    return text + "}";
}

TEST(SaveDocument, ObjectsBeyondTheMemberBoundAreRefused) {
    // Within the value limit, so only the member bound refuses them.
    EXPECT_EQ(DecodeSaveDocument(CollidingKeyObject(kMaxSaveObjectMembers)).ErrorText(),
              "/: incorrect save envelope fields");
    // One member more than the bound changes the answer. The exact bound still passes this stage
    // and fails later on the envelope, so the pair fixes the limit to the member.
    EXPECT_EQ(DecodeSaveDocument(CollidingKeyObject(kMaxSaveObjectMembers + 1)).ErrorText(),
              "/: save value limit exceeded");
    EXPECT_EQ(DecodeSaveDocument(CollidingKeyObject(20000)).ErrorText(), "/: save value limit exceeded");
    // A key repeated after the bound is still a duplicate, and the later fault is the one reported.
    std::string repeated = CollidingKeyObject(kMaxSaveObjectMembers + 10);
    // Overwrites the closing brace so that one more member can follow.
    repeated.back() = ',';
    EXPECT_EQ(DecodeSaveDocument(repeated + "\"k0\":1}").ErrorText(), "/: duplicate object key");
}

TEST(SaveDocument, ANulByteIsMalformedWhereverItSits) {
    const std::string text = BaseText();
    using namespace std::string_literals;
    // The s suffix keeps the NUL in the string; a plain literal would end at it. In the first two
    // texts a complete valid document precedes the NUL, so a reader that stopped there would
    // accept them. The third cuts after 40 bytes, inside the key "format".
    for (const std::string& bytes : {text + "\0"s, text + "\0"s + text, text.substr(0, 40) + "\0"s + text.substr(40)}) {
        EXPECT_EQ(DecodeSaveDocument(bytes).ErrorText(), "/: malformed JSON");
    }
}

TEST(SaveDocument, TruncationsAndBitFlipsAreRefusedWithoutHarm) {
    const std::string text = BaseText();
    // The step grows with the length (0, 1, 2, 3, 4, 6, 8, 11 and so on), so short prefixes are
    // tested densely and long ones at intervals. The full length is excluded, as that text is
    // valid.
    for (size_t length = 0; length < text.size(); length += 1 + length / 4) {
        EXPECT_FALSE(DecodeSaveDocument(std::string_view(text).substr(0, length)).Ok()) << length;
    }
    // A fixed seed gives the same flips on every run, so a reported offset can be reproduced.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 120; ++i) {
        std::string flipped = text;
        const size_t at = rng() % flipped.size();
        // Flips one bit of one byte. No single flip turns the layout's space (0x20) or newline
        // (0x0A) into another JSON blank, so even a hit in the indentation spoils the syntax
        // instead of giving an equivalent text.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (rng() % 8)));
        EXPECT_FALSE(DecodeSaveDocument(flipped).Ok()) << "offset " << at;
    }
}

// ---- Semantic checks and comparison ----

TEST(SaveStateChecks, BoundsAndOrder) {
    // The smallest change to a zeroed record that passes: a positive generation and a nonzero
    // zone. Each case starts from it, so a refusal comes from what that case changes.
    SaveState valid{};
    valid.generation = 1;
    valid.body.location.zone = 1;
    ASSERT_TRUE(CheckSaveStateSemantics(valid).Ok());

    struct Case {
        std::function<void(SaveState&)> change;
        const char* expected;  // null: passes
    };
    // Limits mostly come in pairs, the last accepted value and the first refused: 253402300799999
    // and 253402300800000 for the timestamp, 96 and 97 for the shuffle index. The first case
    // breaks two rules and expects the generation fault, which fixes the order. An entry in a
    // wrong room passes as long as hasNewGameEntry is zero.
    const Case cases[] = {
        {[](SaveState& s) { s.generation = 0; s.body.location.zone = 0; }, "/generation: expected a positive generation"},
        {[](SaveState& s) { s.savedUnixMs = 253402300799999ull; }, nullptr},
        {[](SaveState& s) { s.savedUnixMs = 253402300800000ull; }, "/saved_unix_ms: timestamp is beyond year 9999"},
        {[](SaveState& s) { s.hasNewGameEntry = 1; s.newGameEntry.zone = 2; },
         "/new_game_entry: expected the original start room"},
        {[](SaveState& s) { s.newGameEntry.zone = 9; s.newGameEntry.room = 3; }, nullptr},
        {[](SaveState& s) { s.body.location.zone = 0; }, "/state/location: invalid zone, room, scene or facing"},
        {[](SaveState& s) { s.body.location = {}; s.body.location.zone = 255; s.body.location.room = 255; s.body.location.scene = 1023;
                            // Zone, room and scene stand at the highest values accepted together.
                            // The cases that follow go one past for zone and scene, and below zero
                            // for facing.
                            s.body.location.facing = 4095; }, nullptr},
        {[](SaveState& s) { s.body.location.zone = 256; }, "/state/location: invalid zone, room, scene or facing"},
        {[](SaveState& s) { s.body.location.scene = 1024; }, "/state/location: invalid zone, room, scene or facing"},
        {[](SaveState& s) { s.body.location.facing = -1; }, "/state/location: invalid zone, room, scene or facing"},
        {[](SaveState& s) { s.body.location.savedPlacement.tile.layer = 2; },
         "/state/location: unsupported static collision layer"},
        {[](SaveState& s) { s.body.roomCacheSlot = 4; }, "/state: invalid room-cache slot or play time"},
        {[](SaveState& s) { s.body.playTicks = 21815999; }, nullptr},
        {[](SaveState& s) { s.body.playTicks = 21816000; }, "/state: invalid room-cache slot or play time"},
        {[](SaveState& s) { s.body.random.shuffleIndex = 96; }, nullptr},
        {[](SaveState& s) { s.body.random.shuffleIndex = 97; }, "/state/random: invalid shuffle state"},
        {[](SaveState& s) { s.body.random.shuffle[96] = 32768; }, "/state/random: invalid shuffle state"},
        {[](SaveState& s) { s.body.roomCache[3].nextSlot = 8; }, "/state/room_cache: invalid next slot"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one change cannot carry over into the next.
        SaveState state = valid;
        c.change(state);
        const auto result = CheckSaveStateSemantics(state);
        if (c.expected) {
            EXPECT_EQ(result.ErrorText(), c.expected);
        } else {
            EXPECT_TRUE(result.Ok()) << result.ErrorText();
        }
    }
}

TEST(SaveStateChecks, CompareCountsOnlyWhatTheDocumentCarries) {
    const SaveState a = Samples::RandomState(3);
    SaveState b = a;
    // Neither of these two fields is written to the document, so records that differ just here
    // must compare as equal, although a byte comparison would tell them apart.
    b.body.tavrek.headWord = 0xDEADBEEF;  // not carried
    b.body.score.reserved10 = 7;
    EXPECT_TRUE(CompareSaveStates(a, b).Value());
    // The generation is carried, so it counts: the same game state saved under a later generation
    // is a different save.
    b.generation += 1;
    EXPECT_FALSE(CompareSaveStates(a, b).Value());
    SaveState c = a;
    // A single flipped bit in one flag is enough for inequality; c starts again from a, so no
    // other difference plays a part.
    c.body.scriptFlags[100] ^= 1;
    EXPECT_FALSE(CompareSaveStates(a, c).Value());
    SaveState bad = a;
    // A record that fails the checks gives an error and not "different". Callers have to look at
    // the result before using its answer.
    bad.generation = 0;
    EXPECT_EQ(CompareSaveStates(bad, a).ErrorText(), "/generation: expected a positive generation");
}

TEST(SaveDocument, BuildRefusesARecordThatFailsTheChecks) {
    // The zeroed record has a zero generation and a zero zone; the builder must refuse it before
    // writing any text, with the same first fault that the semantic checks report.
    SaveState state{};
    EXPECT_EQ(BuildSaveDocument(state).ErrorText(), "/generation: expected a positive generation");
}

}  // namespace
}  // namespace OV::Game::Save
