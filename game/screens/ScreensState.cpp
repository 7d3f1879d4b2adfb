/*
 * Puts the screens' global state back to its start, at two depths. ResetScreensState also clears
 * the module data and calls the parts' own resets, while ClearScreensSessionState empties just the
 * text slots, message windows, choice prompt and battle message, so the glyph width table, for
 * one, outlives a session change.
 */
#include "game/screens/ScreensState.h"
#include "game/screens/ScreensModuleData.h"

#include "game/screens/BattleHud.h"
#include "game/screens/Ending.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MessageWindows.h"
#include "game/screens/ResultSprites.h"
#include "game/screens/RecordsPages.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/ScoreRecords.h"
#include "game/screens/ScoreTally.h"
#include "game/screens/TitleScreen.h"

namespace OV::Game {

void ResetScreensState() {
    Content::ClearModuleData(ScreensModuleData());
    ClearGameTextSlots();
    g_GlyphWidthTable = {};
    ResetMessageWindowsState();
    ResetHudPrimitivesState();
    ResetBattleHudState();
    ResetResultSpritesState();
    ResetScoreRecordsState();
    ResetResultScreensState();
    ResetScoreTallyState();
    ResetEndingState();
    ResetTitleScreenState();
    ResetRecordsPagesState();
}

void ClearScreensSessionState() {
    ClearGameTextSlots();
    g_MessageWindows = {};
    g_ChoicePrompt = {};
    g_BattleInfoMessage = {};
}

}  // namespace OV::Game
