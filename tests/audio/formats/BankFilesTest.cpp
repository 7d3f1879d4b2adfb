#include "audio/formats/BankFiles.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <functional>

namespace OV::Audio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using OV::Test::ReadFile;
using OV::Test::TempDir;
using OV::Test::WriteFile;

BankInstrument Instrument(bool available, uint32_t offset = 0, size_t recordBytes = 16) {
    BankInstrument instrument;
    instrument.sampleOffset = offset;
    instrument.loopOffset = offset + 16;
    instrument.fineTune = -3;
    instrument.rootNote = 60;
    instrument.adsrLower = 0x80FF;
    instrument.adsrUpper = 0x5FC0;
    instrument.available = available;
    for (size_t i = 0; i < recordBytes; ++i) instrument.sourceRecord.push_back(static_cast<uint8_t>(i * 7));
    return instrument;
}

DecodedWaveBank Bank(uint32_t id, const std::vector<bool>& available) {
    DecodedWaveBank bank;
    bank.bankId = id;
    bank.firstInstrument = 20;
    bank.sourceDestination = 0x11000;
    for (size_t i = 0; i < available.size(); ++i) {
        bank.instruments.push_back(Instrument(available[i], static_cast<uint32_t>(i * 32), i % 2 ? 64 : 16));
        DecodedSample sample;
        if (available[i]) sample.samples.assign(28 * (i + 1), static_cast<int16_t>(i));
        bank.samples.push_back(sample);
    }
    return bank;
}

TEST(BankFiles, PathsUseDecimalIdsAndPositions) {
    EXPECT_EQ(BankDirectory("root", 0), fs::path("root/audio/banks/0"));
    EXPECT_EQ(BankDirectory("root", 123), fs::path("root/audio/banks/123"));
    EXPECT_EQ(BankInstrumentSfzPath("root", 7, 12), fs::path("root/audio/banks/7/12.sfz"));
}

TEST(BankFiles, ExportWritesAvailableInstrumentsUnderTheirPositionAndBankJson) {
    TempDir dir;
    ASSERT_TRUE(ExportAudioBank(Bank(7, {true, false, true}), dir.Path()));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(BankDirectory(dir.Path(), 7))) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("0.sfz", "0.wav", "2.sfz", "2.wav", "bank.json"));
    EXPECT_EQ(ReadFile(BankDirectory(dir.Path(), 7) / "2.wav").size(), 44u + 2 * 84);

    const std::string text = ReadFile(BankDirectory(dir.Path(), 7) / "bank.json");
    EXPECT_THAT(text, ::testing::StartsWith("{\n  \"bank_id\": 7,\n  \"first_instrument\": 20,\n  \"instruments\": [\n    {\n"
                                            "      \"adsr_lower\": 33023,\n"));
    EXPECT_EQ(text.back(), '\n');
    const json document = json::parse(text);
    EXPECT_EQ(document["source_destination"], 0x11000);
    EXPECT_EQ(document["version"], 1);
    const json& second = document["instruments"][1];
    EXPECT_EQ(second["available"], false);
    EXPECT_EQ(second["sample_offset"], 32);
    EXPECT_EQ(second["source_record"].size(), 64u);
    std::vector<std::string> keys;
    for (const auto& item : second.items()) keys.push_back(item.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("adsr_lower", "adsr_upper", "available", "fine_tune", "loop_offset",
                                             "root_note", "sample_offset", "source_record"));

    auto loaded = LoadBankJson(dir.Path(), 7);
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    EXPECT_EQ(loaded->firstInstrument, 20u);
    EXPECT_EQ(loaded->sourceDestination, 0x11000u);
    EXPECT_TRUE(loaded->samples.empty());
    ASSERT_EQ(loaded->instruments.size(), 3u);
    const BankInstrument expected = Instrument(false, 32, 64);
    const BankInstrument& got = loaded->instruments[1];
    EXPECT_EQ(got.sampleOffset, expected.sampleOffset);
    EXPECT_EQ(got.loopOffset, expected.loopOffset);
    EXPECT_EQ(got.fineTune, -3);
    EXPECT_EQ(got.rootNote, 60);
    EXPECT_EQ(got.adsrLower, 0x80FF);
    EXPECT_EQ(got.adsrUpper, 0x5FC0);
    EXPECT_FALSE(got.available);
    EXPECT_EQ(got.sourceRecord, expected.sourceRecord);
}

TEST(BankFiles, ExportErrors) {
    TempDir dir;
    DecodedWaveBank empty = Bank(1, {});
    DecodedWaveBank uneven = Bank(1, {true, true});
    uneven.samples.pop_back();
    for (const DecodedWaveBank* bank : {&empty, &uneven}) {
        auto exported = ExportAudioBank(*bank, dir.Path());
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.ErrorText(), "bank export requires decoded samples");
    }
    EXPECT_FALSE(fs::exists(dir / "audio"));

    WriteFile(dir / "file", "x");
    auto exported = ExportAudioBank(Bank(1, {true}), dir / "file");
    ASSERT_FALSE(exported);
    EXPECT_THAT(exported.ErrorText(), ::testing::StartsWith("creating audio bank directory: "));

    fs::create_directories(BankDirectory(dir.Path(), 2) / "bank.json.tmp");
    exported = ExportAudioBank(Bank(2, {true}), dir.Path());
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.ErrorText(), "writing audio bank metadata " +
                                        (BankDirectory(dir.Path(), 2) / "bank.json.tmp").string() + ": Is a directory");
    EXPECT_FALSE(fs::exists(BankDirectory(dir.Path(), 2) / "bank.json"));
}

// A failing instrument stops the export: earlier files stay, no bank.json is written,
// and the bank.json of an earlier complete export is gone as well.
TEST(BankFiles, FailedExportLeavesNoCompletionMarker) {
    TempDir dir;
    const fs::path folder = BankDirectory(dir.Path(), 4);
    for (const bool exportedBefore : {false, true}) {
        if (exportedBefore) {
            ASSERT_TRUE(ExportAudioBank(Bank(4, {true, true, true, true, true}), dir.Path()));
        }
        DecodedWaveBank bank = Bank(4, {true, true, true, true, true});
        bank.samples[3].loops = true;
        bank.samples[3].loopStart = 1000;  // outside the sample
        auto exported = ExportAudioBank(bank, dir.Path());
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.ErrorText(), "invalid audio sample size, rate or loop");
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::is_regular_file(folder / (std::to_string(i) + ".wav")));
        EXPECT_FALSE(fs::exists(folder / "bank.json")) << exportedBefore;
        EXPECT_FALSE(fs::exists(folder / "bank.json.tmp"));
        auto loaded = LoadBankJson(dir.Path(), 4);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.ErrorText(), "audio bank 4 is missing; run OV.Extract audio");
    }
    // Exporting again overwrites the same files and completes.
    ASSERT_TRUE(ExportAudioBank(Bank(4, {true, true, true, true, true}), dir.Path()));
    EXPECT_TRUE(LoadBankJson(dir.Path(), 4));
}

// A valid document that the table below spoils one piece at a time.
json ValidDocument() {
    json instrument = {{"sample_offset", 0}, {"loop_offset", 16}, {"fine_tune", -1},     {"root_note", 60},
                       {"adsr_lower", 0},    {"adsr_upper", 0},   {"available", true}, {"source_record", json::array()}};
    return {{"version", 1}, {"bank_id", 5}, {"first_instrument", 250}, {"source_destination", 4096},
            {"instruments", json::array({instrument})}};
}

TEST(BankFiles, LoaderChecksEveryField) {
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string error;  // exact, or a prefix when it ends in ": "
    };
    const auto instrument = [](json& d) -> json& { return d["instruments"][0]; };
    const std::string idError = "unsupported audio bank version or mismatched ID";
    const std::string nativeError = "invalid native bank metadata";
    const std::string rangeError = "out-of-range native instrument metadata";
    const std::string countError = "invalid audio bank instrument range";
    const Case cases[] = {
        {"valid", [](json&) {}, ""},
        {"version 2", [](json& d) { d["version"] = 2; }, idError},
        {"version 0", [](json& d) { d["version"] = 0; }, idError},
        {"version -1", [](json& d) { d["version"] = -1; }, idError},
        {"version 1.0", [](json& d) { d["version"] = 1.0; }, idError},
        {"version text", [](json& d) { d["version"] = "1"; }, idError},
        {"other bank", [](json& d) { d["bank_id"] = 6; }, idError},
        {"bank id 2^32 + 5", [](json& d) { d["bank_id"] = (1ull << 32) + 5; }, idError},
        {"no version", [](json& d) { d.erase("version"); }, "invalid audio bank metadata: "},
        {"negative first", [](json& d) { d["first_instrument"] = -1; }, nativeError},
        {"first 2^32", [](json& d) { d["first_instrument"] = 1ull << 32; }, nativeError},
        {"float destination", [](json& d) { d["source_destination"] = 1.5; }, nativeError},
        {"instruments object", [](json& d) { d["instruments"] = json::object(); }, nativeError},
        {"fine tune -32768", [&](json& d) { instrument(d)["fine_tune"] = -32768; }, ""},
        {"fine tune 40000", [&](json& d) { instrument(d)["fine_tune"] = 40000; }, rangeError},
        {"fine tune 32768", [&](json& d) { instrument(d)["fine_tune"] = 32768; }, rangeError},
        {"root note -32769", [&](json& d) { instrument(d)["root_note"] = -32769; }, rangeError},
        {"adsr upper 65536", [&](json& d) { instrument(d)["adsr_upper"] = 65536; }, rangeError},
        {"adsr lower -1", [&](json& d) { instrument(d)["adsr_lower"] = -1; }, rangeError},
        {"sample offset 2^32", [&](json& d) { instrument(d)["sample_offset"] = 1ull << 32; }, rangeError},
        {"loop offset float", [&](json& d) { instrument(d)["loop_offset"] = 16.0; }, rangeError},
        {"available missing", [&](json& d) { instrument(d).erase("available"); }, "invalid audio bank metadata: "},
        {"available number", [&](json& d) { instrument(d)["available"] = 1; },
         "invalid audio bank metadata: [json.exception.type_error.302] type must be boolean, but is number"},
        {"record absent", [&](json& d) { instrument(d).erase("source_record"); }, ""},
        {"record of 16", [&](json& d) { instrument(d)["source_record"] = std::vector<int>(16, 255); }, ""},
        {"record of 15", [&](json& d) { instrument(d)["source_record"] = std::vector<int>(15, 0); },
         "invalid original instrument record"},
        {"record not array", [&](json& d) { instrument(d)["source_record"] = 0; }, "invalid original instrument record"},
        {"record byte 256", [&](json& d) { instrument(d)["source_record"] = std::vector<int>(16, 256); },
         "invalid original instrument byte"},
        {"record byte -1", [&](json& d) { instrument(d)["source_record"] = std::vector<int>(64, -1); },
         "invalid original instrument byte"},
        {"instrument not object", [](json& d) { d["instruments"][0] = 3; }, "invalid audio bank metadata: "},
        {"six from 250", [&](json& d) { d["instruments"] = std::vector<json>(6, instrument(d)); }, ""},
        {"seven from 250", [&](json& d) { d["instruments"] = std::vector<json>(7, instrument(d)); }, countError},
        {"first 256", [](json& d) { d["first_instrument"] = 256; }, countError},
        {"no instruments", [](json& d) { d["instruments"] = json::array(); }, countError},
        {"document array", [](json& d) { d = json::array(); }, "invalid audio bank metadata: "},
    };
    TempDir dir;
    for (const Case& c : cases) {
        json document = ValidDocument();
        c.spoil(document);
        WriteFile(BankDirectory(dir.Path(), 5) / "bank.json", document.dump());
        auto loaded = LoadBankJson(dir.Path(), 5);
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << c.name << ": " << loaded.ErrorText();
        } else if (c.error.ends_with(": ")) {
            ASSERT_FALSE(loaded) << c.name;
            EXPECT_THAT(loaded.ErrorText(), ::testing::StartsWith(c.error)) << c.name;
            EXPECT_GT(loaded.ErrorText().size(), c.error.size()) << c.name;
        } else {
            ASSERT_FALSE(loaded) << c.name;
            EXPECT_EQ(loaded.ErrorText(), c.error) << c.name;
        }
    }
}

// A link planted on a folder of the path or at a file's name is refused with the reason;
// nothing is written where it points.
TEST(BankFiles, ExportRefusesLinksInsideTheOutputFolder) {
    TempDir dir;
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string error;  // after the output folder
    };
    const Case cases[] = {
        {"audio", [&](const fs::path& root) { fs::create_directory_symlink(outside, root / "audio"); },
         "creating audio bank directory: {}/audio is a link"},
        {"banks",
         [&](const fs::path& root) {
             fs::create_directories(root / "audio");
             fs::create_directory_symlink(outside, root / "audio" / "banks");
         },
         "creating audio bank directory: {}/audio/banks is a link"},
        {"bank folder",
         [&](const fs::path& root) {
             fs::create_directories(root / "audio" / "banks");
             fs::create_directory_symlink(outside, root / "audio" / "banks" / "42");
         },
         "creating audio bank directory: {}/audio/banks/42 is a link"},
        {"sample",
         [&](const fs::path& root) {
             fs::create_directories(root / "audio" / "banks" / "42");
             fs::create_symlink(outside / "0.wav", root / "audio" / "banks" / "42" / "0.wav");
         },
         "writing audio sample {}/audio/banks/42/0.wav: is a link"},
        {"instrument",
         [&](const fs::path& root) {
             fs::create_directories(root / "audio" / "banks" / "42");
             fs::create_symlink(outside / "0.sfz", root / "audio" / "banks" / "42" / "0.sfz");
         },
         "writing SFZ instrument {}/audio/banks/42/0.sfz: is a link"},
    };
    for (const Case& c : cases) {
        const fs::path root = dir / c.name;
        fs::create_directories(root);
        c.plant(root);
        Core::Status exported = ExportAudioBank(Bank(42, {true}), root);
        ASSERT_FALSE(exported) << c.name;
        EXPECT_EQ(exported.ErrorText(), fmt::format(fmt::runtime(c.error), root.string())) << c.name;
        EXPECT_TRUE(fs::is_empty(outside)) << c.name;
    }
}

// What is not a regular file at bank.json is refused as such, never read or waited on.
TEST(BankFiles, LoaderRefusesSpecialFiles) {
    TempDir dir;
    fs::create_directories(BankDirectory(dir.Path(), 1));
    fs::create_symlink("/dev/zero", BankDirectory(dir.Path(), 1) / "bank.json");
    fs::create_directories(BankDirectory(dir.Path(), 2));
    OV::Test::MakeFifo(BankDirectory(dir.Path(), 2) / "bank.json");
    for (const uint32_t id : {1u, 2u}) {
        auto loaded = OV::Test::CallBounded(BankDirectory(dir.Path(), 2) / "bank.json",
                                            [&] { return LoadBankJson(dir.Path(), id); });
        ASSERT_FALSE(loaded) << id;
        EXPECT_EQ(loaded.ErrorText(), "invalid audio bank metadata: bank.json is not a regular file") << id;
    }
}

TEST(BankFiles, LoaderReportsMissingAndUnparsableFiles) {
    TempDir dir;
    auto loaded = LoadBankJson(dir.Path(), 5);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.ErrorText(), "audio bank 5 is missing; run OV.Extract audio");
    fs::create_directories(BankDirectory(dir.Path(), 6) / "bank.json");  // a folder is not the file
    loaded = LoadBankJson(dir.Path(), 6);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.ErrorText(), "invalid audio bank metadata: bank.json is not a regular file");
    WriteFile(BankDirectory(dir.Path(), 7) / "bank.json", "{\"version\": 1,");
    loaded = LoadBankJson(dir.Path(), 7);
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.ErrorText(), ::testing::StartsWith("invalid audio bank metadata: [json.exception.parse_error"));
    // A file far larger than any bank's metadata is not read.
    WriteFile(BankDirectory(dir.Path(), 8) / "bank.json", std::string(4 * 1024 * 1024 + 1, ' '));
    loaded = LoadBankJson(dir.Path(), 8);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.ErrorText(), "invalid audio bank metadata: file is larger than 4 MiB");
    // Key order and layout do not matter to the loader.
    WriteFile(BankDirectory(dir.Path(), 5) / "bank.json", ValidDocument().dump(7));
    EXPECT_TRUE(LoadBankJson(dir.Path(), 5));
}

}  // namespace
}  // namespace OV::Audio
