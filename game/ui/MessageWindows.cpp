/*
 * Keeps the message windows as records and steps them once a frame through opening, open and
 * closing, drawing their balloons, help band and text. A caller configures a window, gives it a
 * text, and polls the close call until the window is gone. openState carries the phase: positive
 * while opening or open, negative while closing, zero when closed. The choice prompt and the
 * battle information message work on these same records, the latter on the help window with a heap
 * buffer of its own. Packets go into a private ordering table, which the update links into the
 * frame before moving to the next one.
 */
#include "game/ui/MessageWindows.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/BootImage.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/TextureAnimation.h"
#include "game/base/Random.h"
#include "game/base/ViewContext.h"
#include "game/sound/SfxVoiceGroups.h"  // calls PlaySystemSfx4, PlaySystemSfx5
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"  // calls ExpandGameText
#include "game/ui/MessageText.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

std::array<MessageWindow, kMessageWindowCount> g_MessageWindows{};
ChoicePromptState g_ChoicePrompt{};
BattleInfoMessage g_BattleInfoMessage{};
BattleTextTables g_BattleTextTables{};
std::array<std::span<const uint8_t>, kBalloonShapeCount> g_BalloonShapes{};
// Raw shape pointers, consulted by DrawBalloon only where the span in g_BalloonShapes is empty and
// the index lies below kScriptBalloonShapeFirst.
const uint8_t* g_BalloonShapeTable[kBalloonShapeCount] = {};
// Two packed entries per icon; ComputeMessageIconUv picks one of the pair by direction.
std::array<uint32_t, 16> g_MessageIconAnchors{};
std::array<uint32_t, 3> g_MessageIconTextures{};

namespace {

using Render::PacketTag;

// The windows draw into an ordering table of their own, linked into the frame each
// frame. The frame's table is drawn while the next frame is built, so three are used
// in turn: the one linked this frame, the one still being drawn, and the next.
constexpr int32_t kWindowTableEntries = 34;
constexpr int32_t kWindowTableCount = 3;
std::array<std::array<PacketTag, kWindowTableEntries>, kWindowTableCount> g_WindowTables{};
int32_t g_WindowTableIndex = 0;
// False until the current table's links have been built; packets must not be added before that.
bool g_WindowTableReady = false;

constexpr uint16_t kFrameBufferPage15 = 2;  // texture depth of the band's frame copy

void ClearWindowTable() {
    Render::ClearOrderingTable(g_WindowTables[size_t(g_WindowTableIndex)].data(), kWindowTableEntries);
    g_WindowTableReady = true;
}

bool ValidWindow(int32_t window, const char* what) {
    if (window >= 0 && window < kMessageWindowCount) return true;
    Core::LogFormat(Core::LogLevel::Warn, "message", "{}: window {} is outside 0..7; refused", what, window);
    return false;
}

// Style bits 4 and 5 choose the curve, and with it the number of steps to open. Style 0x0304 has
// both bits clear and takes 10 steps.
int32_t StepsOfCurve(uint32_t style) {
    static constexpr int32_t kSteps[4] = {10, 4, 10, 8};
    return kSteps[(style >> 4) & 3];
}

// The amount openState moves per update. The floor of 1 keeps windows moving when g_FramePacing is
// 0 or 1.
int32_t HalfInterval() { return std::max(g_FramePacing / 2, 1); }

// The speaker is a 5-bit number in the flags. The + 1 keeps sequence 0 apart from the plain 0 that
// StopMouth passes.
void StartMouth(MessageWindow& w) {
    if ((w.flags & kWindowNoSpeaker) != 0) return;
    SetActorTextureAnimation(int32_t((w.flags >> kWindowSpeakerShift) & 31), 0, w.mouthSequence + 1, 1);
    w.speechCountdown = 1;
}

void StopMouth(const MessageWindow& w) {
    if ((w.flags & kWindowNoSpeaker) != 0) return;
    SetActorTextureAnimation(int32_t((w.flags >> kWindowSpeakerShift) & 31), 0, 0, 0);
}

void StartClosing(MessageWindow& w) {
    StopMouth(w);
    // Only an opening or open window is turned round, so calling this every frame does not restart
    // a closing already under way. Closing takes 8 steps whatever the opening curve was, hence the
    // cleared curve bits.
    if (w.openState > 0) {
        w.steps = 8;
        w.openState = -1;
        w.flags &= ~0x30u;
    }
}

// One row of the help band: the displayed frame's row at a brightness, in a 256- and a 64-pixel strip.
void EmitBandRow(PacketTag* entry, int32_t y, int32_t brightness) {
    const Render::GpuDisplayState& display = Render::GetSoftwareGpu().display;
    for (int32_t part = 0; part < 2; ++part) {
        PacketTag* p = EmitPacket(entry, 5);
        if (p == nullptr) return;
        const int32_t x = part * 256;
        // Texture coordinates are 8 bits wide, so one rectangle reaches 256 pixels and the
        // 320-pixel row needs two. Bit 8 of v goes into the texture page, the low byte into the
        // packet.
        const int32_t pageX = display.x + x, v = display.y + y;
        // A rectangle carries no texture page of its own, so the draw mode word has to come ahead
        // of it in the same packet.
        p[1] = Render::DrawModeWord(false, false, Render::MakeTexturePageId(kFrameBufferPage15, 0, pageX, v & 0x100));
        p[2] = 0x64000000u | uint32_t(brightness & 0xFF) * 0x010101u;
        p[3] = PackScreenXY(x, y);
        p[4] = uint32_t(v & 0xFF) << 8;
        p[5] = PackScreenXY(part == 0 ? 256 : 64, 1);
    }
}

void DrawHelpBand(int32_t index, const MessageWindow& w, bool fullyOpen) {
    PacketTag* entry = MessageWindowEntry(index);
    const int32_t h = w.currentHeight;
    // The fading edge is 16 rows deep while the band is far from its full height of 13 * lines +
    // 4, and narrows to 4 as it arrives. With 3 lines, full height is 43: h = 20 gives 16 rows, h
    // = 43 gives 4.
    const int32_t rows = std::clamp(13 * w.lines + 4 - h, 4, 16);
    // windowY serves as a switch here: any nonzero value puts the band at the bottom of the
    // 240-line screen, zero at the top.
    const bool bottom = w.windowY != 0;
    const int32_t edge = bottom ? 240 - h : h;
    // Linked in reverse: the black rectangle first, so that it is drawn last.
    const int32_t blackRows = h - rows;
    if (blackRows > 0)
        EmitThreeWordPacket(entry, 0x60000000u, PackScreenXY(0, bottom ? edge + rows : 0), PackScreenXY(320, blackRows));
    // Rows darken from the edge inwards until they meet the black. Four rows get brightness 102,
    // 76, 51 and 25.
    for (int32_t i = 0; i < rows; ++i) EmitBandRow(entry, bottom ? edge + i : edge - 1 - i, 128 * (rows - i) / (rows + 1));
    // Icon field 0 means none; 1 to 3 map to texture entries 0 to 2. The icon waits for the fully
    // open band, so it does not ride along with the moving edge.
    const int32_t icon = int32_t((w.flags >> 8) & 15);
    if (fullyOpen && icon >= 1 && icon <= 3) DrawMessageWindowIcon(edge - 7, icon - 1);
}

struct Vertex {
    int32_t x, y;
};

// The shape's vertex c (0..255), mirrored by style bits 6 and 7, in the window's box.
Vertex ShapeVertex(const MessageWindow& w, uint8_t cx, uint8_t cy) {
    if ((w.flags & 0x40) != 0) cx = uint8_t(255 - cx);
    if ((w.flags & 0x80) != 0) cy = uint8_t(255 - cy);
    // Shape coordinates are fractions of the box in 255ths, so the balloon grows with the window.
    // At width 100, cx 51 lands 20 pixels in, and mirrored (204) 80 pixels in.
    return {w.currentX + cx * w.currentWidth / 255, w.currentY + cy * w.currentHeight / 255};
}

void EmitTriangle(PacketTag* entry, uint32_t colour, Vertex a, Vertex b, Vertex c) {
    PacketTag* p = EmitPacket(entry, 4);
    if (p == nullptr) return;
    // The mask keeps the colour out of the top byte, which holds the draw command.
    p[1] = 0x20000000u | (colour & 0xFFFFFF);
    p[2] = PackScreenXY(a.x, a.y);
    p[3] = PackScreenXY(b.x, b.y);
    p[4] = PackScreenXY(c.x, c.y);
}

// A face at the window's brightness over its black shadow 2 pixels right and down.
void EmitFace(PacketTag* entry, const MessageWindow& w, Vertex a, Vertex b, Vertex c) {
    // Linked before its shadow and therefore drawn after it, on top.
    EmitTriangle(entry, uint32_t(w.brightness) * 0x010101u, a, b, c);
    const auto shifted = [](Vertex v) { return Vertex{v.x + 2, v.y + 2}; };
    EmitTriangle(entry, 0, shifted(a), shifted(b), shifted(c));
}

// A shape is a vertex count, that many x, y byte pairs, a tail count, then 6 bytes (three
// vertices) per tail. Flag bits 8 to 11 choose the shape and bits 12 to 15 the tail, counted from
// 1, with 0 for none.
void DrawBalloon(int32_t index, const MessageWindow& w) {
    const int32_t shapeIndex = int32_t((w.flags >> 8) & 15);
    std::span<const uint8_t> shape = g_BalloonShapes[size_t(shapeIndex)];
    // A module shape reads as far as the battle data reaches.
    if (shape.empty() && shapeIndex < kScriptBalloonShapeFirst) shape = BattleDataFrom(g_BalloonShapeTable[shapeIndex]);
    if (shape.empty()) return;
    const size_t count = shape[0];
    // Checked before any vertex is read; the last + 1 covers the tail count byte behind the
    // vertices.
    if (count < 3 || count > 32 || shape.size() < 1 + 2 * count + 1) {
        Core::LogFormat(Core::LogLevel::Warn, "message", "balloon shape {}: {} vertices do not fit its {} bytes",
                        shapeIndex, count, shape.size());
        return;
    }
    PacketTag* entry = MessageWindowEntry(index);
    const auto vertex = [&](size_t i) { return ShapeVertex(w, shape[1 + 2 * i], shape[2 + 2 * i]); };
    // The outline is linked first, so that it is drawn over the faces.
    constexpr uint32_t kOutline = 0x40302030u;  // flat line of (48, 32, 48)
    for (size_t i = 0; i < count; ++i) {
        const Vertex a = vertex(i), b = vertex((i + 1) % count);
        EmitThreeWordPacket(entry, kOutline, PackScreenXY(a.x, a.y), PackScreenXY(b.x, b.y));
    }
    // A fan around vertex 0: n vertices give n - 2 faces.
    for (size_t i = 1; i + 1 < count; ++i) EmitFace(entry, w, vertex(0), vertex(i), vertex(i + 1));
    const size_t tailsAt = 1 + 2 * count;
    const size_t tails = shape[tailsAt];
    const size_t tail = (w.flags >> 12) & 15;
    if (tail == 0) return;
    // A bad tail number costs only the tail, since the body is already linked. With 4 vertices the
    // tail count sits at byte 9, so tail 2 occupies bytes 16 to 21 and needs a shape of at least
    // 22 bytes.
    if (tail > tails || shape.size() < tailsAt + 1 + 6 * tail) {
        Core::LogFormat(Core::LogLevel::Warn, "message", "balloon shape {}: tail {} is not in its {} bytes", shapeIndex,
                        tail, shape.size());
        return;
    }
    const uint8_t* t = shape.data() + tailsAt + 1 + 6 * (tail - 1);
    // Linked last, so the tail is drawn beneath the body and its outline.
    EmitFace(entry, w, ShapeVertex(w, t[0], t[1]), ShapeVertex(w, t[2], t[3]), ShapeVertex(w, t[4], t[5]));
}

}  // namespace

// Gives the 16.16 scale at step f of an opening of d steps, where d + 1 is the fully open state.
// Curves 0 and 1 follow a quarter sine; 2 and 3 run in a straight line, overshoot, and settle at
// 65536.
int32_t MessageWindowCurve(uint32_t style, int32_t f, int32_t d) {
    const uint32_t curve = (style >> 4) & 3;
    if (d <= 0) return 65536;
    // Also takes openings of two steps or fewer, for which the divisor d - 2 below would be zero
    // or negative.
    if ((curve & 2) == 0 || d <= 2) return Render::SineFixed((f - 1) * 1024 / d) * 16;
    if (f >= d + 1) return 65536;
    if (f == d) return 65536 + 4096;
    if (curve == 2) return (f - 1) * 65536 / (d - 2);
    // Starts at 0.375 and peaks at 1.125. With d = 8, step 7 gives 73728, step 8 gives 69632 and
    // step 9 gives 65536.
    return 24576 + 49152 * (f - 1) / (d - 2);
}

// Everything drawn for a window hangs on the entry of its index. The table is prepared on first
// use, so callers may add packets before the first update.
PacketTag* MessageWindowEntry(int32_t index) {
    if (!g_WindowTableReady) ClearWindowTable();
    return g_WindowTables[size_t(g_WindowTableIndex)].data() + std::clamp(index, 0, kWindowTableEntries - 1);
}

void SetScriptBalloonShapes(std::span<const std::span<const uint8_t>, 7> shapes) {
    // Only the views are stored, so the shape bytes must outlive their use here. An empty span
    // makes DrawBalloon draw nothing for that slot.
    for (size_t k = 0; k < shapes.size(); ++k) g_BalloonShapes[kScriptBalloonShapeFirst + k] = shapes[k];
}

// Resets a window's layout and typing but leaves its text pointers alone. Width counts 12-pixel
// cells and lines count 13-pixel rows. The returned pointer lets the caller adjust the record
// further; it is null for a bad window number.
MessageWindow* ConfigureMessageWindow(int32_t window, uint32_t style, int32_t x, int32_t y, int32_t width,
                                      int32_t lines, int32_t originX, int32_t originY) {
    if (!ValidWindow(window, "ConfigureMessageWindow")) return nullptr;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    style &= 0xFFFF;
    w.flags = style | kWindowNoSpeaker;
    w.reserved = 0;
    w.typingPosition = 0;
    w.glyphsShown = 0;
    w.textX = int16_t(x + 5);
    w.textY = int16_t(y + 3);
    w.windowX = int16_t(x);
    w.windowY = int16_t(y);
    w.originX = int16_t(originX);
    w.originY = int16_t(originY);
    w.brightness = 128;
    w.width = uint8_t(width);
    w.lines = uint8_t(lines);
    w.steps = uint8_t(StepsOfCurve(style));
    w.speechCountdown = 0;
    w.mouthSequence = 0;
    // An opening or open window keeps its progress, so reconfiguring it does not replay the
    // opening. A closed or closing one starts again from 1.
    if (w.openState <= 0) w.openState = 1;
    switch (style & 15) {
        // Rewritten as type 7 with shape 2, keeping the curve, mirror and tail bits: 0x1035
        // becomes 0x1237. The case below does the same with shape 0.
        case 5: w.flags = (style & 0xF0F0u) | 0x207u | kWindowNoSpeaker; break;
        case 1: w.flags = (style & 0xF0F0u) | 0x7u | kWindowNoSpeaker; break;
        case 4:
            w.width = 24;
            w.originX = 160;
            w.originY = 240;
            w.textX = 16;
            // Agrees with the fixed rows used for the help window: 4 lines give 190, 3 lines give
            // 203.
            w.textY = int16_t(242 - 13 * lines);
            break;
        default: break;
    }
    return &w;
}

// Leaves glyphsShown and reserved as they were; SetMessageWindowText clears them when a text is
// given.
void ConfigureHelpWindow(int32_t icon) {
    MessageWindow& w = g_MessageWindows[kHelpWindow];
    w.flags = kStyleHelpBand | ((uint32_t(icon) & 0xFF) << 8) | kWindowNoSpeaker;
    w.windowX = 0;
    w.windowY = 1;
    w.typingPosition = 0;
    w.mouthSequence = 0;
    w.brightness = 128;
    w.lines = 4;
    w.steps = 10;
    if (w.openState < 1) w.openState = 1;
    w.width = 24;
    w.originX = 160;
    w.originY = 240;
    w.textX = 16;
    w.textY = 190;
}

// Has two uses. With a text it starts typing and returns 0; with null data it only asks, returning
// -1 while a text is still unfinished and 0 once there is none or it was read. The window keeps
// pointers into the text, so the bytes must stay alive while it is shown.
int32_t SetMessageWindowText(int32_t window, std::span<const uint8_t> text) {
    if (!ValidWindow(window, "SetMessageWindowText")) return 0;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    if (text.data() == nullptr)
        return w.typingPosition != kTypingNone && w.typingPosition != kTypingRead ? -1 : 0;
    w.text = text.data();
    w.textEnd = text.data() + text.size();
    w.typingPosition = 1;
    w.glyphsShown = 0;
    w.reserved = 0;
    // The speaker comes from the flags, and both configure functions set kWindowNoSpeaker. It must
    // therefore be put in between configuring and this call for the mouth to move.
    StartMouth(w);
    return 0;
}

// Meant to be polled: returns -1 until UpdateMessageWindows has brought openState to 0. A window
// flagged kWindowSkipped is not stepped, so it stays at -1 for as long as the flag is set.
int32_t CloseMessageWindow(int32_t window) {
    if (!ValidWindow(window, "CloseMessageWindow")) return 0;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    StartClosing(w);
    return w.openState != 0 ? -1 : 0;
}

bool CloseAllMessageWindows() {
    bool closed = true;
    // The call stands before the && so that every window is told to close, even after one has
    // reported that it is still open.
    for (int32_t i = 0; i < kMessageWindowCount; ++i) closed = CloseMessageWindow(i) == 0 && closed;
    return closed;
}

MessageWindow* GetMessageWindow(int32_t window) {
    if (!ValidWindow(window, "GetMessageWindow")) return nullptr;
    return &g_MessageWindows[size_t(window)];
}

// Called each frame until it returns nonzero: 0 while choosing, otherwise the chosen option
// counted from 1, top to bottom. A count of 0 marks an idle prompt. The call that opens it does
// not look at the pad, so the press that led here cannot answer it, and the mask is ignored from
// then on.
int32_t RunChoicePrompt(uint32_t windowMask, int32_t defaultChoice) {
    ChoicePromptState& c = g_ChoicePrompt;
    if (c.count == 0) {
        uint8_t count = 0;
        for (uint8_t i = 0; i < kMessageWindowCount; ++i)
            if ((windowMask >> i & 1) != 0) c.order[count++] = i;
        if (count == 0) {
            Core::LogFormat(Core::LogLevel::Warn, "message", "choice prompt over no window (mask 0x{:X}); answered 1",
                            windowMask);
            return 1;
        }
        // Top to bottom; equal y keeps the lower window first.
        std::stable_sort(c.order.begin(), c.order.begin() + count, [](uint8_t a, uint8_t b) {
            return g_MessageWindows[a].windowY < g_MessageWindows[b].windowY;
        });
        c.count = count;
        // A default of 0 (none) starts at the top, as one past the options does.
        c.cursor = defaultChoice >= 1 && defaultChoice - 1 < count ? uint8_t(defaultChoice - 1) : 0;
        if (c.cursor != 0) Audio::PlaySystemSfx4();
    } else {
        if ((g_Pads.pressed & 0xFF) != 0) {
            Audio::PlaySystemSfx5();
            // Returns the prompt to idle, so the next call builds a new one.
            c.count = 0;
            return c.cursor + 1;
        }
        const uint8_t before = c.cursor;
        // Both directions wrap: with 3 options, up from 0 goes to 2. A lone option wraps onto
        // itself and makes no sound.
        if ((g_Pads.pressed & 0x1000) != 0) c.cursor = uint8_t(c.cursor == 0 ? c.count - 1 : c.cursor - 1);
        if ((g_Pads.pressed & 0x4000) != 0) c.cursor = uint8_t(c.cursor + 1 >= c.count ? 0 : c.cursor + 1);
        if (c.cursor != before) Audio::PlaySystemSfx4();
    }
    // The selected option moves into the highest-numbered option window, drawn in front.
    const auto top = std::max_element(c.order.begin(), c.order.begin() + c.count);
    const uint8_t selected = c.order[c.cursor];
    if (selected != *top) {
        // Whole records change places, and the order is swapped to match, so cursor positions
        // still name the same options. From order {0, 1, 2} with cursor 0, windows 0 and 2 swap
        // and the order becomes {2, 1, 0}. Nothing swaps them back, so a window number does not
        // identify an option afterwards.
        std::swap(g_MessageWindows[selected], g_MessageWindows[*top]);
        std::swap(c.order[c.cursor], *top);
    }
    for (uint8_t i = 0; i < c.count; ++i) g_MessageWindows[c.order[i]].brightness = i == c.cursor ? 128 : 64;
    return 0;
}

void ShowBattleInfoMessage(int32_t kind, int32_t action, int32_t timed) {
    BattleInfoMessage& m = g_BattleInfoMessage;
    m.kind = kind;
    std::span<const uint8_t> text;
    uint32_t style = 0x0304;
    const uint8_t* record = GetActionRecordBytes(action);
    if (kind == 11) {
        if (record != nullptr) text = g_BattleTextTables.categoryTexts[(record[2] >> 1) & 7];
        // Clears the icon field, so this kind shows no icon.
        style &= ~0xFF00u;
    } else if (kind == 12) {
        text = g_BattleTextTables.learnedText;
    } else if (kind >= 0 && size_t(kind) < g_BattleTextTables.messages.size()) {
        text = g_BattleTextTables.messages[size_t(kind)];
        std::span<const uint8_t> name;
        if (action == 0) {
            if (record != nullptr) name = std::span<const uint8_t>(record + 28, kBattleNameBytes);
        } else {
            const std::span<const uint8_t> names = g_BattleTextTables.names;
            // Widened to 64 bits so that the subtraction and the + 1 below cannot overflow for
            // extreme action values.
            const int64_t entry = int64_t(action) - kBattleNameBase;
            if (entry >= 0 && size_t(entry + 1) * kBattleNameBytes <= names.size())
                name = names.subspan(size_t(entry) * kBattleNameBytes, kBattleNameBytes);
            else
                Core::LogFormat(Core::LogLevel::Warn, "message", "battle information {}: no name for {}", kind, action);
        }
        // Assigned even when no name was found, so the slot cannot keep the name of an earlier
        // message. It is set before the text is expanded.
        g_TextStringSlots[0] = name;
    } else {
        Core::LogFormat(Core::LogLevel::Warn, "message", "battle information kind {} is not in its table", kind);
    }
    // Without a text there is nothing to read: no message is shown (one shown goes), so
    // nothing waits for a reader's press that only a text could ask for.
    if (GameTextLength(text) == 0) {
        Core::LogFormat(Core::LogLevel::Debug, "message", "battle information {} has no text: not shown", kind);
        // The buffer test limits this to a battle message; a help window showing some other text
        // is left open.
        if (m.buffer != nullptr) CloseBattleInfoMessage();
        return;
    }
    // A second message while one is shown reuses its buffer.
    if (m.buffer == nullptr) m.buffer = static_cast<uint8_t*>(GameHeapAllocTop(kBattleInfoBytes));
    if (m.buffer == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "message", "no room in the heap for battle information {}", kind);
        return;
    }
    m.timed = timed;
    if (timed != 0) m.timer = kBattleInfoTimer;
    MessageWindow& w = g_MessageWindows[kHelpWindow];
    ConfigureHelpWindow(3);
    w.lines = 3;
    w.textX = 16;
    w.textY = 203;
    // Replaces the low 16 bits just set by ConfigureHelpWindow, its icon included, and keeps the
    // flags above them.
    w.flags = (w.flags & ~0xFFFFu) | style;
    uint8_t* b = m.buffer;
    // Two control codes with their arguments take the first 4 bytes, which is why the expansion
    // gets 4 bytes less than the buffer holds.
    b[0] = kTextTypingCost;
    b[1] = 0;
    b[2] = kTextLayout;
    b[3] = 4;
    ExpandGameText(std::span<uint8_t>(b + 4, kBattleInfoBytes - 4), text);
    SetMessageWindowText(kHelpWindow, std::span<const uint8_t>(b, kBattleInfoBytes));
}

// Only reports; the buffer stays allocated until CloseBattleInfoMessage, even after this returns
// 0.
int32_t IsBattleInfoMessageShown() {
    BattleInfoMessage& m = g_BattleInfoMessage;
    if (m.buffer == nullptr) return 0;
    const MessageWindow& w = g_MessageWindows[kHelpWindow];
    if ((w.flags & kWindowTextShown) == 0) return 1;
    if (m.timed != 0) {
        // Counts down per call, and only once the text is fully shown, so it should be asked once
        // a frame. Anything under 4 counts as finished: from 5 at pacing 2 it drops to 3, becomes
        // 0, and the message ends.
        m.timer -= g_FramePacing;
        if (m.timer < 4) m.timer = 0;
        return m.timer != 0 ? 1 : 0;
    }
    return w.typingPosition != kTypingNone && w.typingPosition != kTypingRead ? 1 : 0;
}

void CloseBattleInfoMessage() {
    BattleInfoMessage& m = g_BattleInfoMessage;
    MessageWindow& w = g_MessageWindows[kHelpWindow];
    StartClosing(w);
    if (m.buffer == nullptr) return;
    // The closing window keeps nothing of the freed buffer.
    if (w.text >= m.buffer && w.text < m.buffer + kBattleInfoBytes) {
        w.text = nullptr;
        w.textEnd = nullptr;
        w.typingPosition = 0;
    }
    GameHeapFreeTop(m.buffer);
    m.buffer = nullptr;
}

// To run once a frame, since each call advances every active window and uses up one ordering
// table.
void UpdateMessageWindows() {
    const int32_t k = HalfInterval();
    for (int32_t index = kMessageWindowCount - 1; index >= 0; --index) {
        MessageWindow& w = g_MessageWindows[size_t(index)];
        if (w.openState == 0 || (w.flags & kWindowSkipped) != 0) continue;
        const int32_t d = std::max<int32_t>(w.steps, 1);
        const bool closing = w.openState < 0;
        int32_t f, g;
        if (closing) {
            f = w.openState - k;
            if (f < -d) {
                w.openState = 0;
                continue;
            }
            // Closing shrinks evenly. With d = 8 and k = 1, the first update gives f = -2 and 7/8
            // of full size, f = -8 gives the last 1/8, and the next update closes the window.
            g = (f + d + 1) * 65536 / d;
        } else {
            // Held at d + 1, so an open window is recomputed at full size on each update.
            f = std::min(w.openState + k, d + 1);
            g = MessageWindowCurve(w.flags, f, d);
        }
        w.openState = int16_t(f);
        // Moves from the origin to the final place as g grows: from 160 to 40 at g = 32768 gives
        // 100. A g above 65536 carries it past the target.
        const auto scaled = [g](int32_t from, int32_t to) { return int16_t((from * 65536 + g * (to - from)) >> 16); };
        w.currentX = scaled(w.originX, w.windowX);
        w.currentY = scaled(w.originY, w.windowY);
        // At full size, 24 cells by 4 lines make 298 by 56 pixels.
        w.currentWidth = int16_t((int64_t(g) * (12 * w.width + 10)) >> 16);
        w.currentHeight = int16_t((int64_t(g) * (13 * w.lines + 4)) >> 16);

        const bool open = !closing && f == d + 1;
        bool text = true;
        if ((w.flags & kStyleNoFrame) == 0) {
            switch (w.flags & 7) {
                case kStyleTextOnly:
                    if (closing) {
                        // Fades by weight while closing instead of shrinking with the scaled
                        // renderer.
                        StampMessageWindowText(index, g);
                        text = false;
                    }
                    break;
                case kStyleBackdrop:
                    StampMessageWindowText(index, g);
                    text = false;
                    break;
                case kStyleBalloon:
                case kStyleBalloonShape: DrawBalloon(index, w); break;
                case kStyleHidden: text = false; break;
                case kStyleHelpBand:
                    DrawHelpBand(index, w, open);
                    if (closing) text = false;
                    break;
                default: break;
            }
        }
        if (!text) continue;
        // An opening window matches neither branch, so its text, and with it the typing, waits
        // until the window is fully open.
        if (open)
            DrawMessageWindowText(index);
        else if (closing)
            DrawMessageWindowTextScaled(index, g);
    }
    if (!g_WindowTableReady) ClearWindowTable();
    auto& table = g_WindowTables[size_t(g_WindowTableIndex)];
    if (g_ViewContext.frontEntry != nullptr)
        Render::LinkPacketRun(g_ViewContext.frontEntry, table.data(), table.data() + kWindowTableEntries - 1);
    g_WindowTableIndex = (g_WindowTableIndex + 1) % kWindowTableCount;
    // Cleared right after the switch, so packets added between updates go to the next frame's
    // table and not to the one just linked.
    ClearWindowTable();
    NextQuickRandomBits(0);
}

uint32_t ComputeMessageIconUv(int32_t icon, int32_t direction, int32_t width, int32_t lines) {
    // Directions 1 to 4 use the icon's first entry and 5 to 8 its second, while mirroring below
    // applies to 4 to 7.
    const size_t at = size_t(icon) * 2 + (((direction - 1) >> 2) & 1);
    if (icon < 0 || at >= g_MessageIconAnchors.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "message", "speech icon {} is not in its table", icon);
        return 0;
    }
    const uint32_t entry = g_MessageIconAnchors[at];
    const bool mirrored = (direction & 4) != 0;
    // 6 * width + 5 is half the outer width of 12 * width + 10, so the result is centred on the
    // anchor, whose x is negated when mirrored.
    const int32_t x = (mirrored ? -int32_t(entry & 0xFFF) : int32_t(entry & 0xFFF)) - 6 * width - 5;
    // The y field starts at bit 12, so 26624 is 6.5 of its units, half a 13-pixel line. Two lines
    // move y by 13.
    const uint32_t y = (entry - uint32_t(lines) * 26624u) & 0xFFF000u;
    const uint32_t toggled = ((entry >> 24) & 3u) ^ (mirrored ? 2u : 0u);
    return (uint32_t(x) & 0xFFFu) | y | (toggled << 24) | (entry & 0x3C000000u);
}

void DrawMessageWindowIcon(int32_t y, int32_t icon) {
    if (icon < 0 || icon > 2) return;
    PacketTag* p = Render::AddPlainSpritePacket(PackScreenXY(16, 16), PackScreenXY(10, y));
    if (p != nullptr) p[4] = g_MessageIconTextures[size_t(icon)];
}

// Mode bit 0 mirrors the second byte and bit 1 the lowest; the upper 16 bits pass through. For
// 0x1020, mode 1 gives 0xEF20 and mode 2 gives 0x10DF.
uint32_t MirrorPackedUv(uint32_t uv, int32_t mode) {
    if ((mode & 1) != 0) uv = (uv & ~0xFF00u) | ((255 - ((uv >> 8) & 0xFF)) << 8);
    if ((mode & 2) != 0) uv = (uv & ~0xFFu) | (255 - (uv & 0xFF));
    return uv;
}

void ResetMessageWindowsState() {
    g_MessageWindows = {};
    g_ChoicePrompt = {};
    g_BattleInfoMessage = {};
    g_BattleTextTables = {};
    g_BalloonShapes = {};
    std::fill(std::begin(g_BalloonShapeTable), std::end(g_BalloonShapeTable), nullptr);
    g_MessageIconAnchors.fill(0);
    g_MessageIconTextures.fill(0);
    g_WindowTables = {};
    g_WindowTableIndex = 0;
    // The zeroed tables have no links, so this forces them to be rebuilt before the next packet is
    // added.
    g_WindowTableReady = false;
}

}  // namespace OV::Game
