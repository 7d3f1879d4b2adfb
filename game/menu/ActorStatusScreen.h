#pragma once
// The actor status screen of main-menu row 5 ("STATUS"): one actor of the room at a
// time (the player first; L1 and R1 step through the others that qualify) with a
// turning 3-D view of its model in the menu's model slot, its body parts and the
// condition of each, its status icons, and its HP, MP and RISK with their gauges (or
// question marks for an actor whose values are not revealed).

#include "render/gpu/Packets.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kStatusActorSlots = 15;
inline constexpr int32_t kStatusTargets = 14;  // 0-5 parts, 6-8 HP MP RISK, 9-12 other targets, 13 icons
inline constexpr int32_t kStatusPitchMax = 896;

// The menu module's texts and colours of the screen: part names by a part's name
// index, the screen's help texts, and the colour of each condition level. Native
// records with no known place in the module; empty until filled.
struct ActorStatusTexts {
    std::array<std::span<const uint8_t>, 64> partNames{};
    std::array<std::span<const uint8_t>, 64> helpTexts{};
    std::array<uint32_t, 5> conditionColours{};
    // The help line of a body part: its name in string slot 0, its condition word in
    // slot 1 (empty: the help line shows the part's name alone).
    std::span<const uint8_t> conditionHelp{};
};
extern ActorStatusTexts g_ActorStatusTexts;

// The five condition words (DYING .. EXCELLENT) and an empty sixth as game text, copied
// in by the reset.
extern std::array<std::array<uint8_t, 12>, 6> g_StatusConditionTexts;

struct StatusCursorTarget {
    int16_t x, y;
    std::array<uint8_t, 4> next;  // Up, Down, Left, Right
};
extern const std::array<StatusCursorTarget, kStatusTargets> kStatusCursorTargets;

struct ActorStatusState {
    int32_t actor = 1, previousActor = 1;  // 1..15; 1 is the player
    int32_t selected = 0;                  // cursor target 0..13
    int32_t countdown = 0;
    bool viewOn = false;
    int32_t tabSlide = 10;
    int32_t yaw = 2816, pitch = 0;
    int32_t savedProjection = 0;
    std::array<uint8_t, 64> savedView{};
    int32_t slideOffset = 0, slideState = 6;
    bool slideForward = false;
    int32_t vitalsSlide = 0, vitalsState = 0, vitalsCountdown = 0, vitalsSlot = 0;
    // The body-part list: 0 hidden, 1 sliding in, 2 shown, 3 sliding out; the highlighted
    // row (128 none) and each row's slide counter (in: 12 + row down to 0; out: up to 8).
    int32_t listState = 0;
    int32_t highlighted = 128;
    std::array<int8_t, 6> rowCounters{};
    std::array<uint8_t, 32> icons{};
    int32_t iconCount = 0, iconCursor = 0;
    int32_t modelHold = 0;
    int32_t detailCursor = 0;
    int32_t equipmentRows = 0;  // rows of the equipment list
    // The equipment list (0 closed, 1 open, 2 a piece's page shown, 3 changing actor) and the
    // page of each row; the frames left of the view sliding back.
    int32_t listPhase = 0, viewBack = 0;
    std::array<int8_t, 9> rowPages{};
    // A piece's detail page: 0 weapon, 1 shield, 2.. a body part's armour, last the accessory.
    int32_t page = 0, pagePhase = 0, pageCounter = 0, pageWindow = 0;
    int32_t field = 9;  // the comparison panel's field cursor
    uint8_t pageCursorSlot = 0;
};
extern ActorStatusState g_ActorStatus;

int32_t RunActorStatusScreen(uint8_t* step);
// From slot (0..14), the next slot by step (1 forward, 14 backward) modulo 15 whose
// actor qualifies; the start slot when none other does.
int32_t FindNextStatusActor(int32_t slot, int32_t step);
// The first body part not in use (0..6).
int32_t CountBodyParts(int32_t slot);
void SetStatusVitalsPanel(int32_t slot);
// A gauge's filled length of 64: ceil(64 value / maximum) clamped to 0..64 (a maximum of 0 counts as 1).
int32_t StatusGaugeFill(int32_t value, int32_t maximum);
// The new cursor target from the selected one for the repeat mask's direction.
int32_t StepStatusCursorTarget(int32_t target, uint32_t repeat, int32_t parts);
// Builds the icon list of the actor's status bits (ascending); their count.
int32_t BuildStatusIconList(int32_t slot);
// The icon grid's cursor. Entering builds the list of the actor in `slot` and puts the
// cursor on the first icon when the main cursor came from target 11, else on the last
// icon of the first row; 1 when the actor has no icons. Stepping (`slot` unused): 2 on
// Triangle, 3 on Cross, 1 when the cursor leaves the grid (up to target 11, right to
// target 6), else 0.
int32_t StepStatusIconCursor(int32_t slot, bool entering);
// The detail pages of the shown actor: their count (parts + 2, + 1 with an accessory),
// whether a page has a piece, and the next page with a piece by step (+1 / -1, wrapping;
// the same page when no other has one).
int32_t CountStatusEquipmentPages(int32_t slot);
bool StatusPageHasPiece(int32_t slot, int32_t page);
int32_t NextStatusEquipmentPage(int32_t slot, int32_t page, int32_t step);
// The field flags of a page's piece (part rows in the low nibble, see EquipmentDetail.h).
uint32_t StatusPageFieldFlags(int32_t slot, int32_t page);
// first = selected row + 1 opens the list, 0 steps it: 0 while running, -2 when
// Triangle closed it, else the selected row + 1 (the list was left).
int32_t RunStatusEquipmentList(int32_t first);
// page + 1 opens a piece's page, 0 steps it: 0 while running, -1 Triangle, page + 1 Cross.
int32_t RunEquipmentDetailPage(int32_t page);
// command > 0 highlights row command - 1 (7 none), -1 slides the list in, -2 out, 0
// draws it; the list's state.
int32_t StepBodyPartList(int32_t command);
// The shown actor's status icons, ascending by bit, eight a row from (16 - offset, 144).
void DrawStatusIcons(int32_t offset);
// A row's 7 x 7 square in its condition colour (shift 1: half bright) with its shadow.
void DrawConditionSquare(int32_t level, uint32_t position, int32_t shift);
// The line from a row to its joint's screen position (opaque when highlighted).
void DrawConnectorLine(int32_t row, uint32_t joint, bool highlighted);
void DrawStatusVitals();
// One vitals row: current "/" maximum in digit sprites, the maximum's last digit at
// the position; the x the next digit to the left would take.
int32_t DrawVitalsPair(int32_t current, int32_t maximum, uint32_t position, Render::PacketTag* entry);
// Question marks in place of a value (and of a maximum after a separator).
void DrawUnknownValue(uint32_t position, bool withSeparator, Render::PacketTag* entry);
// A 64-pixel gauge of value over maximum (the HUD gauge of kind 0 HP, 1 MP, 2 RISK).
void DrawVitalsGauge(int32_t value, int32_t maximum, uint32_t position, int32_t kind);
void DrawStatusModelView();

void ResetStatusScreen();

}  // namespace OV::Game
