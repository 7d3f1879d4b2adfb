/*
 * Records calls in place of rendering: the three drawing calls count themselves and keep some
 * arguments in g_RoomRendererStandIn, and the reset restores it and the tint.
 */
#include "game/field/RoomRendererStandIn.h"

namespace OV::Game {

RoomTintParams g_RoomTintParams{};
RoomRendererStandIn g_RoomRendererStandIn;

void ComposeObjectMatrix(const Render::ShortVector&, const Render::ShortVector&, Render::Matrix4096& out,
                         bool scaled) {
    ++g_RoomRendererStandIn.objectMatrices;
    g_RoomRendererStandIn.lastMatrixScaled = scaled;
    // The position and angles play no part; out is overwritten with a value-initialised matrix.
    out = Render::Matrix4096{};
}

void DrawBackdropMesh(const BackdropMesh*) { ++g_RoomRendererStandIn.backdropDraws; }

void SetPaletteColours(const uint16_t* colours, int32_t slot, int32_t, int32_t count) {
    ++g_RoomRendererStandIn.paletteUploads;
    g_RoomRendererStandIn.lastPaletteSlot = slot;
    g_RoomRendererStandIn.lastPaletteCount = count;
    // Null colours record 0, the same as a first colour of 0.
    g_RoomRendererStandIn.lastPaletteFirstColour = colours != nullptr ? colours[0] : 0;
}

void ResetRoomRendererStandInState() {
    g_RoomRendererStandIn = RoomRendererStandIn{};
    g_RoomTintParams = {};
}

}  // namespace OV::Game
