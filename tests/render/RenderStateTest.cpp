// The render library's reset for tests leaves nothing of an earlier test behind.
#include "render/RenderState.h"

#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "render/math/MathTables.h"
#include "render/movie/MoviePlayer.h"
#include "render/movie/TitleMovie.h"

#include <gtest/gtest.h>

namespace OV::Render {
namespace {

// Dirties the library's process-wide state piece by piece, resets it once and reads each piece
// back as zero, null or false. NoWait only gives the movie host a hook that is not null, so its
// result goes unchecked.
int32_t NoWait(int32_t) { return 7; }

TEST(RenderStateTest, ResetClearsEveryProcessWideState) {
    g_ConsoleTableBlock[5] = 9;
    SetScreenOffset(3, 4);
    PacketSpace space;
    BindPacketSpace(&space);
    GetPacketDiagnostics().packetBuffers[0] = &space;
    // White makes pixel (0, 0) nonzero before the reset.
    GetSoftwareGpu().FillRect(VramRect{0, 0, 16, 16}, 255, 255, 255);
    GetTitleMovieState().playing = true;
    InstallMovieHost({nullptr, &NoWait, nullptr, nullptr});

    ResetRenderState();
    EXPECT_EQ(g_ConsoleTableBlock[5], 0);
    // Starting at -1 proves that the zeros come from GetScreenOffset.
    int32_t x = -1, y = -1;
    GetScreenOffset(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(BoundPacketSpace(), nullptr);
    EXPECT_EQ(GetPacketDiagnostics().packetBuffers[0], nullptr);
    EXPECT_EQ(GetSoftwareGpu().VramAt(0, 0), 0);
    EXPECT_FALSE(GetTitleMovieState().playing);
    EXPECT_EQ(InstalledMovieHost().waitVBlank, nullptr);
}

}  // namespace
}  // namespace OV::Render
