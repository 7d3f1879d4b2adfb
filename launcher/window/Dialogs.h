#pragma once
// The launcher's message boxes and path pickers (GTK dialogs), usable with or without
// the launcher window; without a display a message goes to standard error.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace OV::Launcher {

enum class MessageKind { Error, Info, Warning };
enum class MessageButtons { Ok, YesNo };

inline constexpr const char* kMessageCaption = "Ostrevane Native";

// owner is the GtkWindow* to centre on, or null. True for OK or Yes.
bool ShowMessageBox(void* owner, MessageKind kind, MessageButtons buttons, const std::string& title,
                    const std::string& text);
// Error icon, caption "Ostrevane Native".
void ShowLauncherError(void* owner, const std::string& text);

// A file (filter patterns separated by ";", matched without regard to case) or a folder.
// Empty when cancelled; the errors are raised as std::runtime_error.
std::optional<std::filesystem::path> ChoosePathWithDialog(void* owner, bool folder, const std::string& pattern);

// Tests answer the dialogs themselves through the launcher's seams.
using MessageBoxHandler = std::function<bool(MessageKind, MessageButtons, const std::string& title, const std::string& text)>;
using PathChooser = std::function<std::optional<std::filesystem::path>(bool folder, const std::string& pattern)>;

// Starts GTK once if a display is there; false without one.
bool EnsureGtk();

}  // namespace OV::Launcher
