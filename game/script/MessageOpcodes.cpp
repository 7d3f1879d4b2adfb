/*
 * Carries out the event instructions for message windows, the choice prompt and the player's
 * stance. Each handler reads its operands at fixed offsets from its opcode byte, then returns
 * kContinue to let the script go on or kRetry to be run again on the same instruction. Text,
 * choice and stance waits remember their first run in g_EventMessages, so a later run polls
 * instead of starting over. Those bytes have to be cleared at script load, or a new script's first
 * instruction would be taken for the second half of an old wait.
 */
#include "game/script/MessageOpcodes.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/ScriptFlags.h"
// Kept pair with combat: event scripts set stances, use items and launch effects; combat
// fires the room's triggers and hands the field to events.
#include "game/combat/BattleModes.h"  // calls SetActorBattleStance
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/script/ActorOpcodes.h"
#include "game/script/EventActors.h"
#include "game/script/FlowOpcodes.h"
#include "game/ui/GameText.h"  // reads g_TextNumberSlots; uses kTextSlotCount
#include "game/ui/MessageWindows.h"  // calls CloseMessageWindow, ComputeMessageIconUv; reads g_MessageWindows
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

EventMessageState g_EventMessages;
// Tried in index order, so an earlier word is preferred; PlaceSpeechWindow reads only the low
// three bits of each.
uint32_t g_SpeechPlacementWords[kSpeechPlacementCount] = {};

namespace {

constexpr EventOpResult kContinue = kEventContinue, kRetry = kEventRetry;
constexpr uint32_t kSpeakerMask = 0x3Fu << kWindowSpeakerShift;

bool Skipping() { return g_EventInterpreter.skipState == kEventSkipping; }
int32_t EventNumber() { return g_EventInterpreter.eventNumber; }

// Handlers that get false return kContinue, so a bad operand costs one instruction and not the
// script.
bool Window(int32_t window, const char* what) {
    if (window >= 0 && window < kMessageWindowCount) return true;
    Core::LogFormat(Core::LogLevel::Error, "event", "event={} {}: window {} refused (0..7)", EventNumber(), what,
                    window);
    return false;
}

// Bits 24-29 of a window's first word: the resolved actor of a reference up to 0x1FFF,
// else 0x20 (no speaker).
void SetSpeaker(MessageWindow* w, uint16_t reference) {
    if (w == nullptr) return;
    // The mask keeps a negative or large result out of the neighbouring bits: -1 becomes 0x3F.
    const uint32_t speaker = reference <= 0x1FFF ? uint32_t(ResolveEventActorRef(reference)) & 0x3F : 0x20;
    w->flags = (w->flags & ~kSpeakerMask) | speaker << kWindowSpeakerShift;
}

[[noreturn]] void WeaponModeFailure(const char* text) {
    Core::FatalStop("event", text);
}

// Moves bit 11 up to the sign bit and shifts it back down: 0x7FF stays 2047, 0x800 becomes -2048
// and 0xFFF becomes -1.
int32_t SignExtend12(uint32_t v) { return int32_t(v << 20) >> 20; }

}  // namespace

void ClearMessageProgress(int32_t count) {
    std::memset(g_EventMessages.progress, 0, size_t(std::clamp(count, 0, kMessageProgressBytes)));
}

void ClearMessageStateOnScriptLoad() {
    ClearMessageProgress(kMessageWindowCount);
    g_EventMessages.choiceToggle = 0;
    g_EventMessages.weaponModePending = 0;
}

std::span<const uint8_t> EventScriptText(int32_t index) {
    const uint8_t* block = g_EventInterpreter.dataBlock;
    const uint8_t* base = nullptr;
    uint32_t size = 0;
    if (block == nullptr || index < 0 || !FindEventRegion(block, &base, &size)) return {};
    const uint8_t* end = base + size;
    const uint8_t* entry = block + 2 * index;
    if (entry + 2 > end) return {};
    // A table entry counts 16-bit units from the block's start, so 0x0010 means 32 bytes in. It
    // cannot point before the block, which is why only the upper bound is tested. The returned
    // span runs to the region's end, not to the end of this one text.
    const uint8_t* text = block + 2 * uint32_t(ReadU16(entry));
    if (text >= end) return {};
    return {text, size_t(end - text)};
}

int32_t PlaceSpeechWindow(int32_t pointX, int32_t pointY, int32_t quadrant, uint32_t word, int32_t width,
                          int32_t height, SpeechPlacement* out) {
    // The placement word names the anchor icon; its packed offset is x in bits 0-11 and
    // y in bits 12-23 (both signed), and its bits 24-29 the tail.
    const uint32_t uv = ComputeMessageIconUv(int32_t(word & 7), quadrant, width, height);
    const int32_t x = pointX + SignExtend12(uv & 0xFFF);
    const int32_t y = pointY + SignExtend12((uv >> 12) & 0xFFF);
    // A column takes 12 pixels and a row 13, so a 10 by 3 window may start at most at x 192 and y
    // 173. The inner max keeps the upper bound from falling below 4, which std::clamp does not
    // allow: 26 columns would give 0.
    const int32_t cx = std::clamp(x, 4, std::max(4, 312 - width * 12));
    const int32_t cy = std::clamp(y, 4, std::max(4, 212 - height * 13));
    out->x = cx;
    out->y = cy;
    // Four tail bits move from 24-27 to 12-15, ready to be merged into the window's style word.
    out->tailBits = ((uv >> 24) & 0xF) << 12;
    // A fit leaves lastClampDistance as it was, so callers may read it only after a result of 0.
    if (cx == x && cy == y) return 1;
    const int32_t dx = cx - x, dy = cy - y;
    g_EventMessages.lastClampDistance = Render::IntegerSquareRoot(dx * dx + dy * dy);
    return 0;
}

EventOpResult EventOpOpenWindow(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t n = pc[1] & 0xF, anchor = pc[1] >> 4;
    if (!Window(n, "open window") || !Window(anchor, "open window anchor")) return kContinue;
    const int32_t x = pc[4], y = pc[5], width = pc[6], height = pc[7];
    int32_t tailX, tailY;
    if (anchor == n) {
        // The middle of the new window itself: x 100 and width 10 put the left edge at 168, and
        // 168 + 60 + 4 is 232. The other branch applies the same formula to the anchor window's
        // stored position and size.
        tailX = width * 6 + x * 2 - 28;
        tailY = ((height * 13 + 4) >> 1) + y - 32;
    } else {
        const MessageWindow& a = g_MessageWindows[size_t(anchor)];
        tailX = a.width * 6 + a.windowX + 4;
        tailY = ((a.lines * 13 + 4) >> 1) + a.windowY;
    }
    MessageWindow* w = ConfigureMessageWindow(n, ReadU16(pc + 2), x * 2 - 32, y - 32, width, height, tailX, tailY);
    if (w == nullptr) return kContinue;
    w->mouthSequence = pc[10];
    const uint16_t reference = ReadU16(pc + 8);
    // A reference above 0x1FFF leaves the speaker bits alone here, whereas SetSpeaker would write
    // 0x20.
    if (reference <= 0x1FFF) SetSpeaker(w, reference);
    return kContinue;
}

// Runs in two phases. The first run hands over the text and, when byte 3 is 0, marks the window
// and retries; later runs poll with an empty span until the window reports an end.
EventOpResult EventOpShowText(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t window = pc[1];
    if (!Window(window, "show text")) return kContinue;
    uint8_t& progress = g_EventMessages.progress[window];
    if (progress == 0) {
        const std::span<const uint8_t> text = EventScriptText(pc[2]);
        // An empty span is the poll request further down, so it must not be passed on as a text.
        if (text.empty()) {
            Core::LogFormat(Core::LogLevel::Error, "event", "event={} text {} refused: outside the script",
                            EventNumber(), pc[2]);
            return kContinue;
        }
        SetMessageWindowText(window, text);
        if (pc[3] != 0) return kContinue;
        progress = 1;
        return kRetry;
    }
    const int32_t r = SetMessageWindowText(window, {});
    // Negative means still waiting. Zero ends the wait too, but keeps the previous lastTextResult.
    if (r < 0) return kRetry;
    if (r != 0) g_EventMessages.lastTextResult = r;
    progress = 0;
    return kContinue;
}

EventOpResult EventOpCloseWindow(const uint8_t* pc, int32_t, uint32_t) {
    if (Window(pc[1], "close window")) CloseMessageWindow(pc[1]);
    return kContinue;
}

EventOpResult EventOpSpeechWindow(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t window = pc[1];
    if (!Window(window, "speech window")) return kContinue;
    const int32_t slot = ResolveEventActorRef(ReadU16(pc + 2));
    const int32_t width = pc[6], height = pc[7];
    JointScreenAngle point{};
    // A quadrant spans 1024 angle units: 2500 gives 2.
    const int32_t quadrant = (GetActorJointScreenAngle(slot, &point) >> 10) & 3;
    SpeechPlacement best{}, tried{};
    int32_t bestDistance = 0;
    for (int32_t k = 0; k < kSpeechPlacementCount; ++k) {
        if (PlaceSpeechWindow(point.x, point.y, quadrant, g_SpeechPlacementWords[k], width, height, &tried) == 1) {
            best = tried;
            break;
        }
        // Without a fit the smallest shift wins, and a tie keeps the earlier word: distances 12,
        // 5, 5, 9 choose the second. The test for k 0 gives bestDistance its first real value.
        if (k == 0 || g_EventMessages.lastClampDistance < bestDistance) {
            best = tried;
            bestDistance = g_EventMessages.lastClampDistance;
        }
    }
    // The script supplies style bits 0-11 and the placement bits 12-15: 0xF123 with tail bits
    // 0x2000 becomes 0x2123.
    MessageWindow* w = ConfigureMessageWindow(window, (ReadU16(pc + 4) & 0x0FFF) | best.tailBits, best.x, best.y,
                                              width, height, width * 6 + best.x + 4,
                                              ((height * 13 + 4) >> 1) + best.y);
    if (w != nullptr) w->mouthSequence = pc[8];
    return kContinue;
}

EventOpResult EventOpWaitWindowClosed(const uint8_t* pc, int32_t, uint32_t) {
    if (!Window(pc[1], "wait window closed")) return kContinue;
    // Repeats the close request on every run until it returns 0, so no separate close instruction
    // is needed before it.
    return CloseMessageWindow(pc[1]) != 0 ? kRetry : kContinue;
}

EventOpResult EventOpSetMessageVariable(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t variable = pc[1];
    if (variable >= kTextSlotCount) {
        Core::LogFormat(Core::LogLevel::Error, "event", "event={} message variable {} refused: there are {}",
                        EventNumber(), variable, kTextSlotCount);
        return kContinue;
    }
    const uint16_t word = ReadU16(pc + 2);
    // Bits 0-9 number the flag and bits 14-15 choose the format. With 0xFE in the flag and 0xFF in
    // the next one, formats 0 to 3 give 254, -2, 65534 and -2.
    const int32_t flag = word & 0x3FF, format = (word >> 14) & 3;
    const int32_t low = GetScriptFlag(flag) & 0xFF;
    int32_t value;
    switch (format) {
        case 0: value = low; break;
        case 1: value = int8_t(low); break;
        case 2: value = low | (GetScriptFlag(flag + 1) & 0xFF) << 8; break;
        default: value = int16_t(low | (GetScriptFlag(flag + 1) & 0xFF) << 8); break;
    }
    g_TextNumberSlots[size_t(variable)] = value;
    return kContinue;
}

EventOpResult EventOpWindowParameter(const uint8_t* pc, int32_t, uint32_t) {
    // Three bits can only give 0..7, so this index needs no Window check.
    g_MessageWindows[size_t(pc[1] >> 5)].reserved = pc[1] & 0x1F;
    return kContinue;
}

EventOpResult EventOpChoice(const uint8_t* pc, int32_t, uint32_t) {
    // A skipped event shows no prompt, and kFlagChoiceResult keeps its earlier value.
    if (Skipping()) return kContinue;
    if (g_EventMessages.choiceToggle == 0) {
        // The first run only starts the prompt; its result is dropped, and answers count from the
        // next run on.
        RunChoicePrompt(pc[1], 0);
        g_EventMessages.choiceToggle = 1;
        return kRetry;
    }
    const int32_t r = RunChoicePrompt(pc[1], 0);
    if ((r & 0xFFFF) == 0) return kRetry;
    SetScriptFlag(kFlagChoiceResult, r & 0xFFFF);
    g_EventMessages.choiceToggle = 0;
    return kContinue;
}

EventOpResult EventOpWindowSpeaker(const uint8_t* pc, int32_t, uint32_t) {
    const int32_t window = pc[1] & 0xF;
    if (!Window(window, "window speaker")) return kContinue;
    MessageWindow* w = GetMessageWindow(window);
    SetSpeaker(w, ReadU16(pc + 2));
    if (w != nullptr) w->mouthSequence = pc[1] >> 4;
    return kContinue;
}

// Sets the stance, then either changes the display flags at once or, when byte 2 is not 0, plays
// an animation and retries until the player's state allows the closing one. weaponModePending
// tells the two runs apart.
EventOpResult EventOpScriptWeaponMode(const uint8_t* pc, int32_t, uint32_t) {
    if (pc == nullptr) WeaponModeFailure("Script weapon-mode command is missing");
    const int32_t a = pc[1], b = pc[2];
    EventMessageState& s = g_EventMessages;
    bool visibility = false;
    if (s.weaponModePending != 0) {
        if (Skipping()) {
            s.weaponModePending = 0;
            // The first run has already set the stance, so a skip during the wait only has the
            // display flags left to do.
            visibility = true;
        } else {
            const Actor* player = GetActor(0);
            if (GetActorModel(0) == nullptr || player == nullptr)
                WeaponModeFailure("Pending script weapon mode requires Tavrek's model state");
            if ((player->state & 0x80) == 0) return kRetry;
            if (PlayActorAnimation(0, a != 0 ? 101 : 6, 0, 10) != 0)
                WeaponModeFailure("Script weapon-mode animation failed");
            s.weaponModePending = 0;
            return kContinue;
        }
    }
    if (!visibility) {
        if (GetScriptFlag(kFlagEventStance) == 0) return kContinue;  // the player is not in stance
        // The operand byte can reach 255, beyond the last index accepted for g_StanceTable.
        if (a > kWeaponModeIndexMax) {
            // Script data, not an invariant: refused like any other bad operand.
            Core::LogFormat(Core::LogLevel::Error, "event", "{}", "Script weapon-mode table index is out of bounds");
            return kContinue;
        }
        if (GetActor(0) == nullptr || GetActorModel(0) == nullptr)
            WeaponModeFailure("Script weapon mode requires Tavrek's battle and model state");
        SetActorBattleStance(0, int32_t(g_StanceTable[a]));
        if (!Skipping() && b != 0) {
            // Animations come in pairs, chosen by byte 2: for 1, a mode of 1 plays 109 and a mode
            // of 0 plays 110. The brackets matter, since ^ binds more loosely than +.
            if (PlayActorAnimation(0, (a ^ 1) + 2 * b + 107, 0, 10) != 0)
                WeaponModeFailure("Script weapon-mode animation failed");
            PlayActorWeaponAnimation(0, a ^ 1);
            s.weaponModePending = 1;
            return kRetry;
        }
    }
    if (GetActorModel(0) == nullptr) WeaponModeFailure("Script weapon visibility requires Tavrek's model state");
    const uint32_t shown = GetActorStateFlags(0);
    // Both bits change together and the other display flags are carried over.
    SetActorDisplayFlags(0, a != 0 ? shown | 0x1800u : shown & ~0x1800u);
    RefreshEquipmentModelShade(0);
    return kContinue;
}

void ResetMessageOpcodesState() {
    std::memset(&g_EventMessages, 0, sizeof g_EventMessages);
    std::memset(g_SpeechPlacementWords, 0, sizeof g_SpeechPlacementWords);
}

}  // namespace OV::Game
