/*
 * Stages a test encounter and carries its session through start, set-up and end, all over the
 * shared g_CombatLab flags. SpawnEncounter checks a request, encodes its enemies and only then
 * fills g_StagedEncounter and g_LabPlacementBuffer and sets ready, which BeginCombatLabSession
 * needs. StageCombatLabEncounter turns the staged request into a new game, in a fixed order:
 * reset, weapon, profile, story state, random seed. FinishCombatLabSession drops the flags, so
 * another session needs another staging. Checks report through Core::Status, while the session
 * steps log and return false.
 */
#include "game/trace/CombatLabSession.h"

#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/EquipAssembly.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"
#include "game/field/Actors.h"
#include "game/menu/AbilityScreens.h"
#include "game/screens/ScoreRecords.h"
#include "game/screens/TitleScreen.h"
#include "game/script/EventScript.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/EncounterBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::Game {

uint16_t g_EncounterItemListA[58] = {};
uint16_t g_EncounterItemListB[58] = {};

namespace {

// The position is the profile number that ApplyEncounterProfile branches on, so a name may not
// move without its case there.
constexpr std::array<std::string_view, kEncounterProfileCount> kProfileNames = {
    "prologue", "post-prologue", "post-minotaur", "all-items-a", "all-items-b", "all-spells", "all-abilities",
    "all-break-arts"};
// The position is the weapon choice: 0 keeps the new game's weapon, 10 takes every weapon off, and
// 1 to 9 are read from a zone file by ChooseEncounterWeapon.
constexpr std::array<std::string_view, kEncounterWeaponCount> kWeaponNames = {
    "default", "dagger", "sword", "greatsword", "axe-mace", "greataxe", "staff", "heavy-mace", "polearm", "crossbow",
    "bare-hands"};

// An absent value passes because it means no change. The upper limit also keeps the later casts to
// int16_t free of loss.
bool InStatRange(const std::optional<int32_t>& v) { return !v || (*v >= 1 && *v <= 999); }

}  // namespace

std::string_view EncounterProfileName(uint32_t index) { return index < kProfileNames.size() ? kProfileNames[index] : ""; }
std::string_view EncounterWeaponName(uint32_t index) { return index < kWeaponNames.size() ? kWeaponNames[index] : ""; }

// The exchange gives back the old value, so false tells a caller that its request was the first.
// The flag stays set until SpawnEncounter clears it for the next encounter.
bool RequestEncounterAbort() { return g_EncounterAbortRequested.exchange(true); }

// All five values are tested before one is written, so a bad value leaves the player as he was.
// With no value set the call succeeds even without an actor in slot 0. HP and MP set the current
// and maximum value together, so the player starts full, and the other three set base and current
// alike.
Core::Status ApplyEncounterStatOverrides(const EncounterStatOverrides& overrides) {
    bool any = false;
    for (const auto& v : overrides.values) {
        if (!InStatRange(v)) return Core::MakeError("Tavrek stat overrides must be in 1..999");
        any = any || v.has_value();
    }
    if (!any) return {};
    ActorStats* stats = GetActorStats(0);
    if (stats == nullptr) return Core::MakeError("Tavrek is unavailable for encounter stat setup");
    const auto& v = overrides.values;
    if (v[kStatHp]) stats->hp = stats->maximumHp = static_cast<int16_t>(*v[kStatHp]);
    if (v[kStatMp]) stats->mp = stats->maximumMp = static_cast<int16_t>(*v[kStatMp]);
    const auto set = [](ActorStatPair& pair, const std::optional<int32_t>& value) {
        if (value) pair.base = pair.current = static_cast<int16_t>(*value);
    };
    set(stats->strength, v[kStatStrength]);
    set(stats->intelligence, v[kStatIntelligence]);
    set(stats->agility, v[kStatAgility]);
    Core::LogFormat(Core::LogLevel::Info, "encounter.stats", "starting HP={}/{} MP={}/{} STR={} INT={} AGI={}",
                    stats->hp, stats->maximumHp, stats->mp, stats->maximumMp, stats->strength.current,
                    stats->intelligence.current, stats->agility.current);
    return {};
}


// ---- staging ------------------------------------------------------------------------

namespace {

// Used as the flag number in DeclareStoryState, not as the progress itself, which comes from the
// request.
constexpr int32_t kStoryProgressValue = 130;
constexpr uint32_t kExternalEventBytes = 6144;
// Event n must start at this sector plus 3n, so event 12 is accepted only at sector 110036.
constexpr uint32_t kExternalEventSectorBase = 110000;
// The room file's table that room entry installs as the room-local event table.
constexpr uint32_t kRoomLocalTableHeaderOffset = 24;

// The pointer aims into the caller's vector and lasts only as long as that is left unchanged. If a
// zone is listed twice, the first catalogue is taken.
const EncounterCatalog* CatalogOfZone(const std::vector<EncounterCatalog>& catalogs, uint32_t zone) {
    for (const EncounterCatalog& c : catalogs)
        if (c.zone == zone) return &c;
    return nullptr;
}

// Whether the room's file has room-local event e (an entry that is not 0).
Core::Status CheckRoomLocalEvent(const EncounterRequest& r, const EncounterCatalog& catalog) {
    // Built up front because three failures share it: no room file, a file shorter than its
    // header, and an entry that is out of range or 0. A failed read reports its own text instead.
    const std::string missing = fmt::format("Room {}/{} has no local event {}", r.zone, r.room, r.roomLocalEvent);
    const auto room = std::find_if(catalog.rooms.begin(), catalog.rooms.end(),
                                   [&](const EncounterRoomEntry& e) { return e.room == r.room; });
    const Content::ContentStore* store = Content::InstalledContentStore();
    const Content::ContentEntry* file =
        room != catalog.rooms.end() && store != nullptr ? store->FindByPath(room->path) : nullptr;
    if (file == nullptr) return Core::MakeError(missing);
    auto bytes = store->ReadFile(*file);
    if (!bytes) return Core::MakeError(bytes.ErrorText());
    const std::vector<uint8_t>& f = bytes.Value();
    if (f.size() < kEncounterRoomHeaderBytes) return Core::MakeError(missing);
    uint32_t offset = 0, length = 0;
    std::memcpy(&offset, f.data() + kRoomLocalTableHeaderOffset, 4);
    std::memcpy(&length, f.data() + kRoomLocalTableHeaderOffset + 4, 4);
    // Entries are 16 bits wide: event 3 sits 6 bytes into the table, which must then be at least 8
    // bytes long. The 64-bit sum keeps a huge offset in the file from wrapping round to a small
    // one.
    const uint64_t entry = uint64_t{offset} + 2 * uint64_t{r.roomLocalEvent};
    // The two range tests must stay ahead of the byte read, since || stops at the first that
    // holds.
    if (uint64_t{length} < 2 * uint64_t{r.roomLocalEvent} + 2 || entry + 2 > f.size() ||
        (f[entry] | f[entry + 1] << 8) == 0)
        return Core::MakeError(missing);
    return {};
}

// Event 7 is looked up as EVENT/0007.EVT and must match in form, size and sector, not just in
// path. The file is then read once and its bytes dropped, so an unreadable event fails at staging
// and not in the running session.
Core::Status CheckExternalEvent(uint32_t number) {
    const std::string path = fmt::format("EVENT/{:04}.EVT", number);
    const Content::ContentStore* store = Content::InstalledContentStore();
    const Content::ContentEntry* e = store != nullptr ? store->FindByPath(path) : nullptr;
    if (e == nullptr || e->form != "raw" || e->size != kExternalEventBytes ||
        e->sector != kExternalEventSectorBase + 3 * number)
        return Core::MakeError("External event is unavailable or has an invalid original disc layout: " + path);
    if (auto bytes = store->ReadFile(*e); !bytes) return Core::MakeError(bytes.ErrorText());
    return {};
}

}  // namespace

// Whatever can be refused is worked out on locals first, and the shared request and placement
// buffer are written at the end. A refused request therefore leaves both as they were.
Core::Status SpawnEncounter(const EncounterRequest& request, const std::vector<EncounterCatalog>& catalogs) {
    CombatLabState& lab = g_CombatLab;
    if (lab.active) return Core::MakeError("an encounter is already active");
    // Cleared ahead of the checks, so after a refused request BeginCombatLabSession cannot start
    // the encounter staged before it.
    lab.ready = false;
    const EncounterCatalog* catalog = CatalogOfZone(catalogs, request.zone);
    if (catalog == nullptr) return Core::MakeError("zone does not match catalog");
    std::vector<uint32_t> slots;
    // Fills slots with one entry for each placement, in request order, which the encoding loop
    // reads as slots[i]. An unknown room leaves slots empty, but then the error list is not empty
    // and the loop is not reached.
    std::vector<std::string> errors = ValidateEncounterPolicy(request, *catalog, &slots);
    // Guards the fixed table below, which has kLabMaxPlacements rows.
    if (errors.empty() && request.placements.size() > kLabMaxPlacements) errors.push_back("enemy actor slots exhausted");
    // This check reads the room file, so it waits until the request has passed the checks that
    // need only the catalogue.
    if (errors.empty() && request.hasRoomLocalEvent) {
        if (Core::Status s = CheckRoomLocalEvent(request, *catalog); !s) errors.push_back(s.ErrorText());
    }
    if (!errors.empty()) {
        std::string text;
        for (const std::string& e : errors) text += (text.empty() ? "" : "; ") + e;
        return Core::MakeError(text);
    }
    if (request.hasExternalEvent) {
        if (Core::Status s = CheckExternalEvent(request.externalEvent); !s) return s;
    }
    // Only choices 1 to 9 have a source record. The record itself is dropped here and looked up
    // again by SetupEncounterWeapon; the call serves to refuse a missing or changed source before
    // the session starts.
    if (request.weapon >= 1 && request.weapon <= 9) {
        if (auto weapon = ChooseEncounterWeapon(request.weapon); !weapon) return Core::MakeError(weapon.ErrorText());
    }
    // A fresh table, so rows beyond the request's enemies hold nothing of an earlier encounter.
    std::array<ActorPlacement, kLabMaxPlacements> table{};
    for (size_t i = 0; i < request.placements.size(); ++i) {
        const EncounterPlacement& p = request.placements[i];
        const auto enemy = std::find_if(catalog->enemies.begin(), catalog->enemies.end(),
                                        [&](const EncounterEnemyEntry& e) { return e.definition == p.definition; });
        auto source = ResolveSpawnProfile(*enemy);  // validation found every enemy
        if (!source) return Core::MakeError(source.ErrorText());
        auto encoded = EncodeHostileSpawn(source.Value(), p, slots[i]);
        if (!encoded) return Core::MakeError(encoded.ErrorText());
        table[i].bytes = encoded.Value();
        // EncodeHostileSpawn sets byte 36 to 0, so the last value logs as false whatever the
        // source record held.
        Core::LogFormat(Core::LogLevel::Debug, "encounter.spawn",
                        "instance={} definition={} source={} row={} source_retains_after_defeat={} "
                        "isolated_retains_after_defeat={}",
                        i, p.definition, enemy->sourcePath, enemy->sourceRow, source.Value()[36] != 0,
                        encoded.Value()[36] != 0);
    }
    // The request is copied whole, so the caller's object need not outlive this call. No check
    // follows from here on.
    g_StagedEncounter = request;
    g_LabPlacementBuffer = table;
    // Drops an abort left over from an earlier encounter, which would otherwise still be pending
    // when this one runs.
    g_EncounterAbortRequested.exchange(false);
    lab.setupDone = false;
    lab.roomFrameSeen = false;
    lab.statsApplied = false;
    lab.externalEventStarted = false;
    lab.roomLocalEventStarted = false;
    lab.pendingDoorTest = -1;
    // Set last, once the request, the table and the flags belong together, because
    // BeginCombatLabSession goes by this flag alone to know that something is staged.
    lab.ready = true;
    return {};
}

// ---- session ------------------------------------------------------------------------

void FinishCombatLabSession() {
    // Resets the flags that staging resets, and active, ready and playerInField too. The staged
    // request and the placement buffer keep their contents, but with ready false no session can
    // start on them.
    CombatLabState& lab = g_CombatLab;
    ClearFieldFrameActive();
    lab.active = false;
    lab.ready = false;
    lab.playerInField = false;
    lab.setupDone = false;
    lab.roomFrameSeen = false;
    lab.statsApplied = false;
    lab.externalEventStarted = false;
    lab.roomLocalEventStarted = false;
    lab.pendingDoorTest = -1;
    Core::LogFormat(Core::LogLevel::Info, "encounter", "session finished; no normal title entry invoked");
}

namespace {

// The player's start: tile x bits 8-12, facing 13-14 and tile z 26-30 of the entry
// word, the layer in bits 13-15 of the 16-bit word at 2.
RoomDestination StartOf(const EncounterRequest& r) {
    RoomDestination d{};
    d.zone = static_cast<uint8_t>(r.zone);
    d.room = static_cast<uint8_t>(r.room);
    // Layer 1 gives 0x2000, so byte2 is 0 and byte3 is 0x20.
    const uint16_t word2 = static_cast<uint16_t>((r.player.layer & 7) << 13);
    d.byte2 = static_cast<uint8_t>(word2);
    d.byte3 = static_cast<uint8_t>(word2 >> 8);
    // Tile x 5, facing 2 and tile z 3 give 0x500, 0x4000 and 0x0C000000, together 0x0C004500. The
    // masks keep an oversized field from spilling into its neighbour.
    d.entryWord = (r.player.tileX & 0x1F) << 8 | (r.player.facing & 3) << 13 | (r.player.tileZ & 0x1F) << 26;
    return d;
}

// A field the request leaves out is not touched, so the new game's own value stands. This is why
// the call has to come after ResetNewGameState.
void DeclareStoryState(const EncounterRequest& r) {
    if (r.storyProgress) {
        SetScriptFlag(kStoryProgressValue, *r.storyProgress);
        Core::LogFormat(Core::LogLevel::Info, "encounter", "declared story progress={}", *r.storyProgress);
    }
    if (r.clearCount) {
        g_ScoreRecord.clearCount = static_cast<uint32_t>(*r.clearCount);
        Core::LogFormat(Core::LogLevel::Info, "encounter", "declared clear count={}", *r.clearCount);
    }
    for (const uint16_t flag : r.crossedPuzzleFlags) {
        // A flag out of range is logged and skipped; the other flags are still set and the set-up
        // goes on.
        if (flag >= kScriptFlagCount) {
            Core::LogFormat(Core::LogLevel::Error, "encounter", "declared crossed puzzle flag {} refused: flags are 0..{}",
                            flag, kScriptFlagCount - 1);
            continue;
        }
        SetScriptFlag(flag, 1);
        Core::LogFormat(Core::LogLevel::Info, "encounter", "declared crossed puzzle flag={}", flag);
    }
    if (r.inheritedMusic) {
        const int32_t music = *r.inheritedMusic;
        // The bank is looked up only for the log line, and the range test keeps the index inside
        // 0..199. The two load calls take the music number itself.
        const uint32_t bank = music >= 0 && music < 200 ? Audio::g_SoundFileTables.musicBank[music] : 0;
        Audio::LoadInstrumentBankForMusic(music);
        (void)Audio::LoadMusicFreeSlot(music);
        Core::LogFormat(Core::LogLevel::Info, "encounter", "declared inherited music={} wave bank={}", music, bank);
    }
}

}  // namespace

// Leaves ready set and raises active, which makes SpawnEncounter refuse new requests until
// FinishCombatLabSession has run.
bool BeginCombatLabSession() {
    CombatLabState& lab = g_CombatLab;
    if (!lab.ready || lab.active) {
        Core::LogFormat(Core::LogLevel::Error, "encounter", "invalid encounter lifecycle entry");
        return false;
    }
    lab.active = true;
    return true;
}

// The flag is raised before the set-up's result is known, so a failed set-up is not tried again.
// It is lowered by the next staging or by the session's end.
bool ClaimCombatLabSetup() {
    CombatLabState& lab = g_CombatLab;
    if (lab.setupDone) return false;
    lab.setupDone = true;
    return true;
}

bool StageCombatLabEncounter() {
    const EncounterRequest& r = g_StagedEncounter;
    // Has to come first: SetupEncounterWeapon works on the inventory of a new game and fails
    // unless exactly one weapon is equipped.
    ResetNewGameState();
    ApplyStartKind(0);  // a new game; the start location is the request's
    g_Session.sessionStartKind = 0;
    // Written after ApplyStartKind, so the request's place stands whatever that call has left
    // here.
    g_StartLocation = StartOf(r);
    ClearCurrentEventNumber();
    // Setup errors end the session here, on the game fiber, where nothing may unwind.
    // The profile runs only after the weapon was set up: a failed weapon ends it first.
    Core::Status setup = SetupEncounterWeapon(r.weapon);
    if (setup) setup = ApplyEncounterProfile(r.profile);
    if (!setup) {
        Core::LogFormat(Core::LogLevel::Error, "encounter", "encounter setup failed: {}", setup.ErrorText());
        return false;
    }
    DeclareStoryState(r);
    // Seeding comes after the set-up, so random numbers drawn during it cannot shift the sequence.
    // The shuffle table is then refilled from the fresh seed, and equal seeds give equal tables.
    SeedRandom(r.seed);
    for (int32_t& entry : g_RandomShuffleTable.entries) entry = NextRandom();
    g_RandomShuffleTable.index = kShuffleEntries - 1;
    Core::LogFormat(Core::LogLevel::Info, "encounter", "starting zone={} room={} enemies={} seed={}", r.zone, r.room,
                    r.placements.size(), r.seed);
    return true;
}

void ClearCurrentEventNumber() { g_EventInterpreter.eventNumber = 0; }

// ---- player set-up ------------------------------------------------------------------

namespace {

void LearnAndLog(int32_t action) {
    LearnActionBit(action);
    Core::LogFormat(Core::LogLevel::Info, "encounter.profile", "learned_action={}", action);
}

// Greatsword, greataxe, heavy mace, polearm and crossbow in kWeaponNames. For these
// SetupEncounterWeapon also takes the shields off.
bool IsTwoHanded(uint32_t weapon) { return weapon == 3 || weapon == 5 || weapon == 7 || weapon == 8 || weapon == 9; }

}  // namespace

// The learned set lives in the bitmap; UnpackLearnedActionFlags copies it into the records.
void LearnActionBit(int32_t action) {
    if (action < 0 || action > 255) return;
    // Bits count from the top of each byte: action 10 is byte 1, mask 0x80 >> 2 = 0x20. The test
    // above keeps the byte index within 0..31.
    g_LearnedActionBits[action / 8] |= static_cast<uint8_t>(0x80 >> (action % 8));
}

// Rebuilds the new game's one equipped weapon in place. The source record is assembled into a
// scratch actor, given the slot of the weapon it replaces, and stored back into the inventory. The
// tests run before the inventory is changed, so an error leaves it as it was.
Core::Status SetupEncounterWeapon(uint32_t index) {
    if (index >= kEncounterWeaponCount) return Core::MakeError("invalid encounter Tavrek weapon");
    if (index == 0) return {};
    // Bare hands: every weapon loses its equipped mark but stays in the inventory, and shields are
    // not touched.
    if (index == 10) {
        for (WeaponEntry& w : g_Inventory.weapons) w.equipped = 0;
        return {};
    }
    auto source = ChooseEncounterWeapon(index);
    if (!source) return Core::MakeError(source.ErrorText());
    int32_t equipped = -1, count = 0;
    for (size_t i = 0; i < g_Inventory.weapons.size(); ++i)
        if (g_Inventory.weapons[i].equipped != 0) {
            equipped = static_cast<int32_t>(i);
            ++count;
        }
    // The loop keeps the last equipped index it meets, which is unambiguous only when the count is
    // 1.
    if (count != 1) return Core::MakeError("weapon setup requires one New Game equipped weapon");
    const WeaponEntry& entry = g_Inventory.weapons[static_cast<size_t>(equipped)];
    // Part slots count from 1, so 0 is no part, and ApplyEncounterProfile later reads
    // blades[bladeSlot - 1]. A weapon with a filled gem slot is refused, as the source records
    // from ChooseEncounterWeapon carry no gems either.
    const auto inParts = [](uint8_t slot) { return slot >= 1 && slot <= 16; };
    if (!inParts(entry.bladeSlot) || !inParts(entry.gripSlot) ||
        std::any_of(entry.gemSlots.begin(), entry.gemSlots.end(), [](uint8_t g) { return g != 0; }))
        return Core::MakeError("weapon setup requires valid gem-free stock parts");
    // The definition's assembly record: blade, grip and three gems of 48 bytes, four
    // bytes and the name; the name lies past the copied block and stays empty.
    static ActorStats g_WeaponScratch;
    // The scratch is static, so it is emptied on each call to keep parts of an earlier weapon out
    // of this one.
    g_WeaponScratch = ActorStats{};
    std::array<uint8_t, kWeaponAssemblyBytes> assembly{};
    std::memcpy(assembly.data(), source.Value().block.data(), source.Value().block.size());
    AssembleEquippedWeapon(&g_WeaponScratch.weapon, assembly.data());
    // Slots are 1-based, so weapon entry 0 becomes slot 1. It must be set before the store below,
    // which is handed nothing but the scratch.
    g_WeaponScratch.weapon.ownSlot = static_cast<uint8_t>(equipped + 1);
    StoreEquippedWeaponBack(g_WeaponScratch);
    if (IsTwoHanded(index))
        for (ShieldEntry& s : g_Inventory.shields) s.equipped = 0;
    return {};
}

// Profile 0 changes nothing; the others share the menu writes and then run the blocks that name
// them. Profile 2 takes a small sample of what 5, 6 and 7 learn in full, so it passes through
// several blocks. An error returns at once and leaves earlier writes in place, which
// StageCombatLabEncounter answers by failing the set-up.
Core::Status ApplyEncounterProfile(uint32_t index) {
    if (index >= kEncounterProfileCount) return Core::MakeError("invalid encounter Tavrek profile");
    if (index == 0) return {};
    g_OptionSettings.menuFlags |= 0x120;
    SetScriptFlag(kFlagMenuProgress, 3);
    if (index == 3 || index == 4) {
        g_Inventory.misc = {};
        g_InventoryOrder.misc = {};
        // Stacks 1..58 (misc[0..57]) in order entries 1..58; an order entry e names misc[e - 1].
        // The lists have no known location: an id of 0 is no item, so an unfilled list
        // leaves the item stacks empty.
        const uint16_t* list = index == 3 ? g_EncounterItemListA : g_EncounterItemListB;
        uint32_t filled = 0;
        for (uint32_t i = 0; i < 58; ++i) {
            if (list[i] == 0) continue;
            // A zero id leaves a gap in the stacks but none in the order: if only list[4] is 0,
            // stack 5 stays empty and stack 6 takes order entry 5.
            g_Inventory.misc[i] = {list[i], 10, static_cast<uint8_t>(i + 1)};
            g_InventoryOrder.misc[filled++] = static_cast<uint8_t>(i + 1);
        }
        Core::LogFormat(Core::LogLevel::Info, "encounter.profile", "misc_stacks={} count_each={}", filled, 10);
    }
    if (index == 7) {
        for (int32_t a = 184; a <= 223; ++a) {
            // Bits 1 to 3 of the flags must hold 3 (mask 0x0E, value 6). A table that is still all
            // zero thus fails at action 184, before anything is learned.
            if ((g_ActionTable.records[a].flags & 0x0E) != 6)
                return Core::MakeError("encounter profile requires valid Break Art definitions");
            LearnAndLog(a);
        }
    }
    if (index == 2 || index == 6) {
        // Profile 6 takes 14 entries of both pages, profile 2 the first three. In either case the
        // first three are also bound, so they can be used without a visit to the menu.
        const uint32_t n = index == 6 ? 14 : 3;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t chain = g_AbilityTables.chainPage[k], defense = g_AbilityTables.defensePage[k];
            // The two ranges do not overlap, and 0 is in neither, so an unfilled table is refused
            // instead of being learned as action 0.
            if (chain < 22 || chain > 39 || defense < 40 || defense > 53)
                return Core::MakeError("encounter profile ability table is unavailable");
            LearnAndLog(chain);
            LearnAndLog(defense);
            if (k < 3) {
                g_OptionSettings.chainBindings[k] = chain;
                g_OptionSettings.defenseBindings[k] = defense;
            }
        }
    }
    if (index == 2) {
        // Reads the weapon that SetupEncounterWeapon has left equipped, so the weapon must be set
        // up before the profile.
        const auto weapon = std::find_if(g_Inventory.weapons.begin(), g_Inventory.weapons.end(),
                                         [](const WeaponEntry& w) { return w.equipped != 0; });
        if (weapon == g_Inventory.weapons.end()) {
            LearnAndLog(220);
        } else {
            if (weapon->bladeSlot < 1 || weapon->bladeSlot > 16)
                return Core::MakeError("encounter profile has no valid equipped blade");
            const uint8_t family = g_Inventory.blades[weapon->bladeSlot - 1u].category;
            if (family < 1 || family > 9) return Core::MakeError("encounter profile has an invalid weapon family");
            // Family 1 gives action 184 and family 9 gives 216; bare hands take 220, the next step
            // of four. All lie in the range 184..223 that profile 7 learns whole.
            LearnAndLog(180 + 4 * family);
        }
    }
    if (index == 2 || index == 5) {
        for (int32_t g = 0; g < 4; ++g) {
            const std::span<const uint8_t> spells = ActionGroupActions(g);
            if (spells.empty()) return Core::MakeError("encounter profile spell table is unavailable");
            // Profile 2 learns the first action of each group, profile 5 the whole group.
            const size_t count = index == 2 ? 1 : spells.size();
            for (size_t i = 0; i < count; ++i) {
                const uint8_t spell = spells[i];
                if (spell == 0) return Core::MakeError("encounter profile references an invalid action");
                LearnAndLog(spell);
                // In 106..130 an id that leaves 2 when divided by 4 brings the next three with it:
                // 106 adds 107, 108 and 109, and 130 adds 131 to 133.
                if (index == 5 && spell >= 106 && spell <= 130 && (spell & 3) == 2)
                    for (int32_t f = 1; f <= 3; ++f) LearnAndLog(spell + f);
            }
        }
    }
    // Runs once, after the last bit is set, because the records do not see the bitmap until it is
    // unpacked. Profiles 1, 3 and 4 learn nothing and skip it.
    if (index == 2 || index == 5 || index == 6 || index == 7) UnpackLearnedActionFlags();
    Core::LogFormat(Core::LogLevel::Info, "encounter.profile",
                    "Tavrek={} representative_test_actions={} all_spells={} all_abilities={} all_break_arts={}",
                    EncounterProfileName(index), index == 2, index == 5, index == 6, index == 7);
    return {};
}

}  // namespace OV::Game
