/*
 * Covers and uncovers the screen around room and zone changes, sets up the two screen buffers, and
 * draws a copy of a buffer as an overlay. Requests store a state, kind and step in
 * g_ScreenTransition and start the file read; StepScreenTransition then draws the present level
 * and moves it by one step per call. The overlay has its own small state machine, advanced by
 * DrawScreenOverlay. InitScreenTransitionPackets has to run before the first transition is drawn,
 * because the drawing code only fills colours and vertices into packets that are already set up.
 */
#include "game/field/ScreenTransition.h"

#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomScene.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/MapProgress.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomExits.h"
#include "game/field/Terrain.h"
#include "game/field/RoomServices.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

ScreenTransition g_ScreenTransition{};
ScreenBuffers g_ScreenBuffers{};
ScreenOverlay g_ScreenOverlay{};
CenteredImage g_CenteredImage{};

namespace {

constexpr uint16_t kSubtractivePage = 0x40;  // semi-transparency mode 2: background minus colour
constexpr uint16_t kAdditivePage = 0x20;     // mode 1: background plus colour
constexpr int32_t kTransitionEntry = 1;

// Word 0 of each packet is its link. A flat quad then has one colour and four vertices (6 words),
// the shaded edge four pairs of colour and vertex (9 words).
struct TransitionPackets {
    PacketTag fadeQuad[6];
    PacketTag fadeMode[3];
    PacketTag wipeQuads[2][6];
    PacketTag wipeEdge[9];
    PacketTag wipeMode[3];
};
// One set per draw buffer, so that building a frame leaves the packets of the other buffer's frame
// alone.
TransitionPackets g_TransitionPackets[2]{};

constexpr uint32_t Vertex(int32_t x, int32_t y) {
    // The masks keep a negative x out of the y half: (-1, 2) packs to 0x0002FFFF.
    return (static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF);
}
// Copies the low byte into all three channels, so 128 gives 0x808080; a level above 255 would
// wrap.
constexpr uint32_t Grey(int32_t level) { return static_cast<uint32_t>(level & 0xFF) * 0x010101u; }

// A point rotated by the angle (4096 per turn) and scaled (4096 = 1.0), then moved to the centre.
struct Placement {
    int32_t sine, cosine, scaleX, scaleY, centreX, centreY;
    // Scaling comes before rotation, and the centre is added last, unscaled. With sine 4096,
    // cosine 0, scales of 4096 and centre (160, 120), the point (100, 0) lands on (160, 220).
    uint32_t operator()(int32_t x, int32_t y) const {
        const int64_t sx = int64_t{x} * scaleX / 4096, sy = int64_t{y} * scaleY / 4096;
        const int64_t rx = (sx * cosine - sy * sine) / 4096, ry = (sx * sine + sy * cosine) / 4096;
        return Vertex(static_cast<int32_t>(rx) + centreX, static_cast<int32_t>(ry) + centreY);
    }
};
Placement MakePlacement(int32_t angle, int32_t scaleX, int32_t scaleY, int32_t centreX, int32_t centreY) {
    const uint64_t pair = Render::SineCosinePair(angle & 0xFFF);
    // The low half of the pair is the sine and the high half the cosine; narrowing each to 32 bits
    // before the signed cast restores negative values.
    return {static_cast<int32_t>(static_cast<uint32_t>(pair)), static_cast<int32_t>(static_cast<uint32_t>(pair >> 32)),
            scaleX, scaleY, centreX, centreY};
}

void SetQuad(PacketTag* quad, uint32_t colour, const uint32_t vertices[4]) {
    // The top byte is the packet's drawing command, set when the packet was initialised, and has
    // to survive every colour change.
    quad[1] = (quad[1] & 0xFF000000u) | colour;
    for (int i = 0; i < 4; ++i) quad[2 + i] = vertices[i];
}

void DrawFade(TransitionPackets& packets, PacketTag* entry) {
    const ScreenTransition& t = g_ScreenTransition;
    // Kind 1 fades to white by adding grey; the other kinds sent here fade to black by subtracting
    // it.
    const bool white = t.kind == 1;
    SetQuad(packets.fadeQuad, Grey(t.level), std::array<uint32_t, 4>{Vertex(0, 0), Vertex(320, 0), Vertex(0, 240),
                                                                     Vertex(320, 240)}
                                                 .data());
    // Full white can be drawn opaque. The subtractive quad stays semi-transparent even at 255,
    // because an opaque quad of that grey would show white instead of black.
    Render::SetPacketSemiTransparent(packets.fadeQuad, !white || t.level < 255);
    Render::InitDrawModePacket(packets.fadeMode, false, false, white ? kAdditivePage : kSubtractivePage, nullptr);
    // The latest link in an ordering table entry is drawn first, so the mode packet is linked
    // after the quad it has to affect.
    Render::LinkPacket(entry, packets.fadeQuad);
    Render::LinkPacket(entry, packets.fadeMode);
}

// Two flat black bands and a soft subtractive edge sweep across the screen.
void DrawWipe(TransitionPackets& packets, PacketTag* entry) {
    const ScreenTransition& t = g_ScreenTransition;
    // A fade-in turns the whole figure by half a turn (2048 of 4096). As its level falls the black
    // then withdraws in the direction in which the fade-out advanced, instead of running
    // backwards.
    const bool fadingIn = t.state == kTransitionFadeIn || t.state == kTransitionFadeInAfterHold;
    const Placement place = MakePlacement(t.parameter + (fadingIn ? 2048 : 0), 4096, 4096, 160, 120);
    // Levels 0 to 255 become a travel of 0 to 560.
    const int32_t l = t.level * 560 / 255;
    // The first three values bound the two black bands and the last two the soft edge, 160 wide,
    // all measured from the screen centre. At level 255 they are -360, -80, 200 and 360. The
    // corners of a 320 x 240 screen lie 200 from its centre, so the bands then cover it at any
    // angle; at level 0 the bands have no width and the edge ends at -200, just outside.
    const int32_t edges[4] = {-360, (l - 720) / 2, l - 360, l - 200};
    for (int band = 0; band < 2; ++band) {
        const uint32_t v[4] = {place(edges[band], -200), place(edges[band + 1], -200), place(edges[band], 200),
                               place(edges[band + 1], 200)};
        SetQuad(packets.wipeQuads[band], 0, v);
        Render::LinkPacket(entry, packets.wipeQuads[band]);
    }
    PacketTag* edge = packets.wipeEdge;
    // Subtracting 255 on the side that touches the bands gives black, and subtracting 0 on the
    // outer side leaves the picture unchanged. Only this first colour word shares its top byte
    // with the command.
    edge[1] = (edge[1] & 0xFF000000u) | Grey(255);
    edge[2] = place(edges[2], -200);
    edge[3] = Grey(0);
    edge[4] = place(edges[3], -200);
    edge[5] = Grey(255);
    edge[6] = place(edges[2], 200);
    edge[7] = Grey(0);
    edge[8] = place(edges[3], 200);
    Render::SetPacketSemiTransparent(edge, true);
    Render::LinkPacket(entry, edge);
    // Linked last, so the subtractive mode is in force before the edge is drawn; the bands, linked
    // first, come after both.
    Render::InitDrawModePacket(packets.wipeMode, false, false, kSubtractivePage, nullptr);
    Render::LinkPacket(entry, packets.wipeMode);
}

void BuildOverlayQuads(OverlayQuadSet& set) {
    // Each strip gets both a textured quad and a sprite, because DrawOverlayStrips chooses between
    // them anew on each call.
    for (auto& buffer : set.strips)
        for (OverlayStrip& strip : buffer) {
            std::memset(&strip, 0, sizeof strip);
            Render::InitTexturedQuadPacket(strip.quad);
            Render::InitSpritePacket(strip.sprite);
            Render::InitDrawModePacket(strip.mode, false, false, 0, nullptr);
        }
}

uint32_t OverlayColour() {
    const ScreenOverlay& o = g_ScreenOverlay;
    // Red is the lowest byte. The reset tint of 128 per channel leaves the texture at its own
    // brightness.
    return uint32_t{o.tint[0]} | (uint32_t{o.tint[1]} << 8) | (uint32_t{o.tint[2]} << 16);
}

// Blend 0 draws the copy opaque; 1..4 semi-transparent in modes 0..3.
bool OverlaySemiTransparent() { return g_ScreenOverlay.blend > 0; }
// The mask keeps a blend above 4 within the four modes: 5 gives mode 0 again.
int32_t OverlaySemiMode() { return g_ScreenOverlay.blend > 0 ? (g_ScreenOverlay.blend - 1) & 3 : 0; }

void DrawOverlayStrips(PacketTag* orderingTable) {
    ScreenOverlay& o = g_ScreenOverlay;
    // Null when the overlay was never enabled or the heap had no room for its packets.
    if (o.quads == nullptr) return;
    // The ordering table needs at least 2048 entries for the deepest value allowed here.
    PacketTag* entry = orderingTable + std::clamp(o.depth, 0, 2047);
    // A sprite can be neither rotated nor scaled, so either change calls for the quad.
    const bool transformed = (o.rotation & 0xFFF) != 0 || o.scaleX != 4096 || o.scaleY != 4096;
    const bool otherBuffer = o.source != 0 && (o.rotation & 0xFFF) == 0;
    // With buffers 320 wide, buffer 0 is drawn at x 0 and buffer 1 at x 320, so this picks the
    // buffer not being drawn, which holds the frame before. A nonzero source switches to the
    // buffer being drawn, but only without rotation.
    int32_t sourceX = g_DrawBufferIndex == 0 ? 320 : 0;
    if (otherBuffer) sourceX = 320 - sourceX;
    // (160, 112) is the middle of the 320 x 224 picture; the position shifts it in screen pixels,
    // whatever the scale.
    const Placement place = MakePlacement(o.rotation, o.scaleX, o.scaleY, 160 + o.position[0], 112 + o.position[1]);
    for (int i = 0; i < 5; ++i) {
        OverlayStrip& strip = o.quads->strips[g_DrawBufferIndex & 1][i];
        const uint16_t page = Render::MakeTexturePageId(2, OverlaySemiMode(), sourceX + 64 * i, 0);
        if (transformed) {
            PacketTag* q = strip.quad;
            // Corners are relative to the picture's centre: strip 0 spans -160 to -96 and strip 4
            // spans 96 to 160.
            const int32_t x0 = 64 * i - 160, x1 = 64 * i - 96;
            q[1] = (q[1] & 0xFF000000u) | OverlayColour();
            q[2] = place(x0, -112);
            q[3] = 0;
            q[4] = place(x1, -112);
            // Texture coordinates hold u in the low byte and v in the next. The upper half of this
            // second one carries the texture page, so the quad needs no mode packet.
            q[5] = (uint32_t{page} << 16) | 63u;
            q[6] = place(x0, 111);
            q[7] = 223u << 8;
            q[8] = place(x1, 111);
            q[9] = (223u << 8) | 63u;
            Render::SetPacketSemiTransparent(q, OverlaySemiTransparent());
            Render::LinkPacket(entry, q);
        } else {
            PacketTag* s = strip.sprite;
            s[1] = (s[1] & 0xFF000000u) | OverlayColour();
            s[2] = Vertex(o.position[0] + 64 * i, o.position[1]);
            s[3] = 0;
            s[4] = (224u << 16) | 64u;
            Render::SetPacketSemiTransparent(s, OverlaySemiTransparent());
            Render::LinkPacket(entry, s);
            // A sprite has no field for its texture page. This packet sets it, with the blend
            // mode, and is linked after the sprite so as to be drawn before it.
            Render::InitDrawModePacket(strip.mode, false, false, page, nullptr);
            Render::LinkPacket(entry, strip.mode);
        }
    }
}

void StoreRequest(int32_t state, int32_t kind, int32_t step) {
    // The level and parameter are left as they are, so a request made during a fade goes on from
    // the level reached.
    g_ScreenTransition.state = state;
    g_ScreenTransition.kind = kind;
    g_ScreenTransition.step = step;
}

}  // namespace

// Lays two buffers side by side in VRAM, each w wide and 16 lines shorter than h: 320 x 240 gives
// areas of 320 x 224 at x 0 and x 320. Each display environment shows the area that the draw
// environment of the same index does not draw into.
void SetupScreenBuffers(int32_t w, int32_t h, int32_t d, int32_t r, int32_t g, int32_t b) {
    const int32_t a = h - 16;
    // For 320 x 240 the offset is (160, 128): half the drawn height, 112, plus 16.
    Render::SetScreenOffset(w / 2, (h - 16) / 2 + 16);
    Render::SetProjectionDistance(d);
    ScreenBuffers& s = g_ScreenBuffers;
    Render::InitDrawEnvironment(&s.draw[0], 0, 0, w, a);
    Render::InitDisplayEnvironment(&s.display[0], w, 0, w, a);
    Render::InitDrawEnvironment(&s.draw[1], w, 0, w, a);
    Render::InitDisplayEnvironment(&s.display[1], 0, 0, w, a);
    for (int i = 0; i < 2; ++i) {
        // Output is placed in a 256 x 240 space whatever the buffer width, so this is full width
        // with 224 lines centred.
        s.display[i].screen = {0, 8, 256, 224};
        s.draw[i].dither = 1;
        // Each frame starts from its area filled with the background colour: a frame whose
        // background leaves pixels uncovered (a dome or menu picture the disc leaves empty, the
        // room hidden behind a menu page) would otherwise show what this buffer held two frames
        // before.
        s.draw[i].backgroundFill = 1;
        s.draw[i].red = static_cast<uint8_t>(r);
        s.draw[i].green = static_cast<uint8_t>(g);
        s.draw[i].blue = static_cast<uint8_t>(b);
    }
    s.capture = {0, 0, static_cast<int16_t>(w), static_cast<int16_t>(a)};
    ApplyScreenEnvironments();
}

void ApplyScreenEnvironments() {
    // Both use one index, which keeps the shown area apart from the drawn one.
    Render::ApplyDisplayEnvironment(&g_ScreenBuffers.display[g_DrawBufferIndex & 1]);
    Render::ApplyDrawEnvironment(&g_ScreenBuffers.draw[g_DrawBufferIndex & 1]);
}

void EnableDisplayOutput() { Render::SetDisplayEnabled(1); }
void EnableDisplayOutputAlt() { Render::SetDisplayEnabled(1); }
void DisableDisplayOutput() { Render::SetDisplayEnabled(0); }
void DisableDisplayOutputAlt() { Render::SetDisplayEnabled(0); }

namespace {
void UploadCentred(int32_t x) {
    const CenteredImage& image = g_CenteredImage;
    // An image that is missing, empty or larger than 320 x 224 is skipped without a report.
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || image.width > 320 || image.height > 224)
        return;
    // A 256 x 192 image with x 320 goes to (352, 16).
    const Render::ScreenRect rect{static_cast<int16_t>(x + (320 - image.width) / 2),
                                  static_cast<int16_t>((224 - image.height) / 2), image.width, image.height};
    Render::UploadVramRect(rect, image.pixels);
}
}  // namespace

void ShowCenteredVramImage() {
    // This overwrites the first display environment; SetupScreenBuffers has to run again before
    // the two buffers alternate as before.
    Render::DisplayEnvironment& display = g_ScreenBuffers.display[0];
    Render::InitDisplayEnvironment(&display, 0, 0, 320, 224);
    Render::ApplyDisplayEnvironment(&display);
    // Clears all of VRAM, textures and palettes included, so it has to come before the uploads,
    // and anything else needed there must be loaded again.
    Render::ClearVramRect({0, 0, 1024, 512}, 0, 0, 0);
    Core::WaitVBlank(2);
    // Both halves get the image, so it shows whichever one is displayed.
    UploadCentred(0);
    UploadCentred(320);
    Render::SetDisplayEnabled(1);
}

void ShowCenteredVramImageInNextBuffer() { UploadCentred(g_DrawBufferIndex == 0 ? 320 : 0); }

void SetDisplayAreaToImage() {
    Render::DisplayEnvironment& display = g_ScreenBuffers.display[0];
    // Takes off the same 16 lines as SetupScreenBuffers: a height of 240 shows 224.
    Render::InitDisplayEnvironment(&display, 0, 0, g_CenteredImage.width, g_CenteredImage.height - 16);
    Render::ApplyDisplayEnvironment(&display);
}

int32_t GetScreenTransitionPhase() {
    static constexpr int32_t kPhases[8] = {0, 1, 1, 2, 3, 4, 5, 6};
    const int32_t state = g_ScreenTransition.state;
    // States 1 and 2 both report 1; from there each reports one less than its number, so 5 gives
    // 4. Values outside 1 to 7 report 0.
    return state >= 1 && state <= 7 ? kPhases[state] : 0;
}

void SetScreenTransitionStyle(int32_t kind, int32_t step, int32_t parameter) {
    g_ScreenTransition.kind = kind;
    g_ScreenTransition.step = step;
    g_ScreenTransition.parameter = static_cast<int16_t>(parameter);
}

void SetScreenTransitionParam(int32_t parameter) { g_ScreenTransition.parameter = static_cast<int16_t>(parameter); }

int32_t BeginScreenFadeOut(int32_t kind, int32_t step, int32_t parameter) {
    const int32_t before = g_ScreenTransition.state;
    // A room or zone change under way keeps its state and style, since replacing them would lose
    // the change.
    if (before != kTransitionRoomChange && before != kTransitionZoneChange) {
        g_ScreenTransition.state = kTransitionFadeOutHold;
        SetScreenTransitionStyle(kind, step, parameter);
    }
    // Derived from the state before the call, whether or not the fade was started: 3 returns 2.
    return before - 1;
}

void BeginScreenFadeIn(int32_t kind, int32_t step, int32_t parameter) {
    // Replaces any state, a pending change included. The level falls from where it stands, so at 0
    // the fade ends on the next step.
    g_ScreenTransition.state = kTransitionFadeInAfterHold;
    SetScreenTransitionStyle(kind, step, parameter);
}

int32_t RequestRoomChange(const RoomDestination& destination, int32_t kind, int32_t step) {
    g_RoomDestination = destination;
    // A room change stays in the current zone, whatever zone the caller filled in.
    g_RoomDestination.zone = static_cast<uint8_t>(GetCurrentZoneId());
    StoreRequest(kTransitionRoomChange, kind, step);
    // The read is started here, while the fade still has to run. The result is 1 even if no read
    // could be queued.
    RequestRoomFileLoad(g_RoomDestination.room);
    HaltActorMotion(0);
    SetActorScriptControlFlags(0, 1);
    SelectEntryRoomVariant(nullptr);
    return 1;
}

int32_t RequestRoomChangeFromTile(const RoomDestination& destination, int32_t kind, int32_t step) {
    RequestRoomChange(destination, kind, step);
    RecordTileLeftThrough();
    return 1;
}

int32_t RequestZoneChange(const RoomDestination& destination, int32_t kind, int32_t step) {
    g_RoomDestination = destination;
    StoreRequest(kTransitionZoneChange, kind, step);
    // Only the zone file is requested here; the destination keeps the room for later.
    RequestZoneFileLoad(g_RoomDestination.zone);
    HaltActorMotion(0);
    SetActorScriptControlFlags(0, 1);
    SelectEntryRoomVariant(nullptr);
    return 1;
}

int32_t RequestZoneChangeFromTile(const RoomDestination& destination, int32_t kind, int32_t step) {
    RequestZoneChange(destination, kind, step);
    RecordTileLeftThrough();
    return 1;
}

int32_t RequestExitTransition(int32_t tileX, int32_t tileZ, int32_t exitIndex, int32_t kind, int32_t step) {
    if (exitIndex < 0 || exitIndex >= kRoomListEntries) {
        Core::LogFormat(Core::LogLevel::Error, "field", "exit transition to room list entry {} refused (0..{})",
                        exitIndex, kRoomListEntries - 1);
        return 0;
    }
    const RoomListEntry target = g_RoomList[static_cast<size_t>(exitIndex)];
    RoomDestination& d = g_RoomDestination;
    // Adding 512 rounds the facing to the nearest quarter turn: 600 gives 1, and 3700 wraps round
    // to 0.
    const uint32_t quarter = static_cast<uint32_t>((GetActorFacing(0) + 512) & 0xFFF) / 1024;
    // Clears tile x (bits 8 to 12), the quarter (13 and 14), tile z (26 to 30) and bit 31; the
    // other bits stay from the previous destination.
    uint32_t word = d.entryWord & ~((0x1Fu << 8) | (3u << 13) | (0x1Fu << 26) | (1u << 31));
    // Tile (5, 3) with quarter 1 adds 0x0C002500.
    word |= (static_cast<uint32_t>(tileX) & 0x1F) << 8 | quarter << 13 | (static_cast<uint32_t>(tileZ) & 0x1F) << 26;
    d.entryWord = word;
    d.byte3 &= 0x1F;
    // Starts as a room change and becomes a zone change below if the zones differ. An exit to the
    // current room requests no file but still runs the transition.
    StoreRequest(kTransitionRoomChange, kind, step);
    if (target.zone != GetCurrentZoneId()) {
        g_ScreenTransition.state = kTransitionZoneChange;
        RequestZoneFileLoad(target.zone);
    } else if (target.room != GetCurrentRoomId()) {
        RequestRoomFileLoad(target.room);
    }
    d.zone = target.zone;
    d.room = target.room;
    ResumeAllActors();
    SetActorScriptControlFlags(0, 1);
    SelectEntryRoomVariant(nullptr);
    return 1;
}

void StepScreenTransition(PacketTag* orderingTable) {
    ScreenTransition& t = g_ScreenTransition;
    TransitionPackets& packets = g_TransitionPackets[g_DrawBufferIndex & 1];
    PacketTag* entry = orderingTable + kTransitionEntry;
    // Draws before the level moves, so a fade-out can already be held one call before its full
    // cover is drawn.
    if (t.level != 0) {
        switch (t.kind) {
            case 0:
            case 1:
            case 4:
            case 5: DrawFade(packets, entry); break;
            case 2: DrawWipe(packets, entry); break;
            // Other kinds draw nothing, though their level still moves and their states still end.
            default: break;
        }
    }
    // A step below 1 would never end the fade and the room change with it.
    const int32_t step = std::max(t.step, 1);
    switch (t.state) {
        case kTransitionRoomChange:
        case kTransitionZoneChange:
        case kTransitionFadeOutHold:
            // The last step goes straight to 255, so the level cannot pass it: with step 16, 224
            // becomes 240 and then 255.
            if (t.level < 255 - step) {
                t.level += step;
            } else {
                t.level = 255;
                // Only a plain fade-out moves on to held; a room or zone change keeps its state at
                // 255 until other code changes it.
                if (t.state == kTransitionFadeOutHold) t.state = kTransitionHeld;
            }
            break;
        case kTransitionFadeIn:
        case kTransitionFadeInAfterHold:
            if (t.level > step) {
                t.level -= step;
            } else {
                t.level = 0;
                t.state = kTransitionNone;
            }
            break;
        default: break;
    }
}

void DrawScreenOverlay(PacketTag* orderingTable) {
    ScreenOverlay& o = g_ScreenOverlay;
    // Only state 2 draws. Enabling therefore shows the overlay from the second call on, and state
    // 3 stops it at once.
    if (o.state == 2) DrawOverlayStrips(orderingTable);
    switch (o.state) {
        case 1: o.state = 2; break;
        case 3: o.state = 4; break;
        case 4:
            // After a disable, the first call moves 3 to 4 and the second frees the block. The
            // delay keeps the packets linked in the last drawn frame from being freed while they
            // may still be read.
            o.state = 0;
            GameHeapFreeTop(o.quads);
            o.quads = nullptr;
            break;
        default: break;
    }
}

void InitScreenTransitionPackets() {
    for (TransitionPackets& packets : g_TransitionPackets) {
        std::memset(&packets, 0, sizeof packets);
        Render::InitFlatQuadPacket(packets.fadeQuad);
        Render::InitDrawModePacket(packets.fadeMode, false, false, kSubtractivePage, nullptr);
        for (auto& quad : packets.wipeQuads) Render::InitFlatQuadPacket(quad);
        Render::InitGouraudQuadPacket(packets.wipeEdge);
        Render::InitDrawModePacket(packets.wipeMode, false, false, kSubtractivePage, nullptr);
    }
    // Starts fully covered, ready for a fade-in.
    g_ScreenTransition.level = 255;
}

void ResetScreenOverlay() {
    // The blend, the extra value and the packet block are not touched, so a block still held is
    // used again by the next enable.
    ScreenOverlay& o = g_ScreenOverlay;
    o.state = 0;
    o.rotation = 0;
    o.scaleX = o.scaleY = 4096;
    o.tint[0] = o.tint[1] = o.tint[2] = 128;
    std::fill(std::begin(o.position), std::end(o.position), 0);
    o.depth = 0;
    o.source = 0;
}

void ForgetScreenOverlay() {
    ResetScreenOverlay();
    // Drops the pointer without freeing the block, so this fits only when the heap no longer holds
    // it.
    g_ScreenOverlay.quads = nullptr;
}

void EnableScreenOverlay(int32_t on) {
    ScreenOverlay& o = g_ScreenOverlay;
    if (on == 0) {
        // The block is not freed here; DrawScreenOverlay has to be called twice more to do it.
        o.state = 3;
        return;
    }
    o.state = 1;
    // A block still held from an earlier enable is kept, even if a disable was in progress. If the
    // allocation fails, the state still advances but nothing is drawn.
    if (o.quads == nullptr) {
        o.quads = static_cast<OverlayQuadSet*>(GameHeapAllocTop(sizeof(OverlayQuadSet)));
        if (o.quads != nullptr) BuildOverlayQuads(*o.quads);
    }
}

void SetScreenOverlayRotation(int32_t angle) { g_ScreenOverlay.rotation = angle; }
void SetScreenOverlayScale(int32_t scaleX, int32_t scaleY) {
    g_ScreenOverlay.scaleX = scaleX;
    g_ScreenOverlay.scaleY = scaleY;
}
void SetScreenOverlayColour(uint8_t red, uint8_t green, uint8_t blue) {
    g_ScreenOverlay.tint[0] = red;
    g_ScreenOverlay.tint[1] = green;
    g_ScreenOverlay.tint[2] = blue;
}
// All four values are copied, so the array must have four; drawing uses the first two.
void SetScreenOverlayPosition(const int32_t position[4]) { std::copy_n(position, 4, g_ScreenOverlay.position); }
void SetScreenOverlayBlend(int32_t mode) { g_ScreenOverlay.blend = mode; }
void SetScreenOverlayExtra(int32_t value) { g_ScreenOverlay.extra = value; }
void SetScreenOverlayDepth(int32_t entry) {
    // An entry outside the table is ignored and the old depth stays.
    if (entry >= 0 && entry < 2048) g_ScreenOverlay.depth = entry;
}
void SetScreenOverlaySource(int32_t flag) { g_ScreenOverlay.source = flag; }
int32_t GetScreenOverlayState() { return g_ScreenOverlay.state; }
int32_t GetScreenOverlayRotation() { return g_ScreenOverlay.rotation; }
void GetScreenOverlayScale(int32_t out[3]) {
    out[0] = g_ScreenOverlay.scaleX;
    out[1] = g_ScreenOverlay.scaleX;
    out[2] = 0;
}
void GetScreenOverlayColour(uint8_t out[3]) { std::copy_n(g_ScreenOverlay.tint, 3, out); }
void GetScreenOverlayPosition(int32_t out[4]) { std::copy_n(g_ScreenOverlay.position, 4, out); }
int32_t GetScreenOverlayBlend() { return g_ScreenOverlay.blend; }
int32_t GetScreenOverlayExtra() { return g_ScreenOverlay.extra; }
int32_t GetScreenOverlayDepth() { return g_ScreenOverlay.depth; }
int32_t GetScreenOverlaySource() { return g_ScreenOverlay.source; }

void ResetScreenTransitionState() {
    g_ScreenTransition = {};
    g_ScreenBuffers = {};
    g_ScreenOverlay = {};
    g_CenteredImage = {};
    // Zeroing also removes the command bytes, so InitScreenTransitionPackets has to run again
    // before a transition is drawn.
    for (TransitionPackets& packets : g_TransitionPackets) std::memset(&packets, 0, sizeof packets);
}

// How the zone change uses the music-reload bit is not known: it is not kept.
void SetZoneMusicReload(int32_t) {}

}  // namespace OV::Game
