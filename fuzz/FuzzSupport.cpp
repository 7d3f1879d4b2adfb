/*
 * Gives fuzz targets silent logging, files on disk and a common way to stop. The temporary folder
 * is created on first use, and the file helpers all go through it, so no setup call is needed.
 */
#include "fuzz/FuzzSupport.h"

#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace OV::Fuzz {
namespace fs = std::filesystem;

namespace {

fs::path g_TempFolder;

// Runs as an exit handler, so errors go to the error_code rather than being thrown.
void RemoveTempFolder() {
    std::error_code error;
    if (!g_TempFolder.empty()) fs::remove_all(g_TempFolder, error);
}

}  // namespace

void QuietLog() {
    Core::SetConsoleLogLevel(Core::LogLevel::Off);
    Core::SetLogLevel(Core::LogLevel::Info);
    Core::SetLogSink([](const Core::LogRecord&) {});
}

const fs::path& TempFolder() {
    if (g_TempFolder.empty()) {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the X's inside pattern itself, which
        // then holds the real path.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ov-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        g_TempFolder = pattern;
        std::atexit(RemoveTempFolder);
    }
    return g_TempFolder;
}

fs::path WriteInput(std::string_view name, std::string_view bytes) {
    const fs::path path = TempFolder() / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing first flushes the buffer, so the test below also catches writes that fail late.
    out.close();
    if (!out) FuzzFail("cannot write the fuzz input to " + path.string());
    return path;
}

fs::path WriteInput(std::string_view name, std::span<const uint8_t> bytes) {
    return WriteInput(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

fs::path FreshFolder(std::string_view name) {
    const fs::path path = TempFolder() / name;
    std::error_code error;
    fs::remove_all(path, error);
    fs::create_directories(path);
    return path;
}

}  // namespace OV::Fuzz

void FuzzFail(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    // abort skips atexit handlers, so the temporary folder and the input in it remain after a
    // finding.
    std::abort();
}
