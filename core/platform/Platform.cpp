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

Status CreateHostWindow(HostWindow& host, const HostWindowSettings& settings) {
    const Uint32 subsystems =
        settings.withDevices ? (SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) : SDL_INIT_VIDEO;
    if (SDL_Init(subsystems) != 0) return MakeError("SDL_Init failed: " + SdlErrorText());
    host.sdlStarted = true;

    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    host.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   settings.width, settings.height, flags);
    if (host.window == nullptr) return MakeError("SDL_CreateWindow failed: " + SdlErrorText());

    LogFormat(LogLevel::Info, "platform", "SDL {}.{}.{} window {}x{}", SDL_MAJOR_VERSION, SDL_MINOR_VERSION,
              SDL_PATCHLEVEL, settings.width, settings.height);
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
