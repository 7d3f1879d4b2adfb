#pragma once
// The memory-card pages of the save screens: a load page and a save page with a port
// window, the five card slots as card-slot windows, a yes/no and a format question,
// the progress sweep while a card is read or written, and a scan of both ports. They
// drive the card routines, which find no card in this system; no screen of the game
// opens them. Each routine exists for the title set (set 1) and the in-game set (0).

#include <cstdint>

namespace OV::Game::Save {

struct CardFlowState {
    uint8_t phase;
    int32_t port;
    int32_t top, row;  // slot = top + row
    int32_t result;
    int32_t frames;
    uint8_t answered;
    int32_t statusMask;
    int32_t yesNoChoice;
    uint8_t yesNoPhase;
    int32_t scanStep;
    int32_t scanFailures;
};

extern CardFlowState g_TitleCardFlow;
extern CardFlowState g_MenuCardFlow;

// a != 0 starts the check of port a & 3 (mask a >> 4); 0 polls: 0 busy, 1 a good card,
// -1 with the help text of the failure.
int32_t StartCardCheck(int32_t set, int32_t a);
int32_t RunCardYesNo(int32_t set, int32_t start);
int32_t RunCardQuestion(int32_t set, int32_t start);
int32_t RunCardFormatFlow(int32_t set, int32_t port);
int32_t RunCardLoadFlow(int32_t set, int32_t port);
int32_t RunCardSaveFlow(int32_t set, int32_t port);
int32_t RunCardLoadScreen(int32_t set, int32_t port);
int32_t RunCardSaveScreen(int32_t set, int32_t port);
// 0 busy, slot + 16 x port for a card holding this game's save, -2 after both ports
// failed, -1 after the fourth step.
int32_t ScanCardPorts(int32_t set);
// The contents of a card-slot window (kind 0-4), drawn after its frame.
void DrawCardSlotWindowContents(int32_t set, int32_t kind, int32_t x, int32_t y, int32_t fade);
void DrawCardProgress(int32_t set, int32_t x, int32_t y);

// The named twins of each routine.
int32_t StartTitleCardCheck(int32_t a);
int32_t StartMenuCardCheck(int32_t a);
int32_t RunTitleCardYesNo(int32_t start);
int32_t RunMenuCardYesNo(int32_t start);
int32_t RunTitleCardQuestion(int32_t start);
int32_t RunMenuCardQuestion(int32_t start);
int32_t RunTitleCardFormatFlow(int32_t port);
int32_t RunMenuCardFormatFlow(int32_t port);
int32_t RunTitleCardLoadFlow(int32_t port);
int32_t RunMenuCardLoadFlow(int32_t port);
int32_t RunTitleCardSaveFlow(int32_t port);
int32_t RunMenuCardSaveFlow(int32_t port);
int32_t RunTitleCardLoadScreen(int32_t port);
int32_t RunMenuCardLoadScreen(int32_t port);
int32_t RunTitleCardSaveScreen(int32_t port);
int32_t RunMenuCardSaveScreen(int32_t port);
int32_t ScanTitleCardPorts();
int32_t ScanMenuCardPorts();

void ResetCardScreensState();

}  // namespace OV::Game::Save
