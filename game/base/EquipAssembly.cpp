/*
 * Builds an actor's equipped blocks from their parts and later refreshes the totals in them. An
 * assembly clears the block, copies the parts into it, then sums over those copies, so a block
 * holds what its later recomputation needs. The overloads taking raw bytes unpack a packed record
 * into an assembly and pass it to the overload that does the work. The Recompute functions read
 * the parts already stored in an ActorStats and rewrite only some of the total rows, so an
 * assembly must have filled the block first.
 */
#include "game/base/EquipAssembly.h"

#include "game/base/Actor.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace OV::Game {

namespace {

// Sums the three stats in 32 bits and narrows once at the end. Five parts of int8 values stay
// within -640 to 635, so the int16 totals cannot overflow. Base and current start equal. Parts are
// not tested for being present: a zeroed part simply adds nothing.
template <typename T>
void StoreStats(T& block, const std::initializer_list<const EquipPart*> parts) {
    int32_t str = 0, in = 0, agi = 0;
    for (const EquipPart* p : parts) {
        str += p->strength;
        in += p->intelligence;
        agi += p->agility;
    }
    block.strength = {static_cast<int16_t>(str), static_cast<int16_t>(str)};
    block.intelligence = {static_cast<int16_t>(in), static_cast<int16_t>(in)};
    block.agility = {static_cast<int16_t>(agi), static_cast<int16_t>(agi)};
}

// Sets every total row of a newly assembled block: all three class rows and the first three
// affinity rows get the plain sums, and the fourth affinity row starts at zero. StoreTotals later
// adds that fourth row in, so it must hold a defined value from here on.
template <typename T>
void StoreValueTotals(T& block, const std::initializer_list<const EquipPart*> parts) {
    std::array<int16_t, 6> classes{};
    std::array<int16_t, 7> affinities{};
    for (const EquipPart* p : parts) {
        for (size_t i = 0; i < 6; ++i) classes[i] = static_cast<int16_t>(classes[i] + p->classValues[i]);
        for (size_t i = 0; i < 7; ++i) affinities[i] = static_cast<int16_t>(affinities[i] + p->affinities[i]);
    }
    block.classTotals.fill(classes);
    block.affinityTotals[0] = block.affinityTotals[1] = block.affinityTotals[2] = affinities;
    block.affinityTotals[3].fill(0);
}

// The flag and N must agree: true with six entries, false with seven. Passing true with N = 7
// would compile and read past the end of classValues.
template <size_t N>
void SumTotals(std::array<int16_t, N>& out, std::initializer_list<const EquipPart*> parts, bool classes) {
    out.fill(0);
    for (const EquipPart* p : parts) {
        for (size_t i = 0; i < N; ++i) out[i] = static_cast<int16_t>(out[i] + (classes ? p->classValues[i] : p->affinities[i]));
    }
}

// Refreshes rows 0 and 1 only. Class row 2, affinity row 2 and affinity row 3 keep what they held,
// unlike in StoreValueTotals, which overwrites them all.
template <typename Block>
void StoreTotals(Block& block, std::initializer_list<const EquipPart*> classParts) {
    std::array<int16_t, 6> classes{};
    std::array<int16_t, 7> affinities{};
    SumTotals(classes, classParts, true);
    SumTotals(affinities, classParts, false);
    block.classTotals[0] = block.classTotals[1] = classes;
    block.affinityTotals[0] = affinities;
    // Row 3 acts as an addend that survives the recomputation. With a part sum of 12 and 5 in row
    // 3, row 0 becomes 12 and row 1 becomes 17; running it again gives the same result, because
    // row 1 is built from the sum and not from itself.
    for (size_t e = 0; e < 7; ++e) block.affinityTotals[1][e] = static_cast<int16_t>(affinities[e] + block.affinityTotals[3][e]);
}

// Overwrites the current value too, so any difference between current and base is lost on a
// recomputation.
void SetPair(StatPair16& pair, int32_t value) {
    pair.base = static_cast<int16_t>(value);
    pair.current = static_cast<int16_t>(value);
}

// The block's strength, intelligence and agility pairs: the sums over its parts.
template <class Block>
void StorePartSums(Block& block, std::initializer_list<const EquipPart*> parts) {
    int32_t str = 0, in = 0, agi = 0;
    for (const EquipPart* p : parts) {
        str += p->strength;
        in += p->intelligence;
        agi += p->agility;
    }
    SetPair(block.strength, str);
    SetPair(block.intelligence, in);
    SetPair(block.agility, agi);
}

}  // namespace

void AssembleEquippedWeapon(EquippedWeapon& w, const WeaponAssembly& a) {
    // Clearing comes first so that fields not set below are zero. The assembly must therefore not
    // lie inside the block being built.
    w = {};
    w.name = a.name;
    w.blade = a.blade;
    w.grip = a.grip;
    w.gems = a.gems;
    w.modelId = a.blade.modelId;
    // The mask keeps the index within the four damage-type values; a damage type of 5 would read
    // entry 1.
    w.gripDamageValue = a.grip.damageTypeValues[a.blade.damageType & 3];
    w.cost = a.blade.cost;
    w.sourceParameter = a.blade.sourceParameter;
    w.ownSlot = a.ownSlot;
    w.parent = a.parent;
    w.damageType = a.blade.damageType;
    w.costType = a.blade.costType;
    w.pp = a.blade.pp;
    w.maximumPp = a.blade.maximumPp;
    w.dp = a.blade.dp;
    w.maximumDp = a.blade.maximumDp;
    // The sums read the block's own copies, so the blade, grip and gems must have been copied by
    // now. The grip counts here, for strength, intelligence and agility.
    StoreStats(w, {&w.blade, &w.grip, &w.gems[0], &w.gems[1], &w.gems[2]});
    // The grip adds no class or affinity values.
    StoreValueTotals(w, {&w.blade, &w.gems[0], &w.gems[1], &w.gems[2]});
    w.range = a.blade.range;
}

void AssembleEquippedShield(EquippedShield& s, const ShieldAssembly& a) {
    s = {};
    s.base = a.base;
    s.gems = a.gems;
    s.modelId = a.base.modelId;
    s.ownSlot = a.ownSlot;
    s.material = a.base.material;
    s.pp = a.base.pp;
    s.maximumPp = a.base.maximumPp;
    s.dp = a.base.dp;
    s.maximumDp = a.base.maximumDp;
    StoreStats(s, {&s.base, &s.gems[0], &s.gems[1], &s.gems[2]});
    s.damageTypeValues = a.base.damageTypeValues;
    StoreValueTotals(s, {&s.base, &s.gems[0], &s.gems[1], &s.gems[2]});
}

// The part must not be a reference to block.part, which the first statement zeroes before it is
// read. The slot number comes from the part itself, whereas weapons and shields take theirs from
// the assembly.
void AssembleEquippedArmor(EquippedArmor& block, const EquipPart& part) {
    block = {};
    block.part = part;
    block.dp = part.dp;
    block.pp = part.pp;
    StoreStats(block, {&block.part});
    block.damageTypeValues = part.damageTypeValues;
    StoreValueTotals(block, {&block.part});
    block.material = part.material;
    block.ownSlot = part.ownSlot;
}

void AssembleEquippedAccessory(EquippedArmor& block, const EquipPart& part) { AssembleEquippedArmor(block, part); }

namespace {
EquipPart PartAt(const uint8_t* source, size_t index) {
    EquipPart part{};
    // Copying the bytes avoids any alignment demand on the source, which may start at any address.
    std::memcpy(&part, source + index * sizeof(EquipPart), sizeof part);
    return part;
}
}  // namespace

void AssembleEquippedWeapon(EquippedWeapon* block, const uint8_t* source) {
    // The record supplies no slot or parent, so both stay zero in the finished weapon.
    WeaponAssembly a{};
    a.blade = PartAt(source, 0);
    a.grip = PartAt(source, 1);
    for (size_t g = 0; g < 3; ++g) a.gems[g] = PartAt(source, 2 + g);
    // The name starts at byte 5 * 48 + 4 = 244 and its 24 bytes end at 268, the full record
    // length.
    std::memcpy(a.name.data(), source + 5 * sizeof(EquipPart) + 4, a.name.size());
    AssembleEquippedWeapon(*block, a);
}

void AssembleEquippedShield(EquippedShield* block, const uint8_t* source) {
    ShieldAssembly a{};
    a.base = PartAt(source, 0);
    for (size_t g = 0; g < 3; ++g) a.gems[g] = PartAt(source, 1 + g);
    AssembleEquippedShield(*block, a);
}

void AssembleEquippedArmor(EquippedArmor* block, const uint8_t* source) {
    AssembleEquippedArmor(*block, PartAt(source, 0));
}

void AssembleEquippedAccessory(EquippedArmor* block, const uint8_t* source) {
    AssembleEquippedAccessory(*block, PartAt(source, 0));
}

void RecomputeWeaponTotals(ActorStats& s) {
    EquippedWeapon& w = s.weapon;
    StoreTotals(w, {&w.blade, &w.gems[0], &w.gems[1], &w.gems[2]});
    StorePartSums(w, {&w.blade, &w.grip, &w.gems[0], &w.gems[1], &w.gems[2]});
}

void RecomputeShieldTotals(ActorStats& s) {
    EquippedShield& sh = s.shield;
    StoreTotals(sh, {&sh.base, &sh.gems[0], &sh.gems[1], &sh.gems[2]});
    StorePartSums(sh, {&sh.base, &sh.gems[0], &sh.gems[1], &sh.gems[2]});
}

// An index outside the limbs is ignored. Only class and affinity rows are refreshed here; the
// armour's strength, intelligence and agility pairs stay as they are.
void RecomputeBodyPartTotals(ActorStats& s, int32_t limb) {
    if (limb < 0 || limb >= kLimbCount) return;
    EquippedArmor& a = s.bodyParts[limb].armor;
    StoreTotals(a, {&a.part});
}

void RecomputeActorStats(ActorStats* stats) {
    if (stats == nullptr) return;
    RecomputeWeaponTotals(*stats);
    RecomputeShieldTotals(*stats);
    for (int32_t limb = 0; limb < kLimbCount; ++limb) RecomputeBodyPartTotals(*stats, limb);
}

}  // namespace OV::Game
