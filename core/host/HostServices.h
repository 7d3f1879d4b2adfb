#pragma once
// The seams between the start-up and frame loop and the engine subsystems they
// drive: disc and data folder, display image and presenter, sound output, the
// clock, the event pump, input devices and the error reports. The program passes
// its services to AppMain as a value; the defaults are the host's own minimal
// forms, and tests pass fakes. The game itself is reached through GameInterface.

#include "core/Result.h"
#include "core/host/RunSettings.h"
#include "core/platform/InputDevices.h"
#include "core/platform/Platform.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace OV::Core {

// The picture of one tick: RGBA bytes in memory order, rows of width pixels.
struct HostImage {
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// An opened disc, owned for the whole run; the host only keeps it.
struct OpenedDisc {
    std::string label;
    size_t entryCount = 0;
    std::shared_ptr<void> handle;
};

struct HostServices {
    // Content (ContentHooks.cpp).
    std::function<Result<OpenedDisc>(const std::filesystem::path&)> openDisc;
    std::function<Status(const std::filesystem::path&)> loadContentStore;

    // Display: the displayed area as an image; true while the display is on.
    std::function<bool(HostImage&)> composeDisplayImage;
    // The 1024 x 512 VRAM, or null.
    std::function<const uint16_t*()> vram;
    std::function<void(const std::optional<TickRange>&)> setEffectPathTraceRange;
    std::function<void(uint64_t)> traceFrameBegin;

    // Presenter over the window.
    std::function<Status(SDL_Window*)> createPresenter;
    std::function<void(const HostImage&, float aspect)> presentImage;
    std::function<void(const float colour[4])> presentBlank;
    std::function<void()> releasePresenter;

    // Sound output (told whether the speed is exactly 1) and the movie player.
    std::function<Status(bool normalSpeed)> openAudio;
    std::function<void()> destroyAudio;
    std::function<void()> stopMovie;

    std::function<double()> now;
    // Waits until the clock above reads at least that time (the frame loop's idle).
    std::function<void(double until)> sleepUntil;
    std::function<bool(const EventHandler&)> pumpEvents;
    std::function<InputDevices()> inputDevices;

    std::function<void()> installCrashHandlers;
    std::function<void(const std::string& title, const std::string& text, SDL_Window* parent)> showErrorMessageBox;
    // Standard error: the text and a line feed.
    std::function<void(const std::string& text)> printError;
};

// The host's own forms of every service.
HostServices DefaultHostServices();

}  // namespace OV::Core
