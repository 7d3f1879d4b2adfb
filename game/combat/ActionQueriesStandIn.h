#pragma once
// Stand-in for the combat rules' action records and known-action queries until
// they land: 256 zeroed 52-byte records and queries that answer what a test sets.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kActionRecordCount = 256;
inline constexpr int32_t kActionRecordBytes = 52;

struct ActionQueriesStandIn {
    std::array<std::array<uint8_t, kActionRecordBytes>, kActionRecordCount> records{};
    uint32_t knownGroups = 0;  // bit g: an action of group g is known
    uint32_t knownLists = 0;   // bit l: an action of fixed list l is known
    bool weaponActionKnown = false;
};
extern ActionQueriesStandIn g_ActionQueriesStandIn;

// The record's bytes, or null outside 0..255.
const uint8_t* GetActionRecordBytes(int32_t action);
bool IsAnyActionKnownInGroup(int32_t group);
bool IsAnyActionKnownInList(int32_t list);
bool IsAnyWeaponActionKnown();

void ResetActionQueriesStandInState();

}  // namespace OV::Game
