#include "core/host/HostServices.h"

#include "core/CrashHandler.h"
#include "core/host/ContentHooks.h"

#include <cstdio>

namespace OV::Core {
namespace {

// Without a graphics processor the display stays off: a 320 x 240 black picture.
bool ComposeDisplayOff(HostImage& image) {
    constexpr uint32_t kWidth = 320, kHeight = 240;
    if (image.width != kWidth || image.height != kHeight || image.pixels.size() != size_t{kWidth} * kHeight) {
        image.pixels.assign(size_t{kWidth} * kHeight, 0xFF000000u);
        image.width = kWidth;
        image.height = kHeight;
    }
    return false;
}

}  // namespace

HostServices DefaultHostServices() {
    HostServices services;
    services.openDisc = OpenDiscMinimal;
    services.loadContentStore = LoadContentStoreMinimal;

    services.composeDisplayImage = ComposeDisplayOff;
    services.vram = []() -> const uint16_t* { return nullptr; };
    services.setEffectPathTraceRange = [](const std::optional<TickRange>&) {};
    services.traceFrameBegin = [](uint64_t) {};

    // The program installs the graphics subsystem's presenter; without it nothing is shown.
    services.createPresenter = [](SDL_Window*) -> Status { return {}; };
    services.presentImage = [](const HostImage&, float) {};
    services.presentBlank = [](const float*) {};
    services.releasePresenter = [] {};

    services.openAudio = [](bool) -> Status { return {}; };
    services.destroyAudio = [] {};
    services.stopMovie = [] {};

    services.now = NowSeconds;
    services.sleepUntil = [](double until) { SleepSeconds(until - NowSeconds()); };
    services.pumpEvents = PumpEvents;
    services.inputDevices = SdlInputDevices;

    services.installCrashHandlers = [] {
        InstallCrashHandlers();
        SetFatalStopNotice([](std::string_view reason) { ShowErrorMessageBox("Game stopped", std::string(reason)); });
    };
    services.showErrorMessageBox = [](const std::string& title, const std::string& text, SDL_Window* parent) {
        ShowErrorMessageBox(title, text, parent);
    };
    services.printError = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    };
    return services;
}

}  // namespace OV::Core
