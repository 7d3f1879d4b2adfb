/*
 * Drives the in-game save and load menu, the game-over screen, the container's answer prompt and
 * item renumbering, and the title save pages' display and retry prompt. The screens are step
 * machines: a call does one step's work and returns, and the position is kept in a step byte of
 * the caller or in the state globals here. The prompts are armed by a call with a non-zero start
 * and then polled with 0 until they give an answer. Loads and window slides finish over many
 * calls, so the steps wait for a result or for idle windows before they go on.
 */
#include "game/base/MenuDriveState.h"
#include "game/save/SaveScreens.h"

#include "audio/driver/SoundApi.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/SessionRequest.h"
#include "game/base/ViewContext.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/save/CardImages.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenModuleData.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/sound/SoundSlots.h"
#include "game/ui/DrawingServices.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "render/gpu/Packets.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game::Save {

GameOverChoiceState g_GameOverChoice{};
GameOverScreenState g_GameOverScreen{};
ContainerPromptState g_ContainerPrompt{};
TitleRetryPromptState g_TitleRetryPrompt{};
// Index of the title buffer being drawn, 0 or 1; the other one is on display.
uint8_t g_TitleDisplayIndex = 0;
// Read on entry to step 5 of the save menu and kept for step 6; 0 refuses saving.
uint8_t g_MenuSavePointState = 0;

// The game-over palettes: two equal ones for the option texts, then the highlights' blue ramp.
const std::array<uint16_t, 48> kGameOverPalettes{
    0x0000, 0x8421, 0x8C21, 0x8023, 0x9801, 0x8426, 0x804B, 0x80B0, 0x8113, 0x8157, 0x8158, 0x8178,
    0x817A, 0x8D79, 0x81DB, 0x89BB, 0x0000, 0x8421, 0x8C21, 0x8023, 0x9801, 0x8426, 0x804B, 0x80B0,
    0x8113, 0x8157, 0x8158, 0x8178, 0x817A, 0x8D79, 0x81DB, 0x89BB, 0x0000, 0x8800, 0x9000, 0x9800,
    0xA000, 0xA800, 0xB000, 0xB800, 0xBC00, 0xC400, 0xD000, 0xD800, 0xE000, 0xDC00, 0xF400, 0xFC00};

namespace {

constexpr int32_t kGameOverFlag = 164, kSavingDisabledFlag = 167, kModeFlag = 171;
constexpr uint32_t kPadTriangle = 0x10, kPadSelect = 0x100, kPadStart = 0x800;
// Colours 1 to 15 of a fully highlighted option. Colour 0 has no entry because it stays 0, so
// index i of a palette pairs with i - 1 here.
constexpr std::array<uint16_t, 15> kGameOverBright{0x8C21, 0x9C42, 0x8864, 0x9C85, 0x98C8, 0xA54D, 0xA9D3, 0xB257,
                                                   0xBABB, 0xBEDD, 0xB6FF, 0xC31F, 0xD73D, 0xCB5F, 0xDB7F};
// First index of each category in the flat reference list, with the total as an eighth entry, so
// the difference of two neighbours is a category's capacity: category 2 has 160 - 96 = 64.
constexpr std::array<uint16_t, 8> kCategoryBase{0, 32, 96, 160, 192, 256, 448, 704};

// Own copies of the two answers, because the second window is opened one call after the first.
std::vector<uint8_t> g_ContainerAnswers[2];

bool Pressed(uint32_t bits) { return (g_Pads.pressed & bits) != 0; }
bool Repeating(uint32_t bits) { return ((g_Pads.pressed | g_Pads.repeat) & bits) != 0; }

// The length is what is left of the block from this text on, not the length of the text; a missing
// text gives an empty span.
std::span<const uint8_t> BlockText(int32_t n) {
    size_t left = 0;
    const uint8_t* t = SaveScreenText(n, &left);
    return t != nullptr ? std::span<const uint8_t>(t, left) : std::span<const uint8_t>();
}

// The block is taken as 4096 bytes, so an offset of 1672 leaves a span of 2424. An offset at or
// past the end, or no block, gives an empty span.
std::span<const uint8_t> BlockBytesAt(size_t offset) {
    const uint8_t* block = SaveScreenTextBlock();
    if (block == nullptr || offset >= 4096) return {};
    return {block + offset, 4096 - offset};
}

void SetHelpShowState(int16_t state) {
    if (MessageWindow* w = GetMessageWindow(7)) w->openState = state;
}

void SetGameOverFlag(int32_t value) {
    if (GetScriptFlag(kGameOverFlag) != value) SetScriptFlag(kGameOverFlag, value);
}

// Takes space from the view's packet buffer. The count includes the tag, so a packet of length 5
// needs 6 words. Null means there is nowhere to put or link a packet, and callers then draw
// nothing.
Render::PacketTag* TakePacket(int32_t words) {
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return nullptr;
    auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
    view.packetCursor += 4 * words;
    return packet;
}

// Draws one 96x32 strip of the game-over image. The draw mode word 0x1D selects the 4-bit texture
// page at x 832, y 256, where the image is uploaded. A brightness of 128 shows the texture
// unchanged, lower values darken it and higher ones brighten it; semi selects the blended form of
// the rectangle command.
void LinkSprite(int32_t x, int32_t y, uint32_t uv, uint32_t clut, int32_t brightness, bool semi) {
    Render::PacketTag* p = TakePacket(6);
    if (p == nullptr) return;
    const uint32_t c = uint32_t(std::clamp(brightness, 0, 255));
    p[0] = Render::WithLength(0, 5);
    p[1] = 0xE1000000u | 0x001Du;
    p[2] = (semi ? 0x66000000u : 0x64000000u) | c * 0x010101u;
    p[3] = PackXY(x, y);
    p[4] = uv | (clut << 16);
    p[5] = PackXY(96, 32);
    Render::LinkPacket(GetViewContext()->overlayEntry, p);
}

// The background has to come first: these primitives are drawn at once, and the windows lie over
// it.
void DrawGameOverPage() {
    DrawTitleSaveBackground();
    UpdateMenuSaveWindows(g_DrawBufferIndex);
}

// Mixes two 15-bit colours channel by channel, with t from 0 (base) to 16 (bright). Bit 15 is set
// in each result. For 0x8421 and 0x8C21 at t = 8 only the top channel differs, 1 against 3, which
// gives 2 and so 0x8821.
uint16_t BlendColour(uint16_t base, uint16_t bright, int32_t t) {
    uint16_t out = 0x8000;
    for (int32_t shift = 0; shift < 15; shift += 5) {
        const int32_t b = (base >> shift) & 31, h = (bright >> shift) & 31;
        out = uint16_t(out | (((b + (h - b) * t / 16) & 31) << shift));
    }
    return out;
}

}  // namespace

// ---- The in-game save/load screen ----

int32_t RunSaveLoadScreen(uint8_t* stepPointer) {
    // The caller enters at step 3. Steps 3 and 4 load, 5 and 6 run the list, 7 and 8 save, 9 and
    // 10 load a game, and 11 to 14 close the menu. The result is 1 on the one call that ends the
    // closing steps, and 0 otherwise.
    uint8_t& step = *stepPointer;
    if (step <= 10) DrawPlayTimeReadout();
    switch (step) {
    case 3:
        LoadSaveScreenResourcesInGame(1);
        step = 4;
        return 0;
    case 4: {
        // Negative is a failure and 1 means loaded; with anything else the step is repeated. The
        // list also waits for the menu windows to come to rest.
        const int32_t loaded = LoadSaveScreenResourcesInGame(0);
        if (loaded < 0) {
            // No resources: leave as on a cancel back to the main menu.
            CloseOtherMenuWindows(40);
            step = 11;
            return 0;
        }
        if (loaded != 1 || !AreMenuWindowsIdle()) return 0;
        [[fallthrough]];
    }
    case 5: {
        // Coming by fall-through from step 4 the byte still holds 4; a return from the save or
        // load pages arrives with 5. That is how a first opening is told from a reopening, so step
        // must not be changed before this line.
        const bool reentry = step != 4;
        g_MenuSavePointState = uint8_t(GetSavePointStateAtPlayer());
        const bool saveRefused = g_MenuSavePointState == 0 || GetScriptFlag(kSavingDisabledFlag) != 0;
        const std::span<const uint8_t> description = BlockBytesAt(836 * 2);
        const MenuListEntry entries[2] = {{BlockText(0), description}, {BlockText(2), description}};
        const uint32_t flags[2] = {saveRefused ? 1u : 0u, 0u};
        const uint8_t memory = g_OptionSettings.cursorMemory;
        // Cursor memory is forced on just for this one call when the list is reopened, and the
        // player's own setting is put back right after it.
        if (reentry) g_OptionSettings.cursorMemory = 1;
        OpenMenuList(2, 323, entries, flags);
        g_OptionSettings.cursorMemory = memory;
        SetRoomSceneVisible(0);
        step = 6;
        return 0;
    }
    case 6: {
        // -1 means no choice yet, -2 and -3 leave the screen, and 0 and 1 are the save and load
        // entries.
        const int32_t choice = PollMenuListChoice();
        if (choice == -1) {
            // The help line is switched to its refusal text only when the player is at a save
            // point, the script flag forbids saving and the cursor is on the save entry.
            if (g_MenuSavePointState != 0 && GetScriptFlag(kSavingDisabledFlag) != 0 && GetMenuListSelection() == 0) {
                ConfigureHelpWindow(1);
                SetHelpShowState(11);
            } else {
                SetHelpShowState(0);
            }
        } else if (choice == -2 || choice == -3) {
            SetRoomSceneVisible(1);
            CloseOtherMenuWindows(40);
            // The two ways out stay apart through the closing steps: 11 leads to 13, and 12 to 14,
            // which also sets the menu drive state to 7.
            step = choice == -3 ? 12 : 11;
        } else {
            CloseOtherMenuWindows(6);
            ResetMenuSaveScreenState();
            step = choice == 0 ? 7 : 9;
        }
        return 0;
    }
    case 7:
        if (AreMenuWindowsIdle()) {
            // The argument 1 starts the save flow; step 8 then polls it with 0. Both wait until
            // the list's windows have closed.
            PollNativeSave(1);
            step = 8;
        }
        return 0;
    case 8:
        if (PollNativeSave(0) != 0) step = 5;
        UpdateMenuSaveWindows(g_DrawBufferIndex);
        return 0;
    case 9:
        if (AreMenuWindowsIdle()) {
            PollNativeLoad(1);
            step = 10;
        }
        return 0;
    case 10: {
        const int32_t result = PollNativeLoad(0);
        if (result < 0) {
            step = 5;
        } else if (result > 0) {
            // Wipes the whole 640x240 frame area. The resources are freed and the step is back at
            // 0 before the session is entered, so nothing here depends on that call returning.
            Render::ClearVramRect({0, 0, 640, 240}, 0, 0, 0);
            FreeSaveScreenResourcesInGame();
            step = 0;
            EnterBattleSession();
        } else {
            UpdateMenuSaveWindows(g_DrawBufferIndex);
        }
        return 0;
    }
    case 11:
    case 12:
        SetMenuHeaderMode(0);
        CloseMenuHelpWindow();
        SetMenuBackdropDim(false);
        step = step == 11 ? 13 : 14;
        return 0;
    case 13:
    case 14:
        if (!AreMenuWindowsIdle()) return 0;
        FreeSaveScreenResourcesInGame();
        if (step == 14) g_MenuDrive.state = 7;
        step = 0;
        return 1;
    default:
        return 0;
    }
}

// ---- The play-time readout ----

void DrawPlayTimeReadout() {
    const PlayTimeClock c = g_PlayTime;
    const uint32_t word = uint32_t(c.frames) | (uint32_t(c.seconds) << 8) | (uint32_t(c.minutes) << 16) |
                          (uint32_t(c.hours) << 24);
    ViewContext& view = *GetViewContext();
    // Five ordering table entries before the overlay's. A missing overlay entry must stay null,
    // since the offset would turn it into a pointer that passes the later checks.
    Render::PacketTag* entry = view.overlayEntry != nullptr ? view.overlayEntry - 5 : nullptr;
    std::array<int32_t, 4> fields{};
    // Hours are the top byte, so this tests for fewer than 100 hours. From 100 on, the fields stay
    // zero and a separate "1" is drawn 8 pixels left of the text, so the readout stops at 100
    // hours.
    if (word < 0x64000000u) {
        const uint32_t r = NextQuickRandomBits(15);
        // Turns frames into hundredths at 5/3 per frame, with a random part that makes the last
        // digit flicker between frames. Frame 30 gives 50 to 53, and frame 59 gives 98 to 101
        // before the cap.
        const uint32_t hundredths = ((uint32_t(c.frames) * 16384u + r) * 5u / 49152u) & 0xFF;
        // Near the end of a second the formula passes 99, which the BCD digits cannot show.
        fields = {c.hours, c.minutes, c.seconds, int32_t(std::min<uint32_t>(hundredths, 99))};
    } else if (entry != nullptr) {
        DrawAsciiTextPlain("1", PackXY(216, 200), entry);
    }
    std::array<char, 12>& text = g_SaveScreenModuleData.playTimeText;
    for (size_t i = 0; i < 4; ++i) {
        // Only the two digits in each group of three characters are written; the third keeps what
        // the module data holds. A value of 37 becomes 0x37 and then '3' and '7'.
        const int32_t bcd = Render::ToBcd(std::clamp(fields[i], 0, 99));
        text[3 * i] = char('0' + ((bcd >> 4) & 15));
        text[3 * i + 1] = char('0' + (bcd & 15));
    }
    if (entry == nullptr) return;
    DrawAsciiTextPlain(text.data(), PackXY(224, 200), entry);
    DrawAsciiTextPlain("PLAY    TIME", PackXY(224, 188), entry);
}

// ---- The game-over screen ----

int32_t RunGameOverChoice(int32_t start) {
    // Returns 0 while the choice is open or fading out, then 1 for the first option or 2 for the
    // second. The fade value also holds the phase: it rises to 128 as the options appear, stays
    // there for input, and jumps to -128 for the fade-out.
    GameOverChoiceState& s = g_GameOverChoice;
    if (start != 0) {
        s = GameOverChoiceState{};
        return 0;
    }
    if (s.fade < 0) {
        if (Render::PacketTag* p = TakePacket(5)) {
            // Blend mode 2 subtracts the rectangle's grey from the picture. The grey runs from 0
            // at -128 to 240 at -8, so the screen darkens over 16 calls.
            const uint32_t grey = uint32_t(std::clamp(2 * (s.fade + 128), 0, 255));
            p[0] = Render::WithLength(0, 4);
            p[1] = 0xE1000140u;
            p[2] = 0x62000000u | grey * 0x010101u;
            p[3] = PackXY(0, 0);
            p[4] = PackXY(320, 240);
            Render::LinkPacket(GetViewContext()->overlayEntry, p);
        }
        const int32_t before = s.fade;
        s.fade += 8;
        // The last fade-out call switches the display off, so what follows is set up unseen until
        // a later step enables it again.
        if (before == -8) {
            Render::SetDisplayEnabled(0);
            return s.choice + 1;
        }
        return 0;
    }
    if (s.fade < 128) {
        s.fade += 8;
    } else {
        if (Pressed(kPadCircle | kPadStart)) {
            Audio::PlaySystemSfx5();
            Audio::SetMusicSlotVolume(1, 0, 60);
            s.fade = -128;
            return 0;
        }
        if (Pressed(kPadUp | kPadDown | kPadSelect)) {
            Audio::PlaySystemSfx4();
            s.choice ^= 1;
        }
        const size_t c = size_t(s.choice), o = 1 - c;
        // The chosen option's highlight flares up and settles. From blend 0 its brightness goes 0,
        // 64, 128, 192 while the blend climbs by 4 to 16, then falls by 16 a call and holds at
        // 128. The other option's brightness falls only in that second stage.
        if (s.blend[c] == 16) {
            s.brightness[c] = s.brightness[c] <= 144 ? 128 : s.brightness[c] - 16;
            s.brightness[o] = s.brightness[o] <= 15 ? 0 : s.brightness[o] - 16;
        } else {
            s.brightness[c] = 16 * s.blend[c];
            s.blend[c] = std::min(s.blend[c] + 4, 16);
        }
        // The option left behind loses its colour more slowly than the new one gains it: 16 calls
        // down against 4 up.
        s.blend[o] = std::max(s.blend[o] - 1, 0);
    }
    std::array<uint16_t, 32> palettes{};
    for (size_t p = 0; p < 2; ++p)
        for (size_t i = 1; i < 16; ++i)
            palettes[16 * p + i] = BlendColour(kGameOverPalettes[i], kGameOverBright[i - 1], s.blend[p]);
    // Replaces only the first two palettes of the row. The third, at x 864, is the highlight ramp
    // from the earlier 48-colour upload and must stay.
    UploadImageToVram(PackXY(832, 384), palettes.data(), PackXY(32, 1));
    // A palette id is the row shifted left by 6 plus x / 16: for x 832, row 384 this is 0x6034.
    const uint32_t clut0 = (384u << 6) | (832u >> 4), clut1 = (384u << 6) | (848u >> 4), clut2 = (384u << 6) | (864u >> 4);
    // The image holds four strips of 32 rows: the two option texts at rows 0 and 32, and their
    // highlights at 64 and 96. The highlights are blended at the same positions as the texts.
    LinkSprite(112, 128, 0, clut0, s.fade, false);
    LinkSprite(112, 160, 32u << 8, clut1, s.fade, false);
    LinkSprite(112, 128, 64u << 8, clut2, s.brightness[0], true);
    LinkSprite(112, 160, 96u << 8, clut2, s.brightness[1], true);
    return 0;
}

int32_t RunGameOverScreen(uint8_t* stepPointer) {
    uint8_t& step = *stepPointer;
    GameOverScreenState& g = g_GameOverScreen;
    switch (step) {
    case 0:
        ReleaseVramSlots(31, 1, 6);
        SetRoomSceneVisible(0);
        // The options and script byte 1 are kept here because step 6 applies a card image over the
        // game state; they are put back afterwards so that the player's settings survive.
        std::memcpy(g.optionBackup.data(), &g_OptionSettings, sizeof g.optionBackup);
        g.stateByte1Backup = GetScriptFlag(1);
        // Without a heap block both pointers stay null, and step 1 takes that as nothing to wait
        // for, so the choice still works without its picture.
        g.image = static_cast<uint16_t*>(GameHeapAllocTop(kGameOverImageBytes));
        g.slot = nullptr;
        if (g.image != nullptr) {
            FileLoadSlot* slot = ClaimFileLoadSlot({kGameOverImageSector, kGameOverImageBytes});
            QueueFileLoad(slot, g.image);
            g.slot = slot;
        } else {
            Core::LogFormatPlain(Core::LogLevel::Error, "save", "Game-over image: no heap block; drawn without it");
        }
        g.loaded = 0;
        step = 1;
        break;
    case 1: {
        // Runs over at least two calls: one uploads the image and palettes, and the next frees the
        // heap block and opens the choice.
        if (g.loaded == 0) {
            auto* slot = static_cast<FileLoadSlot*>(g.slot);
            if (slot != nullptr && slot->state != kFileLoadDone) break;
            if (slot != nullptr) {
                ReleaseFileLoadSlot(slot);
                g.slot = nullptr;
                UploadImageToVram(PackXY(832, 256), g.image, PackXY(24, 128));
            }
            UploadImageToVram(PackXY(832, 384), kGameOverPalettes.data(), PackXY(48, 1));
            g.loaded = 1;
            break;
        }
        if (g.image != nullptr) GameHeapFreeTop(g.image);
        g.image = nullptr;
        step = 2;
        // Resets the choice before the fall-through polls it for the first time in this same call.
        RunGameOverChoice(1);
        [[fallthrough]];
    }
    case 2: {
        const int32_t choice = RunGameOverChoice(0);
        if (choice == 0) break;
        g.countdown = 16;
        // The second option gives up and goes to the title by way of the countdown. The first one
        // continues, from a card image or through the load pages.
        if (choice == 2) {
            step = 7;
            break;
        }
        const uint8_t mode = GetScriptFlag(kModeFlag);
        if ((mode == 1 || mode == 2) && GetScriptFlag(0) == 0) {
            // A non-zero argument starts the card image and step 6 polls it with 0. A start that
            // fails goes to the title.
            step = LoadCardSaveImage(mode) < 0 ? 7 : 6;
        } else {
            step = 3;
        }
        break;
    }
    case 3: {
        LoadSaveScreenResourcesInGame(1);
        ResetMenuSaveScreenState();
        std::array<uint16_t, 256> colours{};
        Render::DownloadVramRect({640, 511, 256, 1}, colours.data());
        SetPaletteColours(colours.data(), 3, 0, 256);
        step = 4;
        break;
    }
    case 4: {
        const int32_t loaded = LoadSaveScreenResourcesInGame(0);
        if (loaded < 0) {
            FreeSaveScreenResourcesInGame();
            g.countdown = 1;
            step = 7;
            break;
        }
        if (loaded == 1) {
            PollNativeLoad(2);
            step = 5;
        }
        DrawGameOverPage();
        break;
    }
    case 5: {
        // The fade-out left the display off. It comes on here, one call after step 4 has drawn a
        // first page.
        Render::SetDisplayEnabled(1);
        const int32_t result = PollNativeLoad(0);
        if (result == 0) {
            DrawGameOverPage();
            break;
        }
        FreeSaveScreenResourcesInGame();
        Render::SetDisplayEnabled(0);
        if (result < 0) {
            g.countdown = 1;
            step = 7;
            break;
        }
        Audio::FreeMusicSlot(1);
        SetGameOverFlag(0);
        EnterBattleSession();
    }
    case 6: {
        const int32_t applied = LoadCardSaveImage(0);
        if (applied == 0) break;
        if (applied < 0) {
            // The preset failed its checks and changed nothing: back to the title.
            g.countdown = 1;
            step = 7;
            break;
        }
        // Must come after the image has been applied, which would otherwise overwrite the restored
        // values; the sound mode below is then set from the player's own option.
        std::memcpy(&g_OptionSettings, g.optionBackup.data(), sizeof g.optionBackup);
        SetScriptFlag(1, g.stateByte1Backup);
        Audio::FreeMusicSlot(1);
        Audio::SetMonoSound(g_OptionSettings.monoSound != 0 ? 1 : 0);
        SetGameOverFlag(0);
        EnterBattleSession();
    }
    case 7:
        // The test precedes the decrement, so a countdown of 16 lets 16 calls pass and acts on the
        // next one, and 1 lets a single call pass.
        if (g.countdown <= 0) {
            Audio::FreeMusicSlot(1);
            ReturnToTitle();
        }
        --g.countdown;
        break;
    default:
        break;
    }
    SetGameOverFlag(1);
    return 0;
}

// ---- The container's confirmation and write-back ----

void SetContainerPromptTexts(std::span<const uint8_t> first, std::span<const uint8_t> second) {
    // Has to be called before the prompt is started, which opens its first window at once.
    g_ContainerAnswers[0].assign(first.begin(), first.end());
    g_ContainerAnswers[1].assign(second.begin(), second.end());
}

// Bit 0 of start puts the cursor on the first answer, otherwise on the second; bit 2 lets Triangle
// cancel. Start 5 gives the first answer with Triangle, and 2 gives the second without it. The
// result is 1 for the first answer, -1 for the second or a cancel, and 0 until the windows have
// closed.
int32_t RunContainerConfirmPrompt(int32_t start) {
    ContainerPromptState& p = g_ContainerPrompt;
    if (start != 0) {
        if (MenuWindow* w = SetupMenuWindow(30, 320, 146, 126, 0, g_ContainerAnswers[0])) {
            w->state = 2;
            w->targetX = 194;
        }
        p.phase = 0;
        p.choice = (start & 1) == 0 ? 1 : 0;
        p.triangleAllowed = (start & 4) != 0 ? 1 : 0;
        p.result = 0;
        return 0;
    }
    switch (p.phase) {
    case 0:
        if (MenuWindow* w = SetupMenuWindow(31, 320, 162, 126, 0, g_ContainerAnswers[1])) {
            w->state = 2;
            w->targetX = 194;
        }
        p.phase = 1;
        return 0;
    case 1:
        if (AreMenuWindowsIdle()) ++p.phase;
        return 0;
    case 2: {
        // Windows 30 and 31 are the two answers. With choice 1 these lines mark 31 and clear 30.
        if (MenuWindow* w = GetMenuWindow(30 + p.choice)) w->selected = 1;
        if (MenuWindow* w = GetMenuWindow(31 - p.choice)) w->selected = 0;
        uint32_t pressed = g_Pads.pressed;
        if ((pressed & kPadTriangle) != 0 && p.triangleAllowed == 0) {
            Audio::PlaySystemSfx7();
            // Only Triangle is dropped, so Circle or Cross pressed in the same call still counts.
            pressed &= ~kPadTriangle;
        }
        if ((pressed & (kPadTriangle | kPadCircle | kPadCross)) != 0) {
            // Cross and Triangle decline whatever the cursor is on, and they win over a Circle
            // pressed together with them.
            if (p.choice == 1 || (pressed & (kPadTriangle | kPadCross)) != 0) {
                Audio::PlaySystemSfx6();
                CloseOtherMenuWindows(40);
                p.result = -1;
            } else {
                Audio::PlaySystemSfx5();
                CloseOtherMenuWindows(0);
                p.result = 1;
            }
            p.phase = 3;
            return 0;
        }
        p.cursorSlot = uint8_t(DrawMenuRowCursor(p.cursorSlot, p.choice + 8));
        if (Repeating(kPadUp | kPadDown)) {
            Audio::PlaySystemSfx4();
            p.choice ^= 1;
        }
        return 0;
    }
    case 3:
        return AreMenuWindowsIdle() ? p.result : 0;
    default:
        return 0;
    }
}

namespace {

// Where a category lies in the container image and how long its records are. ownByte is the byte
// of a record that holds its own number, counted from 1.
struct CategoryLayout {
    size_t offset, records, size, ownByte;
};
// Capacity order: weapons, blades, grips, shields, armor, gems, misc.
constexpr std::array<CategoryLayout, 7> kCategories{{{0, 32, 32, 0},
                                                     {2560, 64, 44, 43},
                                                     {5376, 64, 16, 14},
                                                     {1024, 32, 48, 0},
                                                     {6400, 64, 40, 39},
                                                     {8960, 192, 28, 26},
                                                     {14336, 256, 4, 3}}};

// The new position of source record r of a category, 0 (logged) for a reference
// outside the category.
uint16_t Mapped(const std::array<uint16_t, kContainerReferences>& map, int32_t category, uint32_t r) {
    // Record numbers count from 1, so record 5 of category 2 is found at map[96 + 4]. A record
    // that was not carried over also gives 0, but without a log line.
    const uint32_t capacity = kCategoryBase[size_t(category) + 1] - kCategoryBase[size_t(category)];
    if (r == 0 || r > capacity) {
        Core::LogFormat(Core::LogLevel::Warn, "save", "Container table: reference {} outside category {}", r, category);
        return 0;
    }
    return map[kCategoryBase[size_t(category)] + r - 1];
}

}  // namespace

void BuildContainerItemTable(ContainerImage& destination, const ContainerImage& source,
                             const ContainerReferenceList& references) {
    // Each reference names, for one new position, the source record to put there, counted from 1;
    // 0 leaves the position empty. Unlisted records are dropped. The destination is zeroed before
    // anything is copied, so it must not overlap the source.
    std::array<uint16_t, kContainerReferences> map{};
    std::memset(&destination, 0, sizeof destination);
    auto* out = reinterpret_cast<uint8_t*>(&destination);
    const auto* in = reinterpret_cast<const uint8_t*>(&source);
    auto reference = [&](int32_t category, int32_t i) -> uint32_t {
        const uint32_t r = references[kCategoryBase[size_t(category)] + size_t(i)];
        if (r > kCategories[size_t(category)].records) {
            Core::LogFormat(Core::LogLevel::Warn, "save", "Container table: entry {} of category {} names record {}",
                            i, category, r);
            return 0;
        }
        return r;
    };
    // The whole map has to be built before any copying, because records point across categories: a
    // weapon names gems that are placed much later. If weapon position 0 names record 3, map[2]
    // becomes 1. A record named twice is copied twice, and links to it follow the last position.
    for (int32_t c = 0; c < 7; ++c)
        for (int32_t i = 0; i < int32_t(kCategories[size_t(c)].records); ++i)
            if (const uint32_t r = reference(c, i)) map[kCategoryBase[size_t(c)] + r - 1] = uint16_t(i + 1);
    for (int32_t c = 0; c < 7; ++c) {
        const CategoryLayout& k = kCategories[size_t(c)];
        for (int32_t i = 0; i < int32_t(k.records); ++i) {
            const uint32_t r = reference(c, i);
            if (r == 0) continue;
            uint8_t* d = out + k.offset + k.size * size_t(i);
            std::memcpy(d, in + k.offset + k.size * (r - 1), k.size);
            d[k.ownByte] = uint8_t(i + 1);
            switch (c) {
            case 0:  // weapon: blade, grip, gems
                // Blade and grip are mapped without a zero test, so a weapon lacking either is
                // logged; an empty gem place is normal and is skipped.
                d[1] = uint8_t(Mapped(map, 1, d[1]));
                d[2] = uint8_t(Mapped(map, 2, d[2]));
                for (int32_t g = 4; g < 8; ++g)
                    if (d[g] != 0) d[g] = uint8_t(Mapped(map, 5, d[g]));
                break;
            case 1:  // blade: its weapon
                if (d[42] != 0) d[42] = uint8_t(Mapped(map, 0, d[42]));
                break;
            case 2: {  // grip: its weapon (16-bit)
                uint16_t w;
                std::memcpy(&w, d + 12, 2);
                if (w != 0) w = Mapped(map, 0, w);
                std::memcpy(d + 12, &w, 2);
                break;
            }
            case 3:  // shield: gems
                for (int32_t g = 44; g < 48; ++g)
                    if (d[g] != 0) d[g] = uint8_t(Mapped(map, 5, d[g]));
                break;
            // Weapon numbers end at 32 and never reach bit 7. Owner 0x85 is shield 5; if that
            // shield moves to position 2, the owner becomes 0x82. A dropped shield has to give
            // plain 0, since 0x80 alone would still read as a shield.
            case 5: {  // gem: its owner, a weapon or a shield with bit 7
                uint16_t owner;
                std::memcpy(&owner, d + 24, 2);
                if (owner != 0) {
                    if ((owner & 0x80) != 0) {
                        const uint16_t shield = Mapped(map, 3, uint32_t(owner & ~0x80u));
                        owner = shield != 0 ? uint16_t(shield | 0x80) : 0;
                    } else {
                        owner = Mapped(map, 0, owner);
                    }
                }
                std::memcpy(d + 24, &owner, 2);
                break;
            }
            default:
                break;
            }
        }
    }
}

// Writes straight into the selected container, so the records must be a separate copy and not that
// container itself.
void BuildContainerItemTable(const ContainerImage& records, const ContainerReferenceList& references) {
    BuildContainerItemTable(GetSelectedContainer(), records, references);
}

// ---- The title save pages ----

namespace {
void ShowTitleBuffers(int32_t index) {
    // The buffers lie side by side in VRAM. Index 0 draws at x 0 and shows x 320, and index 1 does
    // the reverse.
    const int32_t b = 320 * index;
    Render::DisplayEnvironment display{};
    Render::InitDisplayEnvironment(&display, 320 - b, 0, 320, 240);
    display.screen.y = 8;
    display.screen.height = 224;
    Render::DrawEnvironment draw{};
    Render::InitDrawEnvironment(&draw, b, 0, 320, 240);
    Render::ApplyDisplayEnvironment(&display);
    Render::ApplyDrawEnvironment(&draw);
}
}  // namespace

void InitTitleSaveDisplay() {
    g_TitleDisplayIndex = 0;
    ShowTitleBuffers(0);
    // Both buffers are cleared before the display comes on, so no old VRAM contents are seen.
    Render::ClearVramRect({0, 0, 640, 240}, 0, 0, 0);
    Render::SetDisplayEnabled(1);
}

void SwapTitleSaveDisplay() {
    g_TitleDisplayIndex = uint8_t(1 - g_TitleDisplayIndex);
    ShowTitleBuffers(g_TitleDisplayIndex);
}

void DrawTitleSaveFade() {
    const int32_t i = g_TitleDisplayIndex;
    // Texture pages of the buffer on display. Index 0 gives 5 and 9, which are x 320 and 576;
    // index 1 gives 0 and 4, x 0 and 256. Adding 16 keeps the remainder positive. Two sprites are
    // needed because a texture coordinate reaches only 256 texels.
    const uint32_t right = uint32_t(((-5 * i - 7) % 16 + 16) % 16), left = uint32_t(((5 - 5 * i) % 16 + 16) % 16);
    DrawTitleSaveSprite(PackXY(256, 0), 0, PackXY(64, 224), 0x140u | right);
    DrawTitleSaveSprite(PackXY(0, 0), 0, PackXY(256, 224), 0x140u | left);
    // Subtracts 8 from each channel of the copied picture. Each call starts from the frame on
    // display, so calling this with a buffer swap in between fades the page step by step to black.
    // The packet sets no draw mode, so it must follow the sprites.
    std::array<uint32_t, 4> p{Render::WithLength(Render::kEndOfChain, 3), 0x62080808u, PackXY(0, 0), PackXY(320, 224)};
    Render::DrawPacket(p.data());
}

int32_t RunTitleSaveRetryPrompt(int32_t start) {
    // Returns 0 until an answer is made and the windows have slid out, then 1 or 2. It does not
    // move the windows itself, so the title window update has to run between calls.
    TitleRetryPromptState& p = g_TitleRetryPrompt;
    if (start != 0) {
        p.choice = 1;
        p.step = 0;
        return 0;
    }
    switch (p.step) {
    case 0:
    case 1: {
        // One window is opened per call: texts 26 and 27 go to windows 1 and 2, which slide in
        // from the right edge at x 320 to 194.
        const std::span<const uint8_t> text = BlockText(26 + p.step);
        SaveScreenWindow& w = SetTitleSaveWindowText(p.step + 1, PackXY(320, 146 + 16 * p.step), PackXY(126, 12),
                                                     text.empty() ? nullptr : text.data(), text.size());
        w.state = 2;
        w.target = 194;
        ++p.step;
        return 0;
    }
    case 2:
        if (AreTitleSaveWindowsIdle()) ++p.step;
        return 0;
    case 3:
        g_TitleSaveScreen.windows[p.choice].highlighted = 1;
        // The choice is 1 or 2, so 3 minus it is the other window.
        g_TitleSaveScreen.windows[size_t(3 - p.choice)].highlighted = 0;
        if (Pressed(kPadCross)) {
            Audio::PlaySystemSfx7();
        } else if (Pressed(kPadCircle)) {
            if (p.choice == 1) Audio::PlaySystemSfx5();
            else Audio::PlaySystemSfx6();
            // Zero removes the blinking pointer before the windows slide back out to x 320.
            g_TitleSaveScreen.pointer = 0;
            for (int32_t n = 1; n <= 2; ++n) {
                g_TitleSaveScreen.windows[size_t(n)].state = 2;
                g_TitleSaveScreen.windows[size_t(n)].target = 320;
            }
            p.step = 4;
        } else {
            if (Repeating(kPadUp | kPadDown)) {
                Audio::PlaySystemSfx4();
                p.choice = uint8_t(3 - p.choice);
            }
            g_TitleSaveScreen.pointer = PackXY(180, 122 + 16 * p.choice);
        }
        return 0;
    case 4:
        return AreTitleSaveWindowsIdle() ? p.choice : 0;
    default:
        return 0;
    }
}

int32_t& SaveAnimatedGlyphCounter();

// Restores the tables and counters that drawing changes, such as the play-time text. Of the
// container prompt only the cursor slot needs clearing, because a start sets the rest.
void ResetSaveMenuModuleState() {
    g_SaveScreenModuleData = kSaveScreenModuleData;
    SaveAnimatedGlyphCounter() = 0;
    g_ContainerPrompt.cursorSlot = 0;
}

// Clears the state globals of the screens here; the module data is reset separately.
void ResetSaveScreensState() {
    g_GameOverChoice = GameOverChoiceState{};
    g_GameOverScreen = GameOverScreenState{};
    g_ContainerPrompt = ContainerPromptState{};
    g_TitleRetryPrompt = TitleRetryPromptState{};
    g_TitleDisplayIndex = 0;
    g_MenuSavePointState = 0;
    g_ContainerAnswers[0].clear();
    g_ContainerAnswers[1].clear();
}

}  // namespace OV::Game::Save
