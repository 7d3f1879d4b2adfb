#pragma once
// The visitors that a record's description drives. A description names each field once,
// with its key and its document form:
//
//   v.Int(key, field)                    an integer of the field's width
//   v.Ints(key, array)                   an array of exactly N integers
//   v.Bits(key, word, shift, width)      a field of a packed word: a boolean when it is
//                                        one bit wide, else an unsigned number
//   v.Id(key, kind, field, limit)        a stable ID "kind/n", n <= limit
//   v.IdSet(key, kind, capacity, set)    an ascending array of IDs below capacity, from a
//                                        bitmap (bit n of word n / 32) or a byte per ID (1: in)
//   v.Object(key, [&] { ... })           a nested object, its members described inside
//   v.Objects(key, array, [&](auto& e) { ... })   an array of N objects
//   v.Grid(key, rows, [&](auto& e) { ... })       an array of arrays of objects
//
// DocumentWriter writes the document form into a tree, DocumentReader reads it back
// strictly (the first fault is kept as "{path}: {message}", the path built only then),
// Fingerprint lists what the document carries so that two records can be compared.

#include "game/save/SaveJson.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OV::Game::Save {

// Bitmap helpers: bit n is bit n % 32 of word n / 32.
template <size_t N>
bool TestBit(const std::array<uint32_t, N>& words, uint32_t n) {
    return (words[n / 32] >> (n % 32)) & 1u;
}
template <size_t N>
void SetBit(std::array<uint32_t, N>& words, uint32_t n) {
    words[n / 32] |= 1u << (n % 32);
}

// The members of an identifier set, either form.
template <size_t N>
bool HasId(const std::array<uint32_t, N>& words, uint32_t id) {
    return TestBit(words, id);
}
template <size_t N>
bool HasId(const std::array<uint8_t, N>& bytes, uint32_t id) {
    return bytes[id] == 1;
}
template <size_t N>
void AddId(std::array<uint32_t, N>& words, uint32_t id) {
    SetBit(words, id);
}
template <size_t N>
void AddId(std::array<uint8_t, N>& bytes, uint32_t id) {
    bytes[id] = 1;
}

constexpr uint32_t BitLimit(int width) { return width >= 32 ? UINT32_MAX : (1u << width) - 1; }

// ---- Writing ----

class DocumentWriter {
public:
    explicit DocumentWriter(JsonTreeBuilder& builder) : builder_(builder) {}

    template <typename T>
    void Int(const char* key, const T& value) {
        builder_.Key(key);
        AddInteger(value);
    }

    template <typename T, size_t N>
    void Ints(const char* key, const std::array<T, N>& values) {
        builder_.Key(key);
        builder_.BeginArray();
        for (const T& value : values) AddInteger(value);
        builder_.End();
    }

    template <typename Word>
    void Bits(const char* key, const Word& word, int shift, int width) {
        const uint32_t limit = BitLimit(width);
        const uint32_t value = (static_cast<uint32_t>(word) >> shift) & limit;
        builder_.Key(key);
        if (limit == 1) {
            builder_.Add({JsonKind::Boolean, 0, 0, value});
        } else {
            builder_.Add({JsonKind::Unsigned, 0, 0, value});
        }
    }

    template <typename T>
    void Id(const char* key, std::string_view kind, const T& field, uint32_t /*limit*/) {
        builder_.Key(key);
        builder_.Add({JsonKind::PrefixedId, 0, 0, static_cast<uint64_t>(field), kind});
    }

    template <typename Set>
    void IdSet(const char* key, std::string_view kind, uint32_t capacity, const Set& set) {
        builder_.Key(key);
        builder_.BeginArray();
        for (uint32_t id = 0; id < capacity; ++id) {
            if (HasId(set, id)) builder_.Add({JsonKind::PrefixedId, 0, 0, id, kind});
        }
        builder_.End();
    }

    template <typename Body>
    void Object(const char* key, Body&& body) {
        builder_.Key(key);
        builder_.BeginObject();
        body();
        builder_.End();
    }

    template <typename E, size_t N, typename Body>
    void Objects(const char* key, const std::array<E, N>& items, Body&& body) {
        builder_.Key(key);
        builder_.BeginArray();
        for (const E& item : items) {
            builder_.BeginObject();
            body(const_cast<E&>(item));  // descriptions take records by reference; writing only reads them
            builder_.End();
        }
        builder_.End();
    }

    template <typename E, size_t M, size_t N, typename Body>
    void Grid(const char* key, const std::array<std::array<E, M>, N>& rows, Body&& body) {
        builder_.Key(key);
        builder_.BeginArray();
        for (const auto& row : rows) {
            builder_.BeginArray();
            for (const E& item : row) {
                builder_.BeginObject();
                body(const_cast<E&>(item));
                builder_.End();
            }
            builder_.End();
        }
        builder_.End();
    }

private:
    template <typename T>
    void AddInteger(const T& value) {
        if constexpr (std::is_signed_v<T>) {
            builder_.Add({JsonKind::Signed, 0, 0, static_cast<uint64_t>(static_cast<int64_t>(value))});
        } else {
            builder_.Add({JsonKind::Unsigned, 0, 0, static_cast<uint64_t>(value)});
        }
    }

    JsonTreeBuilder& builder_;
};

// ---- Reading ----

class DocumentReader {
public:
    explicit DocumentReader(const JsonTree& tree) : tree_(tree) {}

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

    // Reads the value at `node` (a member of the document named `key`) as an integer.
    template <typename T>
    void IntAt(uint32_t node, std::string_view key, T& target) {
        if (failed_) return;
        Enter(key);
        ReadInteger(node, target);
        Leave();
    }

    // Reads `node` (named `key`) as an object whose members `body` describes; afterwards
    // any member nobody asked for is a fault.
    template <typename Body>
    void ObjectAt(uint32_t node, std::string_view key, Body&& body) {
        if (failed_) return;
        Enter(key);
        ReadObject(node, body);
        Leave();
    }

    template <typename T>
    void Int(std::string_view key, T& target) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        ReadInteger(node, target);
        Leave();
    }

    template <typename T, size_t N>
    void Ints(std::string_view key, std::array<T, N>& target) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        if (Extent(node, N)) {
            for (size_t i = 0; i < N && !failed_; ++i) {
                Enter(i);
                ReadInteger(tree_.Element(node, i), target[i]);
                Leave();
            }
        }
        Leave();
    }

    template <typename Word>
    void Bits(std::string_view key, Word& word, int shift, int width) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        const uint32_t limit = BitLimit(width);
        uint32_t value = 0;
        if (limit == 1) {
            const JsonNode& n = tree_.nodes[node];
            if (n.kind != JsonKind::Boolean) {
                Fail("expected a boolean");
            } else {
                value = static_cast<uint32_t>(n.number);
            }
        } else {
            ReadInteger(node, value);
            if (!failed_ && value > limit) Fail("bit field exceeds source range");
        }
        if (!failed_) {
            const auto mask = static_cast<uint32_t>(limit) << shift;
            word = static_cast<Word>((static_cast<uint32_t>(word) & ~mask) | (value << shift));
        }
        Leave();
    }

    template <typename T>
    void Id(std::string_view key, std::string_view kind, T& field, uint32_t limit) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        uint32_t value = 0;
        if (ReadStableId(node, kind, limit, value)) field = static_cast<T>(value);
        Leave();
    }

    template <typename Set>
    void IdSet(std::string_view key, std::string_view kind, uint32_t capacity, Set& set) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        if (ReadIdList(node, kind, capacity)) {
            set.fill(0);
            for (uint32_t id : ids_) AddId(set, id);
        }
        Leave();
    }

    template <typename Body>
    void Object(std::string_view key, Body&& body) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        ReadObject(node, body);
        Leave();
    }

    template <typename E, size_t N, typename Body>
    void Objects(std::string_view key, std::array<E, N>& items, Body&& body) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        if (Extent(node, N)) {
            for (size_t i = 0; i < N && !failed_; ++i) {
                Enter(i);
                ReadObject(tree_.Element(node, i), [&] { body(items[i]); });
                Leave();
            }
        }
        Leave();
    }

    template <typename E, size_t M, size_t N, typename Body>
    void Grid(std::string_view key, std::array<std::array<E, M>, N>& rows, Body&& body) {
        const uint32_t node = Member(key);
        if (node == kNoJsonNode) return;
        Enter(key);
        if (Extent(node, N)) {
            for (size_t i = 0; i < N && !failed_; ++i) {
                Enter(i);
                const uint32_t row = tree_.Element(node, i);
                if (Extent(row, M)) {
                    for (size_t j = 0; j < M && !failed_; ++j) {
                        Enter(j);
                        ReadObject(tree_.Element(row, j), [&] { body(rows[i][j]); });
                        Leave();
                    }
                }
                Leave();
            }
        }
        Leave();
    }

private:
    struct PathPart {
        std::string_view key;
        size_t index;
        bool isIndex;
    };
    struct Scope {
        uint32_t node = kNoJsonNode;
        uint32_t asked = 0;
    };

    void Enter(std::string_view key) { path_.push_back({key, 0, false}); }
    void Enter(size_t index) { path_.push_back({{}, index, true}); }
    void Leave() { path_.pop_back(); }
    // Keeps "{path}: {message}" for the first fault.
    void Fail(std::string_view message);

    // Counts the member asked for and finds it; a missing member is a fault.
    uint32_t Member(std::string_view key);
    // An array of exactly `extent` elements, else a fault.
    bool Extent(uint32_t node, size_t extent);

    template <typename Body>
    void ReadObject(uint32_t node, Body&& body) {
        if (failed_) return;
        if (tree_.nodes[node].kind != JsonKind::Object) {
            Fail("expected an object");
            return;
        }
        const Scope outer = scope_;
        scope_ = {node, 0};
        body();
        if (!failed_ && scope_.asked != tree_.nodes[node].count) Fail("unknown or missing object fields");
        scope_ = outer;
    }

    // The integer of a node: false (with the fault kept) when it is none.
    bool TakeInteger(uint32_t node, bool& isUnsigned, uint64_t& bits);

    template <typename T>
    void ReadInteger(uint32_t node, T& target) {
        if (failed_) return;
        bool isUnsigned = false;
        uint64_t bits = 0;
        if (!TakeInteger(node, isUnsigned, bits)) return;
        if constexpr (std::is_unsigned_v<T>) {
            if ((!isUnsigned && static_cast<int64_t>(bits) < 0) || bits > std::numeric_limits<T>::max()) {
                Fail("integer exceeds field range");
                return;
            }
            target = static_cast<T>(bits);
        } else {
            const bool fits = isUnsigned ? bits <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                         : static_cast<int64_t>(bits) >= std::numeric_limits<T>::min() &&
                                               static_cast<int64_t>(bits) <= std::numeric_limits<T>::max();
            if (!fits) {
                Fail("integer exceeds field range");
                return;
            }
            target = static_cast<T>(static_cast<int64_t>(bits));
        }
    }

    bool ReadStableId(uint32_t node, std::string_view kind, uint32_t limit, uint32_t& value);
    // Reads an ID list into ids_; false on a fault.
    bool ReadIdList(uint32_t node, std::string_view kind, uint32_t capacity);

    const JsonTree& tree_;
    std::vector<PathPart> path_;
    Scope scope_;
    std::vector<uint32_t> ids_;
    std::vector<bool> seen_;
    std::string error_;
    bool failed_ = false;
};

// ---- Comparing ----

// The values a document carries, in description order.
class Fingerprint {
public:
    template <typename T>
    void Int(const char*, const T& value) {
        values_.push_back(static_cast<uint64_t>(value));
    }
    template <typename T, size_t N>
    void Ints(const char*, const std::array<T, N>& values) {
        for (const T& value : values) values_.push_back(static_cast<uint64_t>(value));
    }
    template <typename Word>
    void Bits(const char*, const Word& word, int shift, int width) {
        values_.push_back((static_cast<uint32_t>(word) >> shift) & BitLimit(width));
    }
    template <typename T>
    void Id(const char*, std::string_view, const T& field, uint32_t) {
        values_.push_back(static_cast<uint64_t>(field));
    }
    template <typename Set>
    void IdSet(const char*, std::string_view, uint32_t capacity, const Set& set) {
        for (uint32_t id = 0; id < capacity; ++id) values_.push_back(HasId(set, id) ? 1u : 0u);
    }
    template <typename Body>
    void Object(const char*, Body&& body) {
        body();
    }
    template <typename E, size_t N, typename Body>
    void Objects(const char*, const std::array<E, N>& items, Body&& body) {
        for (const E& item : items) body(const_cast<E&>(item));
    }
    template <typename E, size_t M, size_t N, typename Body>
    void Grid(const char*, const std::array<std::array<E, M>, N>& rows, Body&& body) {
        for (const auto& row : rows) {
            for (const E& item : row) body(const_cast<E&>(item));
        }
    }

    const std::vector<uint64_t>& Values() const { return values_; }

private:
    std::vector<uint64_t> values_;
};

}  // namespace OV::Game::Save
