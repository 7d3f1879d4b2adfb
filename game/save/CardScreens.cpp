/*
 * Runs the memory-card pages as state machines that are polled once a frame and answer 0 while
 * busy, then a nonzero result. RunCardScreen steps through scanStep: it places the port windows,
 * checks the card, reads its directory and hands over to the load or save flow, which steps
 * through phase. The flows share one CardFlowState per set, and the yes/no question writes its
 * answer into the same result field as the flow that asked it. RunCardScreen and ScanCardPorts
 * both count in scanStep, so one has to finish before the other starts on the same set.
 */
#include "game/save/CardScreens.h"

#include "core/console/ConsoleStubs.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/save/CardImages.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenModuleData.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace OV::Game::Save {

// The zeroed state is the idle one: phase 0 and scanStep 0 are the entry steps of the flows, so a
// flow that ends only has to put its step back to 0.
CardFlowState g_TitleCardFlow{};
CardFlowState g_MenuCardFlow{};

namespace {

// Windows 5 to 9 belong to the card slots. Windows 1 and 2 are the ports, indexed directly by port
// number, and 3 and 4 are the yes and no windows.
constexpr int32_t kSlotWindowFirst = 5;
constexpr uint32_t kPadAny = kPadCircle | kPadCross | 0x10u | 0x800u;

CardFlowState& Flow(int32_t set) { return set != 0 ? g_TitleCardFlow : g_MenuCardFlow; }
SaveScreenState& Screen(int32_t set) { return SaveScreenSet(set); }

bool Pressed(uint32_t bits) { return (g_Pads.pressed & bits) != 0; }
// Counts the first press as well as the repeats, so a short tap moves a cursor once and holding
// the button keeps it moving.
bool Repeating(uint32_t bits) { return ((g_Pads.pressed | g_Pads.repeat) & bits) != 0; }

// Help texts are named by their byte offset in the text block; one outside it shows none.
void SetHelp(int32_t set, size_t offset) {
    SaveScreenState& s = Screen(set);
    s.helpText = s.textBlock != nullptr && offset < s.textBlockBytes ? s.textBlock + offset : nullptr;
}

// Text n of the set's text block, as far as the block goes (empty when outside it).
std::span<const uint8_t> BlockSpan(int32_t set, int32_t n) {
    // The block opens with a table of 16-bit starts counted in two-byte units. Text 36 has its
    // start in bytes 72 and 73, so the block needs at least 74 bytes, and a start of 100 means
    // byte 200. The span runs to the end of the block, not to the end of the text. The test for a
    // negative n must come before the cast to size_t.
    const SaveScreenState& s = Screen(set);
    if (s.textBlock == nullptr || n < 0 || size_t(2 * n + 2) > s.textBlockBytes) return {};
    uint16_t start;
    std::memcpy(&start, s.textBlock + 2 * n, 2);
    const size_t at = size_t{start} * 2;
    if (at >= s.textBlockBytes) return {};
    return {s.textBlock + at, s.textBlockBytes - at};
}

const uint8_t* BlockText(int32_t set, int32_t n) {
    const std::span<const uint8_t> text = BlockSpan(set, n);
    return text.empty() ? nullptr : text.data();
}

bool WindowsIdle(int32_t set) { return set != 0 ? AreTitleSaveWindowsIdle() : AreMenuSaveWindowsIdle(); }

CardSlotSummary* Summary(int32_t slot) {
    CardSlotSummary* t = CardSummaryTable();
    return t != nullptr && slot >= 0 && slot < 5 ? &t[slot] : nullptr;
}

// The number decides what a slot can be used for: 0 can't be picked at all, 1 and 2 can be saved
// to once a file is created, and 3 or more holds a save that can be loaded or overwritten. A slot
// outside 0 to 4, or an absent table, counts as 0.
int32_t Identity(int32_t slot) {
    const CardSlotSummary* s = Summary(slot);
    return s != nullptr ? s->identity : 0;
}

void BuildSlotWindows(int32_t set, bool dimSaved) {
    for (int32_t k = 0; k < 5; ++k) {
        SaveScreenWindow& w = SaveScreenSet(set).windows[size_t(kSlotWindowFirst + k)];
        w = SaveScreenWindow{};
        w.state = 1;
        w.kind = uint8_t(k);
        w.x = 64;
        w.y = int16_t(72 + 40 * k);
        w.width = 256;
        w.height = 32;
        w.text[0] = 255;
        const CardSlotSummary* s = Summary(k);
        w.area = s != nullptr ? s->firstScriptFlag : 0;
        const int32_t id = Identity(k);
        // Dims the slots that the flow will refuse on a pick: below 3 on the load page, 0 on the
        // save page. Keep it in step with the tests in phase 1 of the two flows.
        w.dimmed = dimSaved ? uint8_t(id < 3) : uint8_t(id == 0);
    }
}

void ClearSlotWindows(int32_t set) {
    for (int32_t k = 0; k < 5; ++k) SaveScreenSet(set).windows[size_t(kSlotWindowFirst + k)] = SaveScreenWindow{};
}

void PlaceCursor(int32_t set, int32_t slot) {
    CardFlowState& f = Flow(set);
    slot = std::clamp(slot, 0, 4);
    // Five slots share a page of three rows. The cursor stays on the middle row except at the
    // ends: slot 0 gives top 0 and row 0, slot 2 gives top 1 and row 1, slot 4 gives top 2 and row
    // 2. The sum top + row is always the slot, and the flows read it back that way.
    f.top = std::clamp(slot - 1, 0, 2);
    f.row = slot - f.top;
    SaveScreenSet(set).pointer = PackXY(24, 62 + 40 * f.row);
}

// Moves the cursor over the rows, scrolling the page; true when it moved.
bool MoveCursor(int32_t set) {
    CardFlowState& f = Flow(set);
    if (!Repeating(kPadUp | kPadDown)) return false;
    // Up wins when both directions are set. At slot 0 or 4 the clamp keeps the slot, yet the sound
    // plays and the answer is still true, so the caller skips the other buttons for that frame.
    const int32_t slot = std::clamp(f.top + f.row + (Repeating(kPadUp) ? -1 : 1), 0, 4);
    Audio::PlaySystemSfx4();
    PlaceCursor(set, slot);
    return true;
}

int32_t Port(int32_t set) { return Flow(set).port; }
int32_t PortFlag(int32_t set) { return Port(set) == 2 ? 1 : 0; }

// Shows the result until a button is pressed (or 150 frames after a success), then
// clears the slot windows and answers it.
int32_t ShowResult(int32_t set) {
    CardFlowState& f = Flow(set);
    ++f.frames;
    // A success closes by itself on the 150th call, since frames is raised before the test. A
    // failure waits for a button, so its help text can be read.
    if (Pressed(kPadAny) || (f.result == 1 && f.frames >= 150)) {
        ClearSlotWindows(set);
        SaveScreenSet(set).pointer = 0;
        f.phase = 0;
        return f.result;
    }
    return 0;
}

void EndWith(int32_t set, int32_t result, size_t help) {
    CardFlowState& f = Flow(set);
    f.result = result;
    f.frames = 0;
    SetHelp(set, help);
    // Phase 20 matches no case in the load and save flows, so their next call falls to the default
    // branch and ShowResult. The result therefore reaches the caller only after the player has
    // seen it, which is why the flows return 0 right after this call.
    f.phase = 20;
}

}  // namespace

int32_t StartCardCheck(int32_t set, int32_t a) {
    CardFlowState& f = Flow(set);
    if (a != 0) {
        PollCardStatus(a & 3, set);
        // The mask is kept for the later polls, so a start has to come before them. Port 2 with
        // mask 1 is passed as 18: 18 & 3 is 2 and 18 >> 4 is 1.
        f.statusMask = a >> 4;
        return 0;
    }
    const int32_t status = PollCardStatus(0, set);
    if (status == 0) return 0;
    // With mask 1 a status of 1 passes, while a status of 2 gives 0 here and goes on to the
    // failure text 454.
    if ((status & f.statusMask) == 1) return 1;
    SetHelp(set, status == 2 ? 454 : status == 3 ? 1476 : 956);
    return -1;
}

// Call once with a nonzero start, then with 0 each frame until the answer is 1 or -1. The answer
// is held back until the windows have come to rest, and it overwrites the result of the flow that
// asks.
int32_t RunCardYesNo(int32_t set, int32_t start) {
    CardFlowState& f = Flow(set);
    SaveScreenState& s = Screen(set);
    SaveScreenWindow& yes = s.windows[3];
    SaveScreenWindow& no = s.windows[4];
    if (start != 0) {
        auto& make = set != 0 ? SetTitleSaveWindowText : SetMenuSaveWindowText;
        const std::span<const uint8_t> yesText = BlockSpan(set, 36), noText = BlockSpan(set, 37);
        make(3, PackXY(-126, 18), PackXY(126, 12), yesText.empty() ? nullptr : yesText.data(), yesText.size());
        make(4, PackXY(-126, 34), PackXY(126, 12), noText.empty() ? nullptr : noText.data(), noText.size());
        yes.state = no.state = 2;
        yes.target = no.target = 0;
        // The cursor starts on no, so pressing circle at once refuses. Accepting takes a
        // deliberate move to yes first.
        f.yesNoChoice = 1;
        f.yesNoPhase = 0;
        return 0;
    }
    if (f.yesNoPhase == 0) {
        if (WindowsIdle(set)) f.yesNoPhase = 1;
        return 0;
    }
    if (f.yesNoPhase == 1) {
        yes.highlighted = uint8_t(f.yesNoChoice == 0);
        no.highlighted = uint8_t(f.yesNoChoice == 1);
        s.pointer = PackXY(0, 10 + 16 * f.yesNoChoice);
        if (Pressed(kPadCircle | kPadCross)) {
            // Only circle on the yes row accepts. Cross alone refuses on either row, and so does
            // circle on no.
            const bool accepted = Pressed(kPadCircle) && f.yesNoChoice == 0;
            if (accepted) Audio::PlaySystemSfx5();
            else Audio::PlaySystemSfx6();
            f.result = accepted ? 1 : -1;
            yes.state = no.state = 4;
            yes.target = no.target = -126;
            s.pointer = 0;
            f.yesNoPhase = 2;
        } else if (Repeating(kPadUp | kPadDown)) {
            Audio::PlaySystemSfx4();
            // With two rows, up and down both just switch to the other one.
            f.yesNoChoice ^= 1;
        }
        return 0;
    }
    // The phase stays at 2 afterwards, so more polls repeat the old answer until a new start
    // resets it.
    return WindowsIdle(set) ? f.result : 0;
}

int32_t RunCardQuestion(int32_t set, int32_t start) { return RunCardYesNo(set, start); }

int32_t RunCardFormatFlow(int32_t set, int32_t port) {
    CardFlowState& f = Flow(set);
    switch (f.phase) {
    case 0:
        f.port = port;
        SetHelp(set, 1192);
        RunCardYesNo(set, 1);
        f.phase = 1;
        return 0;
    case 1: {
        const int32_t answer = RunCardYesNo(set, 0);
        if (answer == 0) return 0;
        if (answer < 0) {
            SetHelp(set, 1372);
            f.phase = 0;
            return -1;
        }
        // The card is polled afresh after the yes, so the choice to format rests on its state now
        // and not on the one seen before the question.
        PollCardStatus(port, set);
        f.phase = 2;
        return 0;
    }
    default: {
        const int32_t status = PollCardStatus(0, set);
        if (status == 0) return 0;
        // Set before the status is looked at, so each way out below leaves the flow ready to start
        // over.
        f.phase = 0;
        if (status == 3) {
            SetHelp(set, 1256);
            // Formatting is reached only with status 3. The channel number is 0 for port 1 and 16
            // for port 2, and a nonzero return counts as success.
            if (Core::_card_format((port - 1) * 16) != 0) return 1;
            SetHelp(set, 1344);
            return -1;
        }
        SetHelp(set, status == 2 ? 454 : 956);
        return -1;
    }
    }
}

int32_t RunCardLoadFlow(int32_t set, int32_t port) {
    CardFlowState& f = Flow(set);
    SaveScreenState& s = Screen(set);
    // Only phase 1 moves the cursor, so in the later phases this is still the slot that was
    // picked. In phase 0 it holds an old position and is not used.
    const int32_t slot = f.top + f.row;
    switch (f.phase) {
    case 0:
        f.port = port;
        BuildSlotWindows(set, true);
        PlaceCursor(set, FindNewestCardSlot());
        f.phase = 1;
        return 0;
    case 1:
        if (MoveCursor(set)) return 0;
        if (Pressed(kPadCross)) {
            Audio::PlaySystemSfx6();
            EndWith(set, -1, 392);
        } else if (Pressed(kPadCircle)) {
            if (Identity(slot) < 3) {
                Audio::PlaySystemSfx7();
                return 0;
            }
            Audio::PlaySystemSfx5();
            // The directory was read before the player chose, so the port is checked again. A card
            // pulled out in between ends here and no read is started.
            StartCardCheck(set, port | (1 << 4));
            f.phase = 2;
        }
        return 0;
    case 2: {
        const int32_t check = StartCardCheck(set, 0);
        if (check < 0) EndWith(set, -1, 956);
        if (check > 0) {
            // The request has the port in bit 12 and the slot counted from 1 below it: slot 3 on
            // port 2 is sent as 0x1004.
            PollCardImageRead((PortFlag(set) << 12) | (slot + 1), set);
            f.phase = 3;
        }
        return 0;
    }
    case 3: {
        ++s.progress;
        const int32_t read = PollCardImageRead(0, set);
        if (read < 0) return EndWith(set, -1, 572), 0;
        // The read is finished only when the flag for this set is raised; until then each call
        // just moves the sweep on. The image is verified after that, so a partly read one is never
        // judged.
        if (g_CardLayer.copies[size_t(set != 0)].readDone == 0) return 0;
        if (VerifyCardSaveImage(1) != 0) return EndWith(set, -1, 682), 0;
        Audio::PlaySfx(0x7E, 8);
        // A negative count switches DrawCardProgress from the sweep to its fade, which lasts 16
        // draws.
        s.progress = -16;
        EndWith(set, 1, 868);
        return 0;
    }
    default:
        return ShowResult(set);
    }
}

int32_t RunCardSaveFlow(int32_t set, int32_t port) {
    CardFlowState& f = Flow(set);
    SaveScreenState& s = Screen(set);
    const int32_t slot = f.top + f.row;
    // Static because the copy made in phase 4 must last until a later call in phase 5. Both sets
    // use the same buffer, so only one save may be under way at a time.
    static std::array<uint8_t, 32> optionBackup{};
    switch (f.phase) {
    case 0:
        f.port = port;
        BuildSlotWindows(set, false);
        // The found slot is counted from 1: an answer of 3 puts the cursor on slot 2, and 0 or
        // less puts it on slot 0.
        PlaceCursor(set, std::max(FindMatchingCardSlot() - 1, 0));
        f.phase = 1;
        return 0;
    case 1:
        if (MoveCursor(set)) return 0;
        if (Pressed(kPadCross)) {
            Audio::PlaySystemSfx6();
            EndWith(set, -1, 392);
        } else if (Pressed(kPadCircle)) {
            if (Identity(slot) == 0) {
                Audio::PlaySystemSfx7();
                return 0;
            }
            Audio::PlaySystemSfx5();
            StartCardCheck(set, port | (1 << 4));
            f.phase = 2;
        }
        return 0;
    case 2: {
        const int32_t check = StartCardCheck(set, 0);
        if (check == 0) return 0;
        if (check < 0) return EndWith(set, -1, 956), 0;
        // A slot that holds a save needs a yes before it is overwritten. Other slots get a file
        // created first and skip the question; if that fails, phase 9 is only a marker that
        // EndWith replaces at once.
        if (Identity(slot) >= 3) {
            SetHelp(set, 1456);
            RunCardYesNo(set, 1);
            f.phase = 3;
        } else {
            f.phase = CreateCardFile(port, slot + 1) == 0 ? 4 : 9;
            if (f.phase == 9) EndWith(set, -1, 516);
        }
        return 0;
    }
    case 3: {
        const int32_t answer = RunCardYesNo(set, 0);
        if (answer < 0) EndWith(set, -1, 392);
        if (answer > 0) f.phase = 4;
        return 0;
    }
    case 4:
        SetHelp(set, 758);
        // Copied before the image is built, so that a failed commit can put back the options as
        // they stood before the build.
        std::memcpy(optionBackup.data(), &g_OptionSettings, sizeof optionBackup);
        if (set != 0) BuildClearCardSaveImage(slot);
        else BuildCardSaveImage(slot);
        PollCardImageCommit((PortFlag(set) << 12) | (slot + 1), set);
        f.phase = 5;
        return 0;
    case 5: {
        ++s.progress;
        if (PollCardImageCommit(0, set) >= 0) return 0;
        // The card kept nothing: the options and the slot go back to how they were.
        std::memcpy(&g_OptionSettings, optionBackup.data(), sizeof optionBackup);
        if (CardSlotSummary* sum = Summary(slot)) {
            *sum = CardSlotSummary{};
            // With identity 1 the slot can still be picked for another save, but the load flow
            // refuses it.
            sum->identity = 1;
        }
        EndWith(set, -1, 516);
        return 0;
    }
    default:
        return ShowResult(set);
    }
}

namespace {
int32_t RunCardScreen(int32_t set, int32_t port, bool load) {
    CardFlowState& f = Flow(set);
    SaveScreenState& s = Screen(set);
    switch (f.scanStep) {
    case 0:
        SetHelp(set, 392);
        s.windows[size_t(port)].state = 2;
        s.windows[size_t(port)].target = 180;
        s.windows[size_t(port)].colourPhase = 1;
        s.windows[size_t(3 - port)].state = 2;
        s.windows[size_t(3 - port)].target = 320;
        // Has to come after the general lines above, because for port 2 it replaces the state and
        // target they have just given the same window.
        if (port == 2) {
            s.windows[2].state = 3;
            s.windows[2].target = 50;
        }
        StartCardCheck(set, port | (1 << 4));
        f.phase = 0;
        f.scanStep = 1;
        return 0;
    case 1: {
        const int32_t check = StartCardCheck(set, 0);
        if (check == 0) return 0;
        // The directory is read only after a good check. A positive check inside this branch thus
        // means the directory failed and needs its own text; a negative one has already had its
        // text set by StartCardCheck.
        if (check < 0 || ScanCardDirectory(port, set) != 0) {
            if (check > 0) SetHelp(set, 572);
            f.scanStep = 3;
            return 0;
        }
        bool usable = false;
        // Opens the page only if some slot has identity 2 or more for a load, or 1 or more for a
        // save. Otherwise a help text explains it, and step 3 waits for a button before the
        // windows leave.
        for (int32_t k = 0; k < 5; ++k) usable |= load ? Identity(k) >= 2 : Identity(k) >= 1;
        if (!usable) {
            SetHelp(set, load ? 1476 : 1506);
            f.scanStep = 3;
            return 0;
        }
        f.scanStep = 2;
        return 0;
    }
    case 2: {
        const int32_t r = load ? RunCardLoadFlow(set, port) : RunCardSaveFlow(set, port);
        if (r != 0) f.scanStep = 0;
        return r;
    }
    case 3:
        if (!Pressed(kPadAny)) return 0;
        Audio::PlaySystemSfx6();
        for (int32_t n = 1; n <= 2; ++n) {
            s.windows[size_t(n)].state = 2;
            s.windows[size_t(n)].target = 320;
        }
        f.scanStep = 4;
        return 0;
    default:
        if (!WindowsIdle(set)) return 0;
        f.scanStep = 0;
        return -1;
    }
}
}  // namespace

int32_t RunCardLoadScreen(int32_t set, int32_t port) { return RunCardScreen(set, port, true); }
int32_t RunCardSaveScreen(int32_t set, int32_t port) { return RunCardScreen(set, port, false); }

int32_t ScanCardPorts(int32_t set) {
    CardFlowState& f = Flow(set);
    // Steps 0 and 1 start and poll port 1, steps 2 and 3 do the same for port 2.
    const int32_t port = f.scanStep < 2 ? 1 : 2;
    if (f.scanStep == 0 || f.scanStep == 2) {
        Screen(set).helpText = BlockText(set, 22 + port);
        StartCardCheck(set, port | (1 << 4));
        ++f.scanStep;
        return 0;
    }
    const int32_t check = StartCardCheck(set, 0);
    if (check == 0) return 0;
    if (check > 0 && ScanCardDirectory(port, set) == 0) {
        for (int32_t k = 0; k < 5; ++k)
            if (Identity(k) >= 3) {
                f.scanStep = 0;
                // The first slot with a save ends the scan, so port 1 comes before port 2. The
                // slot is counted from 1: index 2 on port 2 gives 2 + 1 + 32 = 35.
                return k + 1 + 16 * port;
            }
    }
    // Only a failed status check counts. A readable card without a save, or one whose directory
    // can't be read, adds nothing and so leads to -1, not -2.
    if (check < 0) ++f.scanFailures;
    if (f.scanStep == 3) {
        const int32_t failures = f.scanFailures;
        f.scanStep = 0;
        f.scanFailures = 0;
        return failures >= 2 ? -2 : -1;
    }
    ++f.scanStep;
    return 0;
}

void DrawCardSlotWindowContents(int32_t set, int32_t kind, int32_t x, int32_t y, int32_t fade) {
    // Only the three row positions 72, 112 and 152 fall inside this range; a window placed
    // elsewhere gets no contents.
    if (y < 72 || y > 152) return;
    const CardSlotSummary* s = Summary(kind);
    if (s == nullptr) return;
    // A fade of 0 gives 64, 8 or more gives 128, and -8 or less gives 0. What is left up to 128
    // goes into bits 16 and up of the picture's last argument.
    const uint32_t brightness = uint32_t(std::clamp(64 + 8 * fade, 0, 128));
    const uint32_t dark = (128 - brightness) << 16;
    // PlayStation palette word: y in the bits from 6 up, x / 16 below. The palette at (768, 227)
    // gives 0x38F0.
    const uint32_t clut = (227u << 6) | (768u >> 4);
    if (s->identity >= 3) {
        // There are 48 pictures, 16 to a texture page in two columns of eight. A flag of 27 gives
        // n = 26, which is page 14, the column at 64 and the row at 64. The clamp keeps an odd
        // flag value on a real picture.
        const int32_t n = std::clamp(int32_t(s->firstScriptFlag) - 1, 0, 47);
        const uint32_t page = (832u + 64u * uint32_t(n / 16)) / 64;
        DrawSaveSpriteOf(set, PackXY(x - 64, y), ((n & 8) != 0 ? 64u : 0u) | (uint32_t(32 * (n % 8)) << 8) | (clut << 16),
                         PackXY(64, 32), 0x90u | page | dark);
    } else {
        DrawSaveSpriteOf(set, PackXY(x - 64, y), 64u | (clut << 16), PackXY(64, 32), 0x90u | 12u | dark);
    }
    DrawSaveIconOf(set, PackXY(x - 22, y), 1);
    DrawSaveDigits(PackXY(x - 9, y), kind + 1, 10);
    if (s->identity < 3) {
        DrawSaveScreenText(BlockSpan(set, s->identity == 1 ? 39 : 40), x + 6, y + 10, 0);
        return;
    }
    // Unlike the picture number, the flag is not clamped here; BlockSpan answers an empty span
    // when the table entry or its start lies outside the block.
    DrawSaveScreenText(BlockSpan(set, 41 + s->firstScriptFlag), x + 6, y + 4, 0);
    DrawSaveIconOf(set, PackXY(x + 108, y + 4), 2);
    // The caps go with the last argument, 99 with 10 and 9999 with 1000, so a larger counter is
    // passed on as its maximum.
    DrawSaveDigits(PackXY(x + 128, y + 4), std::min<int32_t>(s->gameStateByte, 99), 10);
    DrawSaveIconOf(set, PackXY(x + 153, y + 4), 3);
    DrawSaveDigits(PackXY(x + 178, y + 4), std::min<int32_t>(s->cumulativeSaves, 9999), 1000);
    DrawSaveIconOf(set, PackXY(x + 203, y + 4), 4);
    DrawSaveDigits(PackXY(x + 232, y + 4), std::min<int32_t>(s->currentGameSaves, 99), 10);
    if (s->currentGameSaves != 0) DrawSaveIconOf(set, PackXY(x + 5, y + 17), 7);
    DrawSaveGaugeOf(set, PackXY(x + 88, y + 17), 0, 0, 0);
    DrawSaveGaugeOf(set, PackXY(x + 158, y + 17), 1, 0, 0);
    // The clock is drawn from element 3 down to 1, capped at 99, 59 and 59. Element 0 is not
    // shown.
    DrawSaveDigits(PackXY(x + 263, y + 17), std::min<int32_t>(s->playClock[3], 99), 10);
    DrawSaveIconOf(set, PackXY(x + 275, y + 17), 0);
    DrawSaveDigits(PackXY(x + 278, y + 17), std::min<int32_t>(s->playClock[2], 59), 10);
    DrawSaveIconOf(set, PackXY(x + 290, y + 17), 0);
    DrawSaveDigits(PackXY(x + 293, y + 17), std::min<int32_t>(s->playClock[1], 59), 10);
}

void DrawCardProgress(int32_t set, int32_t x, int32_t y) {
    const SaveScreenState& s = Screen(set);
    if (s.progress == 0) return;
    if (s.progress < 0) {
        // The fade band over the highlighted window, one step a frame.
        const int32_t level = 128 - g_SaveScreenModuleData.cursorBlinkTable[size_t(std::clamp(s.progress + 16, 0, 15))];
        DrawSaveSpriteOf(set, PackXY(x, y), 0, PackXY(256, 32), 0x20u | (uint32_t(128 - level) << 16));
        SaveScreenSet(set).progress = s.progress + 1;
        return;
    }
    const int32_t divisor = g_SaveSweepDivisor != 0 ? g_SaveSweepDivisor : 384;
    // The product is taken in 64 bits so a long count can't overflow it. With x = 64, a count of
    // 96 and a divisor of 384, the edge is 64 + 96 * 256 / 384 = 128 and the sprite goes to 80.
    const int32_t edge = x + int32_t(int64_t{s.progress} * (320 - x) / divisor);
    DrawSaveSpriteOf(set, PackXY(std::clamp(edge - 48, 0, 320), y), 0, PackXY(64, 32), 0x20u);
}

int32_t StartTitleCardCheck(int32_t a) { return StartCardCheck(1, a); }
int32_t StartMenuCardCheck(int32_t a) { return StartCardCheck(0, a); }
int32_t RunTitleCardYesNo(int32_t start) { return RunCardYesNo(1, start); }
int32_t RunMenuCardYesNo(int32_t start) { return RunCardYesNo(0, start); }
int32_t RunTitleCardQuestion(int32_t start) { return RunCardQuestion(1, start); }
int32_t RunMenuCardQuestion(int32_t start) { return RunCardQuestion(0, start); }
int32_t RunTitleCardFormatFlow(int32_t port) { return RunCardFormatFlow(1, port); }
int32_t RunMenuCardFormatFlow(int32_t port) { return RunCardFormatFlow(0, port); }
int32_t RunTitleCardLoadFlow(int32_t port) { return RunCardLoadFlow(1, port); }
int32_t RunMenuCardLoadFlow(int32_t port) { return RunCardLoadFlow(0, port); }
int32_t RunTitleCardSaveFlow(int32_t port) { return RunCardSaveFlow(1, port); }
int32_t RunMenuCardSaveFlow(int32_t port) { return RunCardSaveFlow(0, port); }
int32_t RunTitleCardLoadScreen(int32_t port) { return RunCardLoadScreen(1, port); }
int32_t RunMenuCardLoadScreen(int32_t port) { return RunCardLoadScreen(0, port); }
int32_t RunTitleCardSaveScreen(int32_t port) { return RunCardSaveScreen(1, port); }
int32_t RunMenuCardSaveScreen(int32_t port) { return RunCardSaveScreen(0, port); }
int32_t ScanTitleCardPorts() { return ScanCardPorts(1); }
int32_t ScanMenuCardPorts() { return ScanCardPorts(0); }

// Puts both flows back to their entry steps. The windows, pointer, help text and progress live in
// SaveScreenState and are not touched.
void ResetCardScreensState() {
    g_TitleCardFlow = CardFlowState{};
    g_MenuCardFlow = CardFlowState{};
}

}  // namespace OV::Game::Save
