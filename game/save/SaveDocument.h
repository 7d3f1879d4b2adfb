#pragma once
// The save document: one SaveState in a fixed, checksummed JSON envelope, read back
// under a byte limit, a nesting limit, a value limit, no duplicate keys, exact key
// sets, typed and ranged fields and the semantic checks. Every failure is one text
// "{path}: {message}" whose path is a JSON pointer ("/" names the document).

#include "core/Result.h"
#include "game/save/SaveFields.h"
#include "game/save/SaveState.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace OV::Game::Save {

inline constexpr std::string_view kSaveFormatName = "ov-kilnbridge-save";
inline constexpr std::string_view kSaveSourceGame = "SLUS-07713";
inline constexpr size_t kMaxSaveBytes = 16777216;  // 16 MiB
inline constexpr int kMaxSaveNesting = 64;         // deepest container depth (the document is 0)
// More JSON values than the largest valid document holds (every identifier set full)
// can never be a save; such a document is refused before it grows into memory.
inline constexpr size_t kMaxSaveValues = 65536;
// No object of a save has more than a few dozen members; a larger one is refused as
// beyond the value limit.
inline constexpr size_t kMaxSaveObjectMembers = 256;

Core::Result<std::string> BuildSaveDocument(const SaveState& record);
// The 16 upper-case hex digits of FNV-1a 64 over the compact dump of `document`.
std::string ComputeSaveChecksum(const Json& document);
Core::Result<SaveState> DecodeSaveDocument(std::string_view bytes);
Core::Status CheckSaveDocument(std::string_view bytes);
// The "new_game_entry" object: its members added to the object the writer has open, or
// as a JSON object of its own.
void WriteNewGameEntry(const NewGameEntry& entry, DocumentWriter& writer);
Json WriteNewGameEntry(const NewGameEntry& entry);

Core::Status CheckSaveStateSemantics(const SaveState& record);
// True when both records hold the same save; an error when either fails the checks.
Core::Result<bool> CompareSaveStates(const SaveState& first, const SaveState& second);

// FNV-1a 64 of a byte range.
uint64_t Fnv1a64(std::string_view bytes);

}  // namespace OV::Game::Save
