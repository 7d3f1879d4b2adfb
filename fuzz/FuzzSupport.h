#pragma once
// Shared pieces of the fuzz targets: a quiet logger, the process's private temporary
// folder for readers that take a path, and a byte cursor for targets that build
// structured calls out of the input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace OV::Fuzz {

// Log records are still formatted (at Info and above) but go nowhere: console echo
// would cost more than the reader under test.
void QuietLog();

// A folder made once per process under $TMPDIR (mode 0700), removed at exit.
const std::filesystem::path& TempFolder();

// Writes bytes to TempFolder()/name (replacing it) and returns the path.
std::filesystem::path WriteInput(std::string_view name, std::span<const uint8_t> bytes);
std::filesystem::path WriteInput(std::string_view name, std::string_view bytes);

// Empties a folder below TempFolder() (made if missing) and returns its path.
std::filesystem::path FreshFolder(std::string_view name);

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Reads little-endian values off the input; past its end every read gives zero.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    // A value in [lo, hi] taken from the next four bytes.
    int32_t Between(int32_t lo, int32_t hi) {
        return int32_t(int64_t(lo) + int64_t(U32() % (uint64_t(int64_t(hi) - lo) + 1)));
    }
    bool Empty() const { return at_ >= size_; }
    std::span<const uint8_t> Rest() const { return at_ < size_ ? std::span(data_ + at_, size_ - at_) : std::span<const uint8_t>(); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace OV::Fuzz

// Every target stops here: a differential target that finds two implementations
// disagreeing reports it and aborts, which libFuzzer records as a crash.
[[noreturn]] void FuzzFail(const std::string& what);
