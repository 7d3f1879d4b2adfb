#include "render/RenderState.h"

#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/math/FixedMath.h"
#include "render/movie/MoviePlayer.h"
#include "render/movie/TitleMovie.h"

namespace OV::Render {

void ResetRenderState() {
    ResetFixedPointGlobals();
    ResetPacketRegistry();
    BindPacketSpace(nullptr);
    GetPacketDiagnostics() = {};
    GetSoftwareGpu().Init();
    ResetTitleMovie();  // stops the movie too
    InstallMovieHost({});
}

}  // namespace OV::Render
