/*
 * Shows the list of enemies in the records screen and a model of the chosen one that the player
 * can turn and zoom. RunEnemyViewerPage moves through page states: 13 waits for the enemy table,
 * 14 and 15 show and close the list, 19 loads a model, 20 takes the viewer's controls, 21 goes
 * back, and 25 to 27 swap one model for another. StartEnemyTableRead has to come first, as the
 * records, their links and the descriptions live in that table until FreeEnemyTable. g_EnemyViewer
 * and g_RecordsScreen carry the state from frame to frame.
 */
#include "game/menu/EnemyViewer.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomRenderer.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/MenuModelViewer.h"
#include "game/menu/MenuServices.h"
#include "game/menu/RecordsScreen.h"
#include "game/screens/RecordsPages.h"
#include "game/screens/ScoreRecords.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OV::Game {

std::array<EnemyModelFile, 256> g_EnemyModelFiles{};
EnemyViewerTexts g_EnemyViewerTexts{};
EnemyViewerState g_EnemyViewer{};

namespace {

constexpr uint32_t kPadR2 = 0x0002, kPadL1 = 0x0004, kPadR1 = 0x0008, kPadSelect = 0x0100;
constexpr uint32_t kGrey = 0x808080, kDim = 0x202020;
constexpr std::array<uint16_t, 6> kSpecialModels = {30, 31, 32, 33, 172, 173};
// Indexed by the same number as kSpecialModels: model 172 is at index 4 there, so its extra part
// is entry 4 here, 80.
constexpr std::array<uint8_t, 8> kExtraParts = {27, 27, 72, 72, 80, 80, 72, 52};
constexpr uint32_t kSpecialModelBuffer = 12880, kModelBuffer = 9496;
constexpr const char* kClassNames[6] = {"HUMAN", "BEAST", "UNDEAD", "PHANTOM", "DRAGON", "EVIL"};

using Audio::PlaySfx;
using Render::PacketTag;

EnemyViewerState& V() { return g_EnemyViewer; }
bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Released(uint32_t mask) { return (g_Pads.released & mask) != 0; }

// Copies the bytes, so p needs no alignment; the value is taken in the machine's own byte order.
uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The bits are packed 32 to a word: bit 37 is bit 5 of word 1. A bit past the end reads as not
// defeated.
bool DefeatedBit(uint32_t bit) {
    return bit < uint32_t(kDefeatedEnemyBits) && (g_ScoreRecord.defeatedEnemies[bit / 32] >> (bit % 32) & 1) != 0;
}

// The records' fields that index elsewhere, each checked against what it indexes.
bool RecordUsable(const EnemyViewerRecord& r) {
    // The sum is formed in 32 bits, so a large first plus count cannot wrap round and pass. The
    // class limit matches the six entries of kClassNames.
    return r.model < g_EnemyModelFiles.size() && r.enemyClass <= 5 &&
           uint32_t(r.first) + r.count <= uint32_t(kDefeatedEnemyBits);
}

std::span<const uint8_t> Description(int32_t index) {
    const uint8_t* table = V().table;
    if (table == nullptr || index < 0 || index >= kEnemyViewerRecords) return {};
    uint16_t offset;
    std::memcpy(&offset, table + kEnemyDescriptionTable + 2 * size_t(index), 2);
    // Offsets count 16-bit units from the start of the description table, so a stored 10 means 20
    // bytes in. The sum is made in 64 bits and checked before use.
    const uint64_t at = kEnemyDescriptionTable + 2ull * offset;
    if (at >= kEnemyTableBytes) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "enemy {}: description at byte {} is past the table", index, at);
        return {};
    }
    // The text's length is not known here, so the span runs on to the end of the table.
    return {table + at, size_t(kEnemyTableBytes - at)};
}

void ViewFromModel(const ActorModel* m) {
    RecordsView& v = g_RecordsScreen.view;
    // A missing model counts as radius 0 and height 0, which gives a distance of 640.
    int32_t distance = 4 * (m != nullptr ? m->radius : 0);
    if (distance < 160) distance = 640;
    else if (distance > 1536) distance = 6144;
    v = {distance, int16_t(m != nullptr ? m->height : 0), int16_t(m != nullptr ? m->radius : 0), 0, 256, 0};
}

// Gives the model's place in the list, such as 4 for model 172. A model that is not in the list
// gives 0, which the callers treat as an ordinary model without an extra part.
int32_t SpecialIndexOf(int32_t model) {
    for (size_t i = 0; i < kSpecialModels.size(); ++i)
        if (kSpecialModels[i] == model) return int32_t(i);
    return 0;
}

void FreeModelFile() {
    GameHeapFreeTop(V().modelFile);
    // The pointer must be cleared as well: ServiceEnemyModelLoad takes a null modelFile to mean
    // that the load is over.
    V().modelFile = nullptr;
}

// Queues the model-load requests of the file's header, every offset inside the file.
void QueueModelRequests() {
    EnemyViewerState& v = V();
    const uint8_t* f = v.modelFile;
    const uint32_t size = v.modelBytes;
    // The header's last field read below is the 32-bit size at byte 44, hence the minimum of 48
    // bytes.
    if (f == nullptr || size < 48) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "enemy model file of {} bytes has no header", size);
        return;
    }
    const auto request = [&](int8_t kind, int8_t actor, int16_t model, uint32_t offset, uint32_t bytes, uint8_t type,
                             uint8_t extra) {
        // The offset is tested first, so size - offset cannot wrap below zero. A bad part is
        // logged and left out while the others are still queued.
        if (offset >= size || bytes > size - offset) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "enemy model part at {} ({} bytes) is outside the {}-byte file",
                            offset, bytes, size);
            return;
        }
        ModelLoadRequest r{};
        r.kind = kind;
        r.actor = actor;
        r.model = model;
        // The request points into the file's block and does not copy it, so the block has to stay
        // allocated until the queue has been worked off.
        r.data = reinterpret_cast<uintptr_t>(f + offset);
        r.record = actor == kMenuModelSlot ? static_cast<void*>(MenuActorModel()) : nullptr;
        r.type = type;
        r.extra = extra;
        r.variant = uint8_t(v.modelFlags & 1);
        QueueModelLoad(r, bytes);
    };
    const uint32_t modelAt = Read32(f + 8);
    // The header gives this part no length, so it is taken to run to the end of the file: at
    // offset 1000 of a 45056-byte file that is 44056 bytes. An offset past the end gives 0 bytes
    // here and is then refused by the request's own check.
    request(kModelKindActorMemory, kMenuModelSlot, f[0], modelAt, modelAt < size ? size - modelAt : 0, 255, f[6]);
    if (v.special != 0) {
        // A special model gets a second model, read from disc into actor 16, in place of the two
        // equipment parts. ReleaseViewerModel has to release that actor too.
        ModelLoadRequest r{};
        r.kind = kModelKindActorDisc;
        r.actor = 16;
        r.model = kExtraParts[size_t(v.special)];
        r.type = 255;
        QueueModelLoad(r, 0);
    } else {
        // A zero model byte means the part is absent. The two parts go to equipment actors 2 and
        // 3, each with its own offset and type byte in the header.
        if (f[1] != 0) {
            const uint32_t at = Read32(f + 16);
            request(kModelKindEquipmentMemory, 2, f[1], at, at < size ? size - at : 0, f[3], 0);
        }
        if (f[4] != 0) {
            const uint32_t at = Read32(f + 24);
            request(kModelKindEquipmentMemory, 3, f[4], at, at < size ? size - at : 0, f[5], 0);
        }
    }
    // The two bank parts do carry their sizes, and a size of 0 means there is none.
    if (const uint32_t bytes = Read32(f + 44); bytes != 0) request(kModelKindBankMemory, 1, f[2], Read32(f + 40), bytes, 0, 0);
    if (const uint32_t bytes = Read32(f + 36); bytes != 0) request(kModelKindBankMemory, 1, 0, Read32(f + 32), bytes, 0, 0);
}

bool StartEnemyModelLoad(int32_t model) {
    EnemyViewerState& v = V();
    // A model number outside the table is given an empty entry, so it fails the same size test as
    // a model without a file.
    const EnemyModelFile file = model >= 0 && model < 256 ? g_EnemyModelFiles[size_t(model)] : EnemyModelFile{};
    if (file.bytes == 0) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "enemy model {} has no model file", model);
        return false;
    }
    v.special = SpecialIndexOf(model);
    v.modelFlags = file.flags;
    v.modelFile = static_cast<uint8_t*>(GameHeapAllocTop(file.bytes));
    v.modelBuffer = static_cast<uint8_t*>(GameHeapAllocBottom(v.special != 0 ? kSpecialModelBuffer : kModelBuffer));
    // Either allocation may fail alone, so both blocks are given back and both pointers cleared
    // before the failure is reported.
    if (v.modelFile == nullptr || v.modelBuffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "enemy model {}: the game heap is full", model);
        FreeModelFile();
        GameHeapFreeBottom(v.modelBuffer);
        v.modelBuffer = nullptr;
        return false;
    }
    v.modelBytes = file.bytes;
    TakeMenuModelSlot();
    // The read runs in the background. Keeping the slot in v.modelSlot is what tells
    // ServiceEnemyModelLoad that the file is not in memory yet.
    FileLoadSlot* slot = ClaimFileLoadSlot({file.sector, file.bytes});
    QueueFileLoadFirst(slot, v.modelFile);
    v.modelSlot = slot;
    return true;
}

// 0 once the file is read, its requests are done and its block is given back.
int32_t ServiceEnemyModelLoad() {
    EnemyViewerState& v = V();
    // The load goes through three phases, told apart by the pointers: a slot means the read is
    // pending, a file without a slot means its requests are being served, and neither means it is
    // finished. The slot is dropped before the requests are queued so that they are queued once.
    if (auto* slot = static_cast<FileLoadSlot*>(v.modelSlot)) {
        if (slot->state != kFileLoadDone) return 1;
        ReleaseFileLoadSlot(slot);
        v.modelSlot = nullptr;
        QueueModelRequests();
        return 1;
    }
    if (v.modelFile == nullptr) return 0;
    // The first free queue slot being 0 is taken as an empty queue. The file block may be freed
    // only then, since the queued requests point into it.
    if (FindFreeModelLoadSlot() != 0) {
        ServiceModelLoadQueue();
        return 1;
    }
    FreeModelFile();
    return 0;
}

void DrawEnemyNumber(int32_t x, int32_t y, int32_t value, bool highlighted) {
    char digits[8];
    // The clamp keeps the number to three digits, so 7 becomes 007 and anything above 999 shows as
    // 999. Each digit then takes 6 pixels, and its value is the glyph number.
    std::snprintf(digits, sizeof digits, "%03d", std::clamp(value, 0, 999));
    SetGameTextGlyphStyle(highlighted ? 1 : 0);
    for (int32_t i = 0; i < 3; ++i) DrawGameTextGlyph(digits[i] - '0', x + 6 * i, y, MenuEntry(kMenuLayerFront));
    SetGameTextGlyphStyle(0);
}

void DrawEnemyStepArrow() {
    EnemyViewerState& v = V();
    // The counter runs 0 to 15 and a quarter of it is the arrows' shift, so they move one pixel
    // every four frames. At 9 the shift is 2, which puts the left arrow at 12 and the right one at
    // 292.
    v.blink = (v.blink + 1) % 16;
    const int32_t bob = v.blink / 4;
    DrawAsciiText("L1", PackScreenXY(34, 98), kGrey, nullptr);
    DrawAsciiText("#R1", PackScreenXY(286, 98), kGrey, nullptr);
    DrawMenuSprite(kMenuArtDrawMode, 14 - bob, 94, 0, 48, 16, 16, kPaletteArrow, 128, nullptr);
    DrawMenuSprite(kMenuArtDrawMode, 290 + bob, 94, 16, 48, 16, 16, kPaletteArrow, 128, nullptr);
}

// Takes a stick position with its centre at 128 and turns by a fixed 64 a frame, however far the
// stick is pushed. The yaw is free to run round, while the pitch is limited later by
// StepViewerControls.
void ApplyRotation(int32_t x, int32_t y) {
    RecordsView& view = g_RecordsScreen.view;
    if (x < 64) view.yaw = int16_t(view.yaw - 64);
    else if (x > 192) view.yaw = int16_t(view.yaw + 64);
    if (y < 64) view.pitch = int16_t(view.pitch + 64);
    else if (y > 192) view.pitch = int16_t(view.pitch - 64);
}

// Agrees with the limits in ApplyRotation: 64 and 192 still count as centred, 63 and 193 do not.
bool OffCentre(int32_t x, int32_t y) { return std::abs(x - 128) > 64 || std::abs(y - 128) > 64; }

// The viewer's controls, one frame (page state 20).
void StepViewerControls() {
    RecordsScreenState& s = g_RecordsScreen;
    EnemyViewerState& v = V();
    RecordsView& view = s.view;
    v.labelColour[0] = v.labelColour[1] = kGrey;
    const EnemyViewerRecord* current = GetEnemyViewerRecord(v.current);
    // The known enemies form a ring, so a previous link back to the same enemy means there is no
    // other to step to, and no arrows are drawn.
    if (current != nullptr && current->previous != v.current) DrawEnemyStepArrow();
    if (Pressed(kPadCross | kPadTriangle)) {
        Audio::PlaySystemSfx6();
        // Hidden windows are shown again before leaving, or the list would come up without them.
        if (s.textsHidden != 0) {
            s.textsHidden = 0;
            SetMenuWindowsHidden(false);
        }
        if (Pressed(kPadTriangle)) {
            CloseMenuHelpWindow();
            s.exitCode = 1;
        } else {
            s.exitCode = 0;
        }
        // Moves from state 20 to 21, which slides the viewer out and then reads exitCode: 1 leaves
        // the page, 0 returns to the list.
        ++s.pageState;
        return;
    }
    const auto& sticks = g_Pads.sticks;  // right x, right y, left x, left y
    const int32_t rx = sticks[0], ry = sticks[1], lx = sticks[2], ly = sticks[3];
    // The left stick has priority and turns the model without a button; L2 and R2 are looked at
    // only while it is centred. The mode in use dims the other mode's label, so turning dims entry
    // 1, ZOOM, and zooming dims entry 0, ROTATION.
    if (OffCentre(lx, ly)) {
        v.labelColour[1] = kDim;
        ApplyRotation(lx, ly);
    } else if (Held(kPadL2)) {
        v.labelColour[1] = kDim;
        if (OffCentre(rx, ry)) {
            ApplyRotation(rx, ry);
        } else {
            if (Held(kPadUp)) view.pitch = int16_t(view.pitch + 64);
            if (Held(kPadDown)) view.pitch = int16_t(view.pitch - 64);
            if (Held(kPadRight)) view.yaw = int16_t(view.yaw + 64);
            if (Held(kPadLeft)) view.yaw = int16_t(view.yaw - 64);
        }
    } else if (Held(kPadR2)) {
        v.labelColour[0] = kDim;
        if (OffCentre(rx, ry)) {
            if (ry < 64) view.distance -= 4;
            else if (ry > 192) view.distance += 4;
        } else {
            if (Held(kPadUp)) view.distance -= 64;
            if (Held(kPadDown)) view.distance += 64;
        }
        view.distance = std::clamp(view.distance, 640, 6144);
    }
    // Limits the pitch whichever control changed it, so the view cannot be tipped over.
    view.pitch = int16_t(std::clamp<int32_t>(view.pitch, 0, 1024));
    if (Pressed(kPadSelect)) {
        s.textsHidden ^= 1;
        SetMenuWindowsHidden(s.textsHidden != 0);
    }
    if (!(Held(kPadL1) && Held(kPadR1)) && current != nullptr) {
        // A new press clears the counter, so its first repeat steps at once. After that the
        // counter has to run 1, 2, 3 and back to 0, so while the button is held one repeat in four
        // moves on.
        if (Pressed(kPadL1 | kPadR1)) v.stepCounter = 0;
        const auto step = [&](int32_t target, int32_t direction) {
            // Only the number and the description change while the button is held; the old model
            // stays on screen. The direction is set only by a real move, so releasing the button
            // after no move starts no swap.
            if (v.stepCounter == 0 && target != kNoEnemyLink && target != v.current) {
                PlaySfx(0x7E, 11);
                v.current = target;
                v.direction = direction;
                ShowEnemyDescription();
            }
            v.stepCounter = (v.stepCounter + 1) % 4;
        };
        if (Repeated(kPadR1)) step(current->next, 8);
        else if (Repeated(kPadL1)) step(current->previous, 4);
    }
    DrawEnemyViewer(s.slide, 0);
    if (s.slide < 8) ++s.slide;
    // The release starts the swap, so passing several enemies loads just the last one. Directions
    // 8 and 4 mean a button still held; they become 1 for next and 2 for previous, which
    // DrawEnemyViewer uses for the slide.
    if ((v.direction == 8 && Released(kPadR1)) || (v.direction == 4 && Released(kPadL1))) {
        v.direction = v.direction == 8 ? 1 : 2;
        v.labelColour[0] = v.labelColour[1] = kDim;
        s.pageState = 25;
    }
}

}  // namespace

EnemyViewerRecord* GetEnemyViewerRecord(int32_t index) {
    // Null without a table or outside the list. The pointer leads into the table's heap block and
    // is no longer valid after FreeEnemyTable.
    if (V().table == nullptr || index < 0 || index >= kEnemyViewerRecords) return nullptr;
    return reinterpret_cast<EnemyViewerRecord*>(V().table + sizeof(EnemyViewerRecord) * size_t(index));
}

bool StartEnemyTableRead() {
    EnemyViewerState& v = V();
    // An earlier table or a read still under way is dropped first, so calling this again does not
    // lose a block.
    FreeEnemyTable();
    v.table = static_cast<uint8_t*>(GameHeapAllocTop(kEnemyTableBytes));
    if (v.table == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "enemy table: the game heap cannot hold {} bytes", kEnemyTableBytes);
        return false;
    }
    FileLoadSlot* slot = ClaimFileLoadSlot({kEnemyTableSector, kEnemyTableBytes});
    QueueFileLoad(slot, v.table);
    v.tableSlot = slot;
    return true;
}

void FreeEnemyTable() {
    EnemyViewerState& v = V();
    // A pending read is cancelled before its block is freed; otherwise it could still write into
    // memory that has been given back.
    if (auto* slot = static_cast<FileLoadSlot*>(v.tableSlot)) CancelFileLoad(slot);
    v.tableSlot = nullptr;
    GameHeapFreeTop(v.table);
    v.table = nullptr;
}

// Marks the enemies with at least one defeated bit and links them into a ring, passing over the
// rest. With 3, 7 and 12 known, 3 leads to 7, 7 to 12 and 12 back to 3; a single known enemy links
// to itself. The table has to be in memory, as the records are used here without a null test.
void PrepareEnemyList() {
    int32_t firstKnown = -1, lastKnown = -1;
    for (int32_t i = 0; i < kEnemyViewerRecords; ++i) {
        EnemyViewerRecord& r = *GetEnemyViewerRecord(i);
        r.known = 0;
        r.previous = r.next = kNoEnemyLink;
        if (!RecordUsable(r)) {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "enemy {}: model {}, class {} or bits {}+{} out of range", i,
                            r.model, r.enemyClass, r.first, r.count);
            // An unusable record stays unknown, which keeps its model number from being used as an
            // index in state 14.
            continue;
        }
        for (uint32_t b = r.first; b < uint32_t(r.first) + r.count && r.known == 0; ++b)
            if (DefeatedBit(b)) r.known = 1;
        if (r.known == 0) continue;
        if (lastKnown >= 0) {
            r.previous = uint8_t(lastKnown);
            GetEnemyViewerRecord(lastKnown)->next = uint8_t(i);
        } else {
            firstKnown = i;
        }
        lastKnown = i;
    }
    // With no known enemy there is no ring to close, and each link stays at kNoEnemyLink.
    if (firstKnown < 0) return;
    GetEnemyViewerRecord(firstKnown)->previous = uint8_t(lastKnown);
    GetEnemyViewerRecord(lastKnown)->next = uint8_t(firstKnown);
}

void ShowEnemyDescription() {
    const int32_t index = V().current;
    const EnemyViewerRecord* r = GetEnemyViewerRecord(index);
    const auto text = r != nullptr && r->known != 0 ? Description(index) : g_EnemyViewerTexts.unknownDescription;
    // An empty text leaves the help window as it was.
    if (!text.empty()) ShowMenuHelpText(text);
}

void DrawEnemyList(int32_t k) {
    const uint8_t top = g_RecordsCursor[2], row = g_RecordsCursor[3];
    const int32_t selected = top + row;
    // Goes through the whole list, not just the eight rows on screen, so a row that has scrolled
    // away still fades out. The selected flag makes the description change once, on the frame the
    // cursor arrives; a known enemy's highlight stays at 8 until the cursor leaves and then drops
    // by one a frame.
    for (int32_t i = 0; i < kEnemyViewerRecords; ++i) {
        EnemyViewerRecord& r = *GetEnemyViewerRecord(i);
        if (i == selected) {
            if (r.selected == 0) {
                V().current = i;
                ShowEnemyDescription();
                if (r.known != 0) r.fade = 8;
            }
            r.selected = 1;
        } else {
            r.selected = 0;
            if (r.fade > 0) --r.fade;
        }
    }
    for (int32_t line = 0; line < 8; ++line) {
        const int32_t i = top + line;
        if (i >= kEnemyViewerRecords) break;
        const EnemyViewerRecord& r = *GetEnemyViewerRecord(i);
        const int32_t y = std::min(23 * k - 16, 56 + 16 * line);
        const auto name = r.known != 0 ? std::span<const uint8_t>(r.name) : g_EnemyViewerTexts.unknownName;
        if (MenuWindow* w = SetupMenuWindow(0, 60, y, 200, 0, name)) {
            w->fadeLevel = r.fade;
            // The arrows show that the list goes on: 1 on the top line when rows lie above, 2 on
            // the bottom line when rows lie below.
            w->arrowKind = uint8_t(line == 0 && top > 0 ? 1 : line == 7 && top != kEnemyListLastTop ? 2 : 0);
            w->textPalette = r.known != 0 ? 0 : 3;
            if (w->arrowKind != 0 && k == 8) DrawMenuWindowGradient(*w);
            else if (w->arrowKind != 0) DrawMenuWindowWithArrow(*w);
            else DrawMenuWindow(*w);
            // The window is used for this one drawing and freed at once, so that the rows do not
            // pile up in the window table.
            w->state = kWindowFree;
        }
        DrawEnemyNumber(46, y + 2, i + 1, i == selected);
        if (k == 8 && line == row) DrawMenuCursor(0, PackScreenXY(48, y - 8));
    }
}

void DrawEnemyViewer(int32_t k, int32_t direction) {
    if (k < 8) DrawRecordsBackdrop();
    if (direction != 3) {
        int32_t saved[2];
        ReadScreenOffsetPair(saved);
        // Both formulas end at x 160 for k 8. At k 0 direction 2 starts from 416, off to the
        // right, and the others from -96, off to the left. The old offset is put back below so
        // that later drawing is not shifted.
        Render::SetScreenOffset(direction == 2 ? 416 - 32 * k : 32 * k - 96, 104);
        Render::Matrix4096 view{};
        SetRecordsViewMatrix(view);
        DrawMenuActorModel();
        WriteScreenOffsetPair(saved);
    }
    if (g_RecordsScreen.textsHidden != 0) return;
    // The labels slide in and out with the viewer itself, but stay at their final place (128)
    // while one model is swapped for another.
    const int32_t b = direction == 0 ? 16 * k : 128;
    const EnemyViewerState& v = V();
    const EnemyViewerRecord* r = GetEnemyViewerRecord(v.current);
    if (r != nullptr)
        if (MenuWindow* w = SetupMenuWindow(0, 312 - b, 166, 140, 0, std::span<const uint8_t>(r->name).subspan(2))) {
            DrawMenuWindow(*w);
            w->state = kWindowFree;
        }
    PacketTag* front = MenuEntry(kMenuLayerFront);
    DrawMenuButtonIcon(6, b - 120, 15, front);
    DrawAsciiText("ROTATION", PackScreenXY(b - 100, 18), v.labelColour[0], nullptr);
    DrawRecordsLabelBox(b - 112, 18, 96, 12, 3);
    DrawMenuButtonIcon(7, b - 120, 34, front);
    DrawAsciiText("ZOOM", PackScreenXY(b - 100, 36), v.labelColour[1], nullptr);
    DrawRecordsLabelBox(b - 112, 36, 78, 12, 3);
    char number[32];
    std::snprintf(number, sizeof number, "NO.   %03d/%03d", v.current + 1, kEnemyViewerRecords);
    DrawAsciiText(number, PackScreenXY(b - 120, 160), kGrey, nullptr);
    DrawScoreFrameBox(b - 128, 160, 100, 12, 2);
    if (r != nullptr && r->enemyClass <= 5)
        DrawAsciiText(kClassNames[r->enemyClass], PackScreenXY(316 - b, 155), kGrey, nullptr);
    DrawScoreFrameBox(308 - b, 155, 140, 26, 1);
}

// Returns 1 while loading and 0 on the call that finishes, and then starts over at step 0. The
// model number is used only in step 0, so loadStep must be 0 when a new model is asked for. A
// failed start also ends with 0, but leaves modelReady false and plays no animation.
int32_t LoadViewerModel(int32_t model) {
    EnemyViewerState& v = V();
    switch (v.loadStep) {
        case 0:
            v.modelReady = StartEnemyModelLoad(model);
            v.loadStep = v.modelReady ? 1 : 2;
            return 1;
        case 1:
            if (ServiceEnemyModelLoad() == 0) v.loadStep = 2;
            return 1;
        case 2:
            if (v.modelReady) {
                ResetMenuActorModel();
                g_MenuModelViewer.drawn = true;
                PlayActorAnimation(kMenuModelSlot, 1, 0, 0);
            }
            v.loadStep = 0;
            return 0;
        default: v.loadStep = 0; return 1;
    }
}

// Undoes LoadViewerModel: the models are released first, then the buffer. special is cleared last
// because it decides whether actor 16 has to be released. The load step is left alone; the callers
// set it before the next load.
void ReleaseViewerModel() {
    EnemyViewerState& v = V();
    ReleaseMenuActorModel();
    if (v.special != 0) ReleaseActorModel(16);
    GameHeapFreeBottom(v.modelBuffer);
    v.modelBuffer = nullptr;
    v.modelReady = false;
    v.special = 0;
}

int32_t RunEnemyViewerPage() {
    RecordsScreenState& s = g_RecordsScreen;
    EnemyViewerState& v = V();
    switch (s.pageState) {
        case 13: {
            auto* slot = static_cast<FileLoadSlot*>(v.tableSlot);
            if (slot != nullptr && slot->state != kFileLoadDone) return 0;
            if (slot != nullptr) ReleaseFileLoadSlot(slot);
            v.tableSlot = nullptr;
            if (v.table == nullptr) {  // nothing to show: back to the score page
                s.pageState = 1;
                return 0;
            }
            ResetMenuHelpWindow();
            PrepareEnemyList();
            s.slide = 0;
            s.pageState = 14;
            return 0;
        }
        case 14: {
            // Input is taken only when the rows are fully in place, so a choice cannot be made
            // during the slide.
            if (s.slide == 8) {
                if (Pressed(kPadCircle)) {
                    const EnemyViewerRecord* r = GetEnemyViewerRecord(g_RecordsCursor[2] + g_RecordsCursor[3]);
                    if (r != nullptr && r->known != 0 && g_EnemyModelFiles[r->model].bytes != 0) {
                        Audio::PlaySystemSfx5();
                        v.loadStep = 0;
                        // This first call only starts the load; state 15 slides the list out, and
                        // state 19 then calls on until it is done.
                        LoadViewerModel(r->model);
                        s.exitCode = 2;
                        s.pageState = 15;
                    } else {
                        Audio::PlaySystemSfx7();
                    }
                } else {
                    NavigateRecordsList(kEnemyViewerRecords, g_RecordsCursor[2], g_RecordsCursor[3]);
                }
            }
            if (s.slide < 8) ++s.slide;
            DrawEnemyList(s.slide);
            return 0;
        }
        case 15:
            if (s.slide > 0) --s.slide;
            DrawEnemyList(s.slide);
            if (s.slide > 0) return 0;
            if (s.exitCode == 1) {
                FreeEnemyTable();
                return 2;
            }
            // On the way to the viewer the table is kept, since its records and descriptions are
            // still needed there; the other two ways out free it.
            if (s.exitCode == 2) {
                s.pageState = 19;
                return 0;
            }
            FreeEnemyTable();
            s.pageState = 1;
            return 0;
        case 19: {
            const EnemyViewerRecord* r = GetEnemyViewerRecord(g_RecordsCursor[2] + g_RecordsCursor[3]);
            if (r == nullptr || LoadViewerModel(r->model) != 0) return 0;
            ViewFromModel(MenuActorModel());
            // Stepping with L1 and R1 changes v.current but not the list's cursor, so the viewer
            // starts from the cursor here and state 21 returns to it.
            v.current = g_RecordsCursor[2] + g_RecordsCursor[3];
            v.direction = 0;
            ShowEnemyDescription();
            if (s.textsHidden == 0) SetMenuWindowsHidden(false);
            s.pageState = 20;
            return 0;
        }
        case 20:
            StepViewerControls();
            return 0;
        case 21:
            if (s.slide > 0) --s.slide;
            DrawEnemyViewer(s.slide, 0);
            if (s.slide > 0) return 0;
            ReleaseViewerModel();
            if (s.exitCode == 1) {
                FreeEnemyTable();
                return 2;
            }
            v.current = g_RecordsCursor[2] + g_RecordsCursor[3];
            ShowEnemyDescription();
            s.pageState = 14;
            return 0;
        case 25:
            if (s.slide > 0) --s.slide;
            // The old model slides out in the direction set on release, and only then is it
            // released and the next one started. For a next step it leaves to the left.
            DrawEnemyViewer(s.slide, v.direction);
            if (s.slide > 0) return 0;
            ReleaseViewerModel();
            if (const EnemyViewerRecord* r = GetEnemyViewerRecord(v.current)) {
                v.loadStep = 0;
                LoadViewerModel(r->model);
            }
            s.pageState = 26;
            return 0;
        case 26: {
            // Direction 3 draws the labels without a model, because the new one is still loading.
            DrawEnemyViewer(s.slide, 3);
            const EnemyViewerRecord* r = GetEnemyViewerRecord(v.current);
            if (r != nullptr && LoadViewerModel(r->model) != 0) return 0;
            ViewFromModel(MenuActorModel());
            s.pageState = 27;
            return 0;
        }
        case 27:
            if (s.slide < 8) ++s.slide;
            // 3 - direction swaps 1 and 2, so after the old model has left to the left, the new
            // one comes in from the right.
            DrawEnemyViewer(s.slide, 3 - v.direction);
            if (s.slide < 8) return 0;
            v.direction = 0;
            s.pageState = 20;
            return 0;
        default: return 0;
    }
}

void ResetEnemyViewerTables() {
    g_EnemyViewer.blink = 0;
    // The table is emptied and entries 0, 4 and 6 are filled. The other models keep a size of 0,
    // so choosing them in the list gives the refusal sound and no load.
    g_EnemyModelFiles = {};
    g_EnemyModelFiles[0] = {2111, 55296, 0};
    g_EnemyModelFiles[4] = {3853, 45056, 0};
    g_EnemyModelFiles[6] = {5489, 45056, 0};
}

void ResetEnemyViewerState() {
    g_EnemyViewer = {};
    g_EnemyViewerTexts = {};
    ResetEnemyViewerTables();
}

}  // namespace OV::Game
