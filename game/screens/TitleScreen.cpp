/*
 * Runs the title from the splash to the chosen start kind. RunTitleMenu drives it all: it loops
 * over background, movie, menu and fade-out until a choice stands, and a cancelled Continue goes
 * round again. The menu is a set of row records in g_TitleRows; input code changes their targets,
 * and DrawTitleFrame steps and draws them, so nothing moves unless frames are run. Pads and saves
 * are reached through g_TitleServices. The two save pages are small state machines that load their
 * resources, poll a request and free the resources again.
 */
#include "game/screens/TitleScreen.h"

#include "audio/XaPlayback.h"
#include "audio/driver/SoundApi.h"
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"  // calls ResetOptionSettings; reads g_OptionSettings
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/ScreenTransition.h"
#include "game/save/CardImages.h"  // calls AdvanceScrambleSeed
#include "game/save/NativeSaves.h"  // calls HasNativeSaves, StageEndingClearSave
#include "game/save/ResumeStaging.h"  // calls CancelStagedResume
#include "game/save/SaveController.h"  // calls PollEndingClearSave, PollTitleLoad; reads g_NativeSlotCache
#include "game/save/SaveScreenResources.h"  // calls FreeSaveScreenResourcesAtTitle, LoadSaveScreenResourcesAtTitle
#include "game/save/SaveScreenWindows.h"  // calls DrawTitleSaveBackground, ResetTitleSaveScreenState
#include "game/save/SaveScreens.h"  // calls DrawTitleSaveFade, InitTitleSaveDisplay; reads g_TitleDisplayIndex
#include "game/base/FrameWait.h"
#include "game/sound/SfxVoiceGroups.h"
#include "render/gpu/Packets.h"
#include "render/movie/TitleMovie.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game {

std::array<TitleRowRecord, kTitleRowCount> g_TitleRows{};
TitleData g_TitleData{};
TitleState g_TitleState{};

namespace {

constexpr uint32_t kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000, kSelect = 0x100,
                   kStart = 0x0800, kCircle = 0x20, kCross = 0x40;
// Select counts as a step forward in the main menu, next to Down and Right. The option sub-menus
// use their own set: Up, Down and Select all toggle there, and Left and Right do nothing.
constexpr uint32_t kConfirm = kStart | kCircle, kNext = kDown | kRight | kSelect, kPrevious = kUp | kLeft;
constexpr uint32_t kMenuSfxGroup = 126;
// Both limits are counted in vertical blanks, as they are compared with differences of
// VBlankCount.
constexpr int32_t kIdleLimit = 1000, kMovieIdleLimit = 100;

bool DefaultHasSaves() { return Save::HasNativeSaves(); }
// The save controller's title requests: the first poll begins one (Continue begins with 2).
int32_t DefaultPollLoad() {
    return Save::PollTitleLoad(Save::g_NativeSlotCache.state == Save::kSaveIdle ? 2 : 0);
}
// The controller's state is read before each poll, so the begin request 1 is passed only while it
// is idle; later polls pass 0 and carry on with the save under way.
int32_t DefaultPollClearSave() {
    return Save::PollEndingClearSave(Save::g_NativeSlotCache.state == Save::kSaveIdle ? 1 : 0);
}

uint32_t Pressed() { return g_Pads.pressed; }
void Sfx(int32_t id) { Audio::PlaySfx(kMenuSfxGroup, id); }
// An argument of -1 returns the running count of vertical blanks without waiting.
uint32_t VBlankCount() { return uint32_t(Core::WaitVBlank(-1)); }
// WaitVBlank(0) waits one vertical blank (1 only reads the line counter).
void WaitOneVBlank() { Core::WaitVBlank(0); }
void ReadTitlePads() { g_TitleServices.readPads(); }

// A 16-entry colour row: palette A blended towards B by counter / 16 per channel.
void UploadRowPalette(int32_t row, int32_t counter) {
    std::array<uint16_t, 16> colours{};
    for (size_t i = 0; i < 15; ++i) {
        const uint16_t a = g_TitleData.paletteA[i], b = g_TitleData.paletteB[i];
        uint16_t out = a & 0x8000;
        for (uint32_t mask : {0x1Fu, 0x3E0u, 0x7C00u}) {
            const int32_t ca = int32_t(a & mask), cb = int32_t(b & mask);
            out |= uint16_t(uint32_t(ca + (cb - ca) * counter / 16) & mask);
        }
        // The 15 blended colours go to entries 1 to 15. Entry 0 stays 0, which the GPU treats as
        // transparent in a textured sprite.
        colours[i + 1] = out;
    }
    Render::UploadVramRect({480, int16_t(384 + row), 16, 1}, colours.data());
}

// The texture column follows from x0, so a narrow strip shows the same part of the picture as a
// full-width sprite would: strip 7 at x 707 reads column (707 - 192) & 255 = 3. The texture line
// is row * 16.
void DrawRowSprite(int32_t row, int32_t y, int32_t shade, int32_t x0, int32_t width) {
    std::array<Render::PacketTag, 8> packet{};
    Render::InitSpritePacket(packet.data());
    packet[0] = Render::WithLength(packet[0], 4);
    const uint32_t grey = uint32_t(std::clamp(shade, 0, 255));
    packet[1] = 0x64000000u | grey | grey << 8 | grey << 16;
    packet[2] = uint32_t(uint16_t(y)) << 16 | uint16_t(x0);
    packet[3] = uint32_t(Render::MakeClutId(480, 384 + std::min(row, 7))) << 16 | uint32_t((row * 16) & 0xFF) << 8 |
                uint32_t((x0 - 192) & 0xFF);
    packet[4] = 16u << 16 | uint16_t(width);
    Render::DrawPacket(packet.data());
}

// Takes 8 from each colour channel of a 640 x 480 area. The effect builds up on what is already in
// the picture, so the caller repeats it once per vertical blank.
void FadeStep() {
    std::array<Render::PacketTag, 8> packet{};
    packet[0] = Render::WithLength(0, 4);
    packet[1] = Render::DrawModeWord(false, false, 0x40);  // subtractive
    packet[2] = 0x62080808u;
    packet[3] = 0;
    packet[4] = 480u << 16 | 640u;
    Render::DrawPacket(packet.data());
}

// Rows 0 to 3 are left alone because BuildTitleMenuImage clears and places them itself.
void ClearOptionRows() {
    for (int32_t i = 4; i < kTitleRowCount; ++i) g_TitleRows[size_t(i)] = {};
}

void StartMenuTimers(uint32_t& idle, uint32_t& movie) { idle = movie = VBlankCount(); }

void DrawFrames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) DrawTitleFrame();
}

// One option sub-menu: rows on and off, toggled by Up, Down or Select.
void RunOptionMenu(int32_t offRow, int32_t onRow, uint8_t& flag, void (*onConfirm)(int32_t)) {
    TitleRowRecord& off = g_TitleRows[size_t(offRow)];
    TitleRowRecord& on = g_TitleRows[size_t(onRow)];
    off = {1, 3, 0, 0, 96, 96, 0, 0};
    on = {1, 3, 0, 0, 96, 96, 0, 0};
    for (int32_t i = 0; i < 8; ++i) {
        for (TitleRowRecord* r : {&off, &on}) r->blend = uint8_t(std::min(16, r->blend + 2));
        DrawTitleFrame();
    }
    DrawFrames(8);
    int32_t choice = flag != 0 ? 1 : 0;
    TitleRowRecord* shown[2] = {&off, &on};
    for (int32_t i = 0; i < 8; ++i) {
        shown[choice]->brightness = uint8_t(std::min(128, shown[choice]->brightness + 16));
        DrawTitleFrame();
    }
    while (true) {
        DrawTitleFrame();
        ReadTitlePads();
        const uint32_t p = Pressed();
        if ((p & kConfirm) != 0) {
            Sfx(5);
            flag = uint8_t(choice);
            // The callback runs after the flag is stored, because the sound option's callback
            // reads the new value back from g_OptionSettings.
            if (onConfirm != nullptr) onConfirm(choice);
            break;
        }
        if ((p & kCross) != 0) {
            Sfx(6);
            break;
        }
        if ((p & (kUp | kDown | kSelect)) != 0) {
            Sfx(4);
            choice ^= 1;
            for (int32_t i = 0; i < 7; ++i) {
                shown[choice]->brightness = uint8_t(std::min(128, (i + 1) * 128 / 7));
                shown[choice ^ 1]->brightness = uint8_t(128 - std::min(128, (i + 1) * 128 / 7));
                DrawTitleFrame();
            }
        }
    }
    DrawFrames(8);
    off = {};
    on = {};
    DrawFrames(3);
}

}  // namespace

TitleServices g_TitleServices{ReadPads, DefaultHasSaves, DefaultPollLoad, DefaultPollClearSave};

// n runs from 32, which gives the current pixel, down to 0, which gives the image. A red of 31
// over an image red of 0 at n 16 gives 31 * 16 / 32 = 15. Bit 15 is always cleared in the result.
uint16_t BlendTitlePixel(uint16_t current, uint16_t image, int32_t n) {
    uint16_t out = 0;
    for (uint32_t mask : {0x1Fu, 0x3E0u, 0x7C00u}) {
        const int32_t t = int32_t(current & mask), u = int32_t(image & mask);
        out |= uint16_t(uint32_t(u + (t - u) * n / 32) & mask);
    }
    return out;
}

// Clears every script flag, so a flag the title needs must be set after this call, as RunTitleMenu
// does with flag 1.
void ResetNewGameState() {
    CancelStagedResume();
    SetupScreenBuffers(640, 240, 512, 0, 0, 0);
    Render::SetScreenOffset(320, 120);
    for (int32_t i = 0; i < kScriptFlagCount; ++i) SetScriptFlag(i, 0);
    SetFrameInterval(2);
}

// RunTitleMenu writes the same flags and start places inline for kinds 0, 3 and 4, so a change to
// one of these cases has to be made there as well. An unknown kind leaves g_StartLocation and flag
// 14 as they were.
void ApplyStartKind(int32_t kind) {
    SetScriptFlag(12, 0);
    switch (kind) {
        case 0:
            SetScriptFlag(13, 0);
            g_StartLocation = {1, 0, 0, 0, 0, 0};
            break;
        case 3:
            SetScriptFlag(13, 1);
            SetScriptFlag(14, 1);
            g_StartLocation = {20, 0, 0, 0, 0, 0};
            break;
        case 4:
            SetScriptFlag(13, 1);
            SetScriptFlag(14, 1);
            g_StartLocation = {2, 1, 0, 0, 0, 0};
            break;
        default: SetScriptFlag(13, 0); break;
    }
}

// Each run word is followed by its literal words. For example 0x00020003 writes three zero words,
// then copies the next two table words: 5 words, or 20 bytes. Output past the last run is not
// touched, so the caller clears the buffer first.
int64_t ExpandTitleBackground(std::span<const uint32_t> runs, std::span<uint8_t> out) {
    const size_t words = std::min(runs.size(), kTitleBackgroundWords);
    const size_t capacity = out.size() / 4;
    size_t in = 0, pos = 0;
    while (in < words) {
        const uint32_t word = runs[in++];
        const size_t zeros = word & 0xFFFF, literals = word >> 16;
        // The order of the tests matters: pos never exceeds capacity, and zeros is checked before
        // it is subtracted, so none of these unsigned differences can wrap round. The last test
        // keeps the copy inside the table.
        if (zeros > capacity - pos || literals > capacity - pos - zeros || literals > words - in) {
            Core::LogFormat(Core::LogLevel::Error, "screens",
                            "title background: a run at word {} overruns the picture or the table; stopped", in - 1);
            return -1;
        }
        std::memset(out.data() + pos * 4, 0, zeros * 4);
        pos += zeros;
        std::memcpy(out.data() + pos * 4, runs.data() + in, literals * 4);
        pos += literals;
        in += literals;
    }
    return int64_t(pos * 4);
}

// The unpacked picture needs 626,688 bytes for a moment: 544 x 512 pixels and then 544 x 64
// pixels, two bytes each. It is taken from the top of the game heap and given back before the
// return. If the heap has no room, the palettes are not uploaded either.
void BuildTitleBackground() {
    auto* buffer = static_cast<uint8_t*>(GameHeapAllocTop(uint32_t(kTitleBackgroundBytes)));
    if (buffer == nullptr) {
        Core::LogFormatPlain(Core::LogLevel::Error, "screens", "title background: no room in the game heap; not drawn");
        return;
    }
    std::memset(buffer, 0, kTitleBackgroundBytes);
    if (!g_TitleData.backgroundRuns.empty() &&
        ExpandTitleBackground(g_TitleData.backgroundRuns, {buffer, kTitleBackgroundBytes}) >= 0) {
        const auto* pixels = reinterpret_cast<const uint16_t*>(buffer);
        // The first part fills video memory from x 480 to the right edge at 1024; the second part
        // follows it in the buffer and goes to the bottom 64 lines at the left.
        Render::UploadVramRect({480, 0, 544, 512}, pixels);
        Render::UploadVramRect({0, 448, 544, 64}, pixels + 544 * 512);
    }
    for (int16_t row = 0; row < 8; ++row) UploadRowPalette(row, 0);
    Render::UploadVramRect({480, 394, 16, 1}, g_TitleData.secondPalette.data());
    GameHeapFreeTop(buffer);
}

void PresentTitleScreen() {
    Render::DisplayEnvironment display{};
    Render::InitDisplayEnvironment(&display, 512, 16, 512, 480);
    display.interlace = 1;
    display.screen = {0, 8, 0, 224};
    Render::DrawEnvironment draw{};
    Render::InitDrawEnvironment(&draw, 512, 0, 512, 480);
    Render::ApplyDisplayEnvironment(&display);
    Render::ApplyDrawEnvironment(&draw);
    WaitOneVBlank();
}

// Puts the chosen row at position 64, the one after it at 96 and the one before it at 32. With row
// 1 chosen, row 2 is below, row 0 above, and row 3, the opposite one, stays inactive until a
// cursor move brings it in.
void BuildTitleMenuImage(int32_t row) {
    for (int32_t i = 0; i < 4; ++i) g_TitleRows[size_t(i)] = {};
    const auto place = [](int32_t r, uint8_t position) {
        g_TitleRows[size_t(r)] = {1, 0, 128, 0, position, position, position, 0};
    };
    place(row, 64);
    place((row + 1) & 3, 96);
    place((row + 3) & 3, 32);
}

// Advances each active row by one frame: brightness first, then position, then palette blend and
// glow. Must run once per shown frame, as all speeds here are per call.
void StepTitleMenuRows() {
    for (int32_t i = 0; i < kTitleRowCount; ++i) {
        TitleRowRecord& r = g_TitleRows[size_t(i)];
        if (r.active == 0) continue;
        r.brightness = uint8_t(std::min(128, r.brightness + 8));
        // The target decides the direction; motion 1 and 2 behave alike here. A cursor move is 32
        // positions at 4 a call, so it takes 8 calls, and motion returns to 0 on arrival.
        if (r.motion == 1 || r.motion == 2) {
            if (r.position < r.target)
                r.position = uint8_t(std::min<int32_t>(r.position + 4, r.target));
            else if (r.position > r.target)
                r.position = uint8_t(std::max<int32_t>(r.position - 4, r.target));
            if (r.position == r.target) r.motion = 0;
        }
        if (r.motion == 3) continue;
        // A row resting at the centre turns to palette B in four calls: blend goes 4, 8, 12, 16
        // while glow is set from the old blend to 0, 64, 128 and 192. Glow then sinks by 16 a call
        // and rests at 128.
        if (r.motion == 0 && r.position == 64 && r.brightness >= 120) {
            r.glowPosition = 64;
            if (r.blend <= 15) {
                r.glow = uint8_t(std::min(255, r.blend * 16));
                r.blend = uint8_t(std::min(16, r.blend + 4));
                // Only rows 0 to 7 have a palette line of their own; a higher row must not upload,
                // or it would write over the lines below them.
                if (i < 8) UploadRowPalette(i, r.blend);
            }
        } else if (r.position != 64 && r.blend > 0) {
            --r.blend;
            if (i < 8) UploadRowPalette(i, r.blend);
        }
        // The glow position trails a moving row at 2 a call, half the row's speed, and the glow
        // fades by 16 a call until it has caught up.
        if (r.glowPosition != r.position) {
            r.glowPosition = uint8_t(r.glowPosition < r.position ? std::min<int32_t>(r.glowPosition + 2, r.position)
                                                                 : std::max<int32_t>(r.glowPosition - 2, r.position));
            r.glow = uint8_t(std::max(0, r.glow - 16));
        } else if (r.glow > 128 && r.blend == 16) {
            r.glow = uint8_t(std::max(0, r.glow - 16));
        }
    }
}

// Draws from the last row to the first, so a lower-numbered row ends up on top where two overlap.
// Position 64 lands at y 48 + 128 = 176.
void DrawTitleMenuRows() {
    for (int32_t i = kTitleRowCount - 1; i >= 0; --i) {
        const TitleRowRecord& r = g_TitleRows[size_t(i)];
        if (r.active == 0) continue;
        const int32_t y = 48 + 2 * r.position;
        if (y < 48 || y > 336) continue;  // outside the band around y 176
        if (r.motion == 3) {
            DrawRowSprite(i, y, 128, 672, 160);
        } else if (r.brightness >= 128) {
            // A fully lit row is drawn as 32 strips, 5 pixels wide, so that a band of light can
            // cross it as glow changes. With glow 48, strip 0 gets 16 * 4 = 64, strip 12 gets 28 *
            // 4 = 112 and strip 16 the full 128. The floor of 64 keeps the dark part readable.
            for (int32_t strip = 0; strip < 32; ++strip) {
                int32_t shade = 128;
                switch (((strip + r.glow) / 32) & 3) {
                    case 0: shade = 0; break;
                    case 1: shade = ((strip + r.glow) % 32) * 4; break;
                    case 2: shade = 128; break;
                    default: shade = 128 - ((strip + r.glow) % 32) * 4; break;
                }
                DrawRowSprite(i, y, std::max(shade, 64), 672 + 5 * strip, 5);
            }
        } else {
            DrawRowSprite(i, y, r.brightness, 672, 160);
        }
    }
}

// The rows are stepped once but drawn on both sides of the vertical blank. The movie flag is
// refreshed after the timeout check, so a movie that has just been stopped by it is seen as
// stopped in the same frame.
void DrawTitleFrame() {
    StepTitleMenuRows();
    DrawTitleMenuRows();
    WaitOneVBlank();
    UpdateVibration();
    DrawTitleMenuRows();
    Render::CheckTitleMovieTimeout();
    g_TitleState.moviePlaying = Render::GetTitleMovieState().playing ? 1 : 0;
}

void RunVibrationOption() {
    RunOptionMenu(5, 6, g_OptionSettings.vibration, [](int32_t on) {
        if (on != 0) StartVibrationPreset(0);
    });
}

// Row 7 stands for flag 0 and row 4 for mono. The new setting reaches the sound driver only on
// confirm.
void RunSoundOption() {
    RunOptionMenu(7, 4, g_OptionSettings.monoSound, [](int32_t) {
        Audio::SetMonoSound(g_OptionSettings.monoSound);
        Audio::SetXaMixAttenuation(127);
    });
}

void RunIntroSplash() {
    Render::ClearVramRect({0, 0, 320, 512}, 0, 0, 0);
    Render::DisplayEnvironment display{};
    Render::InitDisplayEnvironment(&display, 0, 0, 320, 240);
    Render::ApplyDisplayEnvironment(&display);
    Render::SetDisplayEnabled(1);
    for (int32_t image = 0; image < 2; ++image) {
        const std::span<const uint16_t> pixels = g_TitleData.splash[size_t(image)];
        // An image that is empty or too short is left out, but its 364 vertical blanks still pass.
        if (pixels.size() >= 320u * 240u) Render::UploadVramRect({0, 0, 320, 240}, pixels.data());
        int32_t i = 0;
        for (; i < 364; ++i) {
            const int32_t darkness = i < 32 ? 124 - 4 * i : i < 332 ? 0 : 4 * i - 1324;
            (void)darkness;  // the darkening rectangle's level over the image
            WaitOneVBlank();
            if (image == 1 && i >= 32 && i < 332) {
                ReadTitlePads();
                // Setting i to 331 makes the loop go on at 332, so the last 32 steps still run.
                // The first image cannot be cut short.
                if (Pressed() != 0) i = 331;  // a press during the hold starts the fade-out
            }
        }
    }
    Render::SetDisplayEnabled(0);
}

namespace {

// The title's save pages: the page image and the icon file come in through the
// file-load slots, which only the frame wait services; the frame ends on the page's
// background and the title window set.
void BeginTitleSavePage() {
    Render::ClearVramRect({640, 256, 32, 240}, 0, 0, 0);
    Render::ClearVramRect({768, 256, 32, 240}, 0, 0, 0);
    Save::InitTitleSaveDisplay();
}

// Both save loops begin each pass here, so the requests polled afterwards see this frame's button
// presses. WaitFrame also keeps the file loads going; without it state 1 would never end.
void TitleSaveFrame() {
    WaitFrame(2);
    Save::SwapTitleSaveDisplay();
    ReadTitlePads();
}

void DrawTitleSavePage() {
    Save::DrawTitleSaveBackground();
    Save::UpdateTitleSaveWindows(Save::g_TitleDisplayIndex);
}

}  // namespace

// State 0 starts the page's loads, state 1 waits for them and state 2 polls the load request until
// it gives a nonzero answer. Returns 1 when a game was loaded and a negative number when the
// player goes back to the menu. The resources are freed on every way out, a failed load included.
int32_t RunTitleContinue() {
    BeginTitleSavePage();
    int32_t result = 0;
    for (int32_t state = 0; result == 0;) {
        TitleSaveFrame();
        if (state == 0) {
            Save::LoadSaveScreenResourcesAtTitle(1);
            state = 1;
        } else if (state == 1) {
            const int32_t loaded = Save::LoadSaveScreenResourcesAtTitle(0);
            if (loaded < 0) {
                result = -1;  // no room for the page: as if cancelled
            } else if (loaded == 1) {
                Save::ResetTitleSaveScreenState();
                state = 2;
            }
        } else {
            result = g_TitleServices.pollTitleLoad();
            DrawTitleSavePage();
        }
    }
    Save::FreeSaveScreenResourcesAtTitle();
    Render::SetDisplayEnabled(0);
    return result;
}

// States 0 and 1 load the page as in RunTitleContinue, 2 polls the save, 3 waits on the retry
// prompt and 4 ends the loop. A failed save opens the prompt with argument 1 and then polls it
// with 0.
void RunEndingClearSaveScreen() {
    BeginTitleSavePage();
    int32_t state = 0;
    while (state != 4) {
        TitleSaveFrame();
        Save::AdvanceScrambleSeed(0);
        switch (state) {
            case 0:
                Save::LoadSaveScreenResourcesAtTitle(1);
                state = 1;
                break;
            case 1: {
                const int32_t loaded = Save::LoadSaveScreenResourcesAtTitle(0);
                if (loaded < 0) {
                    state = 4;  // no room for the page: nothing is saved
                } else if (loaded == 1) {
                    Save::ResetTitleSaveScreenState();
                    state = 2;
                }
                break;
            }
            case 2: {
                const int32_t saved = g_TitleServices.pollEndingClearSave();
                if (saved > 0) {
                    state = 4;
                } else if (saved < 0) {
                    Save::RunTitleSaveRetryPrompt(1);
                    state = 3;
                }
                break;
            }
            default:
                // Answer 0 means the prompt is still open. Answer 1 goes back to state 2 and tries
                // the save again; any other answer gives up.
                if (const int32_t answer = Save::RunTitleSaveRetryPrompt(0); answer != 0) state = answer == 1 ? 2 : 4;
                break;
        }
        // The page is drawn only once its resources are in, which state 2 and 3 guarantee.
        if (state == 2 || state == 3) DrawTitleSavePage();
    }
    Save::FreeSaveScreenResourcesAtTitle();
    for (int32_t i = 0; i < 30; ++i) {
        TitleSaveFrame();
        Save::DrawTitleSaveFade();
    }
    Render::SetDisplayEnabled(0);
}

uint32_t RunTitleMenu() {
    TitleState& t = g_TitleState;
    // The clear-game save comes before ResetNewGameState, which wipes the script flags. Zeroing
    // visits makes the title behave as on a first visit, with the splash and default options.
    if (g_Session.endingClearPending) {
        Save::StageEndingClearSave();
        g_Session.endingClearPending = false;
        t.visits = 0;
        RunEndingClearSaveScreen();
    }
    ResetNewGameState();
    // Vibration and sound mode are carried across ResetOptionSettings, which resets the options as
    // a whole. A first visit replaces both with vibration on and stereo.
    uint8_t vibration = g_OptionSettings.vibration, mono = g_OptionSettings.monoSound;
    ResetOptionSettings();
    if (t.visits == 0) {
        RunIntroSplash();
        vibration = 1;
        mono = 0;
    }
    g_OptionSettings.vibration = vibration != 0 ? 1 : 0;
    g_OptionSettings.monoSound = mono != 0 ? 1 : 0;
    Audio::SetMonoSound(g_OptionSettings.monoSound);
    Audio::SetXaMixAttenuation(127);
    g_InventoryOrder = {};
    SetScriptFlag(1, 1);
    SetScriptFlag(kFlagModeBit3Mirror, 1);
    t.moviePlaying = 0;
    ++t.visits;

    // The cursor starts on Continue when there is a save, otherwise on New Game.
    int32_t cursor = g_TitleServices.hasNativeSaves() ? 1 : 0;
    while (true) {
        ClearOptionRows();
        BuildTitleBackground();
        // The movie plays through the movie player: the streaming path's picture format is forgotten.
        Render::ResetStreamFrameFormat();
        Render::StartTitleMovie();
        Render::PlayTitleMovie();
        t.moviePlaying = Render::GetTitleMovieState().playing ? 1 : 0;
        PresentTitleScreen();
        Render::SetDisplayEnabled(1);
        BuildTitleMenuImage(cursor);
        // The strip and the menu cross-fade in from the picture behind them.
        std::vector<uint16_t> strip(180 * 24), menu(160 * 128);
        // The strip is read back from video memory on each step, so every blend starts from the
        // last result. At n 0 it equals the strip image exactly. The waits run even when there is
        // no image.
        for (int32_t n = 32; n >= 0; n -= 2) {
            if (g_TitleData.stripImage.size() >= strip.size()) {
                Render::DownloadVramRect({678, 376, 180, 24}, strip.data());
                for (size_t i = 0; i < strip.size(); ++i) strip[i] = BlendTitlePixel(strip[i], g_TitleData.stripImage[i], n);
                Render::UploadVramRect({678, 376, 180, 24}, strip.data());
            }
            Core::WaitVBlank(2);
        }
        Render::DownloadVramRect({688, 256, 160, 128}, menu.data());
        // The menu is blended from a fixed copy of the picture behind it, so its fade is even over
        // the nine steps, unlike the strip's.
        const std::vector<uint16_t> behind = menu;
        for (int32_t n = 32; n >= 0; n -= 4) {
            if (g_TitleData.menuImage.size() >= menu.size()) {
                for (size_t i = 0; i < menu.size(); ++i)
                    menu[i] = uint16_t(BlendTitlePixel(behind[i], g_TitleData.menuImage[i], n) | 0x8000);
                // The 160 x 128 result is stored as two halves of 64 lines side by side.
                Render::UploadVramRect({192, 448, 160, 64}, menu.data());
                Render::UploadVramRect({352, 448, 160, 64}, menu.data() + 160 * 64);
            }
            Core::WaitVBlank(4);
            DrawTitleFrame();
        }
        DrawFrames(4);
        ResetActuatorAlignment();
        uint32_t idleSince = 0, movieSince = 0;
        StartMenuTimers(idleSince, movieSince);

        int32_t result = -1;
        while (result < 0) {
            DrawTitleFrame();
            WaitOneVBlank();
            ReadTitlePads();
            const uint32_t now = VBlankCount();
            const uint32_t p = Pressed();
            // A press restarts the idle count, and a playing movie keeps restarting the other one.
            // A demo therefore needs over 1000 blanks without a press and over 100 since the movie
            // ended. The unsigned differences stay right when the blank counter wraps.
            if (p != 0) idleSince = now;
            if (t.moviePlaying != 0) movieSince = now;
            if (now - idleSince > uint32_t(kIdleLimit) && now - movieSince > uint32_t(kMovieIdleLimit)) {
                SetScriptFlag(12, 0);
                SetScriptFlag(13, 1);
                SetScriptFlag(14, 1);
                // The demos alternate by visit: the first visit, an odd one, gives kind 3, the
                // next gives kind 4.
                const bool odd = (t.visits & 1) != 0;
                g_StartLocation = odd ? RoomDestination{20, 0, 0, 0, 0, 0} : RoomDestination{2, 1, 0, 0, 0, 0};
                result = odd ? 3 : 4;
                break;
            }
            if ((p & kConfirm) != 0) {
                if (cursor == 0) {
                    if (Render::GetTitleMovieState().playing) Render::StopTitleMovie();
                    for (int32_t id : {1, 2, 3}) Sfx(id);
                    SetScriptFlag(12, 0);
                    SetScriptFlag(13, 0);
                    g_StartLocation = {1, 0, 0, 0, 0, 0};
                    result = 0;
                } else if (cursor == 1) {
                    if (Render::GetTitleMovieState().playing) Render::StopTitleMovie();
                    Sfx(5);
                    result = 1;
                } else {
                    Sfx(5);
                    if (cursor == 2)
                        RunVibrationOption();
                    else
                        RunSoundOption();
                    // The sub-menu ran its own loop without touching the idle count, so the count
                    // restarts here; otherwise a long stay there could start a demo at once.
                    idleSince = VBlankCount();
                }
                continue;
            }
            const bool next = (p & kNext) != 0, previous = (p & kPrevious) != 0;
            // Pressing buttons of both directions in the same frame cancels out and moves nothing.
            if (next != previous) {
                Sfx(4);
                // The opposite row is two away in either direction and is the one not resting in
                // the three visible places, so it can be moved freely. From cursor 0 going
                // forward, row 2 enters at 128 and heads for 96, row 1 goes to 64, row 0 to 32 and
                // row 3 to 0.
                const int32_t entering = next ? (cursor + 2) & 3 : (cursor + 2) & 3;
                g_TitleRows[size_t(entering)] = {1, 0, 0, 0, uint8_t(next ? 128 : 0), 0, 0, 0};
                for (int32_t i = 0; i < 4; ++i) {
                    TitleRowRecord& r = g_TitleRows[size_t(i)];
                    r.motion = next ? 1 : 2;
                    r.target = uint8_t(next ? r.position - 32 : r.position + 32);
                }
                cursor = next ? (cursor + 1) & 3 : (cursor + 3) & 3;
                // Ten frames cover the 8-frame move, so all rows have arrived before the next
                // press is read and targets are again set from resting positions.
                DrawFrames(10);
            }
        }
        // 64 steps of 8 take away more than a channel can hold, so the screen is fully black
        // before the display goes off.
        for (int32_t i = 0; i < 64; ++i) {
            WaitOneVBlank();
            ReadTitlePads();
            FadeStep();
            UpdateVibration();
        }
        Render::SetDisplayEnabled(0);
        if (result != 1) return uint32_t(result);
        const int32_t loaded = RunTitleContinue();
        if (loaded == 1) {
            SetScriptFlag(12, 0);
            SetScriptFlag(13, 0);
            return 1;
        }
        // A negative result falls through to the next round of the outer loop, which rebuilds the
        // background and restarts the movie but does not count as a new visit.
        if (loaded >= 0) return uint32_t(loaded);
        t.cursor = cursor;  // cancelled: back to the menu on the same row
    }
}

void ResetTitleScreenState() {
    g_TitleRows = {};
    g_TitleData = {};
    g_TitleState = {};
    g_TitleServices = {ReadPads, DefaultHasSaves, DefaultPollLoad, DefaultPollClearSave};
}

}  // namespace OV::Game
