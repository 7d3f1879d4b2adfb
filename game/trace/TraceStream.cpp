#include "game/trace/TraceStream.h"

namespace OV::Game {

namespace {
// Large enough that the many small records between two flushes reach the file in a
// few writes.
constexpr size_t kBufferBytes = 64 * 1024;
}  // namespace

TraceStream::~TraceStream() { Close(); }

bool TraceStream::Open(const std::filesystem::path& path) {
    Close();
    failed_ = false;
    // "e": close-on-exec, so that child processes (the git probe) do not inherit it.
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) {
        failed_ = true;
        return false;
    }
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
    return true;
}

void TraceStream::Write(std::string_view text) {
    if (!file_) {
        failed_ = true;
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

void TraceStream::Flush() {
    if (!file_) {
        failed_ = true;
        return;
    }
    if (std::fflush(file_) != 0) failed_ = true;
}

bool TraceStream::Close() {
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace OV::Game
