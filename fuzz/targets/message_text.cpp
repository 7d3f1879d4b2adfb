// Text and balloon shapes from an event script: a window's GameText, a string slot
// it may insert (nested in itself), and a shape description of the script header.
// The text is expanded, copied and appended into small buffers, then typed in a
// balloon window over some frames with presses, closed and scaled out.
// Input: style byte (mirror and tail bits), press pattern, text length, slot length,
// then the text, the slot and the shape.
#include "fuzz/FuzzTarget.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/screens/ScreensState.h"
#include "game/ui/GameText.h"
#include "game/ui/MenuText.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"

#include <memory>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    if (size < 4) return;
    const uint8_t style = data[0], presses = data[1];
    size_t textBytes = data[2], slotBytes = data[3];
    const uint8_t* rest = data + 4;
    size_t left = size - 4;
    textBytes = std::min(textBytes, left);
    // Exact-size copies, so a read past any part is caught.
    const std::vector<uint8_t> text(rest, rest + textBytes);
    left -= textBytes;
    slotBytes = std::min(slotBytes, left);
    const std::vector<uint8_t> slot(rest + textBytes, rest + textBytes + slotBytes);
    const std::vector<uint8_t> shape(rest + textBytes + slotBytes, rest + size - 4);

    ResetScreensState();
    OV::Render::ResetPacketRegistry();
    g_TextStringSlots[0] = slot;
    g_TextStringSlots[1] = text;
    g_TextNumberSlots[2] = int32_t(0x80000000u);
    std::vector<uint8_t> expanded(112);
    ExpandGameText(expanded, text);
    std::vector<uint8_t> small(16);
    CopyGameText(small, text);
    AppendGameText(small, slot);

    static auto table = std::make_unique<FrameOrderingTable>();
    static std::vector<uint8_t> buffer(OV::Render::kFramePacketBufferBytes);
    OV::Render::PacketSpace space{&g_ViewContext.packetCursor, buffer.data() + buffer.size(), &g_ViewContext.frontEntry};
    OV::Render::BindPacketSpace(&space);
    const std::span<const uint8_t> shapes[7] = {shape, {}, {}, {}, {}, {}, {}};
    SetScriptBalloonShapes(std::span<const std::span<const uint8_t>, 7>(shapes, 7));
    ConfigureMessageWindow(0, 0x907u | (uint32_t(style & 0xF0) << 8) | (style & 0xC0u), 20, 20, 8, 3, 0, 0);
    SetMessageWindowText(0, text);
    for (int frame = 0; frame < 40; ++frame) {
        OV::Render::ClearOrderingTableReversed(table->data(), kOrderingTableEntries);
        g_ViewContext.packetCursor = buffer.data();
        g_ViewContext.frontEntry = table->data() + kFrontEntry;
        g_Pads.pressed = (presses >> (frame % 8) & 1) != 0 ? 0x20 : 0;
        if (frame == 30) CloseMessageWindow(0);
        UpdateMessageWindows();
    }
    OV::Render::BindPacketSpace(nullptr);
    g_ViewContext = {};
    g_Pads.pressed = 0;
}
