#pragma once
// A compact JSON tree for save documents: every node in one array, object members sorted
// by key (so a member is found by binary search and the tree serialises in the key order
// of nlohmann's objects), strings viewed in place. The save code builds one to write a
// document and reads one to decode it.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Game::Save {

using Json = nlohmann::json;  // key-sorted objects: every written object lists its keys in order

enum class JsonKind : uint8_t { Null, Boolean, Unsigned, Signed, Float, String, PrefixedId, Array, Object };

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    uint32_t first = 0;   // containers: index of the first child in members or elements
    uint32_t count = 0;   // containers: number of children
    uint64_t number = 0;  // Boolean 0 or 1, Unsigned, Signed (two's complement), PrefixedId's number
    std::string_view text;  // String: its bytes; PrefixedId: the prefix ("prefix/number")
};

struct JsonMember {
    std::string_view key;
    uint32_t value;
};

inline constexpr uint32_t kNoJsonNode = UINT32_MAX;

struct JsonTree {
    std::vector<JsonNode> nodes;  // node 0 is the root
    std::vector<JsonMember> members;
    std::vector<uint32_t> elements;
    std::deque<std::string> owned;  // texts that live nowhere else

    void Clear();
    // The member's value, or kNoJsonNode.
    uint32_t Find(uint32_t object, std::string_view key) const;
    uint32_t Element(uint32_t array, size_t index) const { return elements[nodes[array].first + index]; }
};

// Builds a tree in document order; each object's members are sorted when it closes.
class JsonTreeBuilder {
public:
    explicit JsonTreeBuilder(JsonTree& tree) : tree_(tree) { tree_.Clear(); }

    // Names the next value of the open object.
    void Key(std::string_view key) { key_ = key; }
    uint32_t Add(const JsonNode& node);
    uint32_t BeginObject();
    uint32_t BeginArray();
    void End();

private:
    struct Frame {
        uint32_t node;
        size_t start;  // first pending child
    };
    JsonTree& tree_;
    std::string_view key_;
    std::vector<Frame> frames_;
    std::vector<JsonMember> pendingMembers_;
    std::vector<uint32_t> pendingElements_;
};

// FNV-1a 64, extended over more bytes.
inline constexpr uint64_t kFnv1a64Offset = 0xcbf29ce484222325ull;
uint64_t Fnv1a64Extend(uint64_t hash, std::string_view bytes);

// Parses `text` into `tree` when it is a save document in canonical form: plain ASCII
// strings without escapes, integers only (no "-0"), the keys of every object in strictly
// ascending byte order, at most `maxNesting` open containers around any value, at most
// `maxValues` values and `maxMembers` members per object. Such a text reads the same here
// as in nlohmann's parser, and its compact form is the tree's. False for anything else,
// malformed or not: the caller then takes the general path. `compactHash` is the FNV-1a
// 64 of that compact form, leaving out the root's first member when its key is
// `skipRootKey`.
bool ParseCanonicalJson(std::string_view text, JsonTree& tree, size_t maxNesting, size_t maxValues,
                        size_t maxMembers, std::string_view skipRootKey, uint64_t& compactHash);

// The general path: a parsed nlohmann value as a tree (strings copied into the tree).
void JsonToTree(const Json& value, JsonTree& tree);
Json TreeToJson(const JsonTree& tree, uint32_t node);

// nlohmann's dump of the tree: compact (indent < 0) or indented. Floats are not written.
void DumpJsonTree(const JsonTree& tree, int indent, std::string& out);

}  // namespace OV::Game::Save
