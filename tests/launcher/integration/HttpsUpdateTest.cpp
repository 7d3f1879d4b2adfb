// The update's network side against a scripted HTTPS server on 127.0.0.1: the release
// query, the package download, a whole install, and an install killed at every move.

#include "core/Process.h"
#include "launcher/Http.h"
#include "launcher/LatestRelease.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Release.h"
#include "launcher/UpdateApply.h"
#include "launcher/UpdateInstall.h"
#include "launcher/UpdatePackage.h"

#include "launcher/CloseFault.h"
#include "launcher/UpdateTestPackage.h"
#include "launcher/integration/LoopbackServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace OV::Launcher;
using namespace OV::Test;
using nlohmann::json;
namespace fs = std::filesystem;

// ---- Renames of the code under test can be made to end the process, as a crash would.
namespace {
int gRenames = 0;
int gKillBeforeRename = 0;  // 0: never
int gKillAfterRename = 0;
}  // namespace

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat2"));
    const int number = ++gRenames;
    if (number == gKillBeforeRename) ::raise(SIGKILL);
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (number == gKillAfterRename) ::raise(SIGKILL);
    return result;
}

namespace {

bool IsNetworkError(const std::string& text) {
    const std::string head = "Cannot reach GitHub (", tail = "). Check your connection.";
    return text.size() > head.size() + tail.size() && text.rfind(head, 0) == 0 &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One plain-HTTP request on 127.0.0.1; the whole answer.
std::string PlainGet(uint16_t port, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(got));
        }
    }
    if (fd >= 0) ::close(fd);
    return answer;
}

class Network : public testing::Test {
protected:
    static LoopbackServer& Server() {
        static LoopbackServer server;
        return server;
    }

    void SetUp() override {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
        Use("good");
        Repository(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        ResetLauncherSeams();
    }

    void Use(const std::string& listener) {
        g_LauncherSeams.httpEndpoint = HttpEndpoint{Server().Port(listener), Server().Authority()};
    }
    // Each test asks about a repository of its own, so their scripted answers never meet.
    void Repository(std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        g_LauncherSeams.releaseService = ReleaseService{"127.0.0.1", "127.0.0.1", "owner/" + name};
    }

    static json Description(const std::string& tag, json assets = json::array()) {
        return {{"tag_name", tag}, {"html_url", ReleasePagePrefix() + "tag/" + tag}, {"assets", std::move(assets)}};
    }
    static json PackageAsset(const std::string& tag, const std::string& package) {
        return {{"name", PackageName(tag)},
                {"state", "uploaded"},
                {"browser_download_url", PackageAddress(tag)},
                {"size", package.size()},
                {"digest", "sha256:" + Sha256Hex(package)}};
    }
    static LatestRelease Release(const std::string& tag, const std::string& package) {
        std::string digest = Sha256Hex(package);
        std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
        return {tag, ReleasePagePrefix() + "tag/" + tag, PackageAddress(tag), package.size(), digest};
    }
    static std::string DownloadPath(const std::string& tag) {
        return PackageAddress(tag).substr(ReleaseSitePrefix().size());
    }
};

// ---- Latest-release query

using ReleaseQuery = Network;

TEST_F(ReleaseQuery, ValidDescription) {
    const std::string package = "package bytes";
    Server().Route(ReleaseQueryPath(), {{"body", Description("v1.2.0", {PackageAsset("v1.2.0", package)}).dump()}});
    auto release = FetchLatestRelease();
    ASSERT_TRUE(release) << release.ErrorText();
    EXPECT_EQ(release->tag, "v1.2.0");
    EXPECT_TRUE(release->Installable());
    EXPECT_EQ(release->bytes, package.size());

    const json request = Server().Requests().back();
    EXPECT_EQ(request["path"], ReleaseQueryPath());
    EXPECT_EQ(request["headers"]["accept"], "application/vnd.github+json");
    EXPECT_EQ(request["headers"]["user-agent"], kUserAgent);
}

TEST_F(ReleaseQuery, StatusCodes) {
    const struct {
        int status;
        std::string error;
    } cases[] = {
        {403, "GitHub is limiting requests. Try again later."},
        {429, "GitHub is limiting requests. Try again later."},
        {404, "GitHub lists no published release yet."},
        {500, "GitHub returned status 500."},
        {204, "GitHub returned status 204."},
    };
    for (const auto& c : cases) {
        Repository("status-" + std::to_string(c.status));
        Server().Route(ReleaseQueryPath(), {{"status", c.status}, {"body", Description("v9").dump()}});
        EXPECT_EQ(FetchLatestRelease().ErrorText(), c.error) << c.status;
    }
}

TEST_F(ReleaseQuery, DescriptionOfAtMostFourMebibytes) {
    // A valid description padded with blanks to an exact size.
    auto padded = [](size_t size) {
        std::string text = Description("v1.0").dump();
        text.resize(size, ' ');
        return text;
    };
    Server().RouteBytes(ReleaseQueryPath(), padded(4194304));
    auto exact = FetchLatestRelease();
    EXPECT_TRUE(exact) << exact.ErrorText();

    Server().RouteBytes(ReleaseQueryPath(), padded(4194305));
    EXPECT_EQ(FetchLatestRelease().ErrorText(), "GitHub's response was unexpectedly large.");
    // No announced length: the cap holds while the answer streams in.
    Server().RouteBytes(ReleaseQueryPath(), padded(6 << 20), {{"mode", "close-delimited"}});
    EXPECT_EQ(FetchLatestRelease().ErrorText(), "GitHub's response was unexpectedly large.");
}

TEST_F(ReleaseQuery, BrokenTransfers) {
    const std::string body = Description("v1.0").dump();
    Server().Route(ReleaseQueryPath(), {{"body", body}, {"mode", "early-close"}, {"announce", body.size() + 100}});
    const std::string early = FetchLatestRelease().ErrorText();
    EXPECT_TRUE(IsNetworkError(early)) << early;

    // Bytes past the announced length are not part of the answer.
    Server().Route(ReleaseQueryPath(), {{"body", body + "trailing junk"}, {"mode", "excess"}, {"announce", body.size()}});
    auto excess = FetchLatestRelease();
    EXPECT_TRUE(excess) << excess.ErrorText();

    Server().Route(ReleaseQueryPath(), {{"body", "{\"tag_name\": "}});
    EXPECT_EQ(FetchLatestRelease().ErrorText(), "GitHub's response was not a release.");
}

TEST_F(ReleaseQuery, RedirectsOnlyToHttps) {
    const std::string port = std::to_string(Server().Port("good"));
    Server().Route("/moved/latest", {{"body", Description("v2.0").dump()}});
    Server().Route(ReleaseQueryPath(), {{"status", 302}, {"location", "https://127.0.0.1:" + port + "/moved/latest"}});
    auto followed = FetchLatestRelease();
    ASSERT_TRUE(followed) << followed.ErrorText();
    EXPECT_EQ(followed->tag, "v2.0");

    // The plain listener answers plain HTTP, so only the scheme can refuse the redirect.
    Server().Route("/plain/latest", {{"body", Description("v3.0").dump()}});
    const std::string plainPort = std::to_string(Server().Port("plain"));
    EXPECT_NE(PlainGet(Server().Port("plain"), "/plain/probe").find(" 404 "), std::string::npos);
    Server().Route(ReleaseQueryPath(), {{"status", 301}, {"location", "http://127.0.0.1:" + plainPort + "/plain/latest"}});
    const std::string refused = FetchLatestRelease().ErrorText();
    EXPECT_TRUE(IsNetworkError(refused)) << refused;
    EXPECT_NE(refused.find("http"), std::string::npos) << refused;
    for (const json& request : Server().Requests()) EXPECT_NE(request["path"], "/plain/latest");
}

TEST_F(ReleaseQuery, UntrustedServersAreRefused) {
    Server().Route(ReleaseQueryPath(), {{"body", Description("v1.0").dump()}});
    const size_t before = Server().Requests().size();
    for (const char* listener : {"stranger", "wrong-name"}) {
        Use(listener);
        const std::string error = FetchLatestRelease().ErrorText();
        EXPECT_TRUE(IsNetworkError(error)) << listener << ": " << error;
    }
    EXPECT_EQ(Server().Requests().size(), before);  // no request got past the handshake
    Use("good");
    EXPECT_TRUE(FetchLatestRelease());
}

TEST_F(ReleaseQuery, NobodyListening) {
    // A loopback port that was free a moment ago.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    g_LauncherSeams.httpEndpoint = HttpEndpoint{ntohs(address.sin_port), Server().Authority()};
    const std::string error = FetchLatestRelease().ErrorText();
    EXPECT_TRUE(IsNetworkError(error)) << error;
}

// ---- Package download

using PackageDownload = Network;

// Package bytes that differ chunk to chunk, so a wrong splice shows.
std::string PackageBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 65536) & 0xFF);
    return bytes;
}

TEST_F(PackageDownload, ExactSizeWithProgress) {
    TempDir dir;
    const std::string package = PackageBytes(300000);
    Server().RouteBytes(DownloadPath("v1.2.0"), package);
    std::vector<std::pair<std::string, int>> progress;
    auto downloaded = DownloadUpdatePackage(Release("v1.2.0", package), dir / "update.zip",
                                            [&](const std::string& text, int percent) { progress.emplace_back(text, percent); });
    ASSERT_TRUE(downloaded) << downloaded.ErrorText();
    EXPECT_EQ(ReadFile(dir / "update.zip"), package);

    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.back(), (std::pair<std::string, int>("Checking the download...", -1)));
    int last = 0;
    for (size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i].first, "Downloading version v1.2.0...");
        EXPECT_GE(progress[i].second, last);
        EXPECT_EQ(progress[i].second == 100, i + 2 == progress.size()) << "100 only with the last chunk";
        last = progress[i].second;
    }
}

TEST_F(PackageDownload, SizeAndDigestMismatches) {
    TempDir dir;
    const std::string package = PackageBytes(200000);
    const LatestRelease release = Release("v1.2.0", package);

    // Longer than reported: stops at the chunk that passes the size; earlier chunks stay.
    Server().RouteBytes(DownloadPath("v1.2.0"), package + PackageBytes(150000));
    EXPECT_EQ(DownloadUpdatePackage(release, dir / "update.zip", {}).ErrorText(),
              "The download is larger than GitHub reported.");
    const std::string kept = ReadFile(dir / "update.zip");
    EXPECT_LE(kept.size(), package.size());
    EXPECT_EQ(kept, package.substr(0, kept.size()));

    const struct {
        json answer;
        std::string error;
    } cases[] = {
        {{{"mode", "early-close"}, {"announce", package.size()}}, "The download ended early. Try again."},
        {{{"mode", "close-delimited"}}, "The download ended early. Try again."},
        {{{"status", 404}}, "GitHub returned status 404 for the download."},
        {{{"status", 503}}, "GitHub returned status 503 for the download."},
    };
    for (const auto& c : cases) {
        Server().RouteBytes(DownloadPath("v1.2.0"), package.substr(0, 150000), c.answer);
        EXPECT_EQ(DownloadUpdatePackage(release, dir / "update.zip", {}).ErrorText(), c.error) << c.answer.dump();
    }

    Server().RouteBytes(DownloadPath("v1.2.0"), PackageBytes(200001).substr(1));
    EXPECT_EQ(DownloadUpdatePackage(release, dir / "update.zip", {}).ErrorText(),
              "The download does not match GitHub's checksum.");

    // Bytes past the announced length are not taken.
    Server().RouteBytes(DownloadPath("v1.2.0"), package + "junk", {{"mode", "excess"}, {"announce", package.size()}});
    EXPECT_TRUE(DownloadUpdatePackage(release, dir / "update.zip", {}));
    EXPECT_EQ(ReadFile(dir / "update.zip"), package);
}

TEST_F(PackageDownload, RedirectedToAnotherHttpsAddress) {
    TempDir dir;
    const std::string package = PackageBytes(1000);
    Server().RouteBytes("/objects/package", package);
    Server().Route(DownloadPath("v1.2.0"), {{"status", 302},
                                            {"location", "https://127.0.0.1:" +
                                                             std::to_string(Server().Port("good")) + "/objects/package"}});
    auto downloaded = DownloadUpdatePackage(Release("v1.2.0", package), dir / "update.zip", {});
    EXPECT_TRUE(downloaded) << downloaded.ErrorText();
    EXPECT_EQ(ReadFile(dir / "update.zip"), package);
}

TEST_F(PackageDownload, FileErrors) {
    TempDir dir;
    const std::string package = PackageBytes(1000);
    Server().RouteBytes(DownloadPath("v1.2.0"), package);
    EXPECT_EQ(DownloadUpdatePackage(Release("v1.2.0", package), dir / "absent/update.zip", {}).ErrorText(),
              "Cannot write to the game folder. Move the game to a folder you can write to, or download the update "
              "from the release page.");
    // A link left where the download goes is not written through.
    fs::create_symlink(dir / "elsewhere", dir / "update.zip");
    EXPECT_EQ(DownloadUpdatePackage(Release("v1.2.0", package), dir / "update.zip", {}).ErrorText().rfind(
                  "Cannot write to the game folder.", 0),
              0u);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    EXPECT_EQ(DownloadUpdatePackage(Release("v1.2.0", package), "/dev/full", {}).ErrorText(), "Cannot save the download.");
    // Every byte written, then the close fails: a write error, not a checksum mismatch.
    {
        CloseFault fault((dir / "closing.zip").string());
        EXPECT_EQ(DownloadUpdatePackage(Release("v1.2.0", package), dir / "closing.zip", {}).ErrorText(),
                  "Cannot save the download.");
    }
    EXPECT_TRUE(DownloadUpdatePackage(Release("v1.2.0", package), dir / "closing.zip", {}));
}

// ---- Whole install

class Install : public Network {
protected:
    void SetUp() override {
        Network::SetUp();
        game_ = dir_ / "game";
        // The installed release: its own programs, and a file the update drops.
        installed_ = {{"OV.Launcher", "old launcher"}, {"OV.Desktop", "old desktop"}, {"OV.Extract", "old extract"},
                      {"data/dropped.txt", "dropped"}, {"data/kept.txt", "old kept"}};
        for (const auto& [path, bytes] : installed_) WriteFile(game_ / path, bytes);
        WriteFile(game_ / "release.json", ManifestFor("v1.0.0", installed_));
        before_ = Snapshot(game_);
    }

    // Publishes a package as the latest release and returns what the query gives.
    LatestRelease Publish(const std::string& tag, const std::map<std::string, std::string>& listed,
                          std::vector<ZipEntry> extras = {}) {
        WritePackage(dir_ / "package.zip", tag, listed, std::move(extras));
        const std::string package = ReadFile(dir_ / "package.zip");
        Server().RouteBytes(DownloadPath(tag), package);
        Server().Route(ReleaseQueryPath(), {{"body", Description(tag, {PackageAsset(tag, package)}).dump()}});
        auto release = FetchLatestRelease();
        EXPECT_TRUE(release) << release.ErrorText();
        EXPECT_TRUE(release->Installable());
        return *release;
    }

    // Every file but the program folder's lock file, which stays once made.
    static std::map<std::string, std::string> Snapshot(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory() && entry.path() != folder / kProgramFolderLockName)
                files[entry.path().lexically_relative(folder).string()] = ReadFile(entry.path());
        return files;
    }
    // The same with each file's digest in place of its bytes (the launcher is large).
    static std::map<std::string, std::string> Digests(std::map<std::string, std::string> files) {
        for (auto& [path, bytes] : files) bytes = Sha256Hex(bytes);
        return files;
    }
    std::map<std::string, std::string> NewFiles() const {
        auto files = PackageFiles();
        files["data/kept.txt"] = "new kept";
        files["data/added.txt"] = "added";
        return files;
    }
    bool NoUpdateFolders() const {
        for (const char* name : {"update.zip", "update-staging", "update-backup", "update-discard"})
            if (fs::exists(game_ / name)) return false;
        return true;
    }

    TempDir dir_;
    fs::path game_;
    std::map<std::string, std::string> installed_, before_;
};

TEST_F(Install, ReplacesTheProgramFolder) {
    const auto files = NewFiles();
    const LatestRelease release = Publish("v1.2.0", files);
    std::vector<std::string> steps;
    auto installed = InstallUpdate(release, game_, [&](const std::string& text, int) {
        if (steps.empty() || steps.back() != text) steps.push_back(text);
    });
    ASSERT_TRUE(installed) << installed.ErrorText();
    EXPECT_EQ(steps, (std::vector<std::string>{"Downloading version v1.2.0...", "Checking the download...",
                                               "Unpacking the update...", "Checking every file in the update...",
                                               "Installing version v1.2.0..."}));
    EXPECT_FALSE(fs::exists(game_ / "update.zip"));
    EXPECT_EQ(ReadFile(game_ / "update-backup/data/dropped.txt"), "dropped");

    // The next start clears the update's folders.
    ASSERT_TRUE(CheckPendingUpdate(game_));
    CleanUpdateFolders(game_);
    EXPECT_TRUE(NoUpdateFolders());
    auto expected = files;
    expected["release.json"] = ReadFile(game_ / "release.json");
    EXPECT_EQ(Snapshot(game_), expected);
    EXPECT_EQ(ReadInstalledVersion(game_), "v1.2.0");
    EXPECT_EQ(::access((game_ / "OV.Launcher").c_str(), X_OK), 0);
}

TEST_F(Install, FailuresBeforeTheApplyChangeNothing) {
    const std::string unchanged = "\nYour current version was not changed.";
    auto failingLauncher = NewFiles();
    failingLauncher["OV.Launcher"] = "#!/bin/sh\nexit 1\n";

    const struct {
        std::string name;
        std::map<std::string, std::string> files;
        std::vector<ZipEntry> extras;
        std::string error;
    } cases[] = {
        {"self-check", failingLauncher, {}, "The new launcher did not start correctly."},
        {"link", NewFiles(), {{"data/link", "../../outside", ZipEntry::Kind::Symlink}},
         "Cannot unpack the update. It holds a link: data/link"},
        {"unlisted", NewFiles(), {{"notes.txt", "not listed"}}, "The update has an unexpected file: notes.txt"},
        {"parent", NewFiles(), {{"../outside", "x"}}, "Cannot unpack the update. It holds an unsafe path: ../outside"},
        {"absolute", NewFiles(), {{"/tmp/ov-install-absolute", "x"}},
         "Cannot unpack the update. It holds an unsafe path: /tmp/ov-install-absolute"},
    };
    for (const auto& c : cases) {
        Repository("install-failure-" + c.name);
        const LatestRelease release = Publish("v1.2.0", c.files, c.extras);
        EXPECT_EQ(InstallUpdate(release, game_, {}).ErrorText(), c.error + unchanged) << c.name;
        EXPECT_EQ(Snapshot(game_), before_) << c.name;
        EXPECT_TRUE(NoUpdateFolders()) << c.name;
    }
    EXPECT_FALSE(fs::exists("/tmp/ov-install-absolute"));
    EXPECT_FALSE(fs::exists(dir_ / "outside"));

    // A package of the wrong version, and a download that does not match its digest.
    Repository("install-failure-version");
    LatestRelease release = Publish("v1.2.0", NewFiles());
    WritePackage(dir_ / "package.zip", "v1.1.0", NewFiles());
    const std::string wrongVersion = ReadFile(dir_ / "package.zip");
    Server().RouteBytes(DownloadPath("v1.2.0"), wrongVersion);
    release.bytes = wrongVersion.size();
    release.sha256 = Release("v1.2.0", wrongVersion).sha256;
    EXPECT_EQ(InstallUpdate(release, game_, {}).ErrorText(), "The update reports the wrong version: v1.1.0" + unchanged);
    release.sha256 = std::string(64, '0');
    EXPECT_EQ(InstallUpdate(release, game_, {}).ErrorText(), "The download does not match GitHub's checksum." + unchanged);
    EXPECT_EQ(Snapshot(game_), before_);
    EXPECT_TRUE(NoUpdateFolders());

    // A package whose release.json is a folder: refused as damaged (never an exception),
    // and the failure's clean-up removes the download and the staging folder.
    Repository("install-failure-manifest-folder");
    release = Publish("v1.2.0", NewFiles());
    std::vector<ZipEntry> entries{{"release.json", "", ZipEntry::Kind::Folder}};
    for (const auto& [path, bytes] : NewFiles()) entries.push_back({path, bytes, ZipEntry::Kind::File, 0755});
    WriteZip(dir_ / "package.zip", entries);
    const std::string folderManifest = ReadFile(dir_ / "package.zip");
    Server().RouteBytes(DownloadPath("v1.2.0"), folderManifest);
    release.bytes = folderManifest.size();
    release.sha256 = Release("v1.2.0", folderManifest).sha256;
    EXPECT_EQ(InstallUpdate(release, game_, {}).ErrorText(), "The release's release.json is damaged." + unchanged);
    EXPECT_EQ(Snapshot(game_), before_);
    EXPECT_TRUE(NoUpdateFolders());
}

// Runs the install in a child that a signal ends at the chosen rename; the child's exit
// code is its rename count when it is not stopped.
int InstallInChild(const LatestRelease& release, const fs::path& game, int killBefore, int killAfter) {
    const pid_t child = ::fork();
    if (child == 0) {
        gRenames = 0;
        gKillBeforeRename = killBefore;
        gKillAfterRename = killAfter;
        const bool installed = InstallUpdate(release, game, {}).Ok();
        ::_exit(installed ? gRenames : 255);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The installed launcher and the new one are this build's real program (the new one with
// bytes appended), so that what a crash leaves is started as the player would start it.
TEST_F(Install, KilledAtEveryMoveLeavesALauncherThatUndoesIt) {
    const std::string launcher = ReadFile(fs::path(OV_TEST_BIN_DIR) / "OV.Launcher");
    installed_["OV.Launcher"] = launcher;
    WriteFile(game_ / "OV.Launcher", launcher);
    ::chmod((game_ / "OV.Launcher").c_str(), 0755);
    WriteFile(game_ / "release.json", ManifestFor("v1.0.0", installed_));
    before_ = Snapshot(game_);
    auto files = NewFiles();
    files["OV.Launcher"] = launcher + "\n# v1.2.0\n";
    const LatestRelease release = Publish("v1.2.0", files);
    TempDir scratch;
    fs::copy(game_, scratch / "game", fs::copy_options::recursive);
    const int renames = InstallInChild(release, scratch / "game", 0, 0);
    // The record, then every file out to the backup and every new file in.
    ASSERT_GE(renames, 9) << "the install did not complete";

    ::setenv("XDG_DATA_HOME", (dir_ / "home").c_str(), 1);
    auto killed = [&](int before, int after) {
        const std::string where = before ? "before rename " + std::to_string(before) : "after rename " + std::to_string(after);
        ASSERT_EQ(InstallInChild(release, game_, before, after), -SIGKILL) << where;
        // The next start: the program folder's own launcher, whichever is in place.
        const fs::path output = dir_ / "launcher-output.txt";
        fs::remove(output);
        const auto ran = OV::Core::RunProcess(
            {(game_ / "OV.Launcher").string(), "--verify-only", "--state-dir", (dir_ / "state").string()}, output);
        ASSERT_TRUE(ran) << where << ": " << ran.ErrorText();
        EXPECT_EQ(*ran, 1) << where;
        EXPECT_EQ(ReadFile(output), "launcher: Select a .cue, .chd or .bin file.\n") << where;
        EXPECT_EQ(Digests(Snapshot(game_)), Digests(before_)) << where;
        EXPECT_TRUE(NoUpdateFolders()) << where;
        EXPECT_EQ(ReadInstalledVersion(game_), "v1.0.0") << where;
    };
    for (int rename = 1; rename <= renames; ++rename) killed(rename, 0);
    killed(0, renames);  // every file moved, the record not yet removed

    EXPECT_EQ(InstallInChild(release, game_, 0, 0), renames);
    EXPECT_EQ(ReadInstalledVersion(game_), "v1.2.0");
    EXPECT_TRUE(ReadFile(game_ / "OV.Launcher") == files["OV.Launcher"]);
    ::unsetenv("XDG_DATA_HOME");
}

// Another launcher's recovery or install holds the program folder: nothing is touched.
TEST_F(Install, WaitsForTheProgramFolderLock) {
    const LatestRelease release = Publish("v1.2.0", NewFiles());
    WriteFile(game_ / "update.zip", "another launcher's download");
    auto held = ProgramFolderLock::Take(game_, 0);
    ASSERT_TRUE(held) << held.ErrorText();
    EXPECT_EQ(InstallUpdate(release, game_, {}).ErrorText(),
              "The launcher is already open.\nYour current version was not changed.");
    EXPECT_EQ(ReadFile(game_ / "update.zip"), "another launcher's download");
    EXPECT_EQ(ProgramFolderLock::Take(game_, 0).ErrorText(), "The launcher is already open.");
    { auto released = std::move(*held); }
    EXPECT_TRUE(InstallUpdate(release, game_, {}));
}

}  // namespace
