#include "audio/formats/StreamFiles.h"

#include "AudioFormatFixtures.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace OV::Audio {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace OV::Test;

Bytes Channel(size_t blocks, uint8_t code) {
    Bytes data;
    for (size_t b = 0; b < blocks; ++b) Append(data, AdpcmBlock(0x0C, 0, {code}));
    return data;
}

DecodedQuavStream Decode(const Bytes& bytes) {
    auto stream = DecodeQuavStream(View(bytes));
    EXPECT_TRUE(stream) << stream.ErrorText();
    return std::move(stream).Value();
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(StreamFiles, Paths) {
    QuavStreamInfo info;
    info.identity = "00ab00cd00ef0012";
    EXPECT_EQ(QuavStreamDirectory("root", info.identity), fs::path("root/audio/streams/quav/00ab00cd00ef0012"));
    EXPECT_EQ(QuavStreamSfzPath("root", info, 1), fs::path("root/audio/streams/quav/00ab00cd00ef0012/1.sfz"));
}

TEST(StreamFiles, ExportsMonoAndStereoStreamsThatTheReaderAccepts) {
    TempDir dir;
    const DecodedQuavStream mono = Decode(InterleavedStream({Channel(4, 1)}, 16, 2, 2048));
    const DecodedQuavStream stereo = Decode(InterleavedStream({Channel(300, 1), Channel(300, 2)}, 4096, 3));
    ASSERT_TRUE(ExportQuavStream(mono, dir.Path()));
    ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
    EXPECT_THAT(FolderNames(QuavStreamDirectory(dir.Path(), mono.identity)),
                ::testing::UnorderedElementsAre("0.sfz", "0.wav", "stream.json"));
    EXPECT_THAT(FolderNames(QuavStreamDirectory(dir.Path(), stereo.identity)),
                ::testing::UnorderedElementsAre("0.sfz", "0.wav", "1.sfz", "1.wav", "stream.json"));
    EXPECT_TRUE(LoadStreamJson(mono, dir.Path()));
    EXPECT_TRUE(LoadStreamJson(stereo, dir.Path()));

    // The channel WAVs carry the stream's rate and the left/right samples.
    const std::string right = ReadFile(QuavStreamDirectory(dir.Path(), stereo.identity) / "1.wav");
    ASSERT_EQ(right.size(), 44u + 2 * 300 * 28);
    EXPECT_EQ(right[44], 2);
    EXPECT_EQ(ReadFile(QuavStreamDirectory(dir.Path(), mono.identity) / "0.wav").substr(24, 4),
              std::string("\x22\x56\0\0", 4));  // 22,050 Hz
    EXPECT_THAT(ReadFile(QuavStreamDirectory(dir.Path(), mono.identity) / "0.sfz"),
                ::testing::EndsWith("loop_mode=loop_continuous loop_start=28 loop_end=111\n"));

    const std::string text = ReadFile(QuavStreamDirectory(dir.Path(), mono.identity) / "stream.json");
    EXPECT_EQ(text, WriteStreamJson(mono).dump(2) + "\n");
    const json document = json::parse(text);
    EXPECT_EQ(document["channels"], 1);
    EXPECT_EQ(document["frames"], 112);
    EXPECT_EQ(document["id"], mono.identity);
    EXPECT_EQ(document["loop_frame"], 28);
    EXPECT_EQ(document["repeat"], true);
    EXPECT_EQ(document["sample_rate"], 22050);
    EXPECT_EQ(document["source_pitch"], 2048);
    EXPECT_EQ(document["version"], 1);
    ASSERT_EQ(document["source_header"].size(), 64u);
    EXPECT_EQ(document["source_header"][0], 'Q');
    EXPECT_EQ(document["source_header"][16], 64);
}

TEST(StreamFiles, ExportChecksChannelsBeforeTouchingTheDisk) {
    TempDir dir;
    const DecodedQuavStream mono = Decode(InterleavedStream({Channel(4, 1)}, 0, 0));
    DecodedQuavStream none = mono;
    none.channelSamples.clear();
    DecodedQuavStream three = mono;
    three.channelSamples.resize(3, mono.channelSamples[0]);
    three.channels = 3;
    DecodedQuavStream twoForMono = mono;
    twoForMono.channelSamples.push_back(mono.channelSamples[0]);
    for (const DecodedQuavStream* stream : {&none, &three, &twoForMono}) {
        auto exported = ExportQuavStream(*stream, dir.Path());
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.ErrorText(), "stream export requires one or two channels");
    }
    EXPECT_FALSE(fs::exists(dir / "audio"));

    WriteFile(dir / "file", "");
    auto exported = ExportQuavStream(mono, dir / "file");
    ASSERT_FALSE(exported);
    EXPECT_THAT(exported.ErrorText(), ::testing::StartsWith("creating stream directory: "));
}

TEST(StreamFiles, ChannelMismatchStopsAfterEarlierChannelsAndClearsTheOldMarker) {
    TempDir dir;
    const DecodedQuavStream stereo = Decode(InterleavedStream({Channel(4, 1), Channel(4, 2)}, 0, 1));
    const fs::path folder = QuavStreamDirectory(dir.Path(), stereo.identity);
    ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
    const std::function<void(DecodedSample&)> spoils[] = {
        [](DecodedSample& s) { s.samples.pop_back(); },
        [](DecodedSample& s) { s.loops = true; },
        [](DecodedSample& s) { s.loopStart = 28; },
    };
    for (const auto& spoil : spoils) {
        DecodedQuavStream changed = stereo;
        spoil(changed.channelSamples[1]);
        auto exported = ExportQuavStream(changed, dir.Path());
        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.ErrorText(), "stream channel metadata does not match samples");
        EXPECT_TRUE(fs::is_regular_file(folder / "0.wav"));
        EXPECT_FALSE(fs::exists(folder / "stream.json"));
        auto loaded = LoadStreamJson(stereo, dir.Path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.ErrorText(), "stream " + stereo.identity + " is missing; run OV.Extract streams");
    }
    fs::create_directory(folder / "stream.json.tmp");
    auto exported = ExportQuavStream(stereo, dir.Path());
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.ErrorText(), "writing stream metadata " + (folder / "stream.json.tmp").string() + ": Is a directory");
}

TEST(StreamFiles, ReaderComparesEveryKeyInOrder) {
    TempDir dir;
    const DecodedQuavStream stereo = Decode(InterleavedStream({Channel(4, 1), Channel(4, 2)}, 0, 1));
    ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
    const fs::path file = QuavStreamDirectory(dir.Path(), stereo.identity) / "stream.json";
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        std::string error;  // exact; a prefix when it ends in ": " and more follows
    };
    const Case cases[] = {
        {"as written", [](json&) {}, ""},
        {"version 1.0", [](json& d) { d["version"] = 1.0; }, ""},
        {"extra key", [](json& d) { d["note"] = "x"; }, ""},
        {"version 2", [](json& d) { d["version"] = 2; }, "stream metadata mismatch: version"},
        {"frames and id", [](json& d) { d["frames"] = 1; d["id"] = "0"; }, "stream metadata mismatch: frames"},
        {"channels missing", [](json& d) { d.erase("channels"); }, "stream metadata mismatch: channels"},
        {"repeat as 0", [](json& d) { d["repeat"] = 0; }, "stream metadata mismatch: repeat"},
        {"header byte", [](json& d) { d["source_header"][63] = 1; }, "stream metadata mismatch: source_header"},
        {"header short", [](json& d) { d["source_header"].erase(63); }, "stream metadata mismatch: source_header"},
        {"rate", [](json& d) { d["sample_rate"] = 44100.5; }, "stream metadata mismatch: sample_rate"},
        {"array", [](json& d) { d = json::array(); }, "stream metadata mismatch: channels"},
        {"number", [](json& d) { d = 3; }, "stream metadata mismatch: channels"},
    };
    for (const Case& c : cases) {
        json document = WriteStreamJson(stereo);
        c.spoil(document);
        WriteFile(file, document.dump());
        auto loaded = LoadStreamJson(stereo, dir.Path());
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << c.name << ": " << loaded.ErrorText();
        } else {
            ASSERT_FALSE(loaded) << c.name;
            EXPECT_EQ(loaded.ErrorText(), c.error) << c.name;
        }
    }
    for (const char* text : {"", "{\"channels\": 2", "nul"}) {
        WriteFile(file, text);
        auto loaded = LoadStreamJson(stereo, dir.Path());
        ASSERT_FALSE(loaded) << text;
        EXPECT_THAT(loaded.ErrorText(), ::testing::StartsWith("invalid stream metadata: [json.exception.parse_error"));
    }
}

// A FIFO at stream.json or at a channel's .sfz is refused at once.
TEST(StreamFiles, ReaderRefusesFifos) {
    TempDir dir;
    const DecodedQuavStream mono = Decode(InterleavedStream({Channel(4, 1)}, 0, 0));
    const fs::path folder = QuavStreamDirectory(dir.Path(), mono.identity);
    const std::pair<const char*, const char*> cases[] = {
        {"stream.json", "invalid stream metadata: stream.json is not a regular file"},
        {"0.sfz", "stream channel asset is missing or unreadable"},
    };
    for (const auto& [name, error] : cases) {
        ASSERT_TRUE(ExportQuavStream(mono, dir.Path()));
        fs::remove(folder / name);
        MakeFifo(folder / name);
        auto loaded = CallBounded(folder / name, [&] { return LoadStreamJson(mono, dir.Path()); });
        ASSERT_FALSE(loaded) << name;
        EXPECT_EQ(loaded.ErrorText(), error) << name;
        fs::remove_all(folder);
    }
}

// A valid document padded to 1 MiB is read; one byte more is refused before parsing.
TEST(StreamFiles, ReaderRefusesAFileOverOneMiB) {
    TempDir dir;
    const DecodedQuavStream stereo = Decode(InterleavedStream({Channel(4, 1), Channel(4, 2)}, 0, 1));
    ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
    const fs::path file = QuavStreamDirectory(dir.Path(), stereo.identity) / "stream.json";
    const std::string document = WriteStreamJson(stereo).dump();
    WriteFile(file, document + std::string((1u << 20) - document.size(), ' '));
    auto loaded = LoadStreamJson(stereo, dir.Path());
    EXPECT_TRUE(loaded) << loaded.ErrorText();
    WriteFile(file, document + std::string((1u << 20) + 1 - document.size(), ' '));
    loaded = LoadStreamJson(stereo, dir.Path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.ErrorText(), "invalid stream metadata: file is larger than 1 MiB");
}

TEST(StreamFiles, ReaderNeedsEveryChannelAssetWithASafeSample) {
    TempDir dir;
    const DecodedQuavStream stereo = Decode(InterleavedStream({Channel(4, 1), Channel(4, 2)}, 0, 1));
    const fs::path folder = QuavStreamDirectory(dir.Path(), stereo.identity);
    const std::function<void()> spoils[] = {
        [&] { fs::remove(folder / "1.wav"); },
        [&] { fs::remove(folder / "0.sfz"); },
        [&] {
            fs::remove(folder / "1.wav");
            fs::create_directory(folder / "1.wav");
        },
    };
    for (const auto& spoil : spoils) {
        ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
        spoil();
        auto loaded = LoadStreamJson(stereo, dir.Path());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.ErrorText(), "stream channel asset is missing or unreadable");
        fs::remove_all(folder);
    }
    ASSERT_TRUE(ExportQuavStream(stereo, dir.Path()));
    WriteFile(folder / "1.sfz", "<region> sample=../../../../secret.wav\n");
    auto loaded = LoadStreamJson(stereo, dir.Path());
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.ErrorText(), ::testing::HasSubstr("sample '../../../../secret.wav' is not a bare file name"));
}

}  // namespace
}  // namespace OV::Audio
