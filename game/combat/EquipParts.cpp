/*
 * Moves the player's equipment between compact Inventory records and the expanded blocks in the
 * stats of actor slot 0. On the way in, a record is checked for valid part references, each part
 * is expanded to a uniform EquipPart, and an Assemble call fills the block. On the way back, the
 * block's current dp and pp are copied into its part, which is packed over the record it came
 * from. Equipping rebuilds a block without saving the old one, so changes made to a block have to
 * be stored back before another item replaces it.
 */
#include "game/combat/EquipParts.h"

#include "core/Log.h"
#include "game/base/EquipAssembly.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

constexpr const char* kChannel = "inventory";

// Packs the three reaches into bytes 0 to 2 and the shape angle into byte 3: reaches 2, 1 and 3
// with angle 0 give 0x00030102. PackBladeEntry splits the word in the same order.
uint32_t RangeWord(const BladeEntry& b) {
    return uint32_t{b.range} | uint32_t{b.secondRange} << 8 | uint32_t{b.thirdRange} << 16 |
           uint32_t{b.shapeAngle} << 24;
}

template <size_t N, size_t M>
void CopyValues(std::array<int8_t, N>& to, const std::array<int8_t, M>& from) {
    // Copies as many values as the shorter array holds; any further elements of the target keep
    // what they had.
    std::copy_n(from.begin(), std::min(N, M), to.begin());
}

// Slots count from 1, and 0 stands for no part. Callers for which a part is optional must test for
// 0 first, or an empty reference would be logged as an error and refused.
bool RefValid(int32_t slot, int32_t capacity, const char* what, const char* owner, int32_t ownerSlot) {
    if (IsPartSlot(slot, capacity)) return true;
    Core::LogFormat(Core::LogLevel::Error, kChannel, "{} {}: {} slot {} outside 1..{}: refused", owner, ownerSlot, what,
                    slot, capacity);
    return false;
}

ActorStats* PlayerStats() { return StatsInSlot(0); }

// The statuses tied to equipment go through the status-removal operation, which shows
// their popups before it clears them: bit 20 always, then the weapon's or the armour's
// shift bits.
void ClearEquipmentStatuses(bool weapon) {
    ClearPlayerStatusBit20();
    if (weapon) ClearPlayerStatusBits21To24();
    else ClearPlayerStatusBits25To28();
}

}  // namespace

// The result is a separate copy, so later changes to the part reach the record only through
// PackBladeEntry.
EquipPart ExpandBladeEntry(const BladeEntry& b) {
    EquipPart p{};
    p.definition = b.definition;
    p.subId = b.subId;
    p.modelId = b.model;
    p.category = b.category;
    p.strength = b.strength;
    p.intelligence = b.intelligence;
    p.agility = b.agility;
    p.dp = b.dp;
    p.maximumDp = b.maximumDp;
    p.pp = b.pp;
    p.maximumPp = b.maximumPp;
    // Bits 0 and 1 of the flags are the damage type and bits 2 to 4 the cost type: 0x0E gives
    // damage type 2 and cost type 3. The upper three bits are not carried in the part.
    p.damageType = b.flags & 3;
    p.costType = (b.flags >> 2) & 7;
    p.cost = b.cost;
    // Only the low byte of this field and of the material fits the part; the high bytes stay
    // behind in the record.
    p.sourceParameter = static_cast<uint8_t>(b.sourceParameter12);
    p.material = static_cast<uint8_t>(b.material);
    p.ownSlot = b.index;
    p.range = RangeWord(b);
    CopyValues(p.classValues, b.classes);
    CopyValues(p.affinities, b.affinities);
    return p;
}

// A grip record supplies no model, dp, pp, class values or affinities, so those fields keep the
// zeros of the fresh part.
EquipPart ExpandGripEntry(const GripEntry& g) {
    EquipPart p{};
    p.definition = g.definition;
    p.subId = g.subId;
    p.category = g.category;
    p.gemCapacity = g.gemCapacity;
    p.strength = g.strength;
    p.intelligence = g.intelligence;
    p.agility = g.agility;
    p.damageTypeValues = g.types;
    p.ownSlot = static_cast<uint8_t>(g.index);
    return p;
}

// Serves body armour and accessories, and also shields, whose record embeds an armour entry as its
// base.
EquipPart ExpandArmorEntry(const ArmorEntry& a) {
    EquipPart p{};
    p.definition = a.definition;
    p.subId = a.subId;
    p.modelId = a.model;
    p.category = a.category;
    p.strength = a.strength;
    p.intelligence = a.intelligence;
    p.agility = a.agility;
    p.dp = a.dp;
    p.maximumDp = a.maximumDp;
    p.pp = a.pp;
    p.maximumPp = a.maximumPp;
    p.material = static_cast<uint8_t>(a.material);
    p.gemCapacity = a.gemCapacity;
    p.ownSlot = a.index;
    p.damageTypeValues = a.types;
    CopyValues(p.classValues, a.classes);
    CopyValues(p.affinities, a.affinities);
    return p;
}

EquipPart ExpandGemEntry(const GemEntry& g) {
    EquipPart p{};
    p.definition = g.definition;
    p.subId = g.subId;
    p.strength = g.strength;
    p.intelligence = g.intelligence;
    p.agility = g.agility;
    // The effects are carried along unchanged so that PackGemEntry can write them back.
    p.gemEffects = g.effects;
    p.ownSlot = static_cast<uint8_t>(g.index);
    CopyValues(p.classValues, g.classes);
    CopyValues(p.affinities, g.affinities);
    return p;
}

// Overwrites the record in place and does not touch assembledWeaponSlot, so the blade's link to
// its weapon survives the round trip.
void PackBladeEntry(BladeEntry& b, const EquipPart& p) {
    b.definition = static_cast<uint8_t>(p.definition);
    b.subId = p.subId;
    b.model = p.modelId;
    b.category = p.category;
    b.strength = p.strength;
    b.intelligence = p.intelligence;
    b.agility = p.agility;
    b.dp = p.dp;
    b.maximumDp = p.maximumDp;
    b.pp = p.pp;
    b.maximumPp = p.maximumPp;
    // The mask 0xE0 keeps the three flag bits that the part does not carry; building the byte from
    // the part alone would clear them.
    b.flags = static_cast<uint8_t>((b.flags & 0xE0) | (p.damageType & 3) | (p.costType & 7) << 2);
    b.cost = p.cost;
    // Here and for the material only the low byte is replaced, because the part holds no more than
    // that.
    b.sourceParameter12 = static_cast<uint16_t>((b.sourceParameter12 & 0xFF00) | p.sourceParameter);
    b.material = static_cast<uint16_t>((b.material & 0xFF00) | p.material);
    b.index = p.ownSlot;
    b.range = static_cast<uint8_t>(p.range);
    b.secondRange = static_cast<uint8_t>(p.range >> 8);
    b.thirdRange = static_cast<uint8_t>(p.range >> 16);
    b.shapeAngle = static_cast<uint8_t>(p.range >> 24);
    std::copy_n(p.classValues.begin(), 6, b.classes.begin());
    std::copy_n(p.affinities.begin(), 7, b.affinities.begin());
}

void PackGripEntry(GripEntry& g, const EquipPart& p) {
    g.definition = p.definition;
    g.subId = p.subId;
    g.category = p.category;
    g.gemCapacity = p.gemCapacity;
    g.strength = p.strength;
    g.intelligence = p.intelligence;
    g.agility = p.agility;
    g.types = p.damageTypeValues;
    // The part's own slot is one byte wide, so the upper half of the record's index is preserved.
    g.index = static_cast<uint16_t>((g.index & 0xFF00) | p.ownSlot);
}

void PackArmorEntry(ArmorEntry& a, const EquipPart& p) {
    // The part's definition is wider than the armour record's byte, so it is narrowed here; grips
    // and gems take it without a cast.
    a.definition = static_cast<uint8_t>(p.definition);
    a.subId = p.subId;
    a.model = p.modelId;
    a.category = p.category;
    a.strength = p.strength;
    a.intelligence = p.intelligence;
    a.agility = p.agility;
    a.dp = p.dp;
    a.maximumDp = p.maximumDp;
    a.pp = p.pp;
    a.maximumPp = p.maximumPp;
    a.material = static_cast<uint16_t>((a.material & 0xFF00) | p.material);
    a.gemCapacity = p.gemCapacity;
    a.index = p.ownSlot;
    a.types = p.damageTypeValues;
    std::copy_n(p.classValues.begin(), 6, a.classes.begin());
    std::copy_n(p.affinities.begin(), 7, a.affinities.begin());
}

void PackGemEntry(GemEntry& g, const EquipPart& p) {
    g.definition = p.definition;
    g.subId = p.subId;
    g.effects = p.gemEffects;
    g.strength = p.strength;
    g.intelligence = p.intelligence;
    g.agility = p.agility;
    // As with the grip, only the low byte of the index is replaced.
    g.index = static_cast<int16_t>((g.index & 0xFF00) | p.ownSlot);
    std::copy_n(p.classValues.begin(), 6, g.classes.begin());
    std::copy_n(p.affinities.begin(), 7, g.affinities.begin());
}

bool BuildEquippedWeapon(EquippedWeapon& block, const WeaponEntry* weapon) {
    block = {};
    if (weapon == nullptr) return true;
    const int32_t own = weapon->index;
    // The blade is required, while the grip and each gem may be 0 for none. Every reference is
    // checked before any record is read, because slot - 1 is used as an array index below; the
    // first bad one ends the checks and leaves the block cleared.
    bool ok = RefValid(weapon->bladeSlot, Inventory::kBlades, "blade", "weapon", own) &&
              (weapon->gripSlot == 0 || RefValid(weapon->gripSlot, Inventory::kGrips, "grip", "weapon", own));
    for (int32_t g = 0; g < 3 && ok; ++g) {
        ok = weapon->gemSlots[g] == 0 || RefValid(weapon->gemSlots[g], Inventory::kGems, "gem", "weapon", own);
    }
    if (!ok) return false;
    WeaponAssembly a{};
    a.name = weapon->nameGlyphs;
    const BladeEntry& blade = g_Inventory.blades[weapon->bladeSlot - 1];
    a.blade = ExpandBladeEntry(blade);
    if (weapon->gripSlot != 0) a.grip = ExpandGripEntry(g_Inventory.grips[weapon->gripSlot - 1]);
    for (int32_t g = 0; g < 3; ++g) {
        if (weapon->gemSlots[g] != 0) a.gems[g] = ExpandGemEntry(g_Inventory.gems[weapon->gemSlots[g] - 1]);
    }
    a.ownSlot = weapon->index;
    // The parent comes from the blade's own record, whereas ownSlot is the weapon's index; the two
    // are read from different places.
    a.parent = blade.assembledWeaponSlot;
    AssembleEquippedWeapon(block, a);
    return true;
}

bool BuildEquippedShield(EquippedShield& block, const ShieldEntry* shield) {
    block = {};
    if (shield == nullptr) return true;
    // Only the gems are references here. The base is embedded in the shield record, so there is no
    // slot to check for it.
    for (int32_t g = 0; g < 3; ++g) {
        if (shield->gemSlots[g] != 0 && !RefValid(shield->gemSlots[g], Inventory::kGems, "gem", "shield", shield->index)) {
            return false;
        }
    }
    ShieldAssembly a{};
    a.base = ExpandArmorEntry(shield->base);
    for (int32_t g = 0; g < 3; ++g) {
        if (shield->gemSlots[g] != 0) a.gems[g] = ExpandGemEntry(g_Inventory.gems[shield->gemSlots[g] - 1]);
    }
    a.ownSlot = shield->index;
    AssembleEquippedShield(block, a);
    return true;
}

// An armour record refers to no other container, so nothing can be refused and the answer is true
// in every case. The accessory version differs only in the Assemble call it makes.
bool BuildEquippedArmor(EquippedArmor& block, const ArmorEntry* armor) {
    block = {};
    if (armor == nullptr) return true;
    AssembleEquippedArmor(block, ExpandArmorEntry(*armor));
    return true;
}

bool BuildEquippedAccessory(EquippedArmor& block, const ArmorEntry* armor) {
    block = {};
    if (armor == nullptr) return true;
    AssembleEquippedAccessory(block, ExpandArmorEntry(*armor));
    return true;
}

namespace {

// Returns the first match in container order. An entry marked equipped but without a valid blade
// slot is passed over, which lets GetPlayerEquipmentModels index the blades without a check of its
// own.
const WeaponEntry* WornWeapon() {
    for (const WeaponEntry& w : g_Inventory.weapons)
        if (w.equipped != 0 && w.bladeSlot >= 1 && w.bladeSlot <= Inventory::kBlades) return &w;
    return nullptr;
}

const ShieldEntry* WornShield() {
    // The base definition must be non-zero too, so an empty record with its mark still set does
    // not count as worn.
    for (const ShieldEntry& s : g_Inventory.shields)
        if (s.equipped != 0 && s.base.definition != 0) return &s;
    return nullptr;
}

// The armour entry worn in equipment slot n (1..6 the limbs, 7 the accessory), or null.
const ArmorEntry* ArmorWornIn(uint8_t slot) {
    for (const ArmorEntry& a : g_Inventory.armor)
        if (a.definition != 0 && a.limb == slot) return &a;
    return nullptr;
}

}  // namespace

void GetPlayerEquipmentModels(PlayerEquipmentModels* out) {
    if (out == nullptr) return;
    *out = {};
    // The output was zeroed first, so the fields of an item that is not worn stay 0.
    if (const WeaponEntry* w = WornWeapon()) {
        const BladeEntry& b = g_Inventory.blades[w->bladeSlot - 1u];
        out->weapon = b.model;
        out->weaponVariant = b.material;
    }
    if (const ShieldEntry* s = WornShield()) {
        out->shield = s->base.model;
        out->shieldVariant = s->base.material;
    }
}

// Fills blocks and armour presence marks only. The weapon class, the range with its bonus and the
// status clearing are handled by the EquipPlayer functions, not here.
void BuildPlayerEquippedBlocks(ActorStats* stats) {
    if (stats == nullptr) return;
    BuildEquippedWeapon(stats->weapon, WornWeapon());
    BuildEquippedShield(stats->shield, WornShield());
    for (int32_t limb = 0; limb < kLimbCount; ++limb) {
        // Limbs count from 0 in the stats but from 1 in the inventory: limb 0 looks for slot 1 and
        // limb 5 for slot 6, which leaves 7 for the accessory.
        const ArmorEntry* a = ArmorWornIn(static_cast<uint8_t>(limb + 1));
        BuildEquippedArmor(stats->bodyParts[limb].armor, a);
        stats->bodyParts[limb].armorPresent = a != nullptr ? 1 : 0;
    }
    BuildEquippedAccessory(stats->accessory, ArmorWornIn(7));
}

// A null weapon unequips. A refused one ends the same way, because the build leaves an empty block
// and the steps below look at the block, not at the argument.
void EquipPlayerWeapon(const WeaponEntry* weapon) {
    ActorStats* s = PlayerStats();
    if (s == nullptr) return;
    BuildEquippedWeapon(s->weapon, weapon);
    if (Actor* player = ActorInSlot(0)) {
        // A blade category is held to 1..10, and having no weapon also gives class 10.
        player->weaponClass = HasWeapon(*s) ? std::clamp<uint8_t>(s->weapon.blade.category, 1, 10) : 10;
    }
    if (HasWeapon(*s)) {
        // The player's range: each of the blade's three reaches plus the range bonus, and
        // the blade's shape with bit 24 set.
        const uint32_t bonus = s->classWord >> 27;
        // The bonus is the top five bits of the class word, so 0 to 31. The sum starts from the
        // blade's own range and goes to the weapon's, so equipping again does not add the bonus
        // twice.
        const uint32_t r = s->weapon.blade.range;
        uint32_t packed = (r & 0x07000000u) | (1u << 24);
        // Each reach is capped at 255 so that a sum cannot carry into the next byte. A range of
        // 0x0001FA06 with bonus 10 gives 16, 255 and 11, which packs to 0x010BFF10 with bit 24
        // set.
        for (int32_t i = 0; i < 3; ++i) packed |= std::min<uint32_t>(((r >> (8 * i)) & 0xFF) + bonus, 255) << (8 * i);
        s->weapon.range = packed;
    }
    ClearEquipmentStatuses(true);
}

void EquipPlayerShield(const ShieldEntry* shield) {
    ActorStats* s = PlayerStats();
    if (s == nullptr) return;
    BuildEquippedShield(s->shield, shield);
    // A shield counts with the armour here, so bits 25 to 28 are cleared along with bit 20, also
    // when the shield is null.
    ClearEquipmentStatuses(false);
}

void EquipPlayerArmor(int32_t limb, const ArmorEntry* armor) {
    ActorStats* s = PlayerStats();
    // The limb counts from 0. One out of range changes nothing, and the statuses are left alone as
    // well.
    if (s == nullptr || limb < 0 || limb >= kLimbCount) return;
    BuildEquippedArmor(s->bodyParts[limb].armor, armor);
    s->bodyParts[limb].armorPresent = armor != nullptr ? 1 : 0;
    ClearEquipmentStatuses(false);
}

void EquipPlayerAccessory(const ArmorEntry* armor) {
    ActorStats* s = PlayerStats();
    if (s == nullptr) return;
    BuildEquippedAccessory(s->accessory, armor);
    ClearEquipmentStatuses(false);
}

// The block's own slot finds the weapon record, and that record's references find the parts to
// overwrite. Those references must therefore still name the parts the block was built from;
// otherwise other records would receive the values.
void StoreEquippedWeaponBack(ActorStats& s) {
    EquippedWeapon& w = s.weapon;
    if (w.blade.definition == 0) return;
    if (!RefValid(w.ownSlot, Inventory::kWeapons, "own", "equipped weapon", w.ownSlot)) return;
    WeaponEntry& entry = g_Inventory.weapons[w.ownSlot - 1];
    if (!RefValid(entry.bladeSlot, Inventory::kBlades, "blade", "weapon", w.ownSlot)) return;
    // Wear suffered in combat goes back with the blade.
    w.blade.dp = w.dp;
    w.blade.pp = w.pp;
    PackBladeEntry(g_Inventory.blades[entry.bladeSlot - 1], w.blade);
    // An empty grip is skipped silently, while a filled one whose record has no valid grip slot is
    // logged and not written. The gems below follow the same rule.
    if (w.grip.definition != 0 && RefValid(entry.gripSlot, Inventory::kGrips, "grip", "weapon", w.ownSlot)) {
        PackGripEntry(g_Inventory.grips[entry.gripSlot - 1], w.grip);
    }
    entry.nameGlyphs = w.name;
    for (int32_t g = 0; g < 3; ++g) {
        if (w.gems[g].definition != 0 && RefValid(entry.gemSlots[g], Inventory::kGems, "gem", "weapon", w.ownSlot)) {
            PackGemEntry(g_Inventory.gems[entry.gemSlots[g] - 1], w.gems[g]);
        }
    }
}

void StoreEquippedShieldBack(ActorStats& s) {
    EquippedShield& sh = s.shield;
    if (sh.base.definition == 0) return;
    if (!RefValid(sh.ownSlot, Inventory::kShields, "own", "equipped shield", sh.ownSlot)) return;
    ShieldEntry& entry = g_Inventory.shields[sh.ownSlot - 1];
    // The current values live on the block, not on its base part, so they have to be copied before
    // the pack or the record would get the older ones.
    sh.base.dp = sh.dp;
    sh.base.pp = sh.pp;
    PackArmorEntry(entry.base, sh.base);
    for (int32_t g = 0; g < 3; ++g) {
        if (sh.gems[g].definition != 0 && RefValid(entry.gemSlots[g], Inventory::kGems, "gem", "shield", sh.ownSlot)) {
            PackGemEntry(g_Inventory.gems[entry.gemSlots[g] - 1], sh.gems[g]);
        }
    }
}

namespace {
void StoreArmourBlockBack(EquippedArmor& block, const char* what) {
    if (block.part.definition == 0) return;
    // The block's own slot leads straight to the record; no second reference is followed as with a
    // weapon's blade.
    if (!RefValid(block.ownSlot, Inventory::kArmor, "own", what, block.ownSlot)) return;
    // Armour wears in combat too; its wear goes back with it.
    block.part.dp = block.dp;
    block.part.pp = block.pp;
    PackArmorEntry(g_Inventory.armor[block.ownSlot - 1], block.part);
}
}  // namespace

void StoreEquippedArmorBack(ActorStats& s, int32_t limb) {
    if (limb < 0 || limb >= kLimbCount) return;
    StoreArmourBlockBack(s.bodyParts[limb].armor, "equipped armour");
}

void StoreEquippedAccessoryBack(ActorStats& s) { StoreArmourBlockBack(s.accessory, "equipped accessory"); }

// Empty blocks are skipped by the individual store functions, so this can run whatever the player
// wears. It changes no equipped marks and leaves the blocks in place.
void StoreEquipmentBack() {
    ActorStats* s = PlayerStats();
    if (s == nullptr) return;
    StoreEquippedWeaponBack(*s);
    StoreEquippedShieldBack(*s);
    for (int32_t limb = 0; limb < kLimbCount; ++limb) StoreEquippedArmorBack(*s, limb);
    StoreEquippedAccessoryBack(*s);
}

// Nothing is stored back here, so the block's changes are lost unless StoreEquippedWeaponBack ran
// before. The marks must go too, or the next BuildPlayerEquippedBlocks would find the weapon and
// fill the block again.
void ClearWeaponContainer() {
    EquipPlayerWeapon(nullptr);
    for (WeaponEntry& w : g_Inventory.weapons) w.equipped = 0;
}

// The same two steps for the shield, with the same need to store the block back first.
void ClearShieldContainer() {
    EquipPlayerShield(nullptr);
    for (ShieldEntry& s : g_Inventory.shields) s.equipped = 0;
}

}  // namespace OV::Game
