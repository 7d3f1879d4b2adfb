/*
 * Runs the score page as two nested step machines: the caller's step byte walks from 3 to 8 in
 * RunRecordsScreen, and its step 6 runs pageState in RunRecordsPages. The score page draws the
 * player's model through its own view, slides its parts with one counter, and turns the picked row
 * into the first state of another page. Both machines keep their data in g_RecordsScreen. The page
 * overwrites the view context, so PrepareRecordsScreen must save it before the first draw, and
 * RunRecordsPages restores it before returning a nonzero result.
 */
#include "game/menu/RecordsScreen.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomRenderer.h"
#include "game/menu/EnemyViewer.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuModelViewer.h"
#include "game/menu/MenuServices.h"
#include "game/screens/BattleHud.h"
#include "game/screens/RecordsPages.h"
#include "game/screens/ScoreRecords.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OV::Game {

RecordsScreenTexts g_RecordsScreenTexts{};

namespace {

using Render::PacketTag;

constexpr int32_t kHudOffset = 0x200000;
constexpr uint32_t kChoiceListCode = 257;  // list 1, bank 1
constexpr int32_t kChoiceList = 1;
constexpr uint32_t kGrey = 0x808080;

RecordsScreenState& S() { return g_RecordsScreen; }

// Moves message window 0 (its box and its text) by dy pixels.
void MoveRankLine(int32_t dy) {
    MessageWindow* w = GetMessageWindow(0);
    if (w == nullptr) return;
    // Box, text and origin shift by the same amount, so the text keeps its place inside the box.
    w->windowY = int16_t(w->windowY + dy);
    w->textY = int16_t(w->textY + dy);
    w->originY = int16_t(w->originY + dy);
}

// Builds one four-point polygon packet: a colour and a position for each corner, in the order top
// left, top right, bottom left, bottom right. The top byte of the first colour word carries the
// draw command, so colours must stay within 24 bits. When EmitPacket gives no room the quad is
// skipped.
void GouraudQuad(PacketTag* entry, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t topLeft,
                 uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight) {
    if (PacketTag* p = EmitPacket(entry, 8)) {
        p[1] = 0x3A000000u | topLeft, p[2] = PackScreenXY(x0, y0);
        p[3] = topRight, p[4] = PackScreenXY(x1, y0);
        p[5] = bottomLeft, p[6] = PackScreenXY(x0, y1);
        p[7] = bottomRight, p[8] = PackScreenXY(x1, y1);
    }
}
void DrawMode(PacketTag* entry, uint32_t word) {
    if (PacketTag* p = EmitPacket(entry, 1)) p[1] = word;
}

}  // namespace

// Places the eye on a sphere of radius distance around the model, raised by half the height. With
// pitch and yaw 0 the eye is (0, -h/2, -d) and the translation becomes (0, h/2, d), so the model
// stands d in front of the view.
void SetRecordsViewMatrix(Render::Matrix4096& m) {
    const RecordsView& v = S().view;
    const int32_t d = v.distance, p = v.pitch, y = v.yaw, h = v.height;
    const int32_t sp = Render::SineFixed(p), cp = Render::CosineFixed(p);
    const int32_t sy = Render::SineFixed(y), cy = Render::CosineFixed(y);
    // Sines and cosines are scaled by 4096, so each product is divided before the next
    // multiplication, which keeps it within 32 bits.
    const int32_t x = cp * (sy * d / 4096) / 4096;
    const int32_t ey = -(sp * d) / 4096 - h / 2;
    const int32_t z = cp * (-(cy * d) / 4096) / 4096;
    // The view context takes the eye scaled by 4096, while the matrix translation below uses the
    // unscaled values.
    g_ViewContext.eye = {int32_t(uint32_t(x) << 12), int32_t(uint32_t(ey) << 12), int32_t(uint32_t(z) << 12), 0};
    g_ViewContext.angles.pitch = p;
    g_ViewContext.angles.yaw = y;
    g_ViewContext.angles.roll = v.roll;
    // The turn about the vertical axis by -yaw, pre-multiplied by the tilt by the pitch.
    Render::Matrix4096 tilt{}, turn{};
    Render::RotationMatrixFromAngles({int16_t(p), 0, 0, 0}, tilt);
    Render::RotationMatrixFromAngles({0, int16_t(-y), 0, 0}, turn);
    Render::ComposeMatrix(tilt, turn, m);
    // The translation is the negated eye turned by the finished rotation, so m must be composed
    // before this step.
    Render::LongVector moved{}, eye{-x, -ey, -z, 0};
    Render::ApplyMatrixLong(m, eye, moved);
    m.t[0] = moved.x, m.t[1] = moved.y, m.t[2] = moved.z;
    Render::SetRotationMatrix(m);
    Render::SetTranslationFromMatrix(m);
}

// Reads the layout PrepareRecordsScreen writes: the eye in the first 16 bytes, the angles in the
// next 16. Change both places together.
void RestoreRecordsView() {
    std::memcpy(&g_ViewContext.eye, S().savedCamera.data(), 16);
    std::memcpy(&g_ViewContext.angles, S().savedCamera.data() + 16, 16);
}

void PoseRecordsPlayerModel() {
    if (ActorModel* m = MenuActorModel()) m->facing = 0;
}

// Two quads meet at x 160, each shaded from 0x404040 at the screen's edge to 0 in the middle, so
// no seam shows at the join.
void DrawScoreBand(int32_t y) {
    PacketTag* entry = MenuEntry(kMenuLayerRows);
    GouraudQuad(entry, 0, y, 160, y + 8, 0x404040, 0, 0x404040, 0);
    GouraudQuad(entry, 160, y, 320, y + 8, 0, 0x404040, 0, 0x404040);
    DrawMode(entry, 0xE1000240u);
}

void DrawRecordsBackdrop() {
    PacketTag* entry = MenuEntry(kMenuLayerRows);
    GouraudQuad(entry, 0, 0, 64, 240, 0x404040, 0, 0x404040, 0);
    GouraudQuad(entry, 256, 0, 320, 240, 0, 0x404040, 0, 0x404040);
    DrawMode(entry, 0xE1000240u);
}

// k is the slide position, 0 when out and 8 when fully in. From 0 to 8 the model's offset runs
// from -128 to 128, the score text from x -120 to 8, and the band from y 236 to 188. The side
// columns are drawn just while k is below 8.
void DrawScoreScreen(int32_t k) {
    if (k <= 7) DrawRecordsBackdrop();
    int32_t saved[2];
    ReadScreenOffsetPair(saved);
    // The screen offset is moved for the model alone and put back right after it, so the texts and
    // boxes below keep the menu's own origin.
    Render::SetScreenOffset(32 * k - 128, 240);
    Render::Matrix4096 view{};
    SetRecordsViewMatrix(view);
    DrawMenuActorModel();
    WriteScreenOffsetPair(saved);
    char score[24];
    std::snprintf(score, sizeof score, "#%u", g_RecordScore);
    DrawAsciiText("SCORE", PackScreenXY(16 * k - 120, 16), kGrey, nullptr);
    DrawAsciiText(score, PackScreenXY(16 * k, 16), kGrey, nullptr);
    DrawScoreFrameBox(16 * k - 128, 16, 136, 12, 2);
    DrawAsciiText("RISK   VORDAKE   RANK", PackScreenXY(16 * k - 120, 184), kGrey, nullptr);
    DrawScoreFrameBox(16 * k - 128, 184, 136, 12, 1);
    DrawScoreBand(236 - 6 * k);
}

int32_t PollRecordsPageList(int32_t start) {
    if (start != 0) {
        std::array<MenuListEntry, 4> entries{};
        for (size_t i = 0; i < 4; ++i)
            entries[i] = {g_RecordsScreenTexts.choiceNames[i], g_RecordsScreenTexts.choiceDescriptions[i]};
        const std::array<uint32_t, 4> values{};
        // The list opens on the row remembered in g_RecordsCursor[7], capped at 3. Cursor memory
        // is switched on around OpenMenuList so the seeded pair counts whatever the player's
        // option is, then the option is put back.
        g_MenuCursorMemory.pairs[kChoiceList] = {uint8_t(std::min<int32_t>(g_RecordsCursor[7], 3)), 0};
        const uint8_t option = g_OptionSettings.cursorMemory;
        g_OptionSettings.cursorMemory = 1;
        OpenMenuList(4, kChoiceListCode, entries, values);
        g_OptionSettings.cursorMemory = option;
        return kListOpen;
    }
    const int32_t r = PollMenuListChoice();
    if (r == kListOpen) return kListOpen;
    if (r < 0) {
        CloseOtherMenuWindows(8);
        return r;
    }
    // The bank call takes a row on screen, not a list index, so the scroll top is subtracted.
    CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), 1);
    return r;
}

int32_t RunRecordsPages() {
    RecordsScreenState& s = S();
    switch (s.pageState) {
        case 0:
            SetMenuBackdropFade(2047, 128);
            s.pageState = 1;
            return 0;
        case 1: {
            LoadMenuActorModel(0);
            PoseRecordsPlayerModel();
            const ActorModel* m = MenuActorModel();
            s.view = {336, 107, int16_t(m != nullptr ? m->radius : 0), 3904, 3655, 0};
            ConfigureMessageWindow(0, 0, 11, 248, 16, 1, 11, 248);
            // The mask keeps the index within the sixteen titles; an empty title sets no text.
            if (const auto title = g_RecordsScreenTexts.rankTitles[s.rank & 15]; !title.empty())
                SetMessageWindowText(0, title);
            PollRecordsPageList(1);
            s.slide = 0;
            s.pageState = 2;
            return 0;
        }
        case 2: {
            DrawScoreScreen(s.slide);
            // The list is polled while the page still slides in, so a choice can come before slide
            // reaches 8. State 3 counts back from wherever it stopped, and the rank line moves
            // down by as many steps of 6 as it moved up.
            if (s.slide <= 7) {
                MoveRankLine(-6);
                ++s.slide;
            }
            const int32_t r = PollRecordsPageList(0);
            if (r == kListOpen) return 0;
            if (r >= 0) {
                // Row 3 needs the enemy table, so its read is started here; the other rows skip
                // the call.
                if (r == 3 && !StartEnemyTableRead()) {
                    Audio::PlaySystemSfx7();  // no room for the enemy table: the choice is refused
                    PollRecordsPageList(1);
                    return 0;
                }
                s.exitCode = 0;
                g_RecordsCursor[7] = uint8_t(std::clamp(r, 0, 3));
            } else {
                // 0 means a row was picked, 1 goes back to the main menu and 2 closes the menu.
                s.exitCode = r == kListCancel ? 1 : 2;
            }
            CloseMessageWindow(0);
            s.pageState = 3;
            return 0;
        }
        case 3:
            DrawScoreScreen(s.slide);
            if (s.slide >= 1) {
                MoveRankLine(6);
                --s.slide;
                return 0;
            }
            ReleaseMenuActorModel();
            if (s.exitCode != 0) {
                RestoreRecordsView();
                return s.exitCode;
            }
            // Each choice owns three states or more: rows 0 to 3 start at 4, 7, 10 and 13.
            s.pageState = 3 * g_RecordsCursor[7] + 4;
            return 0;
        default: break;
    }
    // States 4 to 12 belong to the records pages, 13 to 27 to the enemy viewer. Whatever nonzero
    // value a page returns becomes 2, which closes the menu.
    int32_t r = 0;
    if (s.pageState >= 4 && s.pageState <= 12) r = RunRecordsPage();
    else if (s.pageState >= 13 && s.pageState <= 27) r = RunEnemyViewerPage();
    if (r == 0) return 0;
    RestoreRecordsView();
    return 2;
}

void PrepareRecordsScreen() {
    RecordsScreenState& s = S();
    // Bit 23 of this word implies bit 22; the bit is set before the counts below are taken.
    if ((g_MapProgressBitmap[1] >> 23 & 1) != 0) g_MapProgressBitmap[1] |= 1u << 22;
    s.pageState = 0;
    s.textsHidden = 0;
    if (g_OptionSettings.cursorMemory == 0) g_RecordsCursor = {};
    s.mapCount = uint16_t(CountCompletedRooms());
    s.chestCount = uint16_t(CountOpenedChests());
    s.clearFlag = GetScriptFlag(0);
    RaiseCompletionRecords();
    std::memcpy(s.savedCamera.data(), &g_ViewContext.eye, 16);
    std::memcpy(s.savedCamera.data() + 16, &g_ViewContext.angles, 16);
    UpdateClearTitleFlags();
    ComputeRecordTotals();
    s.rank = uint16_t(ComputeClearRank());
}

int32_t RunRecordsScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    RecordsScreenState& s = S();
    switch (step) {
        case 3:
            SetMenuBackdropDim(true);
            s.openDelay = 8;
            s.prepared = 0;
            step = 4;
            return 0;
        case 4:
            // Preparation runs on the first call of this step. With openDelay at 8, eight calls
            // return here and the ninth goes on to hide the field scene and the HUD.
            if (s.prepared == 0) {
                PrepareRecordsScreen();
                s.prepared = 1;
            }
            if (s.openDelay > 0) {
                --s.openDelay;
                return 0;
            }
            SetRoomSceneVisible(0);
            SetHudHidden(1);
            g_HudState.slideOffset = kHudOffset;
            step = 5;
            [[fallthrough]];
        case 5:
            if (AreMenuWindowsIdle()) step = 6;
            return 0;
        case 6:
            s.result = RunRecordsPages();
            // Undoes what step 4 hid, then steps 7 and 8 let the backdrop fade to 0 before the
            // screen reports that it is done by returning 1.
            if (s.result == 0) return 0;
            SetMenuBackdropFade(-4, 128);
            SetHudHidden(0);
            g_HudState.slideOffset = 0;
            SetRoomSceneVisible(1);
            SetMenuHeaderMode(0);
            CloseOtherMenuWindows(kMenuWindowCount);
            step = 7;
            return 0;
        case 7:
            SetMenuBackdropDim(false);
            step = 8;
            return 0;
        case 8:
            if (g_MenuDraw.backdropLevel != 0) return 0;
            // Result 1 leaves the menu's state as it is, so the main menu carries on; 2 moves it
            // to state 9.
            if (s.result == 2) g_MenuDrive.state = 9;
            SetMenuHeaderShown(1);
            step = 0;
            return 1;
        default: return 0;
    }
}

// Clearing prepared makes the next step 4 prepare again; the other fields are refilled on entry.
void ResetRecordsScreenState() {
    g_RecordsScreen.openDelay = 0;
    g_RecordsScreen.prepared = 0;
}

}  // namespace OV::Game
