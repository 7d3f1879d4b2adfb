// The launcher window under a virtual X server: its look at known points, a
// verification job on a fixture disc, closing only while no job runs, status texts inside
// their panels at two DPIs, and the scroll bar of a short window.

#include "../LauncherFixtures.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Verify.h"
#include "launcher/window/App.h"
#include "launcher/window/Dialogs.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <mutex>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Launcher {
namespace {

// Starts Xvfb on a free display for the window tests when no display is set.
class XvfbServer {
public:
    void Start() {
        if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) return;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "2560x1600x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // The server ends with the test program, and does not hold its output open.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            close(fds[0]);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string display;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
        close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not report its display";
        setenv("DISPLAY", (":" + display).c_str(), 1);
    }
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        unsetenv("DISPLAY");
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

class WindowIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server().Start(); }
    static void TearDownTestSuite() { server().Stop(); }
    static XvfbServer& server() {
        static XvfbServer instance;
        return instance;
    }
};

struct Pixel {
    int r, g, b;
};

// Renders the window through GTK into an image and reads pixels from it.
class Snapshot {
public:
    explicit Snapshot(GtkWidget* window) {
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface_);
        gtk_widget_draw(window, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Snapshot() { cairo_surface_destroy(surface_); }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    Pixel At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return {-1, -1, -1};
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const uint32_t value = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_) + x * 4);
        return {int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)};
    }
    void Save(const std::string& name) const {
        if (const char* folder = std::getenv("OV_WINDOW_SCREENSHOTS"))
            cairo_surface_write_to_png(surface_, (std::filesystem::path(folder) / name).c_str());
    }

private:
    cairo_surface_t* surface_;
};

::testing::AssertionResult Near(Pixel pixel, Rgb colour) {
    if (std::abs(pixel.r - colour.r) <= 2 && std::abs(pixel.g - colour.g) <= 2 && std::abs(pixel.b - colour.b) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << pixel.r << "," << pixel.g << "," << pixel.b << " is not "
                                         << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
}

// Lets GTK run a few frames, so that moved controls are allocated where they were put.
void Settle() {
    for (int frame = 0; frame < 10; ++frame) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        g_usleep(20000);
    }
}

struct Messages {
    std::vector<std::string> texts;
    Messages() {
        g_LauncherSeams.messageBox = [this](MessageKind, MessageButtons, const std::string&, const std::string& text) {
            texts.push_back(text);
            return false;
        };
    }
    ~Messages() { g_LauncherSeams.messageBox = {}; }
};

std::shared_ptr<JobServices> QuietServices() {
    auto services = std::make_shared<JobServices>(DefaultJobServices());
    services->fetchLatestRelease = []() -> Core::Result<ReleaseOffer> { return Core::MakeError("offline"); };
    services->runProcess = [](const std::vector<std::string>&, const std::filesystem::path&) -> Core::Result<int32_t> {
        return 0;
    };
    return services;
}

// Fails the test and ends the loop if the window has not closed in time (a hang guard,
// not a timing check).
guint Guard(AppProbe*& probe, std::function<void()> release = {}) {
    struct Data {
        AppProbe** probe;
        std::function<void()> release;
    };
    return g_timeout_add_seconds(
        60,
        +[](gpointer raw) -> gboolean {
            auto* data = static_cast<Data*>(raw);
            ADD_FAILURE() << "the launcher window did not finish";
            if (data->release) data->release();
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        new Data{&probe, std::move(release)});
}

TEST_F(WindowIntegration, VerifiesAFixtureDiscAndPaintsThePanels) {
    OV::Test::TempDir dir;
    std::string bytes(2352 * 16, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    OV::Test::WriteFile(dir / "disc.bin", bytes);
    const Core::Result<std::string> sha = HashFileSha256(dir / "disc.bin", {});
    ASSERT_TRUE(sha.Ok());
    g_LauncherSeams.supportedDump = SupportedDump{bytes.size(), sha.Value(), std::string(40, 'A')};

    Messages messages;
    Settings settings{dir / "disc.bin", dir / "saves", {}};
    std::vector<std::string> seen;
    bool finished = false;
    AppProbe* probe = nullptr;
    AppHooks hooks;
    hooks.onReady = [&](AppProbe& app) {
        probe = &app;
        gtk_window_resize(GTK_WINDOW(app.Window()), 940, 710);
    };
    hooks.afterRecord = [&](AppProbe& app, const WindowRecord& record) {
        if (const auto* progress = std::get_if<JobProgress>(&record)) {
            seen.push_back(progress->text);
            EXPECT_FALSE(app.ControlEnabled(kVerifyDisc));
            EXPECT_FALSE(app.ControlEnabled(kPlay));
            EXPECT_TRUE(app.ControlEnabled(kSetupLog));
        }
        if (!std::holds_alternative<JobResult>(record)) return;
        finished = true;
        Settle();
        EXPECT_EQ(app.State().busyJob, Job::None);
        EXPECT_TRUE(app.State().discVerified);
        EXPECT_EQ(app.ControlText(kDiscStatus), "USA disc verified - SHA-256 matches");
        EXPECT_EQ(app.ControlText(kStatusHeading), "Ready to play");
        EXPECT_TRUE(app.ControlEnabled(kPlay));

        Snapshot shot(GTK_WIDGET(app.Window()));
        shot.Save("verified.png");
        const FormLayout& layout = app.CurrentLayout();
        const int dpi = app.Dpi();
        auto at = [&](int x, int y) { return shot.At(Scale(x, dpi), Scale(y - layout.scroll, dpi)); };
        EXPECT_TRUE(Near(at(10, 300), Colour::kBackground));                      // left margin
        EXPECT_TRUE(Near(at(30, 100 + 80), Colour::kPanel));                      // disc panel
        EXPECT_TRUE(Near(at(30, 330), Colour::kPanel));                           // save panel
        EXPECT_TRUE(Near(at(30, 500), Colour::kPanel));                           // media panel
        EXPECT_TRUE(Near(at(30, layout.height - 60), Colour::kPanel));            // status panel
        EXPECT_TRUE(Near(at(24 + 200, 96), Colour::kBorder));                     // panel outline
        EXPECT_TRUE(Near(at(60, 340 + 20), Colour::kField));                      // saves field
        EXPECT_TRUE(Near(at(100, 240), Colour::kAccent));                         // full progress bar
        EXPECT_TRUE(Near(at(layout.width - 215, layout.height - 85), Colour::kAccent));  // Play face
        EXPECT_TRUE(app.RequestClose());
    };
    const guint guard = Guard(probe);
    EXPECT_EQ(App::Run(settings, dir.Path(), dir.Path(), QuietServices(), hooks), 0);
    g_source_remove(guard);
    EXPECT_TRUE(finished);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), kVerifyProgressText);
    EXPECT_TRUE(messages.texts.empty());
    ResetLauncherSeams();
}

TEST_F(WindowIntegration, RefusesToCloseWhileAJobRuns) {
    OV::Test::TempDir dir;
    OV::Test::WriteFile(dir / "disc.bin", "x");
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    auto services = QuietServices();
    services->verifyDisc = [&](const std::filesystem::path&, const JobServices::PercentProgress& progress) -> Core::Status {
        progress(1);
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return release; });
        return Core::MakeError("Unsupported or modified disc: checksum mismatch.");
    };
    auto letGo = [&] {
        std::lock_guard lock(mutex);
        release = true;
        wake.notify_all();
    };

    Messages messages;
    AppProbe* probe = nullptr;
    bool refused = false, closed = false;
    AppHooks hooks;
    hooks.onReady = [&](AppProbe& app) { probe = &app; };
    hooks.afterRecord = [&](AppProbe& app, const WindowRecord& record) {
        if (std::holds_alternative<JobProgress>(record) && !refused) {
            refused = !app.RequestClose();
            EXPECT_EQ(app.State().busyJob, Job::Verify);
            letGo();
        }
        if (std::holds_alternative<JobResult>(record)) {
            EXPECT_EQ(app.ControlText(kDiscStatus), "Disc verification failed");
            EXPECT_EQ(app.ControlText(kDiscDetails), "View error");
            closed = app.RequestClose();
        }
    };
    const guint guard = Guard(probe, letGo);
    EXPECT_EQ(App::Run({dir / "disc.bin", {}, {}}, dir.Path(), dir.Path(), services, hooks), 0);
    g_source_remove(guard);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(closed);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kCloseRefusal);
}

// Whether a control's allocation lies inside a painted panel (logical top and bottom).
::testing::AssertionResult InsidePanel(AppProbe& app, int32_t id, int32_t top, int32_t bottom) {
    const FormLayout& layout = app.CurrentLayout();
    const PixelRect panel = ToPixels({24, top, layout.width - 24, bottom}, app.Dpi(), layout.scroll);
    const PixelRect control = app.ControlAllocation(id);
    if (control.width > 0 && control.height > 0 && control.x >= panel.x && control.y >= panel.y &&
        control.x + control.width <= panel.x + panel.width && control.y + control.height <= panel.y + panel.height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "control " << id << " at " << control.x << "," << control.y << " "
                                         << control.width << "x" << control.height << " is outside its panel at "
                                         << panel.x << "," << panel.y << " " << panel.width << "x" << panel.height;
}

// Long, many-line status texts (a setup failure after a verified disc, a checksum
// mismatch with both digests) stay inside their panels at 96 and 192 DPI: what does not
// fit is cut with an ellipsis, and the whole text stays in the details box.
TEST_F(WindowIntegration, StatusTextsStayInsideTheirPanels) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    const std::string sha(64, 'C');
    g_LauncherSeams.supportedDump = SupportedDump{2352 * 16, sha, std::string(40, 'A')};
    const std::string mismatch = FormatChecksumMismatch(std::string(64, 'D'));
    OV::Test::TempDir dir;
    OV::Test::WriteFile(dir / "disc.bin", "x");
    const std::filesystem::path saves = dir / "a folder whose name is long enough to need more than one line" / "saves";
    const std::string setupFailure = "The save folder is not writable: " + saves.string() +
                                     "\nChoose a folder you can write to, or fix its permissions, then press Play again.";
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024, nullptr);
        auto services = QuietServices();
        int verifications = 0;
        services->verifyDisc = [&](const std::filesystem::path&, const JobServices::PercentProgress&) -> Core::Status {
            if (++verifications == 1) return {};
            return Core::MakeError(mismatch);
        };
        services->prepare = [&](const Settings&, const std::filesystem::path&, const std::filesystem::path&,
                                const JobServices::StageProgress& progress,
                                PrepareStep* step) -> Core::Result<std::filesystem::path> {
            progress({1, "Disc verified. Checking prepared assets...", -1});
            *step = PrepareStep::SaveFolder;
            return Core::MakeError(setupFailure);
        };
        Messages messages;
        AppProbe* probe = nullptr;
        int results = 0;
        auto inside = [&](AppProbe& app) {
            const int32_t H = app.CurrentLayout().height;
            EXPECT_TRUE(InsidePanel(app, kDiscStatus, 96, 274));
            EXPECT_TRUE(InsidePanel(app, kFfmpegStatus, 392, 536));
            EXPECT_TRUE(InsidePanel(app, kStatusHeading, H - 110, H - 20));
            EXPECT_TRUE(InsidePanel(app, kStatusDetail, H - 110, H - 20));
        };
        AppHooks hooks;
        hooks.onReady = [&](AppProbe& app) {
            probe = &app;
            gtk_window_resize(GTK_WINDOW(app.Window()), Scale(940, dpi), Scale(710, dpi));
        };
        hooks.afterRecord = [&](AppProbe& app, const WindowRecord& record) {
            if (!std::holds_alternative<JobResult>(record)) return;
            ++results;
            Settle();
            EXPECT_EQ(app.Dpi(), dpi);
            if (results == 1) {
                inside(app);
                app.Click(kPlay);
                return;
            }
            if (results == 2) {
                // The setup failure keeps the disc verified and names its step.
                EXPECT_EQ(app.ControlText(kDiscStatus), "USA disc verified - setup needs attention");
                EXPECT_EQ(app.ControlText(kStatusHeading), "Setup failed: save folder");
                EXPECT_EQ(app.ControlText(kStatusDetail), setupFailure);
                EXPECT_TRUE(app.ControlEnabled(kPlay));
                inside(app);
                Snapshot(GTK_WIDGET(app.Window())).Save(fmt::format("status-setup-{}.png", dpi));
                app.Click(kVerifyDisc);
                return;
            }
            EXPECT_EQ(app.ControlText(kStatusHeading), "Unsupported disc selection");
            EXPECT_EQ(app.ControlText(kStatusDetail), mismatch);
            const std::string shown = app.ShownText(kStatusDetail);
            EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
            EXPECT_TRUE(mismatch.starts_with(shown.substr(0, shown.size() - 3))) << shown;
            EXPECT_FALSE(app.ControlEnabled(kPlay));
            inside(app);
            Snapshot(GTK_WIDGET(app.Window())).Save(fmt::format("status-mismatch-{}.png", dpi));
            EXPECT_TRUE(app.RequestClose());
        };
        const guint guard = Guard(probe);
        EXPECT_EQ(App::Run({dir / "disc.bin", saves, {}}, dir.Path(), dir.Path(), services, hooks), 0);
        g_source_remove(guard);
        EXPECT_EQ(results, 3);
        EXPECT_TRUE(messages.texts.empty()) << (messages.texts.empty() ? "" : messages.texts[0]);
    }
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", 96 * 1024, nullptr);
    ResetLauncherSeams();
}

// GTK's warnings while a GtkWarnings lives (a widget allocated during its parent's
// allocation, say). The program's one log writer records them, then writes as usual.
std::vector<std::string>* g_GtkWarnings = nullptr;

GLogWriterOutput RecordingWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (g_GtkWarnings && (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            const std::string value = fields[i].length < 0 ? static_cast<const char*>(fields[i].value)
                                                           : std::string(static_cast<const char*>(fields[i].value),
                                                                         static_cast<size_t>(fields[i].length));
            if (key == "GLIB_DOMAIN") domain = value;
            if (key == "MESSAGE") message = value;
        }
        if (domain == "Gtk") g_GtkWarnings->push_back(message);
    }
    return g_log_writer_default(level, fields, count, data);
}

struct GtkWarnings {
    std::vector<std::string> texts;
    GtkWarnings() {
        static const bool installed = [] {
            g_log_set_writer_func(RecordingWriter, nullptr, nullptr);
            return true;
        }();
        (void)installed;
        g_GtkWarnings = &texts;
    }
    ~GtkWarnings() { g_GtkWarnings = nullptr; }
};

// A window shorter than the form scrolls; the keyboard focus brings a control into view.
TEST_F(WindowIntegration, ShortWindowScrollsToTheFocusedControl) {
    OV::Test::TempDir dir;
    GtkWarnings warnings;
    Messages messages;
    AppProbe* probe = nullptr;
    AppHooks hooks;
    hooks.onReady = [&](AppProbe& app) {
        probe = &app;
        // Between a window that fits the form and a shorter one a few times: the scroll bar
        // appears and goes each time without an allocation out of turn.
        for (int turn = 0; turn < 3; ++turn) {
            gtk_window_resize(GTK_WINDOW(app.Window()), 900, 720);
            Settle();
            EXPECT_EQ(app.ScrollbarAllocation().width, 0) << turn;
            gtk_window_resize(GTK_WINDOW(app.Window()), 900, 450);
            Settle();
        }
        const FormLayout& layout = app.CurrentLayout();
        EXPECT_EQ(layout.visible, 450 * 96 / app.Dpi());
        EXPECT_TRUE(layout.Scrollable());
        EXPECT_EQ(layout.scroll, 0);
        // The scroll bar shows after the resize itself, at the window's right edge, in the
        // form's colours: a field-coloured trough under a border-coloured slider at the top.
        const PixelRect bar = app.ScrollbarAllocation();
        ASSERT_GT(bar.width, 0);
        ASSERT_GT(bar.height, Scale(400, app.Dpi()));
        {
            Snapshot first(GTK_WIDGET(app.Window()));
            EXPECT_EQ(bar.x + bar.width, first.Width());
            EXPECT_TRUE(Near(first.At(bar.x + bar.width / 2, bar.y + bar.height - 4), Colour::kField));
            EXPECT_TRUE(Near(first.At(bar.x + bar.width / 2, bar.y + Scale(20, app.Dpi())), Colour::kBorder));
        }
        app.Focus(kFfmpegField);
        Settle();
        EXPECT_TRUE(app.ControlHasFocus(kFfmpegField));
        EXPECT_EQ(app.CurrentLayout().scroll, 469 - layout.visible + 8);
        EXPECT_FALSE(app.ControlEnabled(kPlay));  // nothing verified yet

        Snapshot shot(GTK_WIDGET(app.Window()));
        shot.Save("scrolled.png");
        const int dpi = app.Dpi();
        const int scroll = app.CurrentLayout().scroll;
        const int W = app.CurrentLayout().width;
        EXPECT_TRUE(Near(shot.At(Scale(30, dpi), Scale(400 - scroll, dpi)), Colour::kPanel));  // media panel
        EXPECT_TRUE(Near(shot.At(Scale(10, dpi), Scale(300 - scroll, dpi)), Colour::kBackground));
        (void)W;
        EXPECT_TRUE(Near(shot.At(Scale(200, dpi), Scale(443 - 5 - scroll, dpi)), Colour::kAccent));  // focused box outline
        EXPECT_TRUE(app.RequestClose());
    };
    const guint guard = Guard(probe);
    EXPECT_EQ(App::Run({}, dir.Path(), dir.Path(), QuietServices(), hooks), 0);
    g_source_remove(guard);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(warnings.texts.empty()) << warnings.texts.front();
}

// Verify, then Play with the real preparation: stand-ins for OV.Extract, FFmpeg and
// OV.Desktop; the game gets its command line and the window ends ready again.
TEST_F(WindowIntegration, VerifyThenPlayWithStandInPrograms) {
    OV::Test::TempDir dir;
    const std::string bin = OV::Test::MakeLauncherDiscBin(40);
    OV::Test::WriteFile(dir / "disc.bin", bin);
    OV::Test::AcceptAsSupportedDump(bin);
    OV::Test::WriteExtraction(dir / "disc.bin", dir / "template", false);
    OV::Test::WriteFakeExtract(dir / "game" / "OV.Extract", dir / "template");
    OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
    OV::Test::WriteScript(dir / "game" / "OV.Desktop", "echo \"$@\" > \"$(cd \"${0%/*}\" && pwd)/game.args\"\n");
    std::filesystem::create_directories(dir / "state");

    auto services = std::make_shared<JobServices>(DefaultJobServices());
    services->fetchLatestRelease = []() -> Core::Result<ReleaseOffer> { return Core::MakeError("offline"); };
    Messages messages;
    AppProbe* probe = nullptr;
    std::vector<std::string> headings;
    int done = 0;
    AppHooks hooks;
    hooks.onReady = [&](AppProbe& app) { probe = &app; };
    hooks.afterRecord = [&](AppProbe& app, const WindowRecord& record) {
        if (std::holds_alternative<JobProgress>(record) && app.State().busyJob == Job::Play)
            headings.push_back(app.ControlText(kStatusHeading));
        if (!std::holds_alternative<JobResult>(record)) return;
        ++done;
        if (done == 1) {
            EXPECT_EQ(app.ControlText(kStatusHeading), "Ready to play");
            EXPECT_TRUE(app.ControlEnabled(kPlay));
            app.Click(kPlay);
            EXPECT_EQ(app.State().busyJob, Job::Play);
            EXPECT_FALSE(app.ControlEnabled(kPlay));
            return;
        }
        EXPECT_EQ(app.State().jobMessage, "");
        EXPECT_EQ(app.ControlText(kStatusHeading), "Ready for another session");
        EXPECT_TRUE(app.RequestClose());
    };
    const guint guard = Guard(probe);
    const Settings settings{dir / "disc.bin", dir / "saves", dir / "ffmpeg"};
    EXPECT_EQ(App::Run(settings, dir / "game", dir / "state", services, hooks), 0);
    g_source_remove(guard);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(messages.texts.empty()) << (messages.texts.empty() ? "" : messages.texts[0]);
    ASSERT_FALSE(headings.empty());
    EXPECT_EQ(headings.back(), "Game session");
    EXPECT_NE(std::find(headings.begin(), headings.end(), "Preparing your game"), headings.end());
    ASSERT_TRUE(std::filesystem::exists(dir / "game" / "game.args"));
    EXPECT_EQ(OV::Test::ReadFile(dir / "game" / "game.args"),
              "--data " + (dir / "state" / "assets").string() + " --save-dir " + (dir / "saves").string() + "\n");
    const Core::Result<Settings> saved = LoadSettings(dir / "state");  // Play saves the chosen paths
    ASSERT_TRUE(saved.Ok());
    EXPECT_EQ(saved->cue, dir / "disc.bin");
    ResetLauncherSeams();
}

}  // namespace
}  // namespace OV::Launcher
