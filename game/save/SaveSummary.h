#pragma once
// The slot list's summary of one saved game: the saved room's encoded name, as the
// area map names it, and the picture of the room's save point, read from the extracted
// content; and the slot-list panel drawn from the save request's page.

#include "core/Result.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Content {
class ContentStore;
}

namespace OV::Game::Save {

struct SaveSummary {
    std::array<uint8_t, 32> roomName;  // GameText, ends with 231 inside the 32 bytes
    int32_t picture;                   // 0..47, -1: none
};
static_assert(sizeof(SaveSummary) == 36 && offsetof(SaveSummary, picture) == 32);

// A summary with no content: zero name, no picture (also what a failed build shows).
SaveSummary EmptySaveSummary();

// What the screens and the panel read of the current save request.
struct SaveRequestView {
    uint8_t fromTitle;
    uint8_t isSave;
    uint8_t container;
    const SlotLoadResult* rows;  // the page's three rows, or null while the page is not read
    int32_t rowCount;            // 3 or 0
    const SaveSummary* summaries;
    int32_t summaryCount;
    int32_t cursorRow;
    bool confirming;
    uint8_t confirmChoice;  // 1: the upper answer
    bool valid;             // false while no request runs
};

Core::Result<SaveSummary> BuildSaveSummary(const SaveState& state);
Core::Result<std::vector<uint8_t>> ReadSummaryContentFile(const Content::ContentStore& store, std::string_view path);
bool IsValidRoomName(const uint8_t* bytes, size_t length);

// Draws the slot-list panel of the view's screen set. The icon file and the sprite
// sources must be loaded; otherwise nothing is drawn.
void DrawSaveSummary(const SaveRequestView& view);
void DrawSummaryText(int32_t set, std::span<const uint8_t> text, int32_t x, int32_t y, int32_t paletteRow,
                     int32_t rightLimit);
void DrawSummaryPicture(int32_t set, int32_t picture, int32_t rowY, bool selected);
// The number of maps of the bitset counted by the completion mask.
int32_t CountCompletedMaps(const std::array<uint32_t, 16>& maps);

}  // namespace OV::Game::Save
