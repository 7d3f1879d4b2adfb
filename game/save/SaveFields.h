#pragma once
// Field writers and strict field readers of the save document.
//
// Writers never test a value: every bit pattern has a document form. Readers never
// throw on bad data: the first fault is kept as "{path}: {message}" in the
// SaveReadContext, later readers store nothing, and the caller looks at the context
// once at the end.

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OV::Game::Save {

using Json = nlohmann::json;  // key-sorted objects: every written object lists its keys in order

// ---- Writers ----

void WriteUnsigned(Json& object, const char* key, uint64_t value);
void WriteSigned(Json& object, const char* key, int64_t value);
// A field of a packed word: a boolean when its maximum is 1, else an unsigned number.
void WriteBitField(Json& object, const char* key, uint32_t value, uint32_t maximum);
// "prefix/id"; the maximum is enforced by the reader, not here.
void WritePrefixedId(Json& object, const char* key, std::string_view prefix, uint32_t id);

// An identifier set, written as an ascending array of prefixed identifiers.
struct IdSet {
    std::string_view prefix;
    uint32_t limit = 0;
    std::vector<uint32_t> members;
};
void WriteIdSet(Json& object, const char* key, const IdSet& set);

template <typename T, size_t N>
Json MakeNumberArray(const std::array<T, N>& values) {
    Json array = Json::array();
    for (const T& value : values) {
        if constexpr (std::is_signed_v<T>) {
            array.push_back(static_cast<int64_t>(value));
        } else {
            array.push_back(static_cast<uint64_t>(value));
        }
    }
    return array;
}

template <typename T, size_t N>
void WriteNumberArray(Json& object, const char* key, const std::array<T, N>& values) {
    object[key] = MakeNumberArray(values);
}

// ---- Readers ----

struct BitFieldTarget {
    uint32_t value = 0;
    uint32_t limit = 0;  // (1 << width) - 1
};

struct StableIdTarget {
    std::string_view kind;
    uint32_t limit = 0;
    uint32_t value = 0;
};

struct IdSetTarget {
    std::string_view kind;
    uint32_t capacity = 0;
    std::vector<uint32_t> ids;  // document order
};

class SaveReadContext;

// The object being read: the caller's counter of fields asked for, the object, its path.
struct ObjectReadScope {
    uint64_t& counter;
    const Json& object;
    const std::string& path;
    SaveReadContext& context;
};

std::string ChildPath(std::string_view path, std::string_view key);
std::string ChildPath(std::string_view path, size_t index);

class SaveReadContext {
public:
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // Keeps "{path}: {message}" when no fault is held yet; the first fault wins.
    void Fail(std::string_view path, std::string_view message);

    void ReadUnsigned8(const Json& value, uint8_t& target, const std::string& path);
    void ReadUnsigned16(const Json& value, uint16_t& target, const std::string& path);
    void ReadUnsigned32(const Json& value, uint32_t& target, const std::string& path);
    void ReadUnsigned64(const Json& value, uint64_t& target, const std::string& path);
    void ReadSigned8(const Json& value, int8_t& target, const std::string& path);
    void ReadSigned16(const Json& value, int16_t& target, const std::string& path);
    void ReadSigned32(const Json& value, int32_t& target, const std::string& path);
    void ReadBitField(const Json& value, BitFieldTarget& target, const std::string& path);
    void ReadStableId(const Json& value, StableIdTarget& target, const std::string& path);
    void ReadIdSet(const Json& value, IdSetTarget& target, const std::string& path);

    // Any integer target through the reader of its width.
    template <typename T>
    void ReadInteger(const Json& value, T& target, const std::string& path) {
        if constexpr (std::is_same_v<T, uint8_t>) ReadUnsigned8(value, target, path);
        else if constexpr (std::is_same_v<T, uint16_t>) ReadUnsigned16(value, target, path);
        else if constexpr (std::is_same_v<T, uint32_t>) ReadUnsigned32(value, target, path);
        else if constexpr (std::is_same_v<T, uint64_t>) ReadUnsigned64(value, target, path);
        else if constexpr (std::is_same_v<T, int8_t>) ReadSigned8(value, target, path);
        else if constexpr (std::is_same_v<T, int16_t>) ReadSigned16(value, target, path);
        else {
            static_assert(std::is_same_v<T, int32_t>);
            ReadSigned32(value, target, path);
        }
    }

    // An array of exactly N integers, each through its width's reader.
    template <typename T, size_t N>
    void ReadFixedArray(const Json& value, std::array<T, N>& target, const std::string& path) {
        if (Failed()) return;
        if (!value.is_array() || value.size() != N) {
            Fail(path, "incorrect array extent");
            return;
        }
        for (size_t i = 0; i < N && !Failed(); ++i) ReadInteger(value[i], target[i], ChildPath(path, i));
    }

    // Counts the field and finds it; records "required field is missing" when absent.
    // Returns the member when it is present and no fault is held, else null.
    const Json* FindRequired(ObjectReadScope& scope, std::string_view key, std::string& path);

    template <typename T>
    void ReadRequiredField(ObjectReadScope& scope, std::string_view key, T& target) {
        std::string path;
        if (const Json* member = FindRequired(scope, key, path)) {
            if constexpr (std::is_integral_v<T>) {
                ReadInteger(*member, target, path);
            } else if constexpr (std::is_same_v<T, BitFieldTarget>) {
                ReadBitField(*member, target, path);
            } else if constexpr (std::is_same_v<T, StableIdTarget>) {
                ReadStableId(*member, target, path);
            } else if constexpr (std::is_same_v<T, IdSetTarget>) {
                ReadIdSet(*member, target, path);
            } else {
                ReadFixedArray(*member, target, path);
            }
        }
    }

    // A stable ID kept in a 16-bit field (limit 65535).
    void ReadRequiredId16(ObjectReadScope& scope, std::string_view key, std::string_view kind,
                          uint16_t& field);

private:
    std::string error_;
};

}  // namespace OV::Game::Save
