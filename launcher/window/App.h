#pragma once
// The launcher window: the form of paths, buttons and status texts, its jobs on
// worker threads, and its commands. Everything here runs on the thread that calls Run.

#include "launcher/Settings.h"
#include "launcher/window/JobModel.h"
#include "launcher/window/JobServices.h"
#include "launcher/window/Layout.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace OV::Launcher {

// A view of the running window for tests; used on the window thread only.
class AppProbe {
public:
    virtual ~AppProbe() = default;
    virtual const FormState& State() const = 0;
    virtual const FormLayout& CurrentLayout() const = 0;
    virtual int32_t Dpi() const = 0;
    virtual std::string ControlText(int32_t id) const = 0;
    virtual void SetControlText(int32_t id, std::string_view text) = 0;
    virtual bool ControlEnabled(int32_t id) const = 0;
    virtual bool ControlHasFocus(int32_t id) const = 0;
    virtual void Click(int32_t id) = 0;
    virtual void Focus(int32_t id) = 0;
    // Asks the window to close as its close button does; false when it refused.
    virtual bool RequestClose() = 0;
    virtual void* Window() const = 0;  // the GtkWindow
    // Where GTK placed a control (window pixels), and the text a static shows, which is
    // its text cut to what fits in its box.
    virtual PixelRect ControlAllocation(int32_t id) const = 0;
    virtual std::string ShownText(int32_t id) const = 0;
    // The scroll bar's allocation; empty while it is hidden.
    virtual PixelRect ScrollbarAllocation() const = 0;
};

struct AppHooks {
    std::function<void(AppProbe&)> onReady;  // once, after the window is shown
    std::function<void(AppProbe&, const WindowRecord&)> afterRecord;
};

inline constexpr const char* kWindowTitle = "Ostrevane Native - Launcher";
inline constexpr const char* kInstallScriptName = "ov-install-ffmpeg.sh";
inline constexpr const char* kFfmpegDownloadPage = "https://ffmpeg.org/download.html#build-linux";

class App {
public:
    // Builds the window, runs it until it closes and returns 0. Failures are raised as
    // std::runtime_error with a text for the player.
    static int Run(const Settings& settings, const std::filesystem::path& gameFolder,
                   const std::filesystem::path& stateFolder);
    static int Run(const Settings& settings, const std::filesystem::path& gameFolder,
                   const std::filesystem::path& stateFolder, std::shared_ptr<const JobServices> services,
                   const AppHooks& hooks);
};

}  // namespace OV::Launcher
