#pragma once
// An append-only text stream of the gameplay trace. A write or flush that fails leaves
// the stream failed until it is opened again, so that one check after a batch of
// writes catches a loss anywhere in it.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace OV::Game {

class TraceStream {
public:
    TraceStream() = default;
    ~TraceStream();
    TraceStream(const TraceStream&) = delete;
    TraceStream& operator=(const TraceStream&) = delete;

    // Creates or truncates the file; other processes may read it while it is written.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }
    bool Failed() const { return failed_; }

    void Write(std::string_view text);
    void Flush();
    // Closes the file; false when this or any earlier operation failed.
    bool Close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace OV::Game
