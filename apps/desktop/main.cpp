// OV.Desktop: the game. The host runtime starts it; this file passes it the real
// disc reader, content store, graphics processor, presenter, sound output and movie
// player as the host's services, and the game's interface.
#include "audio/MovieSound.h"
#include "audio/NativeMixOutput.h"
#include "content/ContentStore.h"
#include "content/Disc.h"
#include "core/console/ConsoleTiming.h"
#include "core/host/HostServices.h"
#include "core/host/Startup.h"
#include "game/base/Pads.h"
#include "game/session/GameServices.h"
#include "render/gpu/GpuPresenter.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/movie/MoviePlayer.h"
#include "render/movie/TitleMovie.h"

#include <memory>

namespace {

using OV::Core::HostImage;
using OV::Core::HostServices;
using OV::Core::OpenedDisc;
using OV::Core::Result;
using OV::Core::Status;

OV::Render::GpuPresenter g_Presenter;
std::unique_ptr<OV::Audio::NativeMixOutput> g_Audio;

HostServices MakeHostServices() {
    HostServices services = OV::Core::DefaultHostServices();
    services.openDisc = [](const std::filesystem::path& path) -> Result<OpenedDisc> {
        auto opened = OV::Content::Disc::Open(path);
        if (!opened) return std::move(opened).TakeError();
        std::shared_ptr<OV::Content::Disc> disc(std::move(*opened));
        OpenedDisc result{disc->Label(), disc->Entries().size(), disc};
        return result;
    };
    services.loadContentStore = OV::Content::LoadContentStore;

    services.composeDisplayImage = [](HostImage& image) {
        return OV::Render::GetSoftwareGpu().ComposeDisplayImage(image.pixels, image.width, image.height);
    };
    services.vram = []() -> const uint16_t* { return OV::Render::GetSoftwareGpu().Vram(); };
    services.setEffectPathTraceRange = [](const std::optional<OV::Core::TickRange>& range) {
        std::optional<OV::Render::EffectPathTraceRange> gpuRange;
        if (range) gpuRange = OV::Render::EffectPathTraceRange{range->first, range->last};
        OV::Render::GetSoftwareGpu().SetEffectPathTraceRange(gpuRange);
    };
    services.traceFrameBegin = [](uint64_t tick) { OV::Render::GetSoftwareGpu().TraceFrameBegin(tick); };

    services.createPresenter = [](SDL_Window* window) { return g_Presenter.Create(window, true); };
    services.presentImage = [](const HostImage& image, float aspect) {
        g_Presenter.PresentImage(image.pixels.data(), image.width, image.height, aspect);
    };
    services.presentBlank = [](const float colour[4]) { g_Presenter.PresentBlank(colour); };
    services.releasePresenter = [] { g_Presenter.Release(); };

    services.openAudio = [](bool normalSpeed) -> Status {
        g_Audio = std::make_unique<OV::Audio::NativeMixOutput>(normalSpeed);
        Status opened = g_Audio->Open();
        if (!opened) g_Audio.reset();
        return opened;
    };
    services.destroyAudio = [] { g_Audio.reset(); };
    services.stopMovie = [] { OV::Render::StopMovie(); };

    // The movie's soundtrack plays through the native mix; the title movie paces
    // itself by the host's vertical blanks and reads the host's pads.
    OV::Render::InstallMovieHost({&OV::Audio::NativeMovieSoundOutput(), &OV::Core::WaitVBlank, &OV::Game::ReadPads,
                                  [] { return OV::Game::g_Pads.pressed; }});
    return services;
}

}  // namespace

int main(int argc, char** argv) {
    const HostServices services = MakeHostServices();
    return OV::Core::AppMain(argc, argv, services, OV::Game::InstallGameCore());
}
