// Writes the seed corpora of the fuzz targets: seed-corpus <folder> makes
// <folder>/<target>/<name> for every target, from the tests' fixture builders.
#include "audio/formats/BankFiles.h"
#include "audio/formats/QuavStream.h"
#include "audio/formats/StreamFiles.h"
#include "audio/formats/WaveBank.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzSupport.h"
#include "game/menu/StorageBlocks.h"
#include "game/save/SaveDocument.h"
#include "launcher/Settings.h"
#include "tests/audio/AudioFixtures.h"
#include "tests/audio/formats/AudioFormatFixtures.h"
#include "tests/content/ChdWriter.h"
#include "tests/game/save/SaveSamples.h"
#include "tests/launcher/UpdateTestPackage.h"
#include "tests/render/MovieTestSupport.h"
#include "tests/support/CombatBuilder.h"
#include "tests/support/EffectPackageFixture.h"
#include "tests/support/EventScriptBuilder.h"
#include "tests/support/FlacFile.h"
#include "tests/support/MenuDataBuilder.h"
#include "tests/support/RoomFileBuilder.h"
#include "tests/support/RoomSectionBuilder.h"
#include "game/save/CardImages.h"
#include "tests/support/SaveStateBuilder.h"
#include "tests/support/ScreenDataBuilder.h"
#include "tests/support/SequenceBuilder.h"
#include "tests/support/SyntheticDisc.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;
using namespace OV;
using Test::Bytes;

namespace {

// Root of the whole corpus. main sets it before it calls the first seed function, and Seed builds
// every path from it, so nothing may be seeded earlier.
fs::path g_Out;

// A seed the fixtures can no longer build is an error, not a silently smaller corpus.
[[noreturn]] void Fail(const std::string& what) {
    // Exit code 1 means a seed could not be built or written, as against the 2 that main returns
    // for a wrong command line.
    std::fprintf(stderr, "seed-corpus: %s\n", what.c_str());
    std::exit(1);
}

// Every seed ends up here. The bytes are written as given, so a seed that holds zero bytes must
// come in as a std::string or Bytes of known length; a plain literal would be measured only up to
// its first zero.
void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
    const fs::path folder = g_Out / target;
    // Does nothing when the folder is already there, so many seeds can share one target. Files of
    // an earlier run stay unless a seed of the same name replaces them.
    fs::create_directories(folder);
    // Binary mode keeps line ends untranslated, which matters for the cue and tsv seeds that mix
    // LF and CRLF. Truncation drops the old tail when a rerun writes a shorter seed.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open leaves the stream in the failed state and the write then does nothing, so this
    // one test covers both the open and the write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}
// Views the vector's memory as chars without a copy. The view is used only until the inner call
// returns, so it does not outlive the bytes.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    Seed(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads a file back whole, in binary. A file that cannot be opened gives an empty string rather
// than an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The 2,048-byte user data of every Mode 2 Form 1 sector of a raw image.
std::string UserData(const std::string& bin) {
    std::string iso;
    // A raw sector is 2,352 bytes: 12 of sync, 4 of header and 8 of subheader come before the user
    // data, hence the 24. A partial sector at the end is left out, so an image of 5,000 bytes
    // holds two whole sectors and gives 4,096 bytes.
    for (size_t at = 0; at + 2352 <= bin.size(); at += 2352) iso.append(bin, at + 24, 2048);
    return iso;
}

// One small disc in several forms. The raw image is built once and then cut, stripped to ISO and
// packed as CHD, so the seeds of the three image targets describe the same content.
void DiscSeeds() {
    const std::string bin = Fuzz::SmallDiscBin();
    Seed("disc_image", "small.bin", bin);
    // Keeps sectors 0 to 17. ISO 9660 puts the first volume descriptor in sector 16, so that one
    // is still there while everything from sector 18 on is gone.
    Seed("disc_image", "volume-only.bin", bin.substr(0, 18 * 2352));
    const std::string iso = UserData(bin);
    Seed("disc_iso", "small.iso", iso);
    // The same cut at 18 sectors, in units of 2,048 because this form carries user data only.
    Seed("disc_iso", "volume-only.iso", iso.substr(0, 18 * 2048));
    // Both targets take cue sheet text, so they start from the same four sheets. Only the text is
    // stored: no image.bin is written beside it.
    for (const char* target : {"disc_cue", "cue_diff"}) {
        Seed(target, "plain.cue", Test::CueSheetFor("image.bin"));
        Seed(target, "mode1.cue", "FILE \"image.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
        // Differs from the sheet above in the sector size of its track and in its CRLF line ends.
        Seed(target, "iso.cue", "FILE \"image.bin\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n");
        // An unquoted file name, a comment line, a pregap stored in the file (INDEX 00) and one
        // that is not (PREGAP). At 75 frames a second, INDEX 01 00:02:00 is frame 150.
        Seed(target, "two-tracks.cue",
             "REM a comment\nFILE image.bin BINARY\n  TRACK 01 MODE2/2352\n    INDEX 00 00:00:00\n"
             "    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:10:00\n");
    }
    // All three pack the same raw image. The first two differ in codec, and the second also sets
    // four frames per hunk.
    Seed("disc_chd", "cdzl.chd", Test::WriteChd(bin, {.codec = "cdzl"}));
    Seed("disc_chd", "cdzs.chd", Test::WriteChd(bin, {.codec = "cdzs", .framesPerHunk = 4}));
    Seed("disc_chd", "copies.chd", Test::WriteChd(bin, {.codec = "cdzl", .forcedEntries = {{2, {2, 0}}}}));
}

void ContentSeeds() {
    // The sizes sit round the 2,048-byte sector: 4,096 is exactly two sectors, and 2,049 spills
    // one byte into a second. The last row has the largest 32-bit number in both columns and an
    // empty form, and the row before it ends in CRLF.
    Seed("content_store", "files.tsv",
         "lba\tsize\tform\tpath\n16\t4096\traw\tDATA/A.BIN\n30\t2049\tmkv\tMOV/TITLE.STR\n"
         "40\t5\tstream\tX\r\n4294967295\t4294967295\t\tZ\n");
    Seed("content_store", "header-only.tsv", "lba\tsize\tform\tpath\n");
}

// The 7 is the bank number: AudioSeeds exports this bank and looks in BankDirectory(root, 7) for
// the result, so both must change together.
Bytes SmallWaveBank() {
    Bytes bank = Test::WaveBankHeader(7, 0x1010, 64, 0, 1);
    Test::Append(bank, Test::ShortRecord(0, 0));
    // Only the last of the four blocks carries flag 0x01, the end mark of this ADPCM format. The
    // index goes in as data, so the blocks are not all alike.
    for (int i = 0; i < 4; ++i) Test::Append(bank, Test::AdpcmBlock(0x0C, i == 3 ? 0x01 : 0, {uint8_t(i)}));
    return bank;
}

// Several pieces are shared between seeds. The bank and the stream are seeded raw and later
// decoded and exported for the JSON seeds, mono serves both the stream and the package, and effect
// serves the three sound effect targets. A change to one of them therefore changes more than one
// seed.
void AudioSeeds() {
    const Bytes bank = SmallWaveBank();
    Seed("wave_bank", "small.bank", bank);
    const Bytes stream = Fuzz::SmallQuavStream();
    Seed("quav_stream", "stereo.quav", stream);
    std::vector<Bytes> mono(1);
    // Eight blocks in one channel. The last has flag 0x03, end plus repeat, so the stream asks to
    // loop rather than stop.
    for (int i = 0; i < 8; ++i) Test::Append(mono[0], Test::AdpcmBlock(0x1C, i == 7 ? 0x03 : 0, {uint8_t(i), 3}));
    Seed("quav_stream", "mono-repeat.quav", Test::InterleavedStream(mono, 0, 2));

    Test::SequenceBuilder sequence;
    // Channel 0 puts a repeat round a note and its tie, then goes on with a pitch effect, a plain
    // note and a rest.
    sequence.Channel(0).Op(Test::SeqOp::kOctave, {5}).Op(Test::SeqOp::kRepeatStart).Note(0, 2).Tie(2)
        .Op(Test::SeqOp::kRepeatEnd, {3}).Op(Test::SeqOp::kPitchLfo, {0, 2, 1}).NoteFor(4, 9).Rest(3).End();
    // Note(7, 1) and kReturn come after End(), where straight playing does not arrive; the kCall
    // before it is there to reach them.
    sequence.Channel(3).Op(Test::SeqOp::kTimeSignature, {4, 4}).JumpOp(Test::SeqOp::kCall, {}, 6).End()
        .Note(7, 1).Op(Test::SeqOp::kReturn);
    Seed("quav_sequence", "two-channels.quav", sequence.Build());

    Test::ChannelStream effect;
    effect.Op(Test::SeqOp::kOctave, {4}).Note(3, 2).Note(5, 2).End();
    // Two entries of two parts each. The first part of the second entry is empty, so a missing
    // part is covered too.
    Seed("sfx_data", "two-parts.sfx", Test::BuildSfxData({{effect.bytes, effect.bytes}, {{}, effect.bytes}}));

    // Braces make one byte of value 1, put in front of the bank. Round brackets would make one
    // byte of value 0.
    Bytes sfxBank{1};
    Test::Append(sfxBank, Test::BuildSfxBank({Test::BuildSfxData({{effect.bytes, {}}}),
                                              Test::WithRotationFlag(Test::BuildSfxData({{effect.bytes, effect.bytes}}))}));
    Seed("sfx_bank", "two-effects.bank", sfxBank);

    Test::SystemSfxTableBuilder systemTable;
    // Effect 5 has both parts and effect 66 only the second. The seed's leading byte is 5 as well,
    // the number of the first effect.
    systemTable.Effect(5, effect.bytes, effect.bytes, 0x8000).Effect(66, {}, effect.bytes);
    Bytes systemSeed{5};
    Test::Append(systemSeed, systemTable.Bytes());
    Seed("system_sfx_table", "two-effects.table", systemSeed);

    Test::SoundBankFile soundBank;
    soundBank.count = 3;
    // The leading byte is 2, the highest index in a bank of three.
    Bytes bankSeed{2};
    Test::Append(bankSeed, soundBank.Build());
    Seed("sound_bank", "instrument-bank.bin", bankSeed);

    Bytes track;
    for (uint32_t i = 0; i < 16; ++i) Test::Append(track, Test::XaSector(1, 0, 0x64, i % 8 == 0 ? 0x01 : 0x01, 0x11, i));
    Seed("xa_track", "stereo.xa", track);

    Bytes package;
    // Appends one block: a 4-byte head of length and type, 16 bits each, then the payload. The
    // length counts the head too, so the 12-byte payload below gives 16 and the empty one 4. A
    // payload must stay at or below 65,531 bytes or the length wraps.
    auto block = [&package](uint16_t type, const Bytes& payload) {
        Bytes head(4);
        Test::PutU16(head, 0, uint16_t(payload.size() + 4));
        Test::PutU16(head, 2, type);
        Test::Append(package, head);
        Test::Append(package, payload);
    };
    block(5, Bytes(12, 0xAB));
    Bytes shortStream = Test::InterleavedStream(mono, 0, 0);
    block(13, shortStream);
    block(0, {});
    Seed("effect_package", "one-stream.pkg", package);
    {
        const Test::Bytes texture = Test::TextureBlockPayload({{0x00000001, 0x00010001}, {0x00000002}}, 2, 0x40);
        Seed("effect_texture_block", "two-tables.bin", std::string(texture.begin(), texture.end()));
    }
    {
        // Phase 0 starts timeline 0 (an emission and an event track) and waits for it.
        Test::Bytes script = Test::JumpTable({3});
        // Jump targets count from the start of the script. The table takes three bytes, so its
        // entry 3 is the first command here, 5 is kOpTimelineCommand and 17 is kOpEnd. The script
        // loops from 5 to kOpJumpAndWait until the timelines are idle, then goes to 17. A byte
        // added or removed in between shifts these targets.
        script.insert(script.end(), {Test::kOpStartTimeline, 0, Test::kOpTimelineCommand, 0, 0,
                                     Test::kOpEmitParticles, 0, Test::kOpStepParticles,
                                     Test::kOpJumpIfTimelinesIdle, 17, 0, Test::kOpJumpAndWait, 5, 0, Test::kOpEnd});
        Game::EffectDefinition emitter{};
        emitter.countPair[0] = emitter.countPair[1] = 2;
        emitter.periodPair[0] = emitter.periodPair[1] = 1;
        const Test::Bytes emit = {0, 3, 0, 0};
        const Test::Bytes event = {2, 0x0A, 1, 0};
        // The header's counts have to agree with the rest: one phase for the one-entry jump table,
        // one node for the single node definition.
        const Test::Bytes played = Test::EffectPackageBuilder()
                                       .Header({.phases = 1, .nodes = 1})
                                       .Texture(Test::TextureBlockPayload({{0x00000001}}, 1))
                                       .Definitions({emitter})
                                       .Sequences({{0, 64, 128}})
                                       .Nodes({Game::EffectNodeDefinition{}})
                                       .Timelines({{{1, 1, emit}, {12, 1, event}}})
                                       .Script(script)
                                       .Build();
        Seed("effect_runtime", "timeline.pkg", std::string(played.begin(), played.end()));
    }

    // Effect programs: two definitions (a ring and an arc burst), full curves and a
    // frame program that shows frame 0 and holds.
    Game::EffectDefinition ring{};
    ring.sequences[1] = 1;  // base size
    ring.keys[6] = ring.keys[7] = 200;
    ring.keys[8] = ring.keys[9] = 100;
    // Starts as a copy of ring, so the size and key values set above hold for the burst as well,
    // and the lines below add to them.
    Game::EffectDefinition burst = ring;
    burst.sequences[0] = burst.sequences[4] = burst.sequences[6] = burst.sequences[7] = 1;
    // Turns a byte offset into an index: keys are two bytes wide and are counted from offset 24,
    // so (124 - 24) / 2 is key 50 and (126 - 24) / 2 is key 51.
    burst.keys[(124 - 24) / 2] = burst.keys[(126 - 24) / 2] = 300;
    burst.keys[(180 - 24) / 2] = burst.keys[(182 - 24) / 2] = 6;
    burst.keys[(184 - 24) / 2] = burst.keys[(186 - 24) / 2] = 6;
    burst.periodPair[0] = burst.periodPair[1] = 4;
    const std::vector<uint8_t> programs = Test::EffectPackageBuilder()
                                              .Sequences({{128, 64}})
                                              .Shapes({{0x00000000u, 0x30000000u}})
                                              .Definitions({ring, burst})
                                              .Build();
    Seed("effect_programs", "ring-and-burst.pkg", std::string(programs.begin(), programs.end()));
    Test::WavePicture wave;
    wave.grids = {Test::WaveGrid{5, 3, 0, {}}, Test::WaveGrid{2, 2, 2, {}}};
    wave.rows = 18;
    const std::vector<uint8_t> picture = wave.Build();
    Seed("wave_picture", "two-grids.gim", std::string(picture.begin(), picture.end()));

    // From here the JSON seeds are what the exporters write: the bank and the stream are decoded,
    // exported to a scratch folder and read back. A change to the JSON form then reaches the
    // corpus without an edit here.
    const fs::path root = Fuzz::FreshFolder("seed-audio");
    auto decoded = Audio::DecodeQuavWaveBank(bank);
    if (!decoded) Fail("wave bank seed: " + decoded.ErrorText());
    if (auto exported = Audio::ExportAudioBank(*decoded, root); !exported) Fail("bank export: " + exported.ErrorText());
    Seed("bank_json", "bank.json", ReadAll(Audio::BankDirectory(root, 7) / "bank.json"));
    auto decodedStream = Audio::DecodeQuavStream(stream);
    if (!decodedStream) Fail("stream seed: " + decodedStream.ErrorText());
    if (auto exported = Audio::ExportQuavStream(*decodedStream, root); !exported)
        Fail("stream export: " + exported.ErrorText());
    // The folder is found from the decoded identity, so no stream number has to be kept in step
    // here.
    Seed("stream_json", "stream.json", ReadAll(Audio::QuavStreamDirectory(root, decodedStream->identity) / "stream.json"));

    Seed("sfz", "loop.sfz", Test::SfzLine("sample.wav", true, 2, 8));
    Seed("sfz", "plain.sfz", Test::SfzLine("sample.wav", false, 0, 8));
    Seed("wav", "mono.wav", Fuzz::SmallWav());
    Seed("wav", "stereo.wav", Test::WavBytes({1, 2, 3, 4}, 22050));
}

void MovieSeeds() {
    using namespace Test::Ebml;
    // A FLAC start with nothing in it: the fLaC mark, then a metadata block head whose 0x80 says
    // last block, type 0, with a length of 0.
    const Bytes flac{'f', 'L', 'a', 'C', 0x80, 0, 0, 0};
    // The scale of 1,000,000 ns makes one tick a millisecond. Block times are relative to their
    // cluster and may be negative: the last block is at 1000 - 20 = 980 ms. Track 1 has both
    // simple and grouped blocks, track 2 a simple one.
    Seed("movie_file", "two-tracks.mkv",
         Document({Element(kInfo, Uint(kTimecodeScale, 1'000'000)),
                   Element(kTracks, Concat({VideoTrack(1, 320, 240), SoundTrack(2, flac, 44100, 2)})),
                   Cluster(0, {SimpleBlock(1, 0, Bytes(5, 1)), SimpleBlock(2, 0, Bytes(3, 2)),
                               GroupBlock(1, 67, Bytes(6, 3))}),
                   Cluster(1000, {SimpleBlock(1, -20, Bytes(7, 4))})}));
    // The segment does not say how long it is, as in a live recording, so a reader has to find its
    // end from the elements inside or from the end of the file.
    Seed("movie_file", "unknown-size.mkv",
         Concat({Header(), UnknownSizeElement(kSegment, Concat({Element(kTracks, VideoTrack(1, 16, 16)),
                                                                              Cluster(0, {SimpleBlock(1, 0, Bytes(2, 9))})}))}));
}

// The blocks are laid end to end with no lengths between them, so their order and the sizeof sums
// here must match the way the target slices its input.
void InventorySeeds() {
    // The Inventory, its order lists, a container's contents, the menu's stack, the id bounds.
    std::string bytes(sizeof(Game::Inventory) + sizeof(Game::InventoryOrder) + sizeof(Game::ContainerContents) + 4 + 32,
                      '\0');
    auto inventory = std::make_unique<Game::Inventory>();
    *inventory = {};
    Test::PutWeapon(*inventory, 3);
    inventory->misc[0] = {400, 99, 1};
    // Copying the struct as raw bytes ties the seed to the layout of the build that made it. After
    // a change to the struct the corpus has to be written again.
    std::memcpy(bytes.data(), inventory.get(), sizeof(Game::Inventory));
    Game::InventoryOrder order{};
    order.weapons[0] = 1;
    order.misc = {1, 9};
    std::memcpy(bytes.data() + sizeof(Game::Inventory), &order, sizeof order);
    Game::ContainerContents contents{};
    contents.weaponPresence = 1;
    contents.weapon.blade.definition = 40;
    contents.weapon.gems[0].definition = 50;
    contents.armor[0].presence = 3;
    contents.armor[0].armor.definition = 12;
    contents.stacks[0] = {400, 1, 5};
    std::memcpy(bytes.data() + sizeof(Game::Inventory) + sizeof order, &contents, sizeof contents);
    // The bounds rise from entry to entry. The 400 used in both stacks above lies between 390 and
    // 600.
    const uint32_t bounds[8] = {100, 200, 300, 320, 390, 600, 700, 800};
    // Placed from the end of the buffer, which leaves the four bytes of the menu's stack, between
    // the contents and the bounds, at zero.
    std::memcpy(bytes.data() + bytes.size() - sizeof bounds, bounds, sizeof bounds);
    Seed("inventory_blocks", "weapon-and-stacks", bytes);
}

void StorageSeeds() {
    // A container block with a weapon (blade, grip, two gems) and stacks, an empty bag block.
    auto blocks = std::make_unique<std::array<Game::StorageBlock, 2>>();
    // Clears the padding as well as the fields, so no stray bytes reach the seed. Whatever is not
    // set below stays zero.
    std::memset(blocks.get(), 0, sizeof(*blocks));
    Game::ContainerImage& items = (*blocks)[0].items;
    items.blades[0] = Test::MakeBlade(1);
    // The blade names its weapon and the weapon names its blade, and the two have to agree. Slot
    // numbers count from 1, so 1 means index 0.
    items.blades[0].assembledWeaponSlot = 1;
    items.grips[0] = Test::MakeGrip(1, {}, 2);
    items.gems[0] = Test::MakeGem(1);
    items.gems[1] = Test::MakeGem(2);
    items.weapons[0].index = 1, items.weapons[0].bladeSlot = 1, items.weapons[0].gripSlot = 1;
    // Slots 1 and 2 are gems[0] and gems[1]; the zeros leave the other two places empty.
    items.weapons[0].gemSlots = {1, 2, 0, 0};
    // Both stacks start with 400, so the same item is held twice, in separate slots.
    items.misc[0] = {400, 70, 1};
    items.misc[1] = {400, 50, 2};
    (*blocks)[0].order.weapons[0] = 1;
    (*blocks)[0].order.items[0] = 2;
    std::string bytes(sizeof(*blocks), '\0');
    std::memcpy(bytes.data(), blocks.get(), sizeof(*blocks));
    Seed("storage_blocks", "weapon-and-stacks", bytes);
}

// Builds two seeds from raw tables whose offsets are kept by hand. In the first, "at" stands past
// the eight actions, then past the rules and the small tables, where the actors start.
void CombatSeeds() {
    // Eight action records (an attack, a self-heal, a status), the status rules and the
    // small tables, then three actors' stats.
    std::string bytes(8 * sizeof(Game::ActionRecord) + 512 + 16 + 20 + 24 + 3 * sizeof(Game::ActorStats), '\0');
    for (int a = 0; a < 8; ++a) {
        Game::ActionRecord r{};
        r.number = static_cast<uint8_t>(a);
        // Packs several fields into one byte. For a = 5 it is 1 | 1 << 1 | 5 << 4 = 83. The value
        // changes with the record, so the eight cover different mixes.
        r.flags = static_cast<uint8_t>(1 | (a % 4) << 1 | (a % 16) << 4);
        r.cost = static_cast<uint8_t>(a * 3);
        r.recoveryTime = 20;
        // Kinds run from 10 to 17, except that record 1 gets kind 3. The callbacks go up in steps
        // of nine, from 0 to 63, which spreads eight records over a wider range.
        r.effectWords[0] = Test::EffectWord({.callback = uint32_t(a * 9), .kind = uint32_t(a == 1 ? 3 : 10 + a),
                                             .hit = uint32_t(a), .amount = uint32_t(a * 3), .power = 5});
        // The second effect word has the same kind in all eight records; only its callback moves,
        // from 60 to 67.
        r.effectWords[1] = Test::EffectWord({.callback = uint32_t(60 + a), .kind = 12, .hit = 1, .amount = 2});
        r.reserved28[0] = static_cast<uint8_t>(a * 13);
        std::memcpy(bytes.data() + a * sizeof r, &r, sizeof r);
    }
    size_t at = 8 * sizeof(Game::ActionRecord);
    for (int rule = 0; rule < 32; ++rule) {
        // Each rule applies one status bit, rule 5 giving the mask 0x20, so the 32 rules cover a
        // 32-bit mask once. They share 512 bytes, so a rule may take 16 at most before it runs
        // into the next table.
        const Game::StatusRule s{.applyMask = 1u << rule, .duration = 3, .period = 2};
        std::memcpy(bytes.data() + at + rule * sizeof s, &s, sizeof s);
    }
    // Steps over the rules and the tables of 16, 20 and 24 bytes, which keep the zeros the string
    // was filled with.
    at += 512 + 16 + 20 + 24;
    for (int slot = 0; slot < 3; ++slot) {
        Game::ActorStats s{};
        s.hp = s.maximumHp = 120;
        s.mp = s.maximumMp = 40;
        s.strength = s.agility = s.intelligence = {30, 30};
        s.owner = static_cast<uint8_t>(slot);
        // Only the third actor starts with statuses: bits 14 and 17, which make 0x24000.
        s.statuses = slot == 2 ? (1u << 14) | (1u << 17) : 0;
        s.statusTimers[5] = 1;
        for (auto& part : s.bodyParts) part.hp = part.maximumHp = 20;
        s.weapon.blade.definition = 1;
        std::memcpy(bytes.data() + at + slot * sizeof s, &s, sizeof s);
    }
    Seed("combat_actions", "three-actors", bytes);

    // The targeting display's tables: one ring, a spiral and a polyline in mesh 0.
    Bytes display(144 + 372 + 52 + 436, 0);
    const int16_t ring[4] = {0, 0, 0, 2048};
    // The four tables start at 0, 144, 516 and 568 and take 1,004 bytes in all. The offsets below
    // are written as sums of the table sizes, so a changed size must be changed in each sum.
    std::memcpy(display.data(), ring, sizeof ring);
    const int16_t points[9] = {0, 0, 0, 100, 0, 0, 100, 100, 0};
    std::memcpy(display.data() + 144, points, sizeof points);
    display[144 + 372 + 0] = 0;  // mesh 0: commands 0..3
    // An entry is where a mesh's commands begin, and the next entry is where they end. Entry 0 is
    // 0 and the other 51 are 3, so mesh 0 gets three commands and the rest get none.
    for (size_t i = 1; i < 52; ++i) display[144 + 372 + i] = 3;
    // The top two bits are 0, 1 and 2, one value for each shape. The second command also carries
    // 64 in its low bits.
    const uint16_t commands[3] = {0x0000, 0x4000 | 64, 0x8000};
    std::memcpy(display.data() + 144 + 372 + 52, commands, sizeof commands);
    Seed("target_display", "one-mesh", display);
}

void SaveSeeds() {
    namespace Save = Game::Save;
    for (uint64_t seed : {1, 2, 3}) {
        // The state is made from the loop's number, which also goes into the file names, so a seed
        // can be tied back to the state it came from.
        const Save::SaveState state = Save::Samples::RandomState(seed);
        auto document = Save::BuildSaveDocument(state);
        if (!document) Fail("save seed: " + document.ErrorText());
        Seed("save_document", "random-" + std::to_string(seed) + ".json", *document);
        Seed("save_slot", "primary-" + std::to_string(seed), "\0" + *document);
        Seed("save_slot", "backup-" + std::to_string(seed), "\x01{" + *document);
        // Nine bytes of 0x01 go in front of the state, one and then eight, as the sum shows.
        std::string raw(1 + 8, '\x01');
        raw.append(reinterpret_cast<const char*>(&state), sizeof(state));
        Seed("save_roundtrip", "random-" + std::to_string(seed), raw);
    }
    if (auto full = Save::BuildSaveDocument(Save::Samples::FullState())) Seed("save_document", "full.json", *full);
    // save_state_checks: state bodies that pass the item rules, one of them with every list full.
    {
        const Save::SaveStateBody valid = Test::SaveFixture::ValidBody();
        Seed("save_state_checks", "valid", std::string(reinterpret_cast<const char*>(&valid), sizeof valid));
        // Starts as a copy of the valid body, on the heap. The calls below touch only the item
        // lists and the order rows, so the other fields stay as they were.
        auto full = std::make_unique<Save::SaveStateBody>(valid);
        Test::SaveFixture::FillItemLists(full->inventory);
        Test::SaveFixture::FillItemLists(full->storage);
        Test::SaveFixture::FillOrderRows(full->inventoryOrder);
        Seed("save_state_checks", "full-lists", std::string(reinterpret_cast<const char*>(full.get()), sizeof *full));
    }
}

void LauncherSeeds() {
    // A scratch folder: the settings file and the packages are written there by their own writers
    // and then read back as seeds.
    const fs::path state = Fuzz::FreshFolder("seed-launcher");
    if (auto saved = Launcher::SaveSettings(state, {"/discs/game.cue", "/home/player/saves", "/usr/bin/ffmpeg"}); !saved)
        Fail("settings seed: " + saved.ErrorText());
    Seed("launcher_settings", "launcher.json", ReadAll(state / "launcher.json"));
    Seed("settings_roundtrip", "paths", std::string("/discs/game.cue\0/home/player/saves\0/usr/bin/ffmpeg", 48));

    // The tag is part of the asset's name, the download link and the page link. All are built from
    // this one string, so they cannot drift apart.
    const std::string tag = "v1.2.0";
    const std::string site = "https://site.example.test/owner/name/releases/";
    // The digest has the shape of a SHA-256, 64 hex digits, but is not the hash of a real file.
    const nlohmann::json asset = {{"name", "OV-Kilnbridge-" + tag + "-linux-x64.zip"},
                                  {"state", "uploaded"},
                                  {"browser_download_url", site + "download/" + tag + "/OV-Kilnbridge-" + tag + "-linux-x64.zip"},
                                  {"size", 1234},
                                  {"digest", "sha256:" + std::string(64, 'a')}};
    // The braces round asset make an array that holds one object.
    Seed("release_json", "installable.json",
         nlohmann::json{{"tag_name", tag}, {"html_url", site + "tag/" + tag}, {"assets", {asset}}}.dump());
    // The array is spelled out because empty braces would not give an empty array. This tag also
    // has no leading v.
    Seed("release_json", "no-assets.json",
         nlohmann::json{{"tag_name", "1.0"}, {"html_url", site + "tag/1.0"}, {"assets", nlohmann::json::array()}}.dump());

    const auto files = Test::PackageFiles();
    Seed("release_manifest", "release.json", Test::ManifestFor("1.0.0", files));
    // Besides the files in the list, the archive gets a folder entry and one more file inside that
    // folder.
    Test::WritePackage(state / "update.zip", "1.0.0", files,
                       {{"docs/", "", Test::ZipEntry::Kind::Folder}, {"docs/README", "read me"}});
    Seed("update_archive", "package.zip", ReadAll(state / "update.zip"));
    // The same files plus a symbolic link whose target climbs out of its folder, so the corpus has
    // an entry that is neither a file nor a folder.
    Test::WritePackage(state / "link.zip", "1.0.0", files, {{"escape", "../../etc/passwd", Test::ZipEntry::Kind::Symlink}});
    Seed("update_archive", "with-link.zip", ReadAll(state / "link.zip"));
}

// Appends each word in the byte order of the machine that runs the tool. On a little-endian
// machine 0xE3000000 becomes 00 00 00 E3, so the command byte is the last of its four.
std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (uint32_t word : words) bytes.append(reinterpret_cast<const char*>(&word), 4);
    return bytes;
}

// A command is a word with its code in the top byte, followed by its data words; one word too few
// makes a reader take the next command as data. 0xE4077E7F puts the lower right corner of the draw
// area at x 639, y 479. The VRAM load of 2 by 2 pixels takes exactly two data words, and the
// polyline ends with 0x55555555.
void GpuSeeds() {
    // Draw area and offset, then one primitive of each kind, a VRAM load, fill and copy.
    Seed("gpu_commands", "primitives",
         Words({0xE3000000, 0xE4077E7F, 0xE5000000, 0xE1000600, 0x20FF0000, 0x00100010, 0x00100080, 0x00800040,
                0x380000FF, 0x00200020, 0x0000FF00, 0x00200090, 0x00FF0000, 0x00900020, 0x00FFFFFF, 0x00900090,
                0x2C808080, 0x00300030, 0x78000000, 0x00300060, 0x00010010, 0x00600030, 0x00001000, 0x00600060,
                0x00001010, 0x40FFFF00, 0x00000000, 0x01000140, 0x64808080, 0x00400040, 0x78000000, 0x00200020,
                0x02000000, 0x00500050, 0x00100010, 0xA0000000, 0x00000000, 0x00020002, 0x7FFF0000, 0x12345678,
                0x80000000, 0x00000000, 0x01000100, 0x00100010, 0x48FF00FF, 0x00000000, 0x00100010, 0x00200000,
                0x55555555}));
    // The texture window and mask settings come before a textured 16 by 16 sprite, so it is drawn
    // with both changed.
    Seed("gpu_commands", "texture-window", Words({0xE2012345, 0xE6000003, 0x7C808080, 0x00050005, 0x78000000}));
    // The loop number serves as the random seed and as part of the file name, so the two stay
    // together.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) Seed("raster_diff", "random-" + std::to_string(seed), Test::RandomBytes(96, seed));
}

void ModuleSeeds() {
    // Module selector, offset, length, then the bytes written at the offset.
    auto input = [](uint8_t module, uint32_t offset, uint32_t length, const std::string& patch) {
        // The head is nine bytes: the module at 0, the offset at 1 and the length at 5, both
        // numbers in the machine's byte order. The patch has no length of its own and runs to the
        // end of the input.
        std::string bytes(1, char(module));
        bytes.append(reinterpret_cast<const char*>(&offset), 4);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes + patch;
    };
    Seed("module_data", "synthetic", input(0, 0, 0, ""));
    for (uint8_t module = 0; module < 4; ++module) {
        // The cut seeds carry a length of 100 and no patch; the patched seeds carry 256 bytes for
        // offset 64 and a length of 0. Each seed thus tries one kind of change at a time.
        Seed("module_data", "cut-" + std::to_string(module), input(module, 0, 100, ""));
        Seed("module_data", "patched-" + std::to_string(module), input(module, 64, 0, Test::RandomBytes(256, module)));
    }
}

void EncounterSeeds() {
    // encounter_catalog: the zone file's length, the zone (room 0 at sector 200, one
    // enemy whose model archive is at 300) and a 4 x 4 room with one hostile record.
    Test::ZoneFileSpec zone;
    zone.rooms = {{200, 0}};
    zone.definitions = {Test::BuildZoneDefinition({.name = Test::EncodeGameName("Seed")})};
    zone.actorSectors = {300};
    const std::string zoneFile = Test::BuildZoneFile(zone);
    Test::RoomFileSpec room;
    room.sections[1] = Test::BuildFlatCollisionGrid(4, 4, 0, 0);
    // 64 bytes are 4 by 4 tiles of four bytes each, the size of the grid above.
    room.sections[2] = std::string(64, '\0');
    std::array<uint8_t, 40> hostile{};
    hostile[35] = 2;
    room.placements = {hostile};
    std::string input(4, '\0');
    // The length can be filled in only after the zone has been built. It lets the target split the
    // input, as the room file follows with no mark between the two.
    Test::PutU32(input, 0, static_cast<uint32_t>(zoneFile.size()));
    Seed("encounter_catalog", "zone-and-room", input + zoneFile + Test::BuildRoomFile(room));
}

void RoomSeeds() {
    Seed("room_file", "zone", Test::BuildZoneFile({.rooms = {{10, 2048}, {12, 4096}}, .actorCount = 1,
                                                   .images = {std::string(16, 't')}, .musicId = 3}));
    Test::RoomFileSpec room;
    // A count and two records of 64 bytes: 4 + 2 * 64 = 132 bytes. The 2 written next has to agree
    // with this size.
    std::string mesh(4 + 2 * 64, '\0');
    Test::PutU32(mesh, 0, 2);
    room.sections[0] = mesh;
    // The length is given because the text holds zero bytes; without it the string would stop
    // after the first \x04. It reads as two 16-bit fours, low byte first, and then zeros.
    room.sections[1] = std::string("\x04\x00\x04\x00\x00\x00\x00\x00", 8);
    room.sections[6] = std::string(16, '\6');
    room.sections[10] = std::string(88, '\0');
    std::string zones(8, '\0');
    zones[0] = 1, zones[2] = 1, zones[4] = 1;
    room.sections[16] = zones;
    room.sections[23] = std::string(8, '\1');
    // Two placements of zeros. They are filled in only after the first seed is written, so the
    // "room" seed has them blank and "placements" does not.
    room.placements.resize(2);
    room.container = std::string(544, 'c');
    Seed("room_file", "room", Test::BuildRoomFile(room));
    // A model actor asking for a free slot and a zone actor of its own position bytes.
    room.placements[0][0] = 1, room.placements[0][7] = 255, room.placements[0][8] = 255;
    room.placements[1][4] = 127, room.placements[1][35] = 1;
    // A copy of placement 1, with its bytes 4 and 35, which then gets a byte 5 of its own.
    // push_back may take an element of the same vector even when the vector has to grow.
    room.placements.push_back(room.placements[1]);
    room.placements[2][5] = 3;
    Seed("room_file", "placements", Test::BuildRoomFile(room));
    // save_room_content: rooms as the save's room lookup reads them.
    Seed("save_room_content", "room", Test::BuildRoomFile(Test::SaveRoomSpec(4, 3, 7, 2)));
    Test::CollisionGridSpec patterned{2, 2, 0, {0, 1, 2, 3, 0, 0, 0, 3}, std::vector<std::array<uint8_t, 16>>(4)};
    // The room is made 2 by 2 to match the grid that then replaces its section 1.
    Test::RoomFileSpec patternedRoom = Test::SaveRoomSpec(2, 2, 7, 1);
    patternedRoom.sections[1] = Test::BuildCollisionGrid(patterned);
    Seed("save_room_content", "patterns", Test::BuildRoomFile(patternedRoom));

    // save_summary: a selector byte (even: the area map, odd: the room file), then the file.
    Seed("save_summary", "area-map", std::string(1, '\0') + Test::BuildAreaMapFile({{1, 0, {10, 231}}, {1, 1, {11, 231}}}));
    Test::RoomFileSpec summaryRoom;
    // The same trigger twice, one after the other, so the section holds more than one record.
    summaryRoom.sections[8] = Test::BuildFloorTrigger(16, 3) + Test::BuildFloorTrigger(16, 3);
    Seed("save_summary", "room", std::string(1, '\1') + Test::BuildRoomFile(summaryRoom));

    // card_save_image: a card image as the layer builds it (scrambled, with its checks).
    {
        // The card code works in memory lent to it through a global. The workspace has the full
        // size of the screen buffer, because the summaries lie in the same block, further in.
        std::vector<uint8_t> workspace(Game::Save::kSaveScreenBufferBytes);
        Game::Save::g_SaveScreenResources.buffer = workspace.data();
        Game::Save::g_SaveScreenResources.summaries = workspace.data() + Game::Save::kCardSummaryOffset;
        Game::Save::BuildCardSaveImage(0);
        // Only the first kCardImageBytes are the image; the rest of the workspace is left out of
        // the seed.
        Seed("card_save_image", "built", std::string(workspace.begin(), workspace.begin() + Game::Save::kCardImageBytes));
        // The workspace goes at the end of this block, so the global is emptied here; otherwise
        // its pointers would be left hanging.
        Game::Save::g_SaveScreenResources = Game::Save::SaveScreenResources{};
    }

    // room_draw: a selector byte, then a mesh, a map scene or light triangles.
    auto selected = [](char selector, const std::vector<uint8_t>& section) {
        // Puts the selector in front of the section: 0, 1 and 2 below go with the mesh, the scene
        // and the lights.
        return std::string(1, selector) + std::string(section.begin(), section.end());
    };
    const Game::RoomTriangle triangle = Test::MakeRoomTriangle(-64, -64, 0, {16, 0, 0}, {0, 16, 0});
    const Game::RoomQuad quad = Test::MakeRoomQuad(-64, -64, 0, {16, 0, 0}, {0, 16, 0}, {16, 16, 0});
    // Both parts hold the same triangle and quad and differ only in their first value, 0xFF
    // against 0x60FF.
    Seed("room_draw", "mesh", selected(0, Test::BuildMeshSection({{0xFF, {}, {}, {triangle}, {quad}},
                                                               {0x60FF, {}, {}, {triangle}, {quad}}})));
    Test::MapSceneRoomSpec map;
    map.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    // Vertex numbers are packed one to a byte, lowest first: 0x020100 is the triangle 0, 1, 2,
    // 0x03020100 the quad 0, 1, 2, 3, and 0x0302 the pair 2, 3. With four vertices, no such number
    // may go over 3.
    map.lists = {std::vector<uint32_t>{0x020100}, {0x03020100}, {0x0100}, {0x0302}, {0x0, 1u << 20, 0x05000001}};
    Seed("room_draw", "scene", selected(1, Test::BuildMapSceneSection({map, map})));
    Seed("room_draw", "lights",
         selected(2, Test::BuildLightTriangleSection(0x203040, {Test::MakeLightTriangle({0, 0, 0, 100, 100, 0}, 1, 2, 3)},
                                             {Test::MakeLightTriangle({0, 0, 0, 300, 300, 0}, 4, 5, 6)})));
}

// Rooms whose grid, tile words, information record, picture header and motion
// sections the terrain, environment and motion readers take apart.
void RoomSectionSeeds() {
    Test::RoomFileSpec room;
    room.sections[0] = Test::BuildRoomMesh({{0, 0}, {0, 0}});
    room.sections[1] = Test::BuildFlatCollisionGrid(4, 4, 100, 10);
    // Sixteen words, one for each tile of the 4 by 4 grid above; a larger grid needs more of them.
    room.sections[2] = Test::BuildTileWords({0, 1u << 10, 5u << 10, 1u << 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    std::string info(88, '\0');
    info[52] = 1;   // rain
    info[60] = 8;   // intensity
    info[72] = 1, info[76] = 3, info[78] = 3;
    room.sections[10] = info;
    std::string picture(140, '\0');
    picture[0] = 2;
    Test::PutU32(picture, 68, 64);
    // This number takes bytes 136 to 139, the very end of the 140-byte section, so the section
    // cannot be made shorter.
    Test::PutU32(picture, 136, 36);
    room.sections[15] = picture;
    // Three records that each start with their own length in bytes: 6, then 12, then 0, which ends
    // the chain. The lengths passed to std::string are needed because of the zero bytes, and add
    // up to 22.
    std::string chain = std::string("\x06\0\x02\0\x01\0", 6) + std::string("\x0c\0\x03\0\x10\0\0\0\0\0\x02\0", 12) +
                        std::string("\0\0\x0b\0", 4);
    std::string motion(4, '\0');
    motion[1] = 1, motion[2] = 1;
    motion += chain;
    // Set before the padding is added: 4 head bytes and 22 of chain make 26. It is kept in a
    // single byte, so the section must stay short.
    motion[0] = static_cast<char>(motion.size());
    // Rounds the size up to a whole number of four-byte words: (26 + 3) & ~3 is 28.
    motion.resize((motion.size() + 3) & ~size_t{3}, '\0');
    room.sections[11] = motion;
    room.sections[12] = std::string("\x21\0\x05\0", 4);
    std::string objects(20, '\0');
    objects[6] = 1, objects[14] = 4;
    room.sections[19] = objects + std::string(36, '\0');
    // The 20 is the size of the part built above, so this writes byte 6 of the 36 bytes added
    // after it.
    room.sections[19][20 + 6] = 6;
    Seed("room_sections", "room", Test::BuildRoomFile(room));
    room.sections[7] = std::string(6, '7');  // the sections after it start off a word boundary
    Seed("room_sections", "unaligned", Test::BuildRoomFile(room));

    // Exits, doors, tile events, switches and a platform.
    Test::RoomFileSpec mechanisms;
    mechanisms.sections[1] = Test::BuildFlatCollisionGrid(8, 8, 100, 50);
    // 64 words for the 8 by 8 grid, the same single bit set in each.
    mechanisms.sections[2] = Test::BuildTileWords(std::vector<uint32_t>(64, 0x4000));
    std::string exits(12, '\0');
    // The shift binds tighter than the or, so byte 2 is 2 | 128 = 130: two fields in one byte, the
    // 2 low and the 4 from bit 5 up.
    exits[2] = 2 | 4 << 5, exits[1] = 1;
    // Exits and doors are each given twice, so a reader has to step from one record to the next.
    mechanisms.sections[3] = exits + exits;
    std::string door(20, '\0');
    door[0] = 3, door[2] = 3, door[6] = 6, door[10] = 1, door[16] = 1;
    mechanisms.sections[9] = door + door;
    std::string trap(12, '\0');
    trap[0] = 2, trap[2] = 2, trap[6] = 2;
    mechanisms.sections[8] = trap;
    mechanisms.sections[18] = std::string(564, '\0');
    const std::vector<uint8_t> platform = Test::BuildPlatformSection({{200, 40, 200}});
    mechanisms.sections[17].assign(platform.begin(), platform.end());
    Seed("room_mechanisms", "room", Test::BuildRoomFile(mechanisms));
    // The observed room: a container naming an opened flag outside the flags, with items.
    Test::RoomFileSpec observed = mechanisms;
    // Refers into observed, which is a copy, so the edits below leave mechanisms as it was.
    std::string& container = observed.sections[18];
    const int16_t openedFlag = -2000;
    std::memcpy(container.data() + 16, &openedFlag, 2);
    // Byte 563 is the last of the 564 in this section.
    container[552] = 0x41, container[555] = 2, container[563] = '\xFF';
    Seed("room_observation", "room", Test::BuildRoomFile(observed));
}

void RoomAiSeeds() {
    // The last 1,024 bytes, from offset 1,176, are a 32 by 32 grid of one byte per tile. The
    // tables before it are reached by byte offset.
    std::string section(1176 + 1024, '\0');
    // 15 goes in from bit 5, 5 in the low bits and 3 from bit 11: 480 + 5 + 6144 = 6629.
    Test::PutU32(section, 4 * 16, 15u << 5 | 5u | 3u << 11);   // area 0 to 1: a step east at (15, 5)
    Test::PutU32(section, 4 * 1, 4u << 5 | 6u | 1u << 10 | 2u << 13);  // a gated point
    // The gate packs its coordinates the other way round from the points, the first one low: (4,
    // 6) is 4 | 6 << 5 = 196. The upper half holds (5, 6), which is 197, the tile next to it.
    Test::PutU32(section, 1108, 4u | 6u << 5 | (5u | 6u << 5) << 16);  // gate 0
    Test::PutU32(section, 1104, 150u << 21);
    section[1172] = 31, section[1173] = 31;
    // Row 5, column 15, at offset 1176 + 160 + 15 = 1351: the same tile as the step east above, so
    // the two have to move together.
    section[1176 + 5 * 32 + 15] = 0x40;  // a wall toward direction 6
    Seed("room_ai", "section", std::string("\x1f", 1) + section);
}

void EnemySeeds() {
    const auto placement = Test::BuildEnemyPlacement(3, 0x00020105);
    const std::string head(reinterpret_cast<const char*>(placement.data()), placement.size());
    Seed("enemy_spawn", "no-model", head + Test::BuildEnemyRecord({}));
    // The model file comes straight after the record. The seed above ends before it, so there is
    // also an input with no model bytes.
    Seed("enemy_spawn", "armed",
         head + Test::BuildEnemyRecord({.modelId = 5, .hp = 300, .weaponModel = 7, .weaponClass = 3, .shieldModel = 9}) +
             Test::BuildEnemyModelFile(16));
    // The common battle data: header offsets, then two images and a menu block.
    std::string common(32, '\0');
    const std::string tim = Test::BuildTim(0, 300, 2, 2);
    // Six of the eight header words point at the same picture, right behind the 32-byte header.
    // The other two, at 8 and 28, point past it to the 64 'm' bytes.
    for (uint32_t at : {0u, 4u, 12u, 16u, 20u, 24u}) Test::PutU32(common, at, 32);
    Test::PutU32(common, 8, 32 + static_cast<uint32_t>(tim.size()));
    Test::PutU32(common, 28, 32 + static_cast<uint32_t>(tim.size()));
    Seed("common_battle_data", "images", common + tim + std::string(64, 'm'));
}

void ModelSeeds() {
    Test::ModelGeometrySpec geometry;
    geometry.limbs = {{.length = 100}, {.length = 50, .parent = 0}};
    geometry.vertices = {{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 1}, {10, 10, 0, 1}};
    // A triangle and a quad, each with as many texture points as corners. Corners are numbers into
    // the four vertices above, so they must stay below 4.
    geometry.polygons = {{{0, 1, 2}, {{0, 0}, {10, 0}, {0, 10}}}, {{0, 1, 2, 3}, {{0, 0}, {9, 0}, {0, 9}, {9, 9}}}};
    Seed("model_file", "actor", Test::BuildActorModelFile({.geometry = geometry, .bank = std::string(16, 'b'),
                                                           .width = 8, .halfHeight = 32,
                                                           .palette = std::vector<uint16_t>(16, 0x7FFF)}));
    // The same geometry, but it names shared model 3 and gives no picture size or palette of its
    // own.
    Seed("model_file", "actor-shared-texture",
         Test::BuildActorModelFile({.geometry = geometry, .textureKind = 4, .sharedModelId = 3}));
    Seed("model_file", "weapon", Test::BuildEquipmentModelFile({.geometry = geometry, .width = 40, .eightBit = true}));
    Seed("model_file", "bank", Test::BuildAnimationBank(1, 2, std::string(40, 's')));
    Seed("model_file", "shared-bank",
         Test::BuildSharedBank({{1, 0, std::string(16, 'e')}, {7, 2, std::string(24, 'f')}}));
    Seed("model_file", "bank-image", Test::BuildBankImage(4));
    // A sequence bank for a model of no limbs: restarts, plays, waits, bends and root moves.
    std::string events;
    // Taken as int and then cut to a char, because 255 would not fit a signed char inside braces.
    for (int b : {0, 36, 0x20, 3, 1, 55, 4, 2, 53, 1, 2, 3, 4, 0, 3, 1, 0, 22, 2, 4, 255, 10, 0, 0})
        events.push_back(char(b));
    Seed("model_file", "sequences",
         Test::BuildSequenceBank(0, {{.length = 20, .events = events}, {.length = 5, .base = 0}}, {255, 0, 1, 0, 1, 0}));
}

void ScreensSeeds() {
    // A typed text with a wait mark and inserts, a slot that inserts a number, a
    // square balloon with one tail.
    const Bytes text = Test::GameTextOf("Hi", {249, 4, 255, 0, 254, 12, 230});
    const Bytes slot = Test::GameTextOf("ab", {253, 82});
    const Bytes shape = Test::BalloonShape({{0, 0}, {255, 0}, {255, 255}, {0, 255}}, {{{90, 255}, {130, 255}, {100, 255}}});
    // Two leading bytes, then the lengths of the two texts in a byte each, so neither text may
    // pass 255 bytes. The shape has no length: it takes whatever is left.
    Bytes input{0x10, 0x55, uint8_t(text.size()), uint8_t(slot.size())};
    Test::Append(input, text);
    Test::Append(input, slot);
    Test::Append(input, shape);
    Seed("message_text", "balloon-and-inserts.bin", input);

    // A menu text with a spacing pair, then a backdrop table of one zero run and two literals.
    const Bytes menuText = Test::GameTextOf("Row", {250, 4, 240});
    // The text's length goes first, so the backdrop table can be found behind it.
    Bytes menu{uint8_t(menuText.size())};
    Test::Append(menu, menuText);
    // Written low byte first whatever the machine: 0x00020003 becomes 03 00 02 00. Its upper half,
    // 2, agrees with the two literal words after it.
    for (uint32_t word : {0x00020003u, 0x11111111u, 0x22222222u})
        for (int shift = 0; shift < 32; shift += 8) menu.push_back(uint8_t(word >> shift));
    Seed("menu_data", "text-and-backdrop.bin", menu);

    // An area map of two rooms: a square with a quad, walls and an exit marker, and a
    // room without geometry.
    Test::MapRoomSpec square = Test::SquareMapRoom(1, 0, 0, 0);
    square.markers = {{0, 3, 4, 0}, {1, 0, 0, 'B'}};
    Seed("map_scene", "two-rooms.bin", Test::BuildAreaMap({square, Test::MapRoomSpec{}}));

    // The enemy table with two known creatures: the bitmap's first bytes, then the file.
    Bytes enemies(104, 0);
    // 0x05 sets bits 0 and 2 of the first byte, one for each known creature.
    enemies[0] = 0x05;
    Test::Append(enemies, Test::BuildEnemyTable({{0, 1, 0, 1, "WOLF", "A grey wolf"}, {4, 9, 1, 1, "BAD"},
                                                 {6, 2, 2, 2, "GHOST", "Pale"}}));
    Seed("enemy_table", "three-creatures.bin", enemies);

    // A help text file of two lines with empty picture and line sections, then a
    // picture file of one tile and one palette.
    Bytes helpText(16, 0);
    for (uint8_t b : {2, 0, 11, 0, 13, 0, 10, 231, 11, 231, 0, 0, 0, 0}) helpText.push_back(b);
    // The offset at which the text section begins, straight after the 16 header bytes.
    helpText[0] = 16;
    // The length takes two bytes, low one first: 16 + 14 = 30, then 0. The fixed high byte holds
    // only while the text stays under 256 bytes.
    Bytes help{uint8_t(helpText.size()), 0};
    Test::Append(help, helpText);
    Bytes helpPicture{1, 0, 0, 0, 1, 0, 0, 0};
    // Keeps the 8 header bytes and fills the rest with 0x11: 128 bytes for the tile and 32 for a
    // palette of sixteen two-byte colours.
    helpPicture.resize(8 + 128 + 32, 0x11);
    Test::Append(help, helpPicture);
    Seed("help_book", "chapter.bin", help);

    // Two blades and two armour pieces, then a table whose head points past its end.
    Bytes combine(2 * 44 + 2 * 40, 3);
    // Three four-byte numbers, 12, 13 and 14, then the bytes 5, 6 and 7. Those bytes lie at
    // offsets 12, 13 and 14 of this table, so each number leads to one of them.
    for (uint8_t b : {12, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0, 5, 6, 7}) combine.push_back(b);
    Seed("combination_tables", "head-and-records.bin", combine);

    // An ending sequence (a credits line, the slideshow, a wait, the end) and a picture
    // stream of literals, a repeated copy and both runs.
    Bytes ending{1, 2, 3, 'A', 'B', 'C', 3, 1, 2, 4, 2, 255, 0, 0, 0, 0, 0};
    Test::Append(ending, Bytes{2, 'x', 'y', 'z', 0x80, 2, 124, 125, 3, 'q', 126, 1, 'a', 'b', 127});
    Seed("ending_data", "sequence-and-stream.bin", ending);

    // A picture file of one small image with a palette.
    Seed("result_pictures", "one-image.bin", Test::TimFile(832, 0, 4, 2, 0x1234, 16, 0x7FFF));
}

// Whole blocks of the fixed-size data files the game reads, and the FLAC streams of the
// prepared XA tracks and the movie's soundtrack.
void BlockSeeds() {
    Seed("item_data", "names-and-texts.bin",
         Test::BuildItemDataBlock({"Dagger", "Short Sword", "Cure Root", "Elixir"},
                                  {"Restores HP", "Restores MP", "A plain blade", "Cures poison", "Raises STR"}));
    std::vector<std::string> many;
    // 300 entries are more than one byte can count, and they serve as both names and texts.
    for (int i = 0; i < 300; ++i) many.push_back("Item text " + std::to_string(i));
    Seed("item_data", "full-table.bin", Test::BuildItemDataBlock(many, many));

    Seed("game_over_image", "banded.bin", Test::BuildGameOverImage());

    // No reader takes the screen effect's block apart; its first bytes are the script's
    // settings (kind, wave, parameter), the block keeps its whole size.
    for (uint8_t kind = 0; kind < 8; kind += 3) {
        std::string block(4096, char(0x40 + kind));
        block[0] = char(kind);
        block[1] = char(0x20 * kind);
        block[3] = char(0x10);
        block[5] = char(1);
        Seed("screen_effect_data", "kind-" + std::to_string(kind) + ".bin", block);
    }

    // 37,800 and 18,900 Hz are the two sample rates of XA audio; the first is paired with stereo
    // here and the second with mono.
    const std::vector<uint8_t> stereo = Test::EncodeFlac(Test::FlacTone(37800, 2), 2, 37800);
    const std::vector<uint8_t> mono = Test::EncodeFlac(Test::FlacTone(18900, 1), 1, 18900);
    Seed("xa_flac", "stereo-37800.flac", Bytes(stereo.begin(), stereo.end()));
    Seed("xa_flac", "mono-18900.flac", Bytes(mono.begin(), mono.end()));
    const std::vector<uint8_t> soundtrack = Test::EncodeFlac(Test::FlacTone(4410, 2), 2, 44100);
    Seed("movie_soundtrack", "stereo-44100.flac", Bytes(soundtrack.begin(), soundtrack.end()));
    // Reuses the mono track, so this target also gets a rate and a channel count other than those
    // of the 44,100 Hz stereo seed.
    Seed("movie_soundtrack", "mono-18900.flac", Bytes(mono.begin(), mono.end()));
}

}  // namespace

// Event scripts and trigger programs from the event-script builder.
void EventScriptSeeds() {
    using Test::EventScriptBuilder;
    const auto toBytes = [](const std::vector<uint8_t>& v) { return Bytes(v.begin(), v.end()); };
    EventScriptBuilder flow;
    flow.Op(0x49, {3, 4});                                                 // loop counter 3 = 4
    // Op gives back the offset at which the command starts, and top is the place the loop jumps
    // back to.
    const int32_t top = flow.Op(0x50, {Test::FlagByte1(0, 200), Test::FlagByte2(200), 1});
    flow.Op(0x4A, {3, 0, 0});
    // The last two bytes of the command just written are its jump distance, left at 0 until now.
    // The command is 4 bytes long, so Here() - 4 is its start, and the distance back to top is 4,
    // the length of the 0x50 command.
    flow.Patch16(flow.Here() - 2, flow.Here() - 4 - top);
    const int32_t start = flow.Op(0xF5, {1, 0, 0});                        // thread 1 waits 3 frames
    flow.Op(Test::EventOp::kWaitFrames, {3});
    flow.Op(0xF6);
    // Bytes 2 and 3 of the thread command hold the distance to the first command after the
    // thread's body, counted from the thread command itself: 4 + 2 + 1 = 7. It is known only once
    // the body's closing 0xF6 is written.
    flow.Patch16(start + 2, flow.Here() - start);
    flow.Op(0xD0, {0x10, 0, 0, 0, 0x20, 0});                               // an eye move
    flow.Op(0xD2, {2, 6});
    flow.Op(0x40, {Test::FlagByte1(2, 200), Test::FlagByte2(200), 4, 3, 0});
    flow.Op(0xFF);
    Seed("event_script", "flow", toBytes(flow.Build()));
    EventScriptBuilder skip;
    skip.Op(0x0D, {0});
    skip.Op(0x0E, {5, 0});
    skip.Op(0x2B, {5, 0x10, 16, 0, 3});
    skip.Op(0x0F);
    skip.Op(0xFE);
    Seed("event_script", "skip", toBytes(skip.Build()));
    // The two scripts above are built again and packed behind one table, so this seed has a second
    // script to find.
    Seed("event_script", "room-local", toBytes(Test::BuildRoomLocalTable({flow.Build(), skip.Build()})));
    Seed("room_triggers", "entries",
         toBytes(Test::TriggerProgramBuilder()
                     .Entry(0x02, 0x8001, {1, 3, 4, 254, 3, Test::FlagByte1(2, 40), Test::FlagByte2(40), 1})
                     .Entry(0x0C, 0x0030, {5, 4, 0x90, 0x01, 14, 0x05, 0x10, 1, 1, 4, 4})
                     .Entry(0xFF, 0x0031, {15, Test::FlagByte1(4, 40), Test::FlagByte2(40, 41), 41, 16, 0x00, 0x10})
                     .Build()));
}

int main(int argc, char** argv) {
    // Takes exactly one argument. The folder need not exist yet, as Seed makes the folders it
    // writes to.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    g_Out = argv[1];
    Fuzz::QuietLog();
    // The functions hand no results to one another. A failure in one ends the run there, and the
    // seeds written by the earlier ones stay on disk.
    DiscSeeds();
    ContentSeeds();
    AudioSeeds();
    MovieSeeds();
    SaveSeeds();
    InventorySeeds();
    StorageSeeds();
    CombatSeeds();
    LauncherSeeds();
    GpuSeeds();
    ModuleSeeds();
    RoomSeeds();
    EncounterSeeds();
    ModelSeeds();
    RoomSectionSeeds();
    RoomAiSeeds();
    EnemySeeds();
    ScreensSeeds();
    BlockSeeds();
    EventScriptSeeds();
    return 0;
}
