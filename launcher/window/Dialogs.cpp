/*
 * Shows GTK message boxes and path pickers, and blocks the caller until the user answers.
 * ShowMessageBox and ChoosePathWithDialog first look for a handler in g_LauncherSeams; when one is
 * set, its answer is returned and GTK is not touched. Otherwise ShowMessageBox starts GTK itself
 * through EnsureGtk and has a text fallback. ChoosePathWithDialog makes no such call, so GTK must
 * already be running when it is reached.
 */
#include "launcher/window/Dialogs.h"

#include "launcher/LauncherSeams.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace OV::Launcher {

namespace {

// "*.cue" becomes "*.[cC][uU][eE]", so that the filter ignores case as the patterns mean.
std::string CaseFreePattern(std::string_view pattern) {
    std::string out;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only ASCII letters become bracket sets. Digits, "*", "." and the bytes of UTF-8
        // characters pass through unchanged.
        if (g_ascii_isalpha(u)) {
            out += '[';
            out += static_cast<char>(g_ascii_tolower(u));
            out += static_cast<char>(g_ascii_toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool EnsureGtk() {
    // The function-local static runs gtk_init_check on the first call only. Later calls repeat
    // that answer, even if a display has appeared since.
    static const bool started = gtk_init_check(nullptr, nullptr);
    return started;
}

bool ShowMessageBox(void* owner, MessageKind kind, MessageButtons buttons, const std::string& title,
                    const std::string& text) {
    if (g_LauncherSeams.messageBox) return g_LauncherSeams.messageBox(kind, buttons, title, text);
    if (!EnsureGtk()) {
        // Nobody can answer here, so the result is false and a Yes/No question counts as No.
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        return false;
    }
    const GtkMessageType type = kind == MessageKind::Error   ? GTK_MESSAGE_ERROR
                                : kind == MessageKind::Info ? GTK_MESSAGE_INFO
                                                            : GTK_MESSAGE_WARNING;
    // The text goes in as an argument of "%s" because this parameter is a printf format; a "%" in
    // a path or error would otherwise be read as a conversion.
    GtkWidget* dialog = gtk_message_dialog_new(static_cast<GtkWindow*>(owner),
                                               static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, buttons == MessageButtons::YesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK,
                                               "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the box through the window frame gives another response and so counts as No, even
    // for a box with only an OK button.
    return response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
}

void ShowLauncherError(void* owner, const std::string& text) {
    ShowMessageBox(owner, MessageKind::Error, MessageButtons::Ok, kMessageCaption, text);
}

std::optional<std::filesystem::path> ChoosePathWithDialog(void* owner, bool folder, const std::string& pattern) {
    if (g_LauncherSeams.pathChooser) return g_LauncherSeams.pathChooser(folder, pattern);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(folder ? "Select Folder" : "Open", static_cast<GtkWindow*>(owner),
                                    folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
                                    folder ? "_Select" : "_Open", "_Cancel");
    if (!dialog) throw std::runtime_error("Cannot open the file picker.");
    // The native chooser is not a widget, and the caller owns its reference. The unique_ptr
    // releases it on every way out, including the throws below.
    std::unique_ptr<GtkFileChooserNative, decltype(&g_object_unref)> owned(dialog, g_object_unref);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!folder) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, pattern.c_str());
        std::string_view rest = pattern;
        // Splits at ";". For "*.cue;*.chd" the first pass finds end = 5, adds "*.cue" and leaves
        // "*.chd"; the second finds no ";", takes the remainder and ends the loop. Empty pieces,
        // as in "a;;b", are skipped.
        while (!rest.empty()) {
            const size_t end = rest.find(';');
            const std::string_view one = rest.substr(0, end);
            if (!one.empty()) gtk_file_filter_add_pattern(filter, CaseFreePattern(one).c_str());
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
    }
    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog));
    if (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT) return std::nullopt;
    if (response != GTK_RESPONSE_ACCEPT) throw std::runtime_error("The file picker failed.");
    // GTK hands over an allocated string; the path copies it, so it can be freed before returning.
    gchar* chosen = gtk_file_chooser_get_filename(chooser);
    if (!chosen) throw std::runtime_error("Cannot read the selected path.");
    std::filesystem::path path(chosen);
    g_free(chosen);
    return path;
}

}  // namespace OV::Launcher
