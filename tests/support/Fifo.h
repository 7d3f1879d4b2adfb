#pragma once
// FIFOs planted where a reader expects a file. A reader that opened one with a blocking
// open would wait for a writer for ever: CallBounded turns that into a test failure by
// opening the write end after a bound, which lets the stuck open return.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Test {

inline void MakeFifo(const std::filesystem::path& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Calls call() on a thread and returns its result; fails the test when it is still
// waiting after a few seconds (a blocked open of fifo), then releases it.
template <class Call>
auto CallBounded(const std::filesystem::path& fifo, Call call) {
    auto future = std::async(std::launch::async, call);
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waits on the FIFO " << fifo;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    return future.get();
}

}  // namespace OV::Test
