#pragma once
// A fresh folder under the system's temporary folder, removed with its contents.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace OV::Test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole-file helpers for fixtures.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// Deterministic pseudo-random bytes for fixture contents.
std::string RandomBytes(size_t size, uint32_t seed);

}  // namespace OV::Test
