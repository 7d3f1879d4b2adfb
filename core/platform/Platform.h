#pragma once
// The host's thin layer over SDL: the one game window, the event queue, the
// high-resolution clock, the program's own folder and the per-user data folder,
// and error message boxes. SDL's headers stay inside core/platform; callers that
// look into an event include SDL themselves.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace OV::Core {

struct HostWindowSettings {
    std::string title;
    int32_t width = 0;
    int32_t height = 0;
    bool resizable = false;
    // Starts SDL's audio and gamepad subsystems together with video.
    bool withDevices = false;
};

// Owns the SDL window and remembers whether this record started SDL.
struct HostWindow {
    SDL_Window* window = nullptr;
    bool sdlStarted = false;
};

using EventHandler = std::function<void(SDL_Event&)>;

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The window size for an area of the screen: the requested size where it fits, else the
// largest size of the requested shape that does (an area without size keeps the request).
WindowSize FitWindowSize(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight);

// Starts SDL and opens the window, no larger than the usable area of the first display
// (with the window's frame) allows. A failed window creation leaves SDL started,
// so that DestroyHostWindow still shuts it down.
Status CreateHostWindow(HostWindow& host, const HostWindowSettings& settings);

// Starts the audio subsystem, and the gamepad subsystem when asked, after the window exists.
Status InitSdlSubsystems(HostWindow& host, bool withGamepad);

// Destroys the window and shuts SDL down if this record started it; harmless twice.
void DestroyHostWindow(HostWindow& host);

// Drains the event queue, handing each event to the handler (which may be empty).
// False when a quit or window-close request was among the events.
bool PumpEvents(const EventHandler& handler);

// Seconds on the high-resolution clock since an arbitrary origin.
double NowSeconds();

// Blocks the calling thread for about that many seconds (nothing for none or less).
void SleepSeconds(double seconds);

// The running executable's folder; the current folder when SDL cannot tell.
std::filesystem::path BasePath();

// The per-user data folder ("OV-Kilnbridge"/"Ostrevane").
Result<std::filesystem::path> UserDataDirectory();

// The first folder, from the program's own folder up through its parents, in which
// the relative path names an existing file or folder, joined with that path.
std::optional<std::filesystem::path> FindNearBasePath(const std::filesystem::path& relative);

// The same search from an explicit starting folder.
std::optional<std::filesystem::path> FindNearPath(const std::filesystem::path& start,
                                                  const std::filesystem::path& relative);

// "title: text" on standard error, then an error message box (optionally over a parent
// window) unless there is no display or OV_NO_MESSAGE_BOX=1 is in the environment.
void ShowErrorMessageBox(const std::string& title, const std::string& text, SDL_Window* parent = nullptr);

// A warning question with Yes and No buttons, without owner window; true for Yes.
// Without a display, or with OV_NO_MESSAGE_BOX=1, the question goes to standard error
// and the answer is No.
bool AskYesNoMessageBox(const std::string& title, const std::string& text);

}  // namespace OV::Core
