#pragma once
// The "state" object of a save document: the writer of the state body of a
// SaveState, its strict inverse, and the item objects of both.

#include "game/save/SaveFields.h"
#include "game/save/SaveState.h"

namespace OV::Game::Save {

// Adds the 17 members of the state body to `state`. No value is tested.
void SerializeSaveState(const SaveState& record, Json& state);

// Reads the "state" object into the body of `record` (all zero beforehand); counts
// one field per top-level key in scope.counter. Faults go to scope.context.
void DeserializeSaveState(SaveState& record, ObjectReadScope& scope);

// Item writers: one fresh object per record.
Json WriteWeaponObject(const WeaponEntry& entry);
Json WriteShieldObject(const ShieldEntry& entry);
Json WriteArmorObject(const ArmorEntry& entry);
Json WriteBladeObject(const BladeEntry& entry);
Json WriteGripObject(const GripEntry& entry);
Json WriteGemObject(const GemEntry& entry);
Json WriteItemStackObject(const ItemStackEntry& entry);

// Item record readers (and the tile position reader of the location).
void ReadWeaponEntry(SaveReadContext& context, const Json& value, WeaponEntry& entry, const std::string& path);
void ReadShieldEntry(SaveReadContext& context, const Json& value, ShieldEntry& entry, const std::string& path);
void ReadArmorEntry(SaveReadContext& context, const Json& value, ArmorEntry& entry, const std::string& path);
void ReadBladeEntry(SaveReadContext& context, const Json& value, BladeEntry& entry, const std::string& path);
void ReadGripEntry(SaveReadContext& context, const Json& value, GripEntry& entry, const std::string& path);
void ReadGemEntry(SaveReadContext& context, const Json& value, GemEntry& entry, const std::string& path);
void ReadItemStackEntry(SaveReadContext& context, const Json& value, ItemStackEntry& entry,
                        const std::string& path);
void ReadTilePosition(SaveReadContext& context, const Json& value, TilePosition& tile, const std::string& path);

// Bitmap helpers: bit n is bit n % 32 of word n / 32.
template <size_t N>
bool TestBit(const std::array<uint32_t, N>& words, uint32_t n) {
    return (words[n / 32] >> (n % 32)) & 1u;
}
template <size_t N>
void SetBit(std::array<uint32_t, N>& words, uint32_t n) {
    words[n / 32] |= 1u << (n % 32);
}

}  // namespace OV::Game::Save
