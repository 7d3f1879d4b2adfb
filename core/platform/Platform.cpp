#include "core/platform/Platform.h"

#include "core/Log.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace OV::Core {
namespace {

std::string SdlErrorText() { return SDL_GetError(); }

// SDL reports folders with a trailing separator; callers walk and join them.
std::filesystem::path FolderFromUtf8(const char* utf8) {
    std::filesystem::path folder(reinterpret_cast<const char8_t*>(utf8));
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();
    return folder;
}

bool EnvironmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

void PrintMessageBox(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

WindowSize FitWindowSize(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight) {
    if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {width, height};
    if (width <= areaWidth && height <= areaHeight) return {width, height};
    // Scale by the tighter side; both sides round down so that the shape stays within a pixel.
    if (int64_t{areaWidth} * height <= int64_t{areaHeight} * width)
        return {areaWidth, static_cast<int32_t>(int64_t{areaWidth} * height / width)};
    return {static_cast<int32_t>(int64_t{areaHeight} * width / height), areaHeight};
}

Status CreateHostWindow(HostWindow& host, const HostWindowSettings& settings) {
    const Uint32 subsystems =
        settings.withDevices ? (SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) : SDL_INIT_VIDEO;
    if (SDL_Init(subsystems) != 0) return MakeError("SDL_Init failed: " + SdlErrorText());
    host.sdlStarted = true;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // A screen smaller than the window would put its top (and the HUD) out of reach.
    SDL_Rect area{};
    const bool haveArea = SDL_GetDisplayUsableBounds(0, &area) == 0;
    WindowSize size{settings.width, settings.height};
    if (haveArea) size = FitWindowSize(settings.width, settings.height, area.w, area.h);
    host.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   size.width, size.height, flags);
    if (host.window == nullptr) return MakeError("SDL_CreateWindow failed: " + SdlErrorText());
    int top = 0, left = 0, bottom = 0, right = 0;
    if (haveArea && SDL_GetWindowBordersSize(host.window, &top, &left, &bottom, &right) == 0) {
        const WindowSize framed =
            FitWindowSize(size.width, size.height, area.w - left - right, area.h - top - bottom);
        if (framed.width != size.width || framed.height != size.height) {
            size = framed;
            SDL_SetWindowSize(host.window, size.width, size.height);
        }
    }
    if (haveArea && (size.width != settings.width || size.height != settings.height)) {
        // Frame and all inside the usable area, centred in it.
        SDL_SetWindowPosition(host.window, area.x + left + (area.w - left - right - size.width) / 2,
                              area.y + top + (area.h - top - bottom - size.height) / 2);
    }

    LogFormat(LogLevel::Info, "platform", "SDL {}.{}.{} window {}x{}", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
              SDL_PATCHLEVEL, size.width, size.height);
    return {};
}

Status InitSdlSubsystems(HostWindow& host, bool withGamepad) {
    if (!host.sdlStarted) return MakeError("initialize the application before its devices");
    Uint32 subsystems = SDL_INIT_AUDIO;
    if (withGamepad) subsystems |= SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(subsystems) != 0) return MakeError("SDL device initialization failed: " + SdlErrorText());
    return {};
}

void DestroyHostWindow(HostWindow& host) {
    if (host.window != nullptr) {
        SDL_DestroyWindow(host.window);
        host.window = nullptr;
    }
    if (host.sdlStarted) {
        SDL_Quit();
        host.sdlStarted = false;
    }
}

bool PumpEvents(const EventHandler& handler) {
    bool keepRunning = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) keepRunning = false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) keepRunning = false;
        if (handler) handler(event);
    }
    return keepRunning;
}

double NowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SleepSeconds(double seconds) {
    if (!(seconds > 0.0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::filesystem::path BasePath() {
    if (char* base = SDL_GetBasePath(); base != nullptr) {
        std::filesystem::path folder = FolderFromUtf8(base);
        SDL_free(base);
        return folder;
    }
    // CurrentPathFallback: throws the file-system error for "current_path()" when even that fails.
    return std::filesystem::current_path();
}

Result<std::filesystem::path> UserDataDirectory() {
    char* pref = SDL_GetPrefPath("OV-Kilnbridge", "Ostrevane");
    if (pref == nullptr) return MakeError("User data directory is unavailable: " + SdlErrorText());
    std::filesystem::path folder = FolderFromUtf8(pref);
    SDL_free(pref);
    return folder;
}

std::optional<std::filesystem::path> FindNearPath(const std::filesystem::path& start,
                                                  const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute()) return std::nullopt;
    std::filesystem::path folder = start;
    while (!folder.empty()) {
        std::filesystem::path candidate = folder / relative;
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return candidate;
        std::filesystem::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = std::move(parent);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindNearBasePath(const std::filesystem::path& relative) {
    return FindNearPath(BasePath(), relative);
}

void ShowErrorMessageBox(const std::string& title, const std::string& text, SDL_Window* parent) {
    // Standard error has it whatever the display, for a terminal or a log.
    PrintMessageBox(title, text);
    if (EnvironmentFlag("OV_NO_MESSAGE_BOX") || !HasDisplay()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent);
}

bool AskYesNoMessageBox(const std::string& title, const std::string& text) {
    if (EnvironmentFlag("OV_NO_MESSAGE_BOX") || !HasDisplay()) {
        PrintMessageBox(title, text);
        return false;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, nullptr, title.c_str(), text.c_str(), 2, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        PrintMessageBox(title, text);
        return false;
    }
    return pressed == 1;
}

}  // namespace OV::Core
