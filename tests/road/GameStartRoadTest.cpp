// The road of a game start on a synthetic disc, end to end, as a table of checkpoints
// walked in order on one road disc (support/RoadDisc.h):
//   1. preparation: this test program as the launcher (support/LauncherSeam.h) with the
//      road disc as the supported dump, the real OV.Extract and the real FFmpeg;
//   2-5. the game: title, new game, two rooms, save and load.
// A checkpoint that is not built yet is a row with the reason it is pending; the walk
// stops there and the test reports itself skipped with that reason.
//
// What the synthetic disc leaves out (written as zeros, or not there): the title data
// (background, palettes, splash images), the menu module table and texts, the new
// game's start location (the player starts on tile 0, 0) and main-menu row mask, the
// file tables and the music-to-bank table of the sound start-up (the sequence lies on
// the disc but nothing plays it), the sound command table, the extent of the model size
// table, and the names of the files read by sector (at 1100, 1383, 1387, 256000 and
// 63,000 to 76,000; the two wave banks are named SOUND/WAVE0000.DAT and WAVE0001.DAT so
// that the extractor converts them).
#include "support/LauncherSeam.h"
#include "support/RoadDisc.h"

#include "core/Process.h"
#include "launcher/Verify.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV::Test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first line a shell command prints (empty when it fails).
std::string FirstLineOf(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, pipe)) text = buffer;
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Everything the checkpoints share: the road disc and the folders of one run.
struct RoadRun {
    TempDir dir;
    fs::path discFolder = dir / "disc", game = dir / "game", state = dir / "state", saves = dir / "saves",
             scratch = dir / "scratch", home = dir / "home";
    fs::path bin = discFolder / "road.bin", cue = discFolder / "road.cue";
    fs::path ffmpeg;
    SparseDiscLayout layout = RoadDiscLayout();
    std::map<std::string, uint32_t> sectors;  // every file's first sector, as the builder placed it
    uint64_t binBytes = 0;
    std::string sha256;

    fs::path Assets() const { return state / "assets"; }

    // This program as the launcher of `game`, with the road disc as the supported dump.
    LaunchedProgram AsLauncher(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), fs::read_symlink("/proc/self/exe").string());
        std::vector<std::string> environment = LauncherSeamEnvironment(game, binBytes, sha256);
        environment.push_back("HOME=" + home.string());
        environment.push_back("XDG_DATA_HOME=" + home.string());
        return LaunchProgram(arguments, environment, scratch);
    }
};

// 1. The launcher's preparation: exit 0, its progress texts in order, a manifest row for
// every disc file at the builder's sector, the movie converted, the banks imported, the
// stream index and the asset inventory written.
void CheckPreparation(RoadRun& road) {
    const LaunchedProgram ran =
        road.AsLauncher({"--prepare-only", "--cue", road.cue.string(), "--save-dir", road.saves.string(), "--ffmpeg",
                         road.ffmpeg.string(), "--state-dir", road.state.string()});
    ASSERT_EQ(ran.code, 0) << ran.err << "\n" << ReadAll(road.state / "setup.log");

    std::vector<std::string> progress;
    size_t checksumReports = 0;
    for (const std::string& line : Lines(ran.out)) {
        if (line == "Verifying BIN checksum...") {
            ++checksumReports;
            if (progress.size() != 1) ADD_FAILURE() << "checksum report after " << progress.back();
        } else {
            progress.push_back(line);
        }
    }
    EXPECT_GE(checksumReports, 1u);
    EXPECT_EQ(progress, (std::vector<std::string>{"Verifying the supported USA disc...",
                                                  "Disc verified. Checking prepared assets...",
                                                  "Preparing verified game assets. The game will start when complete.",
                                                  "Preparing disc files, intro and streamed audio...",
                                                  "Importing music and sound banks...",
                                                  "Verifying all prepared assets...", "Assets ready."}))
        << ran.out;

    const fs::path assets = road.Assets();
    std::map<std::string, std::vector<std::string>> rows;  // path -> lba, size, form
    const std::vector<std::string> manifest = Lines(ReadAll(assets / "files.tsv"));
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest[0], "lba\tsize\tform\tpath");
    for (size_t i = 1; i < manifest.size(); ++i) {
        std::vector<std::string> columns;
        std::istringstream in(manifest[i]);
        for (std::string column; std::getline(in, column, '\t');) columns.push_back(column);
        ASSERT_EQ(columns.size(), 4u) << manifest[i];
        rows[columns[3]] = {columns[0], columns[1], columns[2]};
    }
    EXPECT_EQ(rows.size(), road.layout.files.size());
    for (const PlacedFile& file : road.layout.files) {
        const bool movie = file.path.ends_with(".STR");
        const std::string form = file.raw.empty() ? "raw" : movie ? "mkv" : "stream";
        const size_t bytes = file.raw.empty() ? file.data.size() : file.raw.size() * kIsoSectorBytes;
        EXPECT_EQ(rows[file.path], (std::vector<std::string>{std::to_string(road.sectors.at(file.path)),
                                                             std::to_string(bytes), form}))
            << file.path;
        if (form == "raw") EXPECT_EQ(fs::file_size(assets / "disc" / file.path), file.data.size()) << file.path;
    }

    // The movie, as FFmpeg's own prober sees the converted file.
    const fs::path movie = assets / "disc" / (std::string(kRoadMoviePath) + ".mkv");
    ASSERT_TRUE(fs::exists(movie));
    const fs::path probe = road.scratch / "ffprobe.txt";
    const Core::Result<int32_t> probed =
        Core::RunProcess({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height", "-of", "csv=p=0", movie.string()},
                         probe);
    ASSERT_TRUE(probed && *probed == 0) << ReadAll(probe);
    EXPECT_EQ(ReadAll(probe), fmt::format("av1,{},{}\n", kRoadMovieWidth, kRoadMovieHeight));

    // Both banks of the sound start-up, each with its one instrument's sample.
    for (const auto& [bank, destination] : {std::pair{kRoadEffectBankId, 0xB100u}, {kRoadInstrumentBankId, 0x35100u}}) {
        const fs::path folder = assets / "audio" / "banks" / std::to_string(bank);
        ASSERT_TRUE(fs::exists(folder / "bank.json")) << folder;
        const nlohmann::json json = nlohmann::json::parse(ReadAll(folder / "bank.json"));
        EXPECT_EQ(json["bank_id"], bank);
        EXPECT_EQ(json["source_destination"], destination);
        EXPECT_EQ(json["instruments"].size(), 1u);
        EXPECT_TRUE(fs::exists(folder / "0.sfz")) << folder;
    }

    const nlohmann::json index = nlohmann::json::parse(ReadAll(assets / "audio" / "streams" / "index.json"));
    EXPECT_EQ(index["version"], 1);
    ASSERT_EQ(index["xa"].size(), 1u);
    EXPECT_EQ(index["xa"][0]["source"], kRoadXaPath);
    EXPECT_EQ(index["xa"][0]["lba"], road.sectors.at(kRoadXaPath));
    EXPECT_EQ(index["xa"][0]["file"], 1);
    EXPECT_EQ(index["xa"][0]["channel"], 0);
    EXPECT_TRUE(fs::exists(assets / index["xa"][0]["asset"].get<std::string>()));
    ASSERT_EQ(index["streams"].size(), 2u);
    for (const nlohmann::json& stream : index["streams"]) {
        EXPECT_EQ(stream["source"], kRoadEffectPath);
        EXPECT_TRUE(fs::exists(assets / "audio" / "streams" / "quav" / stream["id"].get<std::string>() / "stream.json"));
    }

    const nlohmann::json inventory = nlohmann::json::parse(ReadAll(assets / "launcher-assets.json"));
    EXPECT_EQ(inventory["version"], 2);
    EXPECT_EQ(inventory["source"]["sha256"], road.sha256);
    EXPECT_EQ(inventory["source"]["bytes"], road.binBytes);
    std::set<std::string> listed;
    for (const nlohmann::json& file : inventory["files"]) listed.insert(file["path"].get<std::string>());
    EXPECT_TRUE(listed.count("files.tsv"));
    EXPECT_TRUE(listed.count("audio/streams/index.json"));
    EXPECT_TRUE(listed.count("disc/" + std::string(kRoadMoviePath) + ".mkv"));
}

struct Checkpoint {
    const char* name;
    void (*check)(RoadRun&);
    const char* pending;  // why the row cannot run yet; null once it is built
};

const Checkpoint kCheckpoints[] = {
    {"1 preparation", CheckPreparation, nullptr},
    {"2 title and new game", nullptr, "the scripted desktop run is not built yet"},
    {"3 captures", nullptr, "needs checkpoint 2"},
    {"4 save on room 1's save point", nullptr, "needs checkpoint 2"},
    {"5 load the slot", nullptr, "needs checkpoint 4"},
};

TEST(GameStartRoad, WalksTheCheckpoints) {
    RoadRun road;
    road.ffmpeg = FirstLineOf("command -v ffmpeg");
    if (road.ffmpeg.empty()) GTEST_SKIP() << "the road needs FFmpeg on PATH";
    for (const fs::path& folder : {road.game, road.scratch, road.home}) fs::create_directories(folder);
    const Core::Result<std::map<std::string, uint32_t>> placement = SparseDiscPlacement(road.layout);
    ASSERT_TRUE(placement) << placement.ErrorText();
    road.sectors = *placement;
    const Core::Status built = BuildRoadDisc(road.discFolder);
    ASSERT_TRUE(built) << built.ErrorText();
    road.binBytes = fs::file_size(road.bin);
    const Core::Result<std::string> hash = Launcher::HashFileSha256(road.bin, [](int) {});
    ASSERT_TRUE(hash) << hash.ErrorText();
    road.sha256 = *hash;
    for (const char* program : {"OV.Extract", "OV.Desktop"})
        fs::copy_file(fs::path(OV_TEST_BIN_DIR) / program, road.game / program);

    for (const Checkpoint& checkpoint : kCheckpoints) {
        if (checkpoint.pending != nullptr)
            GTEST_SKIP() << "checkpoint " << checkpoint.name << " is pending: " << checkpoint.pending;
        SCOPED_TRACE(checkpoint.name);
        checkpoint.check(road);
        if (HasFailure()) return;  // later checkpoints build on this one
    }
}

}  // namespace
}  // namespace OV::Test

int main(int argc, char** argv) {
    if (const std::optional<int> code = OV::Test::RunAsLauncherWhenAsked(argc, argv)) return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
