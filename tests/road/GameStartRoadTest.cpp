// The road of a game start on a synthetic disc, end to end: checkpoints over a few runs
// on one road disc (support/RoadDisc.h), each run made once when a checkpoint first
// needs it:
//   1. preparation: this test program as the launcher (support/LauncherSeam.h) with the
//      road disc as the supported dump, the real OV.Extract and the real FFmpeg;
//   2-3. the game, started by the launcher's Play job: title, movie and a new game into
//      room 0, whose player is defeated at once; the game-over screen leads back to the
//      title and a second new game;
//   5, 3, 4. a second session from a saved game the test writes with the game's own slot
//      files: the title's Continue loads it into room 0, the player walks through room
//      0's exit into room 1 and saves on its save point into slot 1;
//   6. a third session continues slot 1, the game's own save, and saves it again;
//   7. a fourth from a saved game in room 1: the player steps off the save point onto
//      the trap beside it and back, and saves into slot 1 of its own save folder;
//   8, 9. a fifth session from a saved game of its own on room 1's save point: Cross
//      opens the chest ahead and Circle takes its item on the loot screen, the status
//      screen equips the carried weapon and Triangle closes the menu, and the game is
//      saved on the save point;
//   a sixth from a saved game of its own on the save point, whose script flag 130
//      places room 1's enemy behind the player: the player draws, attacks, takes the
//      enemy in the target window, defeats it, and saves;
//   a seventh from a saved game of its own on the save point without the enemy: L1 turns
//      the camera and R1 turns it back, and the status page is held open (the picture
//      keeps no earlier frame; the models of the player and, in the sixth, the enemy show);
//   an eighth from a saved game whose flag 130 places room 1's fighter instead: it
//      strikes the player once, and the save keeps the hit;
//   and a ninth with room 1's enemy: it idles for 2,100 ticks while the camera turns
//      and zooms, and the game goes on to the save.
// The road loads before it saves: a new game's player has no HP on this disc (the
// default player record has no known place), so the first free-movement frame defeats
// him; a saved game carries a living player. A checkpoint that waits for data without a
// known place is a test of its own, skipped with the reason.
//
// What the synthetic disc leaves out (written as zeros, or not there): the title data
// (background, palettes, splash images), the menu module table and texts, the new
// game's start location (the player starts on tile 0, 0) and main-menu row mask (the
// saved game carries its own: the save row alone), the file tables and the
// music-to-bank table of the sound start-up (the sequence lies on the disc but nothing
// plays it; its notes and the system effects' select the banks' one instrument, a
// looping tone: support/RoadSound.h), the sound command table, the extent of the model
// size table (the game reads 256 sizes, one per id of the sector table before it; only
// model 0's is written), the default player record and the sound driver's constant tables
// (kRoadBlocked), the contents of the menu modules and of the item data (zeros: the
// menus' code is native, their texts have no known place), the save screen's image and
// icon files (zeros: a black page without texts), the player's standing and
// weapon-drawn stances (his model's banks hold only the interaction poses; the enemy's
// body is his model), the enemy's AI parameters, speeds, weapon and shield (zeros: it
// has no action and never fights; the fighter has an action and a class toward the
// player), and the names of the files read by sector (at 1100, 1383, 1387, 256000,
// 63,000 to 76,000, 85000, 85049, 85126, 85144, 85200, 85239, 85321, 96000 and 104024;
// the wave banks and the resident samples are named
// SOUND/WAVEnnnn.DAT so that the extractor converts them). The battle module's item id
// bounds are the disc's own split of the ids (eight ascending bounds ending at 512),
// which a save is checked against.
// The room-entry event also switches the display, the room and the actors on and fades
// the room in: an event that starts at room entry takes the field over, and nothing else
// shows the room.
#include "support/LauncherSeam.h"
#include "support/RoadDisc.h"
#include "support/SaveStateBuilder.h"
#include "support/StateReset.h"

#include "core/Process.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveStateBody.h"
#include "game/field/Mechanisms.h"
#include "game/session/GameServices.h"
#include "game/session/InGameModes.h"
#include "launcher/GameFiles.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Verify.h"
#include "launcher/window/JobServices.h"
#include "render/RenderState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV::Test {
namespace {

namespace fs = std::filesystem;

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

// Checkpoints that cannot pass on the synthetic disc, with the data they wait for.
constexpr const char* kRoadBlocked[] = {
    "the default player record has no known place in the battle module, so a new game's player has 0 HP and "
    "the first free-movement frame defeats him: the walk and the save start from a saved game",
    "the sound driver's pan-law table has no known place, so every voice plays at zero gain: the New Game "
    "sounds are keyed but the mix stays silent",
};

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

    // The scripted desktop run of checkpoint 2, which the later checkpoints read.
    fs::path captures = dir / "captures", audioCapture = dir / "audio.f32";
    // The captures of the load road's run.
    fs::path loadCaptures = dir / "load-captures", continueCaptures = dir / "continue-captures";
    // The real OV.Desktop; the game folder's is the script of RunPlay.
    fs::path programs = dir / "programs";
    std::map<std::string, bool> runs;  // the runs made so far: name -> passed
    // The new game's own save folder: with a slot on disk the title would offer Continue.
    fs::path newGameSaves = dir / "new-game-saves";
    // The trap session's and the attack session's own save folders, and the attack's captures.
    fs::path trapSaves = dir / "trap-saves", attackSaves = dir / "attack-saves",
             attackCaptures = dir / "attack-captures";
    // The chest and status screen's session: its own saved game and captures.
    fs::path chestSaves = dir / "chest-saves", chestCaptures = dir / "chest-captures";
    // The picture's session (a camera turn and a menu page held open): its saved game and captures.
    fs::path pictureSaves = dir / "picture-saves", pictureCaptures = dir / "picture-captures";
    // The fighter's session and the idle enemy's: their own saved games.
    fs::path fighterSaves = dir / "fighter-saves", idleSaves = dir / "idle-saves";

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
    ASSERT_EQ(ran.code, 0) << ran.err << "\n" << ReadFile(road.state / "setup.log");

    std::vector<std::string> progress, checksum;
    for (const std::string& line : Lines(ran.out)) {
        if (line.starts_with("Verifying BIN checksum...")) {
            checksum.push_back(line);
            if (progress.size() != 1) ADD_FAILURE() << "checksum report after " << progress.back();
        } else {
            progress.push_back(line);
        }
    }
    // Not a terminal: the verification's percents at every quarter.
    EXPECT_EQ(checksum, (std::vector<std::string>{"Verifying BIN checksum...", "Verifying BIN checksum... 25%",
                                                  "Verifying BIN checksum... 50%", "Verifying BIN checksum... 75%",
                                                  "Verifying BIN checksum... 100%"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"Verifying the supported USA disc...",
                                                  "Disc verified. Checking prepared assets...",
                                                  "Preparing verified game assets. The game will start when complete.",
                                                  "Preparing disc files, intro and streamed audio...",
                                                  "Importing music and sound banks...",
                                                  "Verifying all prepared assets...", "Assets ready."}))
        << ran.out;

    const fs::path assets = road.Assets();
    std::map<std::string, std::vector<std::string>> rows;  // path -> lba, size, form
    const std::vector<std::string> manifest = Lines(ReadFile(assets / "files.tsv"));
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
        if (form == "raw") {
            EXPECT_EQ(fs::file_size(assets / "disc" / file.path), file.data.size()) << file.path;
        }
    }

    // The movie, as FFmpeg's own prober sees the converted file.
    const fs::path movie = assets / "disc" / (std::string(kRoadMoviePath) + ".mkv");
    ASSERT_TRUE(fs::exists(movie));
    const fs::path probe = road.scratch / "ffprobe.txt";
    const Core::Result<int32_t> probed =
        Core::RunProcess({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height", "-of", "csv=p=0", movie.string()},
                         probe);
    ASSERT_TRUE(probed && *probed == 0) << ReadFile(probe);
    EXPECT_EQ(ReadFile(probe), fmt::format("av1,{},{}\n", kRoadMovieWidth, kRoadMovieHeight));

    // Both banks of the sound start-up, each with its one instrument's sample.
    for (const auto& [bank, destination] : {std::pair{kRoadEffectBankId, 0xB100u}, {kRoadInstrumentBankId, 0x35100u}}) {
        const fs::path folder = assets / "audio" / "banks" / std::to_string(bank);
        ASSERT_TRUE(fs::exists(folder / "bank.json")) << folder;
        const nlohmann::json json = nlohmann::json::parse(ReadFile(folder / "bank.json"));
        EXPECT_EQ(json["bank_id"], bank);
        EXPECT_EQ(json["source_destination"], destination);
        EXPECT_EQ(json["instruments"].size(), 1u);
        EXPECT_TRUE(fs::exists(folder / "0.sfz")) << folder;
    }

    const nlohmann::json index = nlohmann::json::parse(ReadFile(assets / "audio" / "streams" / "index.json"));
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

    const nlohmann::json inventory = nlohmann::json::parse(ReadFile(assets / "launcher-assets.json"));
    EXPECT_EQ(inventory["version"], 2);
    EXPECT_EQ(inventory["source"]["sha256"], road.sha256);
    EXPECT_EQ(inventory["source"]["bytes"], road.binBytes);
    std::set<std::string> listed;
    for (const nlohmann::json& file : inventory["files"]) listed.insert(file["path"].get<std::string>());
    EXPECT_TRUE(listed.count("files.tsv"));
    EXPECT_TRUE(listed.count("audio/streams/index.json"));
    EXPECT_TRUE(listed.count("disc/" + std::string(kRoadMoviePath) + ".mkv"));
}

// The road's press and capture ticks, from the game's own timings (vertical blanks):
// nothing here was tried out against a run but the load road's walk (its pad direction
// and the length of the room change, read off a run's log).
namespace Timing {
// The title session's start-up before the first splash image: the sound start-up's four
// reads and the title program, each a frame or two.
constexpr uint64_t kStartUp = 30;
// The first splash image shows for 364 frames and no button skips it; a press while the
// second one holds (its frames 32 to 331) starts its 32-frame fade-out.
constexpr uint64_t kSplash = 364, kSplashFade = 32;
constexpr uint64_t kSkipSplash = kStartUp + kSplash + 64;
// The movie starts after the fade-out and plays for 2,292 ticks unless a button skips it.
constexpr uint64_t kMovieFirst = kSkipSplash + kSplashFade, kMovieLast = kMovieFirst + 40;
constexpr uint64_t kSkipMovie = kMovieLast + 20;
// Then the strip cross-fade (17 steps of two blanks), the menu cross-fade (9 of four)
// and four drawn menu frames of two blanks; the confirm comes well after.
constexpr uint64_t kMenuReady = kSkipMovie + 17 * 2 + 9 * 4 + 4 * 2;
constexpr uint64_t kConfirm = kMenuReady + 40;
// The title fades out over 64 frames; the battle session loads the program parts, the
// common battle data, the player's model, the zone and the room (a few frames each);
// the room's entry event fades it in at step 8 (32 game frames of two blanks).
constexpr uint64_t kFieldLoads = 40, kFieldFadeIn = 255 / 8 * 2 + 2;
constexpr uint64_t kRoomZeroShown = kConfirm + 64 + kFieldLoads + kFieldFadeIn + 20;
constexpr uint64_t kDisplayOff = 2;
// The new game's player has no HP: its first free-movement frame defeats him, and the
// disc's game-over event (event 0) opens the game-over screen, whose prompt has faded in
// well before Down and Circle choose the title. The field is gone after the prompt's
// fade-out; the title comes back with its movie, Start skips it and Start confirms New
// Game again, and room 0 shows again.
constexpr uint64_t kGameOverDown = kRoomZeroShown + 144, kGameOverTitle = kGameOverDown + 20;
constexpr uint64_t kFieldGone = kGameOverTitle + 30;
// The prompt with its first option (Continue) chosen, before Down; with the second (the
// title) chosen, its highlight faded in, before Circle.
constexpr uint64_t kPromptFirstChosen = kGameOverDown - 4, kPromptSecondChosen = kGameOverTitle - 4;
constexpr uint64_t kTitleAgainSkip = kGameOverTitle + 180, kTitleAgainConfirm = kTitleAgainSkip + 100;
constexpr uint64_t kRoomZeroAgain = kTitleAgainConfirm + kRoomZeroShown - kConfirm;
constexpr uint64_t kFrames = kRoomZeroAgain + 10;

// The road from a saved game: with a slot on disk the title's cursor starts on
// Continue, so the same confirm opens the load screen after the 64-frame fade-out. The
// load page reads its two files (a few frames of two blanks); then a slot is chosen,
// the answer moved to yes and confirmed, and the battle session restarts in the saved
// room, whose entry event fades it in.
constexpr uint64_t kLoadPageReady = kConfirm + 64 + 120;
constexpr uint64_t kLoadPageShown = kLoadPageReady - 2;
constexpr uint64_t kChooseSlot = kLoadPageReady, kAnswerYes = kChooseSlot + 20, kConfirmLoad = kAnswerYes + 20;
constexpr uint64_t kLoadedRoomShown = kConfirmLoad + 20 + kFieldLoads + kFieldFadeIn + 20;
// From the start tile's centre the player walks along +x (the pad's Left under the
// saved camera) for 36 blanks at walking pace, over the tile edge into an exit; the room
// fades out, room 1 loads and fades in (the transition's fades, some 150 blanks).
constexpr uint64_t kWalk = kLoadedRoomShown + 10, kWalkTicks = 36;
constexpr uint64_t kRoomOneArrival = 150;
constexpr uint64_t kRoomOneShown = kWalk + kRoomOneArrival + 30;
// On the save point: the menu opens on its one row (the main menu module loads), the
// row's screen loads its module and the save page, Save is chosen, the cursor moves from
// the loaded slot 0 to slot 1, the answer to yes, and the save is confirmed; the result
// is dismissed.
constexpr uint64_t kOpenMenu = kRoomOneShown + 10, kSaveRow = kOpenMenu + 40, kSaveChoice = kSaveRow + 80;
constexpr uint64_t kSecondSlot = kSaveChoice + 40, kChooseSecondSlot = kSecondSlot + 20;
constexpr uint64_t kSaveYes = kChooseSecondSlot + 20, kConfirmSave = kSaveYes + 20, kDismiss = kConfirmSave + 60;
constexpr uint64_t kLoadRoadFrames = kDismiss + 40;

// The road back through the game's own save: the same title and load page, the cursor
// moved from slot 0 (the first slot of a fresh start) down to slot 1 before it is
// chosen; the loaded player stands on room 1's save point and saves again, into slot 2.
constexpr uint64_t kDownToSlotOne = kLoadPageReady, kChooseSlotOne = kDownToSlotOne + 20;
constexpr uint64_t kAnswerYesAgain = kChooseSlotOne + 20, kConfirmSlotOne = kAnswerYesAgain + 20;
constexpr uint64_t kSlotOneLoaded = kConfirmSlotOne + 20 + kFieldLoads + kFieldFadeIn + 20;
constexpr uint64_t kResaveFrom = kSlotOneLoaded - kRoomOneShown;  // the save presses, moved
constexpr uint64_t kContinueRoadFrames = kLoadRoadFrames + kResaveFrom;

// The trap's road: the same title, load page and slot 0 into room 1 (the player on its
// save point), then the walk along +x onto the trap beside it (about 27 blanks). The trap
// halts the player just over its tile edge, for longer than the walk's presses last, and
// its effect applies the hurt; then a short walk back onto the save point (some 30 units)
// and the save into slot 1.
constexpr uint64_t kTrapRoomShown = kLoadedRoomShown;
constexpr uint64_t kTrapWalk = kTrapRoomShown + 10, kTrapSprung = kTrapWalk + kWalkTicks + 150;
constexpr uint64_t kTrapWalkBack = kTrapSprung, kTrapWalkBackTicks = 12;
constexpr uint64_t kTrapSaveFrom = kTrapWalkBack + kTrapWalkBackTicks + 40 - kOpenMenu;  // the save presses, moved
constexpr uint64_t kTrapRoadFrames = kLoadRoadFrames + kTrapSaveFrom;

// The chest and the status screen, from a saved game on room 1's save point (the same
// title and load page as the load road's), facing the chest.
constexpr uint64_t kChestRoomShown = kLoadedRoomShown;
// Cross opens the chest: the player turns to it and plays his two interaction poses, the
// loot screen loads its module and the item data and slides its panels in; Circle takes
// the one item, which empties the list, and the screen closes on its own; the camera
// eases back and the player walks free.
constexpr uint64_t kOpenChest = kChestRoomShown + 10, kTakeItem = kOpenChest + 100;
constexpr uint64_t kLootShown = kTakeItem - 4, kChestClosed = kTakeItem + 80;
// Triangle opens the menu on its first row, the status screen (row 4); Circle enters it
// and, on the summary page's first row, the slot list; Circle opens the weapon page on
// its first row; Down moves to the carried weapon and Circle equips it; the slot list
// comes back and Triangle closes the whole menu.
constexpr uint64_t kStatusMenu = kChestClosed + 10, kStatusRow = kStatusMenu + 40;
constexpr uint64_t kChangeEquipment = kStatusRow + 100, kWeaponSlot = kChangeEquipment + 60;
constexpr uint64_t kWeaponRow = kWeaponSlot + 60, kEquipWeapon = kWeaponRow + 20, kStatusShown = kWeaponRow - 4;
constexpr uint64_t kSlotListAgain = kEquipWeapon + 80, kCloseStatus = kSlotListAgain + 10;
constexpr uint64_t kStatusClosed = kCloseStatus + 60;
// The weapon page with the carried weapon under the cursor, before Circle chooses it, and
// the screen once it is chosen and equipped.
constexpr uint64_t kWeaponChosen = kEquipWeapon - 4, kWeaponEquipped = kEquipWeapon + 40;
// Then the save on the save point as the load road's, into slot 1 below the loaded one.
constexpr uint64_t kChestSaveShift = kStatusClosed + 10 - kOpenMenu;
constexpr uint64_t kChestRoadFrames = kLoadRoadFrames + kChestSaveShift;

// The attack's road: the same load into room 1, then on the save point Circle draws the
// weapon and Circle again attacks; the target window's rows slide in and Circle takes its
// one entry, the enemy; the attack hides the HUD while it plays and shows it again when
// it has ended. Then, the weapon still drawn (Cross would open the chest ahead rather
// than sheathe it), the save into slot 1.
constexpr uint64_t kDraw = kTrapRoomShown + 10, kAttack = kDraw + 60, kChooseTarget = kAttack + 30;
constexpr uint64_t kAttackPlaying = kChooseTarget + 20, kAttackEnded = kChooseTarget + 50;
constexpr uint64_t kTargetWindowShown = kChooseTarget - 4;
constexpr uint64_t kAttackSaveFrom = kAttackEnded + 30 - kOpenMenu;  // the save presses, moved
constexpr uint64_t kAttackRoadFrames = kLoadRoadFrames + kAttackSaveFrom;

// The picture's road, from a saved game on room 1's save point without the enemy: L1
// turns the camera an eighth and R1 turns it back, each settled before the next; then
// Triangle opens the menu on its status row (row 4) and Circle shows the status page,
// which stays open to the end.
constexpr uint64_t kPictureRoomShown = kLoadedRoomShown, kTurnAway = kPictureRoomShown + 10;
constexpr uint64_t kTurnedAway = kTurnAway + 120, kTurnBack = kTurnedAway + 10, kTurnedBack = kTurnBack + 120;
constexpr uint64_t kPictureMenu = kTurnedBack + 10, kPictureStatusRow = kPictureMenu + 40;
constexpr uint64_t kPageHeldFrom = kPictureStatusRow + 100, kPageHeldTicks = 60;
constexpr uint64_t kPictureRoadFrames = kPageHeldFrom + kPageHeldTicks + 10;
}  // namespace Timing

namespace Timing {
// The fighter's road: the same load into room 1 with the fighter placed behind the
// player. It strikes him once as soon as the room shows, its blow hiding the HUD while it
// plays (from about 20 ticks on for some 30); then the save into slot 1.
constexpr uint64_t kFighterSaveFrom = kLoadedRoomShown + 270 - kOpenMenu;  // the save presses, moved
constexpr uint64_t kFighterRoadFrames = kLoadRoadFrames + kFighterSaveFrom;
// The idle road, at twice the speed: the same load into room 1 with room 1's enemy
// placed behind the player; for 2,100 ticks it idles and turns while the camera turns
// (L1, R1) and zooms (Select); then the save into slot 1, 600 ticks before the end for
// its files to be written.
constexpr uint64_t kIdleFrom = kLoadedRoomShown + 10, kIdleTicks = 2100;
constexpr uint64_t kIdleSaveFrom = kIdleFrom + kIdleTicks - kOpenMenu;  // the save presses, moved
constexpr uint64_t kIdleRoadFrames = kLoadRoadFrames + kIdleSaveFrom + 600;
}  // namespace Timing

// The presses of a save on the save point from the menu, into the slot below the loaded
// one, moved by `shift` ticks from the load road's; with the status row above the save
// row, Down moves the menu's cursor from the one to the other once the rows are in.
std::string SavePresses(uint64_t shift, bool statusRow = false) {
    using namespace Timing;
    std::string presses = fmt::format(",{}:Triangle", kOpenMenu + shift);
    if (statusRow) presses += fmt::format(",{}:Down", kSaveRow + shift - 10);
    return presses + fmt::format(",{}:Circle,{}:Circle,{}:Down,{}:Circle,{}:Down,{}:Circle,{}:Circle", kSaveRow + shift,
                                 kSaveChoice + shift, kSecondSlot + shift, kChooseSecondSlot + shift,
                                 kSaveYes + shift, kConfirmSave + shift, kDismiss + shift);
}

std::string ProgramOnPath(const char* name) { return FirstLineOf(std::string("command -v ") + name); }

// A word for the shell, in single quotes.
std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One game session started the way the launcher window's Play button starts it: its job
// runs the preparation (the assets are in place, so it only verifies the disc and checks
// them), builds the game's command line and waits for the game's exit. The game folder's
// OV.Desktop is a script that writes the command line it was given and runs the real
// program under a virtual X server with it, the road's scripted arguments after it.
// The job must report a clean exit, the command line must be the launcher's, and the game
// must write nothing to standard error (a crash always writes its line there).
void RunPlay(RoadRun& road, const fs::path& saves, const std::vector<std::string>& scripted,
             std::vector<std::string> environment) {
    const std::string xvfb = ProgramOnPath("xvfb-run");
    ASSERT_FALSE(xvfb.empty()) << "the desktop run needs xvfb-run";
    static int session = 0;
    const fs::path given = road.scratch / fmt::format("play-{}.args", ++session),
                   out = road.scratch / fmt::format("play-{}.out", session),
                   err = road.scratch / fmt::format("play-{}.err", session);
    environment.insert(environment.end(), {"OV_NO_MESSAGE_BOX=1", "HOME=" + road.home.string(),
                                           "XDG_DATA_HOME=" + road.home.string()});
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > " + ShellWord(given.string()) + "\nexport";
    for (const std::string& entry : environment) script += " " + ShellWord(entry);
    script += "\nexec " + ShellWord(xvfb) + " -a " + ShellWord((road.programs / "OV.Desktop").string()) + " \"$@\"";
    for (const std::string& argument : scripted) script += " " + ShellWord(argument);
    script += " > " + ShellWord(out.string()) + " 2> " + ShellWord(err.string()) + "\n";
    const fs::path wrapper = road.game / Launcher::kDesktopProgram;
    WriteFile(wrapper, script);
    fs::permissions(wrapper, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    Launcher::JobContext context{std::make_shared<Launcher::WindowQueue>(),
                                 std::make_shared<const Launcher::JobServices>(Launcher::DefaultJobServices()),
                                 road.game, road.state};
    Launcher::RunLauncherJob(context, {road.cue, saves, road.ffmpeg}, Launcher::Job::Play);
    std::vector<std::string> progress;
    const Launcher::JobResult* result = nullptr;
    std::deque<Launcher::WindowRecord> records = context.queue->TakeAll();
    for (const Launcher::WindowRecord& record : records) {
        if (const auto* step = std::get_if<Launcher::JobProgress>(&record)) progress.push_back(step->text);
        result = std::get_if<Launcher::JobResult>(&record);
    }
    EXPECT_EQ(ReadFile(err), "") << "the game wrote to standard error";
    ASSERT_NE(result, nullptr) << "the Play job posted no result last";
    EXPECT_EQ(result->job, Launcher::Job::Play);
    EXPECT_TRUE(result->verified);
    ASSERT_EQ(result->message, "") << ReadFile(out) << ReadFile(err);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[progress.size() - 2], "Assets ready. No extraction needed.");
    EXPECT_EQ(progress.back(), Launcher::kGameSessionText);
    EXPECT_EQ(Lines(ReadFile(given)),
              (std::vector<std::string>{(road.game / Launcher::kDesktopProgram).string(), "--data",
                                        road.Assets().string(), "--save-dir", saves.string()}));
}

// 2. The game through the launcher's Play: scripted presses through the title's splash,
// movie and menu into a new game, frame captures and the VRAM pages at the road's ticks,
// the mix captured.
void RunNewGame(RoadRun& road) {
    using namespace Timing;
    const std::string presses =
        fmt::format("{}:Start,{}:Start,{}:Start,{}:Down,{}:Circle,{}:Start,{}:Start", kSkipSplash, kSkipMovie, kConfirm,
                    kGameOverDown, kGameOverTitle, kTitleAgainSkip, kTitleAgainConfirm);
    const std::string at = fmt::format("{},{}:{},{},{},{},{},{}", kDisplayOff, kMovieFirst, kMovieLast, kRoomZeroShown,
                                       kPromptFirstChosen, kPromptSecondChosen, kFieldGone, kRoomZeroAgain);
    RunPlay(road, road.newGameSaves,
            {"--scripted", "--frames", std::to_string(kFrames), "--press", presses, "--capture",
             road.captures.string(), "--at", at, "--capture-pages"},
            {"SDL_AUDIODRIVER=dummy", "OV_AUDIO_CAPTURE=" + road.audioCapture.string()});
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(fs::exists(road.captures / fmt::format("frame_{}.bmp", Timing::kRoomZeroShown)));
}

// A captured frame: 32-bit BMP rows, bottom-up.
struct Capture {
    int32_t width = 0, height = 0;
    std::vector<RoadRgb> pixels;  // top row first
    const RoadRgb& At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Capture ReadCapture(const fs::path& path) {
    const std::string bmp = ReadFile(path);
    Capture c;
    auto u32 = [&](size_t at) { return uint32_t(uint8_t(bmp[at]) | uint8_t(bmp[at + 1]) << 8 | uint8_t(bmp[at + 2]) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24); };
    if (bmp.size() < 54 || bmp.substr(0, 2) != "BM") return c;
    const uint32_t offset = u32(10), bits = uint32_t(uint8_t(bmp[28]) | uint8_t(bmp[29]) << 8);
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    if (bits != 32 || width <= 0 || height == 0) return c;
    const int32_t rows = height < 0 ? -height : height;
    if (bmp.size() < offset + size_t(width) * size_t(rows) * 4) return c;
    c.width = width, c.height = rows;
    c.pixels.resize(size_t(width) * size_t(rows));
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t source = height < 0 ? y : rows - 1 - y;
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = offset + (size_t(source) * size_t(width) + size_t(x)) * 4;
            c.pixels[size_t(y) * size_t(width) + size_t(x)] = {uint8_t(bmp[at + 2]), uint8_t(bmp[at + 1]), uint8_t(bmp[at])};
        }
    }
    return c;
}

bool Near(const RoadRgb& a, const RoadRgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 15-bit texel shaded by a vertex colour (128 leaves it), as the display shows it.
RoadRgb ShadedTexel(uint16_t texel, uint8_t shade) {
    auto channel = [&](int shift) {
        const int five = std::min(31, ((texel >> shift) & 31) * shade / 128);
        return uint8_t(five * 255 / 31);
    };
    return {channel(0), channel(5), channel(10)};
}

// The share of a capture's pixels within one dither step (one 5-bit level) of a colour.
double ShareNear(const Capture& c, const RoadRgb& colour) {
    if (c.pixels.empty()) return 0;
    size_t n = 0;
    for (const RoadRgb& p : c.pixels) n += Near(p, colour, 9);
    return double(n) / double(c.pixels.size());
}

// 3. The captures, checked by what the game fixes: the display off is black at 320 x 240;
// the movie fills 320 x 224 of the 24-bit title display in its flat colour (within the
// codec's rounding); after room 0's fade-in the floor texel at vertex colour 128 fills
// the picture off the player and the HUD; the zone image lies in VRAM 320 left and 256
// down of its own place.
void CheckCaptures(RoadRun& road) {
    const Capture off = ReadCapture(road.captures / fmt::format("frame_{}.bmp", Timing::kDisplayOff));
    ASSERT_EQ(off.width, 320);
    ASSERT_EQ(off.height, 240);
    EXPECT_EQ(ShareNear(off, {0, 0, 0}), 1.0);

    const RoadRgb movie = RoadMovieRgb();
    int32_t movieRows = 0;
    for (uint64_t tick = Timing::kMovieFirst; tick <= Timing::kMovieLast && movieRows == 0; ++tick) {
        const Capture c = ReadCapture(road.captures / fmt::format("frame_{}.bmp", tick));
        if (c.width != int32_t(kRoadMovieWidth)) continue;
        for (int32_t y = 0; y < c.height; ++y) {
            bool flat = true;
            for (int32_t x = 0; x < c.width && flat; ++x) flat = Near(c.At(x, y), movie, 12);
            movieRows += flat;
        }
    }
    EXPECT_EQ(movieRows, int32_t(kRoadMovieHeight)) << "no capture of the movie's window shows its flat colour";

    const Capture room = ReadCapture(road.captures / fmt::format("frame_{}.bmp", Timing::kRoomZeroShown));
    ASSERT_EQ(room.width, 320);
    EXPECT_GT(ShareNear(room, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[0])), 0.15)
        << "room 0's floor texel does not fill the picture";

    const std::string vram = ReadFile(road.captures / fmt::format("pages_{}.bin", Timing::kRoomZeroShown));
    ASSERT_EQ(vram.size(), 1024u * 512u * 2u);
    size_t texels = 0;
    for (int32_t y = 0; y < Road::kTimSize; ++y)
        for (int32_t x = 0; x < Road::kTimSize; ++x) {
            const size_t at = 2 * (size_t(Road::kTextureVramY + y) * 1024 + size_t(Road::kTextureVramX + x));
            texels += (uint8_t(vram[at]) | uint8_t(vram[at + 1]) << 8) == Road::kFloorTexel;
        }
    EXPECT_EQ(texels, size_t(Road::kTimSize) * Road::kTimSize);
}

// 2. The game Play started reached the new game's room: room 0's floor fills the picture
// after its fade-in (a clean exit alone would pass a game that never left the title).
void CheckPlayReachedRoomZero(RoadRun& road) {
    const Capture room = ReadCapture(road.captures / fmt::format("frame_{}.bmp", Timing::kRoomZeroShown));
    ASSERT_EQ(room.width, 320) << "no capture of room 0";
    EXPECT_GT(ShareNear(room, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[0])), 0.15)
        << "the game Play started did not reach room 0";
}

// The mean blue level of a capture's rectangle.
double MeanBlue(const Capture& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double sum = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) sum += c.At(x, y).b;
    return sum / double((x1 - x0) * (y1 - y0));
}

// The share of a capture's rectangle that is not black.
double ShareLit(const Capture& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    size_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += !Near(c.At(x, y), {0, 0, 0}, 9);
    return double(n) / double((x1 - x0) * (y1 - y0));
}

// 2. The new game's defeat leads on: the defeat sets the game-over flag (164), on which
// the menu's screen 7 is the game-over screen rather than the save screen, and its prompt
// shows: both options, each a 96 x 32 sprite drawn at (112, 128) and (112, 160) (rows 136
// and 168 of the picture, whose first 8 rows lie above the field's display), the chosen
// one under its blue highlight, first Continue and after Down the title. After the
// choice of the title the field is gone (black), and a second New Game from the title
// shows room 0 again.
void CheckGameOver(RoadRun& road) {
    auto prompt = [&](uint64_t tick) { return ReadCapture(road.captures / fmt::format("frame_{}.bmp", tick)); };
    const Capture first = prompt(Timing::kPromptFirstChosen), second = prompt(Timing::kPromptSecondChosen);
    ASSERT_EQ(first.width, 320);
    ASSERT_EQ(second.width, 320);
    constexpr int32_t kFirst = 128 + 8, kSecond = 160 + 8;
    for (const Capture* c : {&first, &second}) {
        EXPECT_GT(ShareLit(*c, 112, kFirst, 208, kFirst + 32), 0.95) << "the game-over prompt's first option does not show";
        EXPECT_GT(ShareLit(*c, 112, kSecond, 208, kSecond + 32), 0.95) << "the game-over prompt's second option does not show";
    }
    EXPECT_GT(MeanBlue(first, 112, kFirst, 208, kFirst + 32), MeanBlue(first, 112, kSecond, 208, kSecond + 32) + 40)
        << "the game-over prompt does not highlight its first option";
    EXPECT_GT(MeanBlue(second, 112, kSecond, 208, kSecond + 32), MeanBlue(second, 112, kFirst, 208, kFirst + 32) + 40)
        << "the game-over prompt's choice did not move to the title";
    const Capture gone = ReadCapture(road.captures / fmt::format("frame_{}.bmp", Timing::kFieldGone));
    ASSERT_EQ(gone.width, 320);
    EXPECT_EQ(ShareNear(gone, {0, 0, 0}), 1.0) << "the field still shows after the game-over screen";
    const Capture again = ReadCapture(road.captures / fmt::format("frame_{}.bmp", Timing::kRoomZeroAgain));
    ASSERT_EQ(again.width, 320);
    EXPECT_GT(ShareNear(again, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[0])), 0.05)
        << "a new game from the title after the game over does not show room 0";
}

// A saved game in slot 0 of a save folder, written by the game's own slot files.
void StoreSavedGame(const fs::path& folder, const SaveFixture::SaveStateBody& body) {
    Core::Result<Game::Save::Files> files = Game::Save::Files::Open(folder);
    ASSERT_TRUE(files) << files.ErrorText();
    Game::Save::SaveState state{};
    state.body = body;
    state.generation = 1;
    ASSERT_TRUE(files->Store(0, state, false)) << "slot 0";
    const Core::Result<Game::Save::SlotLoadResult> slot = files->LoadSlot(0);
    ASSERT_TRUE(slot) << slot.ErrorText();
    ASSERT_EQ(slot->status, Game::Save::SlotStatus::Valid) << slot->text;
}

// Slot n of a save folder as the project's reader takes it (checksum valid).
void ReadValidSlot(const fs::path& folder, int32_t n, Game::Save::SaveState& out) {
    Core::Result<Game::Save::Files> files = Game::Save::Files::Open(folder);
    ASSERT_TRUE(files) << files.ErrorText();
    const Core::Result<Game::Save::SlotLoadResult> slot = files->LoadSlot(n);
    ASSERT_TRUE(slot) << slot.ErrorText();
    ASSERT_EQ(slot->status, Game::Save::SlotStatus::Valid) << "slot " << n << ": " << slot->text;
    out = slot->record;
}

// The saved game the load road starts from: slot 0, written by the game's own slot
// files. Its player is alive on room 0's start tile (a new game's player has no HP on
// this disc), the entry event's flag is clear, so that the event shows the room again,
// and the main menu offers its save row (screen 7) alone: the menu rows a game offers
// are its own, and a new game's are not known. He carries one stack of a misc item (the
// first id past the gems' bound), which needs no model.
constexpr uint16_t kRoadMiscItem = 110;
constexpr uint8_t kRoadMiscCount = 3;
void WriteSavedGame(RoadRun& road) {
    SaveFixture::SaveStateBody body = SaveFixture::StandingBody(Road::kZone, 0, 0, 0, 0);
    body.settings.menuFlags = 1 << 6;
    SaveFixture::PutMisc(body.inventory, 1, kRoadMiscItem, kRoadMiscCount);
    body.inventoryOrder.misc[0] = 1;
    StoreSavedGame(road.saves, body);
}

// The presses through the title's splash, movie and Continue to the load of slot 0.
std::string ContinueSlotZeroPresses() {
    using namespace Timing;
    return fmt::format("{}:Start,{}:Start,{}:Start,{}:Circle,{}:Down,{}:Circle", kSkipSplash, kSkipMovie, kConfirm,
                       kChooseSlot, kAnswerYes, kConfirmLoad);
}

// 5, then 3 and 4 from the loaded game: one session through the title's Continue into
// the saved room, out of its exit into room 1, and a save on room 1's save point.
void RunLoadAndSave(RoadRun& road) {
    WriteSavedGame(road);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    for (uint64_t tick = kWalk; tick < kWalk + kWalkTicks; tick += 2) presses += fmt::format(",{}:Left", tick);
    presses += SavePresses(0);
    const std::string at =
        fmt::format("{},{},{},{}", kLoadPageShown, kLoadedRoomShown, kRoomOneShown, kConfirmSave + 20);
    RunPlay(road, road.saves,
            {"--scripted", "--frames", std::to_string(kLoadRoadFrames), "--press", presses, "--capture",
             road.loadCaptures.string(), "--at", at},
            {"SDL_AUDIODRIVER=dummy"});
}

// 6. A session that continues the game-written slot 1 and, on the save point it was
// written on, saves it again into slot 2.
void RunContinueAndSave(RoadRun& road) {
    using namespace Timing;
    std::string presses = fmt::format("{}:Start,{}:Start,{}:Start,{}:Down,{}:Circle,{}:Down,{}:Circle", kSkipSplash,
                                      kSkipMovie, kConfirm, kDownToSlotOne, kChooseSlotOne, kAnswerYesAgain,
                                      kConfirmSlotOne);
    presses += SavePresses(kResaveFrom);
    RunPlay(road, road.saves,
            {"--scripted", "--frames", std::to_string(kContinueRoadFrames), "--press", presses, "--capture",
             road.continueCaptures.string(), "--at", fmt::format("{}", kSlotOneLoaded)},
            {"SDL_AUDIODRIVER=dummy"});
}

// A saved game of a living player on room 1's save point (facing 0: the chest ahead),
// whose main menu offers the rows of `menuFlags`.
SaveFixture::SaveStateBody SavePointBody(uint16_t menuFlags) {
    SaveFixture::SaveStateBody body =
        SaveFixture::StandingBody(Road::kZone, 1, 0, uint8_t(Road::kArrivalX), uint8_t(Road::kArrivalZ));
    body.settings.menuFlags = menuFlags;
    return body;
}

// The trap's saved game: the load road's, in room 1 on its save point.
void WriteTrapGame(RoadRun& road) { StoreSavedGame(road.trapSaves, SavePointBody(1 << 6)); }

// A session from the trap's saved game: onto the trap and back, then the save.
void RunTrapAndSave(RoadRun& road) {
    WriteTrapGame(road);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    for (uint64_t tick = kTrapWalk; tick < kTrapWalk + kWalkTicks; tick += 2) presses += fmt::format(",{}:Left", tick);
    for (uint64_t tick = kTrapWalkBack; tick < kTrapWalkBack + kTrapWalkBackTicks; tick += 2)
        presses += fmt::format(",{}:Right", tick);
    presses += SavePresses(kTrapSaveFrom);
    RunPlay(road, road.trapSaves, {"--scripted", "--frames", std::to_string(kTrapRoadFrames), "--press", presses},
            {"SDL_AUDIODRIVER=dummy"});
}

// A session from a saved game on the save point with room 1's enemy (its placement's
// flag set), in a folder of its own: the player draws, attacks the enemy, then saves.
void RunAttackAndSave(RoadRun& road) {
    SaveFixture::SaveStateBody body = SavePointBody(1 << 6);
    body.scriptFlags[Road::kEnemyFlag] = Road::kEnemyFlagValue;
    StoreSavedGame(road.attackSaves, body);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    presses += fmt::format(",{}:Circle,{}:Circle,{}:Circle", kDraw, kAttack, kChooseTarget);
    presses += SavePresses(kAttackSaveFrom);
    RunPlay(road, road.attackSaves,
            {"--scripted", "--frames", std::to_string(kAttackRoadFrames), "--press", presses, "--capture",
             road.attackCaptures.string(), "--at", fmt::format("{},{},{},{}", kDraw - 4, kTargetWindowShown, kAttackPlaying, kAttackEnded)},
            {"SDL_AUDIODRIVER=dummy"});
}

// The lit pixels of the HUD's corner (the player's gauges, top left).
size_t HudPixels(const Capture& c) {
    size_t n = 0;
    for (int32_t y = 0; y < std::min(c.height, 30); ++y)
        for (int32_t x = 0; x < std::min(c.width, 70); ++x) n += !Near(c.At(x, y), {0, 0, 0}, 9);
    return n;
}

// The pixels of a capture in the models' colour, with the rectangle they span.
struct ModelPixels {
    size_t count = 0;
    int32_t top = INT32_MAX, bottom = -1, left = INT32_MAX, right = -1;

    bool Covers(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
ModelPixels ModelPixelsOf(const Capture& c, const ModelPixels* outside = nullptr);

// The share of the pixels of a rectangle that differ between two captures of one size by
// more than a dither step; pixels inside `outside`'s rectangle are left out (none: none are).
double ShareDifferingIn(const Capture& a, const Capture& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        const ModelPixels* outside = nullptr) {
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return 1;
    size_t n = 0, compared = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (outside != nullptr && outside->Covers(x, y)) continue;
            ++compared;
            n += !Near(a.At(x, y), b.At(x, y), 9);
        }
    return compared == 0 ? 1 : double(n) / double(compared);
}

// The attack resolves although its effect has no package, through the action's own
// phases: the HUD shows before it; while the target is chosen the target window's rows
// show at the right (x 160 to 319, y 122 to 170) with the HUD still there; once the
// target is taken the effect's phase hides the HUD while the room still shows (its floor
// as before: the field, not a menu or a fade) and the window is gone; when it has ended
// the field shows as before the attack (but the defeated enemy), HUD and all; the save that
// follows is written (an action that waited for its effect for ever would hold the
// player in it).
void CheckAttack(RoadRun& road) {
    auto capture = [&](uint64_t tick) { return ReadCapture(road.attackCaptures / fmt::format("frame_{}.bmp", tick)); };
    const Capture before = capture(Timing::kDraw - 4), choosing = capture(Timing::kTargetWindowShown),
                  playing = capture(Timing::kAttackPlaying), ended = capture(Timing::kAttackEnded);
    ASSERT_EQ(before.width, 320);
    ASSERT_EQ(choosing.width, 320);
    ASSERT_EQ(playing.width, 320);
    ASSERT_EQ(ended.width, 320);
    const RoadRgb floor = ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1]);
    EXPECT_GT(HudPixels(before), 100u) << "no HUD before the attack";
    EXPECT_GT(HudPixels(choosing), 100u) << "the HUD went before the target was taken";
    EXPECT_GT(ShareDifferingIn(choosing, before, 160, 122, 320, 171), 0.04) << "the attack's target window does not show";
    EXPECT_EQ(HudPixels(playing), 0u) << "the attack did not start its effect";
    EXPECT_GE(ShareNear(playing, floor), ShareNear(before, floor) - 0.01) << "the room does not show while the attack plays";
    // The models stand in the window's rows, and the defeated enemy's darkens as the attack
    // plays: where they stood before it is left out.
    const ModelPixels models = ModelPixelsOf(before);
    EXPECT_LT(ShareDifferingIn(playing, before, 160, 122, 320, 171, &models), 0.01) << "the target window is still there";
    EXPECT_GT(HudPixels(ended), 100u) << "the attack never ended";
    EXPECT_NEAR(ShareNear(ended, floor), ShareNear(before, floor), 0.03) << "the field is not back after the attack";
    Game::Save::SaveState saved{};
    ReadValidSlot(road.attackSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.room, 1);
}

// The enemy hit by the attack: the save that follows carries its defeat in the score
// record's tallies (its record id among the defeated enemies, one kill of its class 0)
// and, in room 1's cache entry, the enemy of placement 0 on its tile with its HP below
// its spawn HP (15 +/- 10): at most 1 (the cache keeps 1 for an actor in model states 1
// to 5).
void CheckEnemyHit(RoadRun& road) {
    Game::Save::SaveState saved{};
    ReadValidSlot(road.attackSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    const Game::ScoreRecord& score = saved.body.score;
    EXPECT_EQ(score.defeatedEnemies[Road::kEnemyRecord / 32] >> (Road::kEnemyRecord % 32) & 1, 1u)
        << "the enemy's defeat is not in the tally";
    EXPECT_EQ(score.classKills[0], 1) << "the enemy's class kill is not counted";
    const Game::RoomCacheEntry* room = nullptr;
    for (const Game::RoomCacheEntry& entry : saved.body.roomCache)
        if (entry.recency != 0 && entry.zone == Road::kZone && entry.map == 1) room = &entry;
    ASSERT_NE(room, nullptr) << "room 1 has no cache entry";
    const Game::RoomCacheActor* enemy = nullptr;
    for (const Game::RoomCacheActor& actor : room->actors)
        if (actor.spawnSlot == 1) enemy = &actor;
    ASSERT_NE(enemy, nullptr) << "room 1's cache keeps no enemy";
    EXPECT_EQ(enemy->tileX, Road::kEnemyX);
    EXPECT_EQ(enemy->tileZ, Road::kEnemyZ);
    EXPECT_GE(enemy->maximumHp, std::max(Road::kEnemyHp - 10, 1));
    EXPECT_LE(enemy->maximumHp, Road::kEnemyHp + 10);
    EXPECT_LE(enemy->hp, 1) << "the enemy was not hit";
    EXPECT_LT(enemy->hp, enemy->maximumHp) << "the enemy was not hit";
}

// The save after the trap names room 1 and holds the loaded player's HP less the
// trap's hurt (20 +/- 5), with what the field's recovery gave back since the load.
void CheckTrapSlot(RoadRun& road) {
    Game::Save::SaveState saved{};
    ReadValidSlot(road.trapSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.zone, Road::kZone);
    EXPECT_EQ(saved.body.location.room, 1);
    const int64_t recovered = int64_t(Timing::kConfirmSave + Timing::kTrapSaveFrom - Timing::kConfirmLoad) / 120 + 1;
    EXPECT_LE(saved.body.tavrek.hp, 90 - Road::kTrapLeastDamage + recovered) << "the trap took no HP";
    EXPECT_GE(saved.body.tavrek.hp, 90 - Road::kTrapMostDamage);
    EXPECT_EQ(saved.body.tavrek.maximumHp, 100);
}

// Room 1's darker floor fills a capture and room 0's does not show.
void ExpectRoomOneShown(const Capture& room) {
    ASSERT_EQ(room.width, 320);
    EXPECT_GT(ShareNear(room, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1])), 0.08)
        << "room 1's floor does not show";
    EXPECT_LT(ShareNear(room, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[0])), 0.01)
        << "room 0's floor shows";
}

// What the chest session's saved game alone holds, for the Continue's checkpoint: HP a
// new game's player never has, and a script flag nothing on this disc sets.
constexpr int16_t kChestSavedHp = 77;
constexpr uint16_t kSavedOnlyFlag = 401;
void ExpectRecovered(const Game::SavedPlayer& from, const Game::SavedPlayer& to, uint64_t blanks);

// 5. The load page shows instead of a new game's room, then the battle session
// restarts in the saved room: room 0's floor fills the picture after its fade-in. A
// Continue into a room and tile no new game starts on (the chest session's saved game,
// room 1's save point): room 1's floor shows and room 0's does not, and the save made
// there without a step holds the loaded tile, the loaded HP (with what the field's
// recovery gave back) and the flag only that saved game holds.
void CheckLoadedRoom(RoadRun& road) {
    const RoadRgb floor = ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[0]);
    const Capture page = ReadCapture(road.loadCaptures / fmt::format("frame_{}.bmp", Timing::kLoadPageShown));
    ASSERT_EQ(page.width, 320);
    EXPECT_LT(ShareNear(page, floor), 0.01) << "the load page does not show";
    const Capture room = ReadCapture(road.loadCaptures / fmt::format("frame_{}.bmp", Timing::kLoadedRoomShown));
    ASSERT_EQ(room.width, 320);
    // Room entry gives the camera the room's pitch (-384) and the saved zoom: the 3 x 3 floor
    // fills about an eighth of the picture.
    EXPECT_GT(ShareNear(room, floor), 0.10) << "the saved room's floor does not show";
    ExpectRoomOneShown(ReadCapture(road.chestCaptures / fmt::format("frame_{}.bmp", Timing::kChestRoomShown)));
    Game::Save::SaveState after{};
    ReadValidSlot(road.chestSaves, 1, after);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(after.body.location.zone, Road::kZone);
    EXPECT_EQ(after.body.location.room, 1);
    EXPECT_EQ(after.body.location.position[0] / 128, Road::kArrivalX) << "not the loaded tile";
    EXPECT_EQ(after.body.location.position[2] / 128, Road::kArrivalZ) << "not the loaded tile";
    Game::SavedPlayer loaded{};
    loaded.hp = kChestSavedHp, loaded.maximumHp = 100, loaded.mp = 10, loaded.maximumMp = 20;
    ExpectRecovered(loaded, after.body.tavrek, Timing::kConfirmSave + Timing::kChestSaveShift - Timing::kConfirmLoad);
    EXPECT_EQ(after.body.scriptFlags[kSavedOnlyFlag], 1) << "the flag only the saved game holds is not kept";
}

// 3. After room 0's exit, room 1's darker floor shows and room 0's is gone.
void CheckRoomOne(RoadRun& road) {
    ExpectRoomOneShown(ReadCapture(road.loadCaptures / fmt::format("frame_{}.bmp", Timing::kRoomOneShown)));
}

// The player's HP and MP after `blanks` vertical blanks out of stance from `from`: out of
// stance the field's recovery gives one HP every 120 and one MP every 60 steps of its
// frame counter, which advances a step a blank at most; neither passes its maximum.
void ExpectRecovered(const Game::SavedPlayer& from, const Game::SavedPlayer& to, uint64_t blanks) {
    EXPECT_EQ(to.maximumHp, from.maximumHp);
    EXPECT_EQ(to.maximumMp, from.maximumMp);
    EXPECT_GE(to.hp, from.hp);
    EXPECT_LE(to.hp, std::min<int64_t>(from.maximumHp, from.hp + int64_t(blanks / 120) + 1));
    EXPECT_GE(to.mp, from.mp);
    EXPECT_LE(to.mp, std::min<int64_t>(from.maximumMp, from.mp + int64_t(blanks / 60) + 1));
}

// 4. The save of room 1's save point, in slot 1: it parses with the project's reader
// (checksum valid), names zone 1 room 1, holds the entry event's flag, and its play time
// (the clock runs on from the loaded game's 0) lies between the blanks from the load's
// confirm to the step into the exit and to the save's confirm.
void CheckSecondSlot(RoadRun& road) {
    Game::Save::SaveState saved{};
    ReadValidSlot(road.saves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.zone, Road::kZone);
    EXPECT_EQ(saved.body.location.room, 1);
    EXPECT_EQ(saved.body.scriptFlags[Road::kEventFlag], 1);
    EXPECT_GT(saved.body.playTicks, Timing::kRoomOneShown - Timing::kConfirmLoad - Timing::kRoomOneArrival);
    EXPECT_LT(saved.body.playTicks, Timing::kConfirmSave - Timing::kConfirmLoad);
    // The loaded player's HP and items, carried through the walk.
    Game::SavedPlayer loaded{};
    loaded.hp = 90, loaded.maximumHp = 100, loaded.mp = 10, loaded.maximumMp = 20;
    ExpectRecovered(loaded, saved.body.tavrek, Timing::kConfirmSave - Timing::kConfirmLoad);
    EXPECT_EQ(saved.body.inventory.misc[0].definition, kRoadMiscItem);
    EXPECT_EQ(saved.body.inventory.misc[0].count, kRoadMiscCount);
}

// 6. The slot the game wrote, loaded through the title's Continue and saved again on the
// same save point: slot 2 names the same room and place, and carries the same player
// record and items as slot 1, and a later play time.
void CheckContinuedSlot(RoadRun& road) {
    Core::Result<Game::Save::Files> files = Game::Save::Files::Open(road.saves);
    ASSERT_TRUE(files) << files.ErrorText();
    const Core::Result<Game::Save::SlotLoadResult> written = files->LoadSlot(1), again = files->LoadSlot(2);
    ASSERT_TRUE(written && again) << written.ErrorText() << again.ErrorText();
    ASSERT_EQ(again->status, Game::Save::SlotStatus::Valid) << again->text;
    const Game::Save::SaveState &before = written->record, &after = again->record;
    EXPECT_EQ(after.body.location.zone, before.body.location.zone);
    EXPECT_EQ(after.body.location.room, before.body.location.room);
    EXPECT_EQ(after.body.location.position, before.body.location.position);
    ExpectRecovered(before.body.tavrek, after.body.tavrek,
                    Timing::kConfirmSave + Timing::kResaveFrom - Timing::kConfirmSlotOne);
    EXPECT_EQ(std::memcmp(&after.body.inventory, &before.body.inventory, sizeof before.body.inventory), 0) << "the items differ";
    EXPECT_EQ(std::memcmp(&after.body.inventoryOrder, &before.body.inventoryOrder, sizeof before.body.inventoryOrder), 0);
    EXPECT_EQ(after.body.scriptFlags, before.body.scriptFlags);
    EXPECT_GT(after.body.playTicks, before.body.playTicks);
    const Capture room = ReadCapture(road.continueCaptures / fmt::format("frame_{}.bmp", Timing::kSlotOneLoaded));
    ASSERT_EQ(room.width, 320);
    EXPECT_GT(ShareNear(room, ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1])), 0.08)
        << "room 1's floor does not show after the load";
}

// The saved game of the chest and status screen's session, in its own save folder's slot
// 0: the player alive on room 1's save point facing the chest, the menu's status row
// (screen 4) and save row (screen 7), one weapon carried but not equipped (blade 1 and
// grip 1, the blade of the disc's weapon model).
void WriteChestSavedGame(RoadRun& road) {
    SaveFixture::SaveStateBody body = SavePointBody(1 << 3 | 1 << 6);
    body.tavrek.hp = kChestSavedHp;
    body.scriptFlags[kSavedOnlyFlag] = 1;
    SaveFixture::PutWeapon(body.inventory, 1, 1, 1);
    body.inventory.blades[0].model = Road::kWeaponModel;
    body.inventoryOrder.weapons[0] = 1, body.inventoryOrder.blades[0] = 1, body.inventoryOrder.grips[0] = 1;
    StoreSavedGame(road.chestSaves, body);
}

// 8 and 9 from a saved game in room 1: the chest opened and its item taken, the weapon
// equipped on the status screen, and a save on the save point into slot 1.
void RunChestAndStatus(RoadRun& road) {
    WriteChestSavedGame(road);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    presses += fmt::format(",{}:Cross,{}:Circle", kOpenChest, kTakeItem);
    presses += fmt::format(",{}:Triangle,{}:Circle,{}:Circle,{}:Circle,{}:Down,{}:Circle,{}:Triangle", kStatusMenu,
                           kStatusRow, kChangeEquipment, kWeaponSlot, kWeaponRow, kEquipWeapon, kCloseStatus);
    presses += SavePresses(kChestSaveShift, true);
    std::string at =
        fmt::format("{},{},{},{},{},{},{}", kChestRoomShown, kLootShown, kChestClosed, kStatusShown, kWeaponChosen,
                    kWeaponEquipped, kStatusClosed);
    RunPlay(road, road.chestSaves,
            {"--scripted", "--frames", std::to_string(kChestRoadFrames), "--press", presses, "--capture",
             road.chestCaptures.string(), "--at", at},
            {"SDL_AUDIODRIVER=dummy"});
}

// The share of the pixels of two captures of one size that differ by more than a dither
// step.
double ShareDiffering(const Capture& a, const Capture& b) {
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += !Near(a.pixels[i], b.pixels[i], 9);
    return double(n) / double(a.pixels.size());
}

// 8. The chest: the loot screen's windows show over the room, and once its item is
// taken the picture is the room's again; the save made afterwards from free movement
// (the menu opens only there) carries the chest's item and its opened flag.
void CheckChest(RoadRun& road) {
    const RoadRgb floor = ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1]);
    auto capture = [&](uint64_t tick) { return ReadCapture(road.chestCaptures / fmt::format("frame_{}.bmp", tick)); };
    const Capture before = capture(Timing::kChestRoomShown), loot = capture(Timing::kLootShown),
                  after = capture(Timing::kChestClosed);
    ASSERT_EQ(before.width, 320);
    EXPECT_GT(ShareNear(before, floor), 0.08) << "room 1's floor does not show after the load";
    EXPECT_GT(ShareDiffering(loot, before), 0.03) << "the chest's loot screen does not show";
    EXPECT_LT(ShareDiffering(after, before), 0.01) << "the loot screen is still there after the item was taken";
    Game::Save::SaveState saved{};
    ReadValidSlot(road.chestSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.room, 1);
    EXPECT_EQ(saved.body.scriptFlags[Game::kContainerOpenedFlagBase + Road::kChestNumber], 1) << "the chest is not marked opened";
    EXPECT_EQ(saved.body.inventory.misc[0].definition, Road::kChestItem) << "the chest's item is not carried";
    EXPECT_EQ(saved.body.inventory.misc[0].count, Road::kChestCount);
    EXPECT_EQ(saved.body.inventoryOrder.misc[0], 1);
}

// 9. The status screen hides the room while it shows; its weapon page shows the durability
// panel's DP and PP gauge bars (x 10 to 75, 5 rows high, drawn at y 187 and 211: rows 195
// and 219 of the picture) while the cursor is on the carried weapon, with nothing below
// them; once Circle has chosen it the panel slides down off the page, 8 rows a frame, and
// is gone. The menus' texts have no known place, so no name shows, and the panel goes for
// any choice: that the choice equipped the weapon is the save's to show. Triangle closes
// the menu and the room shows again; the save made afterwards has the weapon equipped.
void CheckStatusEquip(RoadRun& road) {
    const RoadRgb floor = ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1]);
    auto capture = [&](uint64_t tick) { return ReadCapture(road.chestCaptures / fmt::format("frame_{}.bmp", tick)); };
    const Capture shown = capture(Timing::kStatusShown), closed = capture(Timing::kStatusClosed);
    const Capture chosen = capture(Timing::kWeaponChosen), equipped = capture(Timing::kWeaponEquipped);
    ASSERT_EQ(shown.width, 320);
    EXPECT_LT(ShareNear(shown, floor), 0.01) << "the status screen does not hide the room";
    ASSERT_EQ(chosen.width, 320);
    ASSERT_EQ(equipped.width, 320);
    for (const int32_t y : {195, 219}) {
        EXPECT_GT(ShareLit(chosen, 10, y, 76, y + 5), 0.9) << "the durability panel's gauge does not show";
        EXPECT_LT(ShareLit(chosen, 10, y + 6, 76, y + 21), 0.05) << "the durability panel is not in its place";
        EXPECT_LT(ShareLit(equipped, 10, y, 76, y + 21), 0.05) << "the durability panel stays after the choice";
    }
    ASSERT_EQ(closed.width, 320);
    EXPECT_GT(ShareNear(closed, floor), 0.08) << "room 1's floor does not show after the status screen";
    Game::Save::SaveState saved{};
    ReadValidSlot(road.chestSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.inventory.weapons[0].bladeSlot, 1);
    EXPECT_EQ(saved.body.inventory.weapons[0].equipped, 1) << "the weapon is not equipped";
}

// The picture's session: from a saved game on the save point (no enemy, so that nothing
// but the camera moves), L1 and then R1, each turn settled, then the status page held open.
void RunPicture(RoadRun& road) {
    fs::create_directories(road.pictureSaves);
    StoreSavedGame(road.pictureSaves, SavePointBody(1 << 3 | 1 << 6));
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    presses += fmt::format(",{}:L1,{}:R1,{}:Triangle,{}:Circle", kTurnAway, kTurnBack, kPictureMenu, kPictureStatusRow);
    const std::string at = fmt::format("{},{}:{},{},{}:{}", kTurnAway - 2, kTurnedAway - 1, kTurnedAway, kTurnedBack,
                                       kPageHeldFrom, kPageHeldFrom + kPageHeldTicks - 1);
    RunPlay(road, road.pictureSaves,
            {"--scripted", "--frames", std::to_string(kPictureRoadFrames), "--press", presses, "--capture",
             road.pictureCaptures.string(), "--at", at},
            {"SDL_AUDIODRIVER=dummy"});
}

// The share of the pixels below the HUD's rows (whose gauges move on their own) that
// differ between two captures of one size by more than a dither step.
double FieldShareDiffering(const Capture& a, const Capture& b) {
    constexpr int32_t kHudRows = 40;
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size() || a.height <= kHudRows) return 1;
    size_t n = 0;
    for (size_t i = size_t(kHudRows) * size_t(a.width); i < a.pixels.size(); ++i) n += !Near(a.pixels[i], b.pixels[i], 9);
    return double(n) / double(a.pixels.size() - size_t(kHudRows) * size_t(a.width));
}

Capture PictureCapture(const RoadRun& road, uint64_t tick) {
    return ReadCapture(road.pictureCaptures / fmt::format("frame_{}.bmp", tick));
}

// A camera turn leaves no smear: turned away and settled, two ticks show one picture
// (the other buffer's), and turned back the field below the HUD is the one before the
// turn, pixel for pixel; the in-between angles of the floor would stay in a buffer that
// is not cleared.
void CheckTurnLeavesNoSmear(RoadRun& road) {
    using namespace Timing;
    const Capture before = PictureCapture(road, kTurnAway - 2), away = PictureCapture(road, kTurnedAway - 1),
                  awayNext = PictureCapture(road, kTurnedAway), back = PictureCapture(road, kTurnedBack);
    ASSERT_EQ(before.width, 320);
    ASSERT_EQ(back.width, 320);
    const RoadRgb floor = ShadedTexel(Road::kFloorTexel, Road::kRoomFloorShade[1]);
    EXPECT_GT(ShareNear(before, floor), 0.08) << "room 1's floor does not show before the turn";
    EXPECT_GT(ShareDiffering(away, before), 0.01) << "L1 did not turn the camera";
    EXPECT_EQ(FieldShareDiffering(awayNext, away), 0.0) << "the two buffers differ once the turn has settled";
    EXPECT_EQ(FieldShareDiffering(back, before), 0.0) << "turned back, the picture is not the one before the turn";
}

// A menu page held open gives one steady picture: 60 ticks of the status page, equal.
void CheckHeldPageSteady(RoadRun& road) {
    using namespace Timing;
    const Capture first = PictureCapture(road, kPageHeldFrom);
    ASSERT_EQ(first.width, 320);
    for (uint64_t tick = kPageHeldFrom + 1; tick < kPageHeldFrom + kPageHeldTicks; ++tick)
        EXPECT_EQ(ShareDiffering(PictureCapture(road, tick), first), 0.0) << "tick " << tick;
}

// The pixels of a capture in the models' colour (the player's model, which is also the
// enemy's body). Pixels inside `outside`'s rectangle are not counted (none: all are).
ModelPixels ModelPixelsOf(const Capture& c, const ModelPixels* outside) {
    const RoadRgb colour = ShadedTexel(Road::kModelColour, 128);
    ModelPixels m;
    auto skipped = [&](int32_t x, int32_t y) { return outside != nullptr && outside->Covers(x, y); };
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if (!skipped(x, y) && Near(c.At(x, y), colour, 9)) {
                ++m.count;
                m.top = std::min(m.top, y), m.bottom = std::max(m.bottom, y);
                m.left = std::min(m.left, x), m.right = std::max(m.right, x);
            }
    return m;
}

// The models show: on room 1's save point the player's column stands in the middle of the
// picture (the camera looks at him), and with the enemy placed (on the tile between him and
// the camera) a second column shows outside the player's.
void CheckModelsShow(RoadRun& road) {
    const Capture alone = PictureCapture(road, Timing::kTurnAway - 2);
    const Capture both = ReadCapture(road.attackCaptures / fmt::format("frame_{}.bmp", Timing::kDraw - 4));
    ASSERT_EQ(alone.width, 320);
    ASSERT_EQ(both.width, 320);
    const ModelPixels player = ModelPixelsOf(alone);
    EXPECT_GT(player.count, 300u) << "the player's model does not show";
    EXPECT_LE(player.left, 160);
    EXPECT_GE(player.right, 160) << "the player's model is not in the middle of the picture";
    EXPECT_GT(player.top, 60);
    EXPECT_LT(player.bottom, 200);
    const ModelPixels enemy = ModelPixelsOf(both, &player);
    EXPECT_GT(enemy.count, 200u) << "the enemy's model does not show beside the player's";
}

// A session from a saved game on the save point with room 1's fighter placed (script
// flag 130 at 2): the fighter strikes, then the save.
void RunFighterAndSave(RoadRun& road) {
    SaveFixture::SaveStateBody body = SavePointBody(1 << 6);
    body.scriptFlags[Road::kEnemyFlag] = Road::kFighterFlagValue;
    StoreSavedGame(road.fighterSaves, body);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    const std::string presses = ContinueSlotZeroPresses() + SavePresses(kFighterSaveFrom);
    RunPlay(road, road.fighterSaves, {"--scripted", "--frames", std::to_string(kFighterRoadFrames), "--press", presses},
            {"SDL_AUDIODRIVER=dummy"});
}

// The fighter's blow: the save holds the loaded player's 90 HP less at least one blow
// (30 +/- 5), with what the field's recovery gave back since the load.
void CheckFighterBlow(RoadRun& road) {
    Game::Save::SaveState saved{};
    ReadValidSlot(road.fighterSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.room, 1);
    const int64_t recovered = int64_t(Timing::kConfirmSave + Timing::kFighterSaveFrom - Timing::kConfirmLoad) / 120 + 1;
    EXPECT_LE(saved.body.tavrek.hp, 90 - Road::kBlowLeastDamage + recovered) << "the fighter never struck the player";
    EXPECT_GT(saved.body.tavrek.hp, 0);
    EXPECT_EQ(saved.body.tavrek.maximumHp, 100);
}

// A session from a saved game on the save point with room 1's enemy placed (script flag
// 130 at 1): camera turns and zooms while the enemy idles, then the save.
void RunIdleAndSave(RoadRun& road) {
    SaveFixture::SaveStateBody body = SavePointBody(1 << 6);
    body.scriptFlags[Road::kEnemyFlag] = Road::kEnemyFlagValue;
    StoreSavedGame(road.idleSaves, body);
    if (::testing::Test::HasFatalFailure()) return;
    using namespace Timing;
    std::string presses = ContinueSlotZeroPresses();
    for (uint64_t tick = kIdleFrom; tick + 100 < kIdleFrom + kIdleTicks; tick += 100) {
        const uint64_t step = (tick - kIdleFrom) / 100;
        presses += fmt::format(",{}:{}", tick, step % 3 == 2 ? "Select" : step % 2 == 0 ? "L1" : "R1");
    }
    presses += SavePresses(kIdleSaveFrom);
    RunPlay(road, road.idleSaves,
            {"--scripted", "--speed", "2", "--frames", std::to_string(kIdleRoadFrames), "--press", presses},
            {"SDL_AUDIODRIVER=dummy"});
}

// Room 1's enemy idled and turned for 2,100 ticks under the turning and zooming camera
// and the game went on (the run ended at its last frame with nothing on standard error)
// to a save in room 1 whose cache keeps the enemy, unhurt.
void CheckEnemyIdles(RoadRun& road) {
    Game::Save::SaveState saved{};
    ReadValidSlot(road.idleSaves, 1, saved);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(saved.body.location.room, 1);
    const Game::RoomCacheEntry& room = saved.body.roomCache[saved.body.roomCacheSlot & 3];
    const Game::RoomCacheActor* enemy = nullptr;
    for (const Game::RoomCacheActor& actor : room.actors)
        if (actor.spawnSlot == 1) enemy = &actor;
    ASSERT_NE(enemy, nullptr) << "room 1's cache keeps no enemy";
    EXPECT_EQ(enemy->hp, enemy->maximumHp);
}

// The runs the checkpoints read, each made once per process when a checkpoint first
// needs it (in any order, or alone); a checkpoint whose run failed fails with its name.
RoadRun* g_road = nullptr;

bool Need(const char* name, void (*run)(RoadRun&)) {
    auto [at, fresh] = g_road->runs.try_emplace(name, false);
    if (fresh) {
        SCOPED_TRACE(name);
        run(*g_road);
        at->second = !::testing::Test::HasFailure();
        return at->second;
    }
    if (!at->second) ADD_FAILURE() << "needs " << name << ", which failed";
    return at->second;
}

// The road disc, the programs and FFmpeg.
void SetUpRoad(RoadRun& road) {
    road.ffmpeg = FirstLineOf("command -v ffmpeg");
    ASSERT_FALSE(road.ffmpeg.empty()) << "the road needs FFmpeg on PATH (scripts/install-deps.sh installs it)";
    for (const fs::path& folder : {road.game, road.programs, road.scratch, road.home, road.newGameSaves, road.trapSaves,
                                   road.chestSaves, road.attackSaves})
        fs::create_directories(folder);
    const Core::Result<std::map<std::string, uint32_t>> placement = SparseDiscPlacement(road.layout);
    ASSERT_TRUE(placement) << placement.ErrorText();
    road.sectors = *placement;
    const Core::Status built = BuildRoadDisc(road.discFolder);
    ASSERT_TRUE(built) << built.ErrorText();
    road.binBytes = fs::file_size(road.bin);
    const Core::Result<std::string> hash = Launcher::HashFileSha256(road.bin, [](int) {});
    ASSERT_TRUE(hash) << hash.ErrorText();
    road.sha256 = *hash;
    Launcher::g_LauncherSeams.supportedDump = Launcher::SupportedDump{road.binBytes, road.sha256, std::string(40, 'A')};
    fs::copy_file(fs::path(OV_TEST_BIN_DIR) / "OV.Extract", road.game / "OV.Extract");
    fs::copy_file(fs::path(OV_TEST_BIN_DIR) / "OV.Desktop", road.programs / "OV.Desktop");
    // The game folder's program until a session writes its own.
    const fs::path game = road.game / Launcher::kDesktopProgram;
    WriteFile(game, "#!/bin/sh\nexec " + ShellWord((road.programs / "OV.Desktop").string()) + " \"$@\"\n");
    fs::permissions(game, fs::perms::owner_all);
}

class GameStartRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_road = new RoadRun; }
    static void TearDownTestSuite() {
        delete g_road;
        g_road = nullptr;
    }
    static bool Prepared() { return Need("the road disc", SetUpRoad) && Need("the preparation", CheckPreparation); }
    static bool NewGame() { return Prepared() && Need("the new game's session", RunNewGame); }
    static bool LoadedGame() { return Prepared() && Need("the saved game's session", RunLoadAndSave); }
    static bool ContinuedGame() { return LoadedGame() && Need("the game-written slot's session", RunContinueAndSave); }
    static bool TrapGame() { return Prepared() && Need("the trap's session", RunTrapAndSave); }
    static bool AttackGame() { return Prepared() && Need("the attack's session", RunAttackAndSave); }
    static bool ChestGame() { return Prepared() && Need("the chest and status screen's session", RunChestAndStatus); }
    static bool PictureGame() { return Prepared() && Need("the picture's session", RunPicture); }
    static bool FighterGame() { return Prepared() && Need("the fighter's session", RunFighterAndSave); }
    static bool IdleGame() { return Prepared() && Need("the idle enemy's session", RunIdleAndSave); }
};

TEST_F(GameStartRoad, PreparationExtractsConvertsAndImports) { Prepared(); }

TEST_F(GameStartRoad, PlayRunsTheNewGameSession) {
    if (NewGame()) CheckPlayReachedRoomZero(*g_road);
}

TEST_F(GameStartRoad, TitleMovieAndRoomZeroShow) {
    if (NewGame()) CheckCaptures(*g_road);
}

TEST_F(GameStartRoad, NewGameDefeatLeadsThroughGameOverToTheTitle) {
    if (NewGame()) CheckGameOver(*g_road);
}

TEST_F(GameStartRoad, ContinueLoadsTheSavedRoom) {
    if (LoadedGame() && ChestGame()) CheckLoadedRoom(*g_road);
}

TEST_F(GameStartRoad, ExitLeadsIntoRoomOne) {
    if (LoadedGame()) CheckRoomOne(*g_road);
}

TEST_F(GameStartRoad, SavePointWritesTheSlot) {
    if (LoadedGame()) CheckSecondSlot(*g_road);
}

TEST_F(GameStartRoad, ContinueLoadsTheGameWrittenSlot) {
    if (ContinuedGame()) CheckContinuedSlot(*g_road);
}

TEST_F(GameStartRoad, ThePlayersAttackResolvesWithoutItsEffectPackage) {
    if (AttackGame()) CheckAttack(*g_road);
}

TEST_F(GameStartRoad, TheEnemyIsHitByThePlayersAttack) {
    if (AttackGame()) CheckEnemyHit(*g_road);
}

TEST_F(GameStartRoad, TheTrapTakesHp) {
    if (TrapGame()) CheckTrapSlot(*g_road);
}

TEST_F(GameStartRoad, ChestOpensAndItsItemIsCarried) {
    if (ChestGame()) CheckChest(*g_road);
}

TEST_F(GameStartRoad, StatusScreenEquipsTheWeapon) {
    if (ChestGame()) CheckStatusEquip(*g_road);
}

TEST_F(GameStartRoad, ACameraTurnLeavesNoSmear) {
    if (PictureGame()) CheckTurnLeavesNoSmear(*g_road);
}

TEST_F(GameStartRoad, ThePlayersAndTheEnemysModelsShow) {
    if (PictureGame() && AttackGame()) CheckModelsShow(*g_road);
}

TEST_F(GameStartRoad, AMenuPageHeldOpenDoesNotFlicker) {
    if (PictureGame()) CheckHeldPageSteady(*g_road);
}

TEST_F(GameStartRoad, TheEnemyIdlesAndTurnsUnderTheTurningCamera) {
    if (IdleGame()) CheckEnemyIdles(*g_road);
}

TEST_F(GameStartRoad, TheEnemyStrikesThePlayerAndTheSaveKeepsTheHit) {
    if (FighterGame()) CheckFighterBlow(*g_road);
}

// Checkpoints that wait for data without a known place on the disc.
TEST(GameStartRoadPending, NewGameSoundInTheMix) {
    GTEST_SKIP() << "the New Game sound in the mix after the confirm: " << kRoadBlocked[1];
}

TEST(GameStartRoadPending, WalkAndSaveFromANewGame) {
    GTEST_SKIP() << "the walk into room 1 and the save from a new game: " << kRoadBlocked[0];
}

}  // namespace
}  // namespace OV::Test

int main(int argc, char** argv) {
    if (const std::optional<int> code = OV::Test::RunAsLauncherWhenAsked(argc, argv)) return *code;
    ::testing::InitGoogleTest(&argc, argv);
    OV::Test::InstallStateResetListener([] {
        OV::Render::ResetRenderState();
        OV::Game::ResetAllGameState();
    });
    return RUN_ALL_TESTS();
}
