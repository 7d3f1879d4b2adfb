/*
 * Packs the live game's globals into a scrambled, block-checked memory-card image and unpacks such
 * an image back into them. Building fills the build half of the shared save-screen buffer and
 * takes the container from the read half; reading descrambles in place, checks the blocks, the
 * format tag and the content, and only then writes the globals. The Poll functions are small state
 * machines: a call with a nonzero first argument arms them, and later calls with zero advance them
 * one step. The directory scan must fill the slot summaries before the slot searches, the
 * generation count or a commit can use them.
 */
#include "game/save/CardImages.h"

#include "audio/driver/SoundApi.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/Random.h"
#include "game/base/ScoreRecord.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/Inventory.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomCache.h"
#include "game/save/InventoryRules.h"
#include "game/save/RoomContent.h"
#include "game/save/SaveStateBody.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <memory>

namespace OV::Game::Save {

// The two copies keep their own status, read and commit progress, picked by copy != 0, while the
// seed, directory count and built-in image fields are shared. ResetCardImagesState writes this
// same initial value, so the two lists must change together.
CardLayerState g_CardLayer{kCardSeedStart, {}, {}, {}, 0, nullptr, nullptr, 0};

namespace {

constexpr char kNameTemplate[] = "bu00:BASLUS-07713OST0";
constexpr int32_t kDirectoryEntries = 15;

// The save title (image offsets 4..67): full-width "OSTREVANE", the file digit at image
// offset 42, the play time at 48..65 and two zero bytes at 66.
constexpr std::array<uint8_t, 64> MakeTitleTemplate() {
    std::array<uint8_t, 64> t{};
    const char letters[] = "OSTREVANE";
    size_t at = 0;
    for (size_t i = 0; letters[i] != 0; ++i, at += 2) {
        t[at] = 0x82;
        t[at + 1] = uint8_t(0x60 + (letters[i] - 'A'));
    }
    // The nine letters fill bytes 0 to 17, this padding runs to 37, and the 26 tail bytes end
    // exactly at 63. The file digit therefore lands at index 38, which is image offset 42; a
    // longer name would still fit as long as it ends by byte 38.
    for (; at < 38; at += 2) {
        t[at] = 0x81;
        t[at + 1] = 0x40;
    }
    const uint8_t tail[] = {0x82, 0x4F, 0x81, 0x40, 0x81, 0x40, 0x81, 0x40, 0x82, 0x4F, 0x82, 0x4F, 0x81,
                            0x46, 0x82, 0x4F, 0x82, 0x4F, 0x81, 0x46, 0x82, 0x4F, 0x82, 0x4F, 0x00, 0x00};
    for (uint8_t b : tail) t[at++] = b;
    return t;
}
constexpr std::array<uint8_t, 64> kTitleTemplate = MakeTitleTemplate();

CardSaveImage* AsImage(uint8_t* bytes) { return reinterpret_cast<CardSaveImage*>(bytes); }

// The image section sets the length in both directions: the destination span here, the source span
// in CopyIn. The global on the other side must be at least that large, and nothing here checks it.
void CopyOut(std::span<uint8_t> to, const void* from) { std::memcpy(to.data(), from, to.size()); }
void CopyIn(void* to, std::span<const uint8_t> from) { std::memcpy(to, from.data(), from.size()); }

// Adds to the second byte of the full-width character at an image offset.
void AddToTitle(CardSaveImage& image, size_t imageOffset, int32_t value) {
    // The title begins at image offset 4 and the digit is the second byte of its pair, so offset
    // 42 becomes index 39. Adding 3 to the template's 0x4F gives 0x52. The value must be one
    // decimal digit and must be added to a fresh template, because additions pile up.
    uint8_t& b = image.title[imageOffset - 4 + 1];
    b = uint8_t(b + value);
}

void FillTitle(CardSaveImage& image, int32_t fileIndex) {
    image.title = kTitleTemplate;
    AddToTitle(image, 42, fileIndex);
    const PlayTimeClock clock = g_PlayTime;
    // The hours have two digit positions, so from 100 hours up the title stops at 100:00:00: the
    // blank at offset 48 becomes a 1 (0x50 is one above the template's 0x4F) and the other digits
    // keep the template's zeros.
    if (clock.hours >= 100) {
        image.title[48 - 4] = 0x82;
        image.title[49 - 4] = 0x50;
    } else {
        AddToTitle(image, 50, clock.hours / 10);
        AddToTitle(image, 52, clock.hours % 10);
        AddToTitle(image, 56, clock.minutes / 10);
        AddToTitle(image, 58, clock.minutes % 10);
        AddToTitle(image, 62, clock.seconds / 10);
        AddToTitle(image, 64, clock.seconds % 10);
    }
    image.title[66 - 4] = 0;
    image.title[67 - 4] = 0;
}

void CopySectionsOut(CardSaveImage& image) {
    CopyOut(image.scriptFlags, g_ScriptFlags.bytes.data());
    CopyOut(image.learnedActions, g_SaveBlock.learnedActions.data());
    CopyOut({image.visits.data(), 64}, g_MapProgressBitmap.data());
    CopyOut({image.visits.data() + 64, 8}, &g_VisitedRoomBitmap);
    CopyOut(image.settings, &g_OptionSettings);
    CopyOut(image.player, &g_SaveBlockPlayer);
    CopyOut(image.inventory, &g_Inventory);
    CopyOut(image.inventoryOrder, &g_InventoryOrder);
    CopyOut(image.placement, &g_SaveBlockPlacement);
    CopyOut(image.score, &g_ScoreRecord);
    image.roomCacheSlot = uint32_t(g_RoomCache.current);
    CopyOut(image.roomCache, g_RoomCache.slots.data());
    CopyOut(image.arts, &g_Arts);
}

// Overwrites the live globals with no checks of its own, so the image must already be descrambled
// and have passed CheckCardImageContent. The container is not copied; it stays in the image
// buffer.
void CopySectionsIn(const CardSaveImage& image) {
    CopyIn(g_ScriptFlags.bytes.data(), image.scriptFlags);
    CopyIn(g_SaveBlock.learnedActions.data(), image.learnedActions);
    CopyIn(g_MapProgressBitmap.data(), {image.visits.data(), 64});
    CopyIn(&g_VisitedRoomBitmap, {image.visits.data() + 64, 8});
    CopyIn(&g_OptionSettings, image.settings);
    CopyIn(&g_SaveBlockPlayer, image.player);
    CopyIn(&g_Inventory, image.inventory);
    CopyIn(&g_InventoryOrder, image.inventoryOrder);
    CopyIn(&g_SaveBlockPlacement, image.placement);
    CopyIn(&g_ScoreRecord, image.score);
    g_RoomCache.current = int32_t(image.roomCacheSlot);
    CopyIn(g_RoomCache.slots.data(), image.roomCache);
    CopyIn(&g_Arts, image.arts);
}

void WriteChecks(uint8_t* bytes) {
    CardSaveImage& image = *AsImage(bytes);
    image.summary.checks[0] = CardBlockCheck(bytes);
    // Block 1 holds the whole check array, so its own check comes last, after the other 91 bytes
    // are final. With checks[1] zeroed first, storing the XOR of block 1 there makes that block
    // XOR to 0, which is what the readers test.
    for (int32_t b = 2; b < kCardImageBlocks; ++b) image.summary.checks[size_t(b)] = CardBlockCheck(bytes + 256 * b);
    image.summary.checks[1] = 0;
    image.summary.checks[1] = CardBlockCheck(bytes + 256);
}

// Both counters stop at 9999 rather than wrapping. A clear save counts toward the cumulative total
// but restarts the current game's count at 0.
void UpdateCounters(OptionSettings& s, bool clearGame) {
    if (s.cumulativeSaves < 9999) ++s.cumulativeSaves;
    if (clearGame) s.currentGameSaves = 0;
    else if (s.currentGameSaves < 9999) ++s.currentGameSaves;
}

// Takes the highest generation among slots whose identity reads 3 or more and adds one: 4, 9 and 7
// give 10. With no such slot, or no table, numbering starts at 1.
uint32_t NextGeneration() {
    const CardSlotSummary* table = CardSummaryTable();
    uint32_t best = 0;
    bool any = false;
    for (int32_t i = 0; table != nullptr && i < 5; ++i)
        if (table[i].identity >= 3 && (!any || table[i].generation > best)) {
            best = table[i].generation;
            any = true;
        }
    return any ? best + 1 : 1;
}

uint8_t* IconFile() { return g_SaveScreenResources.iconFile; }

void CopyIcon(CardSaveImage& image, int32_t i) {
    // With no icon file or an index outside 0 to 5, the icon fields keep the zeros FinishImage put
    // there. Palettes are 32 bytes apart and frames 128, so icon 2 has its palette at 1088 and its
    // frame at 1504.
    if (IconFile() == nullptr || i < 0 || i > 5) return;
    std::memcpy(image.iconPalette.data(), IconFile() + 1024 + 32 * i, 32);
    std::memcpy(image.iconFrame.data(), IconFile() + 1248 + 128 * i, 128);
}

// Writes a whole image in a fixed order: title and icon, campaign identity, summary, sections,
// container, checks, then scrambling. The settings must be updated before CopySectionsOut, so that
// the saved settings carry the same identity, key, generation and counts as the summary;
// FindMatchingCardSlot relies on that match.
void FinishImage(uint8_t* bytes, int32_t fileIndex, bool clearGame) {
    CardSaveImage& image = *AsImage(bytes);
    OptionSettings& s = g_OptionSettings;
    std::memset(bytes + 4, 0, kCardImageBytes - 4);
    image.header = kCardHeaderWord;
    FillTitle(image, fileIndex);
    CopyIcon(image, fileIndex);
    uint8_t* readHalf = CardReadImage();
    if (s.campaignIdentity == 0) {
        uint32_t id = clearGame ? g_CardLayer.seed : NextQuickRandomBits(32);
        // Identities 0, 1 and 2 have their own meaning in a slot summary, so a drawn value below 3
        // is replaced by the fixed one.
        if (id < 3) id = kCardFixedIdentity;
        s.campaignIdentity = id;
        if (clearGame) {
            // The identity was taken from the seed without stepping it. This step keeps the
            // scramble key drawn below from being that same number.
            AdvanceScrambleSeed(0);
            if (readHalf != nullptr) AsImage(readHalf)->container.fill(0);
        } else if ((g_OptionSettings.optionFlags & 0x04) == 0 && readHalf != nullptr) {
            AsImage(readHalf)->container.fill(0);  // a new campaign starts with an empty container
        }
    }
    // The returned state is the key, and the generator has moved one step past it. The scrambling
    // loop at the end must continue from there, because descrambling multiplies the key once
    // before its first byte. Another draw from the same generator in between would make the image
    // unreadable.
    const uint32_t seed = clearGame ? AdvanceScrambleSeed(32) : NextQuickRandomBits(32);
    s.sourceSaveKey = seed;
    image.summary.seed = seed;
    image.summary.identity = int32_t(s.campaignIdentity);
    s.sourceSaveGeneration = NextGeneration();
    image.summary.generation = s.sourceSaveGeneration;
    UpdateCounters(s, clearGame);
    image.summary.cumulativeSaves = s.cumulativeSaves;
    image.summary.currentGameSaves = s.currentGameSaves;
    image.summary.formatTag = kCardFormatTag;
    image.summary.playClock = {g_PlayTime.frames, g_PlayTime.seconds, g_PlayTime.minutes, g_PlayTime.hours};
    std::memcpy(&image.summary.snapshotWord0, reinterpret_cast<const uint8_t*>(&g_SaveBlockPlayer) + 4, 4);
    std::memcpy(&image.summary.snapshotWord1, reinterpret_cast<const uint8_t*>(&g_SaveBlockPlayer) + 8, 4);
    image.summary.firstScriptFlag = g_ScriptFlags.bytes[0];
    image.summary.gameStateByte = clearGame ? uint8_t('0') : g_ScriptFlags.bytes[1];
    image.summary.combatByte = 0;
    if (clearGame && readHalf != nullptr)
        std::memset(AsImage(readHalf)->container.data() + 14336, 0, 256);
    CopySectionsOut(image);
    // The container has no global of its own: it lives in the read half, so whatever was last read
    // or cleared there goes into the new save. Without a read half it stays zero.
    if (readHalf != nullptr) image.container = AsImage(readHalf)->container;
    // The checks cover the plain bytes, so they are written before scrambling, and readers must
    // descramble before they test them. Only the bytes up to the seed word, which ends at offset
    // 387, stay plain.
    WriteChecks(bytes);
    uint8_t* body = bytes + kCardScrambleStart;
    for (size_t i = 0; i < kCardImageBytes - kCardScrambleStart; ++i)
        body[i] = uint8_t(body[i] + (clearGame ? AdvanceScrambleSeed(8) : NextQuickRandomBits(8)));
}

// The item rules and order rows of a loaded save, the room cache slot and the
// player's stats against their limits.
Core::Status CheckCardImageContent(const CardSaveImage& image) {
    auto body = std::make_unique<SaveStateBody>();
    std::memset(body.get(), 0, sizeof *body);
    std::memcpy(&body->inventory, image.inventory.data(), sizeof body->inventory);
    std::memcpy(&body->inventoryOrder, image.inventoryOrder.data(), sizeof body->inventoryOrder);
    std::memcpy(&body->tavrek, image.player.data(), sizeof body->tavrek);
    ItemCategoryTable bounds{};
    std::copy(std::begin(g_ItemIdBounds), std::end(g_ItemIdBounds), bounds.begin());
    if (Core::Status items = ValidateInventoryModel(*body, bounds); !items) return items;
    // The slot becomes the current index into a cache of four entries when the image is applied,
    // so 4 and above are refused.
    if (image.roomCacheSlot >= 4) return Core::MakeError("room cache slot out of range");
    // The room cache as a loaded save's: cursors, recency, identities and actor references.
    std::memcpy(body->roomCache.data(), image.roomCache.data(), sizeof body->roomCache);
    const Content::ContentStore* store = Content::InstalledContentStore();
    for (size_t e = 0; e < body->roomCache.size(); ++e) {
        const RoomCacheEntry& entry = body->roomCache[e];
        if (entry.nextSlot > 7 || entry.recency > 4) return Core::MakeError("invalid room-cache cursor or recency");
        // Recency 0 marks an inactive entry: it must name no actors, and its zone and map are not
        // looked at. A cache with no active entry therefore passes even when no content store is
        // open.
        if (entry.recency == 0) {
            for (const RoomCacheActor& a : entry.actors)
                if (a.spawnSlot != 0) return Core::MakeError("inactive room cache contains actor references");
            continue;
        }
        for (size_t earlier = 0; earlier < e; ++earlier) {
            const RoomCacheEntry& other = body->roomCache[earlier];
            if (other.recency != 0 && other.zone == entry.zone && other.map == entry.map)
                return Core::MakeError("duplicate active room-cache identity");
        }
        if (store == nullptr) return Core::MakeError("extracted content is not open");
        Core::Result<RoomContent> room = LoadRoomContentForResume(*store, entry.zone, entry.map);
        if (!room) return Core::MakeError("room cache: " + room.ErrorText());
        std::bitset<256> used;
        // Spawn slots count from 1, with 0 for an unused actor place. With 12 placements, slots 1
        // to 12 are accepted, each once per room, and the actor's tile must lie inside the room's
        // collision grid.
        for (const RoomCacheActor& a : entry.actors) {
            if (a.spawnSlot == 0) continue;
            if (a.spawnSlot > room->placementCount || used.test(a.spawnSlot) || a.tileX >= room->collisionWidth ||
                a.tileZ >= room->collisionHeight)
                return Core::MakeError("room cache contains an invalid actor reference");
            used.set(a.spawnSlot);
        }
    }
    const SavedPlayer& p = body->tavrek;
    // The player must be alive, with hp from 1 to the maximum. MP is compared unsigned, so an mp
    // of -1 becomes 65535 and fails against a maximum such as 50. Limbs may be at 0 hp, but a limb
    // maximum of 0x8000 or more reads as negative and is refused.
    if (p.maximumHp < 1 || p.hp < 1 || p.hp > p.maximumHp || p.maximumMp < 0 || uint16_t(p.mp) > uint16_t(p.maximumMp))
        return Core::MakeError("invalid Tavrek HP/MP");
    for (const SavedLimb& limb : p.limbs)
        if (int16_t(limb.maximumHp) < 0 || limb.hp > limb.maximumHp) return Core::MakeError("invalid Tavrek limb HP");
    return {};
}

// Returns 0 for a valid image and 1 for a refused one; with apply at 0 no global changes. The
// bytes are descrambled in place, so a second call on the same buffer would subtract the key
// stream twice. Reload the image before verifying it again.
int32_t VerifyImage(uint8_t* bytes, int32_t apply, int32_t blocks) {
    CardSaveImage& image = *AsImage(bytes);
    DescrambleCardImage(image.summary.seed, bytes + kCardScrambleStart, kCardImageBytes - kCardScrambleStart);
    // Applying tests 32 blocks whatever the caller passed. Those 8,192 bytes are all that a
    // built-in image load reads, and they cover each section that CopySectionsIn copies, the last
    // of which ends at 7,648.
    if (CheckCardImageBlocks(bytes, apply != 0 ? 32 : blocks) != 0) return 1;
    // The XOR checks alone accept an all-zero image: a zero seed leaves the bytes unchanged and
    // each block XORs to 0. The tag is what turns such a buffer away.
    if (image.summary.formatTag != kCardFormatTag) return 1;
    if (apply == 0) return 0;
    // The sections are outside data: they pass the same checks as a loaded save first.
    Core::Status content = CheckCardImageContent(image);
    if (!content) {
        Core::LogFormat(Core::LogLevel::Error, "save", "Card save image refused: {}", content.ErrorText());
        return 1;
    }
    CopySectionsIn(image);
    const auto& c = image.summary.playClock;
    g_PlayTime = PlayTimeClock{c[0], c[1], c[2], c[3]};
    MarkGameLoaded();
    // The sound mode comes from the settings just copied in, so this has to follow CopySectionsIn.
    Audio::SetMonoSound(g_OptionSettings.monoSound != 0 ? 1 : 0);
    return 0;
}

CardSlotSummary* SummaryAt(int32_t index) {
    CardSlotSummary* t = CardSummaryTable();
    return t != nullptr && index >= 0 && index < 5 ? &t[index] : nullptr;
}

}  // namespace

uint8_t* CardBuildImage() {
    return g_SaveScreenResources.buffer != nullptr ? g_SaveScreenResources.buffer + kCardBuildOffset : nullptr;
}
uint8_t* CardReadImage() {
    return g_SaveScreenResources.buffer != nullptr ? g_SaveScreenResources.buffer + kCardReadOffset : nullptr;
}
CardSlotSummary* CardSummaryTable() { return reinterpret_cast<CardSlotSummary*>(g_SaveScreenResources.summaries); }

CardFileName MakeCardSaveFileName(int32_t portFlag, int32_t slot) {
    CardFileName n{};
    // The copy includes the terminating zero. Character 2 selects the port and character 20 the
    // slot, which is clamped to 1 to 5, so slot 9 yields the name of slot 5. A working copy has A
    // to E in that last place.
    std::memcpy(n.text.data(), kNameTemplate, sizeof kNameTemplate);
    n.text[2] = portFlag != 0 ? '1' : '0';
    n.text[20] = char('0' + std::clamp(slot, 1, 5));
    return n;
}

CardFileName MakeCardWorkingFileName(int32_t portFlag, int32_t slot) {
    CardFileName n = MakeCardSaveFileName(portFlag, slot);
    n.text[20] = char('A' + std::clamp(slot, 1, 5) - 1);
    return n;
}

int32_t MatchCardFileName(const char* name) {
    // A directory entry's name is the part after the port prefix.
    if (name == nullptr) return 0;
    const char* expected = kNameTemplate + 5;
    // Stops at the first difference, so a shorter name ends the loop at its terminator and is not
    // read further. After the 15 shared characters, '3' gives 3 and 'C' gives -3.
    for (int32_t i = 0; i < 15; ++i)
        if (name[i] != expected[i]) return 0;
    const char c = name[15];
    if (c >= '1' && c <= '5') return c - '0';
    if (c >= 'A' && c <= 'E') return -(c - 'A' + 1);
    return 0;
}

uint8_t CardBlockCheck(const uint8_t* block) {
    uint8_t x = 0;
    for (int32_t i = 0; i < 256; ++i) x ^= block[i];
    return x;
}

int32_t CheckCardImageBlocks(const uint8_t* bytes, int32_t blocks) {
    // Blocks 0 and 1 are tested even when fewer are asked for, since block 1 holds the check bytes
    // that the other blocks are compared with.
    blocks = std::clamp(blocks, 2, kCardImageBlocks);
    const auto& checks = reinterpret_cast<const CardSaveImage*>(bytes)->summary.checks;
    // Block 0 holds no check byte of its own; block 1 holds every check byte and XORs to 0.
    if (CardBlockCheck(bytes) != checks[0]) return 1;
    if (CardBlockCheck(bytes + 256) != 0) return 1;
    for (int32_t b = 2; b < blocks; ++b)
        if (CardBlockCheck(bytes + 256 * b) != checks[size_t(b)]) return 1;
    return 0;
}

// The seed is multiplied before each use and its top byte is added modulo 256. Seed 1 adds 0 to
// the first byte and 23 to the second, turning 250 into 17; DescrambleCardImage subtracts the same
// stream to get 250 back.
void ScrambleCardImage(uint32_t seed, uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        seed *= kCardSeedMultiplier;
        bytes[i] = uint8_t(bytes[i] + (seed >> 24));
    }
}

void DescrambleCardImage(uint32_t seed, uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        seed *= kCardSeedMultiplier;
        bytes[i] = uint8_t(bytes[i] - (seed >> 24));
    }
}

// The slot is in the low three bits and the port flag starts at bit 12, so 0x1003 is slot 3 on the
// second port. Only blocks 0 and 1 are read, into the start of the read half, which leaves the
// container there alone. After three failed tries the summary is cleared and the slot looks empty.
int32_t ReadCardSlotHeader(int32_t portAndSlot, int32_t) {
    const int32_t slot = portAndSlot & 7;
    CardSlotSummary* entry = SummaryAt(slot - 1);
    uint8_t* read = CardReadImage();
    if (entry == nullptr || read == nullptr) return 1;
    const CardFileName name = MakeCardSaveFileName(portAndSlot >> 12, slot);
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        const int32_t fd = Core::LegacyApi_open(name.text.data(), 1);
        if (fd == -1) continue;
        const int32_t got = Core::LegacyApi_read(fd, read, 512);
        Core::LegacyApi_close(fd);
        if (got != 512) continue;
        // Each attempt reads the file afresh, so the bytes are scrambled again by the time they
        // get here.
        DescrambleCardImage(AsImage(read)->summary.seed, read + kCardScrambleStart, 512 - kCardScrambleStart);
        if (CardBlockCheck(read) != AsImage(read)->summary.checks[0] || CardBlockCheck(read + 256) != 0) continue;
        std::memcpy(entry, read + 384, sizeof *entry);
        return 0;
    }
    *entry = CardSlotSummary{};
    return 1;
}

// Rebuilds the five slot summaries from the card's directory. Names are gathered before anything
// is erased, so erasing cannot disturb the listing. Returns 1 when there is no table or an erase
// fails; in the second case the summaries have already been cleared.
int32_t ScanCardDirectory(int32_t port, int32_t copy) {
    CardSlotSummary* table = CardSummaryTable();
    if (table == nullptr) return 1;
    struct Entry {
        char name[20];
        uint32_t size;
    };
    std::array<Entry, kDirectoryEntries> entries{};
    int32_t count = 0;
    const char* pattern = port == 2 ? "bu10:*" : "bu00:*";
    void* e = Core::LegacyApi_firstfile(pattern, entries.data());
    while (e != nullptr && count < kDirectoryEntries) {
        ++count;
        if (count < kDirectoryEntries) e = Core::LegacyApi_nextfile(&entries[size_t(count)]);
    }
    g_CardLayer.directoryCount = count;
    std::memset(table, 0, 5 * sizeof(CardSlotSummary));
    std::array<bool, 6> saveListed{}, workListed{}, cleaned{};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = MatchCardFileName(entries[size_t(i)].name);
        if (m > 0) saveListed[size_t(m)] = true;
        if (m < 0) workListed[size_t(-m)] = true;
    }
    for (int32_t s = 1; s <= 5; ++s) {
        // When a slot has both files, the finished save wins and the working copy is erased. A
        // working copy on its own stays and marks its slot as interrupted, identity 2.
        if (!saveListed[size_t(s)] || !workListed[size_t(s)]) continue;
        const CardFileName work = MakeCardWorkingFileName(port == 2, s);
        if (Core::LegacyApi_erase(work.text.data()) == 0) return 1;
        cleaned[size_t(s)] = true;
    }
    int32_t freeBlocks = 15;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = MatchCardFileName(entries[size_t(i)].name);
        if (m < 0 && cleaned[size_t(-m)]) continue;
        if (m < 0) {
            table[-m - 1] = CardSlotSummary{};
            table[-m - 1].identity = 2;
        } else if (m > 0 && ReadCardSlotHeader(((port == 2 ? 1 : 0) << 12) | m, copy) != 0) {
            continue;
        }
        // File sizes round up to 8,192-byte blocks, so a 23,552-byte image takes 3. The sum is
        // done in 64 bits so that a huge size cannot wrap. With one save listed, 12 blocks remain
        // and up to four empty slots are marked as having room.
        freeBlocks -= int32_t((uint64_t{entries[size_t(i)].size} + 8191) / 8192);
    }
    if (freeBlocks >= 3) {
        int32_t marks = freeBlocks / 3;
        for (int32_t s = 0; s < 5 && marks > 0; ++s)
            if (table[s].identity == 0) {
                table[s].identity = 1;
                --marks;
            }
    }
    return 0;
}

// Returns an index from 0, and also 0 when no save exists, so the result alone does not prove
// there is one. Equal generations keep the lower slot. FindMatchingCardSlot differs: it counts
// from 1 and uses 0 for no match.
int32_t FindNewestCardSlot() {
    const CardSlotSummary* t = CardSummaryTable();
    int32_t best = -1;
    for (int32_t i = 0; t != nullptr && i < 5; ++i)
        if (t[i].identity > 2 && (best < 0 || t[i].generation > t[best].generation)) best = i;
    return best < 0 ? 0 : best;
}

int32_t FindMatchingCardSlot() {
    const CardSlotSummary* t = CardSummaryTable();
    const OptionSettings& s = g_OptionSettings;
    for (int32_t i = 0; t != nullptr && i < 5; ++i)
        if (t[i].identity >= 3 && uint32_t(t[i].identity) == s.campaignIdentity && t[i].seed == s.sourceSaveKey &&
            t[i].cumulativeSaves == s.cumulativeSaves && t[i].generation == s.sourceSaveGeneration)
            return i + 1;
    return 0;
}

// A nonzero port arms the poll: port 1 is stored as 0 and port 2 as 16. With port 0 it probes, and
// after an accepted probe waits 65 polls before the next. The probe count survives the waits, so
// the fourth probe turn answers 2 and polling always ends.
int32_t PollCardStatus(int32_t port, int32_t copy) {
    CardCopyState& c = g_CardLayer.copies[size_t(copy != 0)];
    if (port != 0) {
        c.port = (port - 1) * 16;
        c.statusState = 0;
        c.probeCount = 0;
        return 0;
    }
    if (c.statusState == 0) {
        if (++c.probeCount > 3) return 2;
        if (Core::_card_info(c.port) != 0) {
            c.statusState = 1;
            c.waitCount = 1;
        }
        return 0;
    }
    if (c.waitCount++ >= 65) c.statusState = 0;
    return 0;
}

int32_t CreateCardFile(int32_t port, int32_t slot) {
    const CardFileName name = MakeCardSaveFileName(port == 2, slot);
    // The result is ignored because the file may not exist yet. Opening and closing then leaves a
    // new file with no image data written by this function.
    Core::LegacyApi_erase(name.text.data());
    const int32_t fd = Core::LegacyApi_open(name.text.data(), 0x30200);
    if (fd == -1) return -1;
    Core::LegacyApi_close(fd);
    return 0;
}

void BuildCardSaveImage(int32_t fileIndex) {
    // Runs before FinishImage, which copies the globals as it finds them.
    CollectSaveState();
    if (uint8_t* image = CardBuildImage()) FinishImage(image, fileIndex, false);
}

void BuildClearCardSaveImage(int32_t fileIndex) {
    uint8_t* image = CardBuildImage();
    // Leaves before the resets below, which change the live game's globals and not just the image.
    // FinishImage must come after them, since it reads the clock, flags, player and map progress
    // from those globals.
    if (image == nullptr) return;
    g_PlayTime = PlayTimeClock{};
    g_ScriptFlags.bytes[1] &= uint8_t(~0x20);
    g_ScriptFlags.bytes[0] = (g_OptionSettings.optionFlags & 0x08) == 0 ? 1 : 0;
    g_SaveBlockPlayer = SaveBlockPlayer{};
    std::memset(g_MapProgressBitmap.data(), 0, 64);
    FinishImage(image, fileIndex, true);
}

// The start word packs the request: low three bits slot, bit 3 working copy, bit 8 a short
// 8,192-byte read, bit 12 up the port flag. So 0x110B asks for a short read of slot 3's working
// copy on the second port. The answer is 0 both while trying and when finished; readDone tells
// them apart.
int32_t PollCardImageRead(int32_t start, int32_t copy) {
    CardCopyState& c = g_CardLayer.copies[size_t(copy != 0)];
    if (start != 0) {
        c.readStart = start;
        c.readAttempts = 0;
        c.readDone = 0;
        c.progress = 80;
        return 0;
    }
    if (c.readDone != 0) return 0;
    uint8_t* read = CardReadImage();
    if (read == nullptr) return -1;
    std::memset(read, 0, kCardImageBytes);
    const int32_t file = c.readStart & 0xF, slot = file & 7;
    const CardFileName name = (file & 8) != 0 ? MakeCardWorkingFileName(c.readStart >> 12, slot)
                                              : MakeCardSaveFileName(c.readStart >> 12, slot);
    const int32_t bytes = (c.readStart & 0x100) != 0 ? 8192 : int32_t(kCardImageBytes);
    const int32_t fd = Core::LegacyApi_open(name.text.data(), 0x8001);
    if (fd != -1) {
        const int32_t got = Core::LegacyApi_read(fd, read, bytes);
        if (got != -1) {
            c.readDone = 1;
            return 0;
        }
        Core::LegacyApi_close(fd);
    }
    return ++c.readAttempts >= 3 ? -1 : 0;
}

// State 0 renames the save to its working name, state 1 writes the image under that name, and
// state 2 means it is written. A slot already marked interrupted has only the working file, so it
// starts at state 1. A stop during the write leaves a file that the next scan reports as
// interrupted.
int32_t PollCardImageCommit(int32_t start, int32_t copy) {
    CardCopyState& c = g_CardLayer.copies[size_t(copy != 0)];
    if (start != 0) {
        c.commitStart = start;
        c.commitFailures = 0;
        c.progress = 80;
        const CardSlotSummary* s = SummaryAt((start & 7) - 1);
        c.commitState = s != nullptr && s->identity == 2 ? 1 : 0;
        return 0;
    }
    const int32_t portFlag = c.commitStart >> 12, slot = c.commitStart & 7;
    const CardFileName save = MakeCardSaveFileName(portFlag, slot), work = MakeCardWorkingFileName(portFlag, slot);
    if (c.commitState == 0) {
        if (Core::LegacyApi_rename(save.text.data(), work.text.data()) != 0) {
            c.commitState = 1;
            c.commitFailures = 0;
        } else {
            ++c.commitFailures;
        }
    } else if (c.commitState == 1) {
        const int32_t fd = Core::LegacyApi_open(work.text.data(), 0x8002);
        const uint8_t* image = CardBuildImage();
        if (fd != -1 && image != nullptr && Core::LegacyApi_write(fd, image, int32_t(kCardImageBytes)) != -1)
            c.commitState = 2;
        else
            c.commitFailures += 16;
    }
    // One counter serves two limits: a failed rename adds 1 and a failed write adds 16, so it
    // gives up after 48 renames or 3 writes.
    return c.commitFailures / 16 >= 3 ? -1 : 0;
}

int32_t VerifyCardSaveImage(int32_t apply, int32_t blocks) {
    uint8_t* read = CardReadImage();
    return read != nullptr ? VerifyImage(read, apply, blocks) : 1;
}

int32_t LoadCardSaveImage(int32_t kind) {
    CardLayerState& l = g_CardLayer;
    if (kind == 1 || kind == 2) {
        // The block is full size although only 8,192 bytes are read, because VerifyImage
        // descrambles the whole image length. It must stay allocated until the load slot reports
        // done, as the load writes into it.
        l.builtInBuffer = static_cast<uint8_t*>(GameHeapAllocTop(kCardImageBytes));
        if (l.builtInBuffer == nullptr) {
            Core::LogFormatPlain(Core::LogLevel::Error, "save", "Built-in save image: no heap block");
            l.builtInResult = -1;
            return -1;
        }
        std::memset(l.builtInBuffer, 0, kCardImageBytes);
        FileLoadSlot* slot = ClaimFileLoadSlot({kBuiltInImageSectors[kind - 1], 8192});
        QueueFileLoad(slot, l.builtInBuffer);
        l.builtInSlot = slot;
        l.builtInResult = 0;
        return 0;
    }
    if (l.builtInBuffer == nullptr) return l.builtInResult != 0 ? l.builtInResult : -1;
    auto* slot = static_cast<FileLoadSlot*>(l.builtInSlot);
    if (slot != nullptr && slot->state != kFileLoadDone) return 0;
    if (slot != nullptr) ReleaseFileLoadSlot(slot);
    l.builtInSlot = nullptr;
    // VerifyImage replaces the play clock with the image's own. Putting the old value back lets
    // the running play time carry on through a built-in continue.
    const PlayTimeClock kept = g_PlayTime;
    const int32_t verified = VerifyImage(l.builtInBuffer, 1, 32);
    g_PlayTime = kept;
    GameHeapFreeTop(l.builtInBuffer);
    l.builtInBuffer = nullptr;
    if (verified != 0) {
        // A continue that fails its checks was never applied: the caller goes to the title.
        Core::LogFormatPlain(Core::LogLevel::Error, "save", "Built-in save image failed its checks");
        return -1;
    }
    return 1;
}

int32_t FindAnyCardSave() {
    for (int32_t port = 1; port <= 2; ++port) {
        PollCardStatus(port, 1);
        int32_t answer = 0;
        // Blocks until the poll gives an answer other than 0; the limited number of probes is what
        // ends this loop.
        while ((answer = PollCardStatus(0, 1)) == 0) {
        }
        if (answer == 1) {
            char name[32];
            std::memcpy(name, kNameTemplate, sizeof kNameTemplate);
            name[2] = port == 2 ? '1' : '0';
            name[20] = '?';
            char entry[48];
            if (Core::LegacyApi_firstfile(name, entry) != nullptr) return 1;
        }
    }
    return 0;
}

uint32_t AdvanceScrambleSeed(int32_t bits) {
    const uint32_t state = g_CardLayer.seed;
    g_CardLayer.seed = state * kCardSeedMultiplier;
    // Returns the top bits of the state before the step: 8 bits of 0x2C6B5E13 give 0x2C. Counts of
    // 0 or less and 32 or more return the whole state, which also avoids a shift by 32, undefined
    // for a 32-bit value.
    return bits <= 0 || bits >= 32 ? state : state >> (32 - bits);
}

void ResetScrambleSeed() { g_CardLayer.seed = kCardSeedStart; }

void ResetCardImagesState() {
    // The slot goes back first, because the assignment below drops the only pointer to it kept
    // here.
    if (g_CardLayer.builtInSlot != nullptr) ReleaseFileLoadSlot(static_cast<FileLoadSlot*>(g_CardLayer.builtInSlot));
    g_CardLayer = CardLayerState{kCardSeedStart, {}, {}, {}, 0, nullptr, nullptr, 0};
}

}  // namespace OV::Game::Save
