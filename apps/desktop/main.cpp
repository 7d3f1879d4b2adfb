// OV.Desktop: the game. The host runtime starts it; this file installs the real
// disc reader, content store, graphics processor, presenter, sound output, movie
// player and the game core into the host's services.
#include "audio/MovieSound.h"
#include "audio/NativeMixOutput.h"
#include "content/ContentStore.h"
#include "content/Disc.h"
#include "core/host/ConsoleTiming.h"
#include "core/host/HostServices.h"
#include "core/host/PadPorts.h"
#include "core/host/Startup.h"
#include "game/boot/GameServices.h"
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

OV::Render::GpuPresenter gPresenter;
std::unique_ptr<OV::Audio::NativeMixOutput> gAudio;

void InstallSubsystems(HostServices& services) {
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

    services.createPresenter = [](SDL_Window* window) { return gPresenter.Create(window, true); };
    services.presentImage = [](const HostImage& image, float aspect) {
        gPresenter.PresentImage(image.pixels.data(), image.width, image.height, aspect);
    };
    services.presentBlank = [](const float colour[4]) { gPresenter.PresentBlank(colour); };
    services.releasePresenter = [] { gPresenter.Release(); };

    services.openAudio = [](bool normalSpeed) -> Status {
        gAudio = std::make_unique<OV::Audio::NativeMixOutput>(normalSpeed);
        Status opened = gAudio->Open();
        if (!opened) gAudio.reset();
        return opened;
    };
    services.destroyAudio = [] { gAudio.reset(); };
    services.stopMovie = [] { OV::Render::StopMovie(); };

    // The movie's soundtrack plays through the native mix; the title movie paces
    // itself by the host's vertical blanks and reads the host's pads.
    OV::Render::InstallMovieHost({&OV::Audio::NativeMovieSoundOutput(), &OV::Core::WaitVBlank, &OV::Core::ReadPads,
                                  [] { return OV::Core::GetPadGlobals().pressed; }});

    OV::Game::InstallGameCoreServices(services);
}

}  // namespace

int main(int argc, char** argv) {
    InstallSubsystems(OV::Core::GetHostServices());
    return OV::Core::AppMain(argc, argv);
}
