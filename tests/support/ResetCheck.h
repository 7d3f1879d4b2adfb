#pragma once
// Whether a reset brings records back whatever was written into them: every record is
// filled with a byte pattern, the reset runs, and each must hold the value it held
// before (the start-up state every test begins with). The records are compared byte for
// byte, so only records without padding (which no assignment is bound to restore) are
// taken; one with padding is checked by its fields.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace OV::Test {

struct ResetRecord {
    std::string name;
    std::function<std::vector<unsigned char>()> value;
    std::function<void()> fill;
};

template <typename T>
ResetRecord Record(std::string name, T& record) {
    static_assert(std::is_trivially_copyable_v<T>, "a record filled byte for byte is plain bytes");
    static_assert(std::has_unique_object_representations_v<T>, "a record compared byte for byte has no padding");
    return {std::move(name),
            [&record] {
                const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
                return std::vector<unsigned char>(bytes, bytes + sizeof(T));
            },
            [&record] { std::memset(static_cast<void*>(&record), 0xA5, sizeof(T)); }};
}

// Success, or a failure naming every record the reset did not bring back.
inline ::testing::AssertionResult ResetRestores(std::span<const ResetRecord> records,
                                                const std::function<void()>& reset) {
    std::vector<std::vector<unsigned char>> before;
    for (const ResetRecord& r : records) before.push_back(r.value());
    for (const ResetRecord& r : records) r.fill();
    reset();
    std::string kept;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::vector<unsigned char> after = records[i].value();
        size_t at = 0;
        while (at < after.size() && after[at] == before[i][at]) ++at;
        if (at < after.size()) kept += " " + records[i].name + " (byte " + std::to_string(at) + ")";
    }
    if (kept.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not reset:" << kept;
}

}  // namespace OV::Test
