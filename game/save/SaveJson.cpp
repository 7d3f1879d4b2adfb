/*
 * Converts between JSON text, the Json library type and a flat tree in which containers refer to
 * their children by index. Both the strict parser and the Json conversion feed JsonTreeBuilder,
 * which collects children in pending lists and moves them to the tree when their container ends.
 * The parser accepts only a narrow form and hashes the text without its whitespace in the same
 * pass. Parsed strings are views into the input and converted ones are views into the tree's owned
 * strings, so that storage must outlive their use. Dumping starts at node 0, so a tree has to be
 * empty before it is filled.
 */
#include "game/save/SaveJson.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::Game::Save {

namespace {

// Byte order, as std::string compares (keys are a few bytes: no library call).
inline bool KeyLess(std::string_view a, std::string_view b) {
    // When one key is a prefix of the other the shorter sorts first: "ab" comes before "abc".
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Plain char may be signed, which would put bytes from 0x80 up before ASCII.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

}  // namespace

// The four lists go together: nodes hold ranges into members and elements, and may view text in
// owned.
void JsonTree::Clear() {
    nodes.clear();
    members.clear();
    elements.clear();
    owned.clear();
}

// A binary search, which relies on End having left each object's members sorted by KeyLess. The
// index must name an object that has been ended; for an array the range would refer to elements
// instead.
uint32_t JsonTree::Find(uint32_t object, std::string_view key) const {
    const JsonNode& node = nodes[object];
    const JsonMember* begin = members.data() + node.first;
    const JsonMember* end = begin + node.count;
    const JsonMember* at =
        std::lower_bound(begin, end, key, [](const JsonMember& member, std::string_view wanted) {
            return KeyLess(member.key, wanted);
        });
    // lower_bound gives the first key not less than the wanted one, so it may be the end or a
    // different key.
    return at != end && at->key == key ? at->value : kNoJsonNode;
}

// Appends the node and links it to the innermost open container, under the last key set if that is
// an object. With no open container the node is a root and nothing links to it.
uint32_t JsonTreeBuilder::Add(const JsonNode& node) {
    const auto index = static_cast<uint32_t>(tree_.nodes.size());
    tree_.nodes.push_back(node);
    if (!frames_.empty()) {
        if (tree_.nodes[frames_.back().node].kind == JsonKind::Object) {
            pendingMembers_.push_back({key_, index});
        } else {
            pendingElements_.push_back(index);
        }
    }
    return index;
}

uint32_t JsonTreeBuilder::BeginObject() {
    // Add comes before the frame is pushed, so the new object is linked to its parent rather than
    // to itself. The start is read after that, which keeps the parent's entry below this object's
    // range.
    const uint32_t index = Add({JsonKind::Object});
    frames_.push_back({index, pendingMembers_.size()});
    return index;
}

uint32_t JsonTreeBuilder::BeginArray() {
    const uint32_t index = Add({JsonKind::Array});
    frames_.push_back({index, pendingElements_.size()});
    return index;
}

// Moves the children of the innermost container into one contiguous run. For {"a":{"b":1},"c":2}
// the inner object ends first and takes member 0 (b); the outer one then takes first = 1, count =
// 2 (a, c). Each Begin needs exactly one End, innermost first.
void JsonTreeBuilder::End() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    JsonNode& node = tree_.nodes[frame.node];
    if (node.kind == JsonKind::Object) {
        const auto begin = pendingMembers_.begin() + static_cast<std::ptrdiff_t>(frame.start);
        // Parsed objects arrive in order already, so they pay for the test and not for a sort.
        if (!std::is_sorted(begin, pendingMembers_.end(),
                            [](const JsonMember& a, const JsonMember& b) { return KeyLess(a.key, b.key); })) {
            std::sort(begin, pendingMembers_.end(),
                      [](const JsonMember& a, const JsonMember& b) { return KeyLess(a.key, b.key); });
        }
        node.first = static_cast<uint32_t>(tree_.members.size());
        node.count = static_cast<uint32_t>(pendingMembers_.size() - frame.start);
        tree_.members.insert(tree_.members.end(), begin, pendingMembers_.end());
        // Drops this container's entries only; those of the containers still open lie below start.
        pendingMembers_.resize(frame.start);
    } else {
        const auto begin = pendingElements_.begin() + static_cast<std::ptrdiff_t>(frame.start);
        node.first = static_cast<uint32_t>(tree_.elements.size());
        node.count = static_cast<uint32_t>(pendingElements_.size() - frame.start);
        tree_.elements.insert(tree_.elements.end(), begin, pendingElements_.end());
        pendingElements_.resize(frame.start);
    }
}

// ---- Canonical parser ----

namespace {

// A recursive descent over one text, good for a single Run. Each method starts with at_ on its
// token's first character and leaves it just past the token. A false return abandons the parse
// with containers still open, so the tree is then unfinished and must not be read.
class CanonicalParser {
public:
    CanonicalParser(std::string_view text, JsonTree& tree, size_t maxNesting, size_t maxValues, size_t maxMembers,
                    std::string_view skipRootKey)
        : at_(text.data()),
          mark_(text.data()),
          skipRootKey_(skipRootKey),
          end_(text.data() + text.size()),
          builder_(tree),
          maxNesting_(maxNesting),
          maxValues_(maxValues),
          maxMembers_(maxMembers) {}

    bool Run() {
        SkipSpace();
        if (!Value()) return false;
        SkipSpace();
        // Hashes the tail after the last whitespace. Anything left after the root value makes the
        // parse fail.
        Hash(at_);
        return at_ == end_;
    }

    uint64_t CompactHash() const { return hash_; }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // The compact form is the text without the whitespace between tokens, so it is hashed
    // span by span as the parse goes: [mark_, to) is the span not yet hashed.
    void Hash(const char* to) {
        // With hashing off the mark still moves, which is how the skipped member drops out of the
        // hash.
        if (hashing_) hash_ = Fnv1a64Extend(hash_, std::string_view(mark_, static_cast<size_t>(to - mark_)));
        mark_ = to;
    }

    void SkipSpace() {
        // Returning early leaves the span open across tokens, so {"a": 1} is hashed as two pieces,
        // {"a": and 1}, with the same result as {"a":1} in one.
        if (at_ == end_ || !IsSpace(*at_)) return;
        Hash(at_);
        while (at_ != end_ && IsSpace(*at_)) ++at_;
        mark_ = at_;
    }

    bool Literal(std::string_view word) {
        // The length is tested first so that memcmp cannot read past the end. What follows the
        // word is left to the caller: in [truex] the array finds x where it needs a comma or
        // bracket.
        if (static_cast<size_t>(end_ - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    // A plain string: printable ASCII without quotes inside or escapes.
    bool String(std::string_view& out) {
        const char* start = ++at_;  // past the opening quote
        while (at_ != end_ && kPlain[static_cast<unsigned char>(*at_)]) ++at_;
        // The scan also stops at a backslash, a control character or a byte from 0x7F up, and each
        // of those fails here.
        if (at_ == end_ || *at_ != '"') return false;
        out = std::string_view(start, static_cast<size_t>(at_ - start));
        ++at_;
        return true;
    }

    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
        return plain;
    }();

    // Takes integers only. A leading zero ends the number at once, so 01 fails in the caller,
    // which meets the 1 where a separator or the end should be.
    bool Number(JsonNode& node) {
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_ || *at_ < '0' || *at_ > '9') return false;
        uint64_t value = 0;
        if (*at_ == '0') {
            if (negative) return false;  // "-0" reads as 0: not the canonical form
            ++at_;
        } else {
            while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
                const auto digit = static_cast<uint64_t>(*at_ - '0');
                // Tests before multiplying, so value cannot wrap. With value 1844674407370955161 a
                // digit 5 gives exactly UINT64_MAX and passes; for 6 the limit drops to
                // 1844674407370955160 and the number is refused.
                if (value > (UINT64_MAX - digit) / 10) return false;  // read as a float
                value = value * 10 + digit;
                ++at_;
            }
        }
        if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
        if (negative) {
            // The magnitude may be one above INT64_MAX, which is INT64_MIN once negated.
            if (value > static_cast<uint64_t>(INT64_MAX) + 1) return false;  // read as a float
            // Two's complement negation in unsigned arithmetic: 5 becomes the bit pattern of -5,
            // and readers cast it back to int64_t.
            node = {JsonKind::Signed, 0, 0, ~value + 1};
        } else {
            node = {JsonKind::Unsigned, 0, 0, value};
        }
        return true;
    }

    bool Value() {
        // Containers count as values too. Depth is the number of containers already open: with
        // maxNesting 1, [[]] passes but the 1 in [[1]] sits at depth 2 and fails. This also bounds
        // the recursion.
        if (at_ == end_ || ++values_ > maxValues_ || depth_ > maxNesting_) return false;
        switch (*at_) {
        case '{': return Object();
        case '[': return Array();
        case '"': {
            std::string_view text;
            if (!String(text)) return false;
            builder_.Add({JsonKind::String, 0, 0, 0, text});
            return true;
        }
        case 't':
            if (!Literal("true")) return false;
            builder_.Add({JsonKind::Boolean, 0, 0, 1});
            return true;
        case 'f':
            if (!Literal("false")) return false;
            builder_.Add({JsonKind::Boolean, 0, 0, 0});
            return true;
        case 'n':
            if (!Literal("null")) return false;
            builder_.Add({JsonKind::Null});
            return true;
        default: {
            JsonNode node;
            if (!Number(node)) return false;
            builder_.Add(node);
            return true;
        }
        }
    }

    bool Object() {
        // Must be read before depth_ goes up.
        const bool root = depth_ == 0;
        ++at_;
        builder_.BeginObject();
        ++depth_;
        SkipSpace();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
        } else {
            std::string_view previous;
            for (size_t members = 0;; ++members) {
                std::string_view key;
                // Reached at the start and after each comma, so a trailing comma fails here for
                // want of a quote. An object may hold exactly maxMembers_ members; one more fails.
                if (members == maxMembers_ || at_ == end_ || *at_ != '"') return false;
                const char* keyStart = at_;
                if (!String(key)) return false;
                // Strictly ascending keys rule out duplicates, and let End skip its sort.
                if (members > 0 && !KeyLess(previous, key)) return false;  // out of order or repeated
                previous = key;
                // The member left out of the compact form is the first of the root when
                // present (the envelope's keys sort after it).
                const bool skipped = root && members == 0 && !skipRootKey_.empty() && key == skipRootKey_;
                if (skipped) {
                    // Closes the hashed span just before the key's quote, then turns hashing off
                    // until the member and its comma are past. Skipping "a" in {"a":1,"b":2}
                    // hashes {"b":2}, and {"a":1} alone hashes as {}.
                    Hash(keyStart);
                    hashing_ = false;
                }
                SkipSpace();
                if (at_ == end_ || *at_ != ':') return false;
                ++at_;
                SkipSpace();
                // Set right before the value, since a nested object sets keys of its own.
                builder_.Key(key);
                if (!Value()) return false;
                SkipSpace();
                if (at_ == end_) return false;
                const bool last = *at_ == '}';
                if (!last && *at_ != ',') return false;
                if (skipped) {
                    if (!last) ++at_;  // its comma goes with it
                    hashing_ = true;
                    mark_ = at_;
                }
                if (last) {
                    ++at_;
                    break;
                }
                // The skipped member's comma was already stepped over above.
                if (!skipped) ++at_;
                SkipSpace();
            }
        }
        --depth_;
        builder_.End();
        return true;
    }

    bool Array() {
        ++at_;
        builder_.BeginArray();
        ++depth_;
        SkipSpace();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
        } else {
            for (;;) {
                // A trailing comma fails here too, because a closing bracket starts no value.
                if (!Value()) return false;
                SkipSpace();
                if (at_ == end_) return false;
                if (*at_ == ']') {
                    ++at_;
                    break;
                }
                if (*at_ != ',') return false;
                ++at_;
                SkipSpace();
            }
        }
        --depth_;
        builder_.End();
        return true;
    }

    const char* at_;
    const char* mark_;
    std::string_view skipRootKey_;
    const char* end_;
    JsonTreeBuilder builder_;
    size_t maxNesting_;
    size_t maxValues_;
    size_t maxMembers_;
    size_t depth_ = 0;
    size_t values_ = 0;
    uint64_t hash_ = kFnv1a64Offset;
    bool hashing_ = true;
};

// Walks the value depth first and copies each key and string into tree.owned. The nodes view those
// copies, so owned must not move its strings as it grows.
void AddJson(const Json& value, JsonTree& tree, JsonTreeBuilder& builder) {
    switch (value.type()) {
    case Json::value_t::object:
        builder.BeginObject();
        for (auto it = value.begin(); it != value.end(); ++it) {
            builder.Key(tree.owned.emplace_back(it.key()));
            AddJson(it.value(), tree, builder);
        }
        builder.End();
        return;
    case Json::value_t::array:
        builder.BeginArray();
        for (const Json& element : value) AddJson(element, tree, builder);
        builder.End();
        return;
    case Json::value_t::string:
        builder.Add({JsonKind::String, 0, 0, 0, tree.owned.emplace_back(value.get_ref<const std::string&>())});
        return;
    case Json::value_t::boolean: builder.Add({JsonKind::Boolean, 0, 0, value.get<bool>() ? 1u : 0u}); return;
    case Json::value_t::number_unsigned: builder.Add({JsonKind::Unsigned, 0, 0, value.get<uint64_t>()}); return;
    case Json::value_t::number_integer:
        // Any signed integer is Signed here, even 5, while the parser makes 5 Unsigned. Both print
        // alike, but the kinds differ.
        builder.Add({JsonKind::Signed, 0, 0, static_cast<uint64_t>(value.get<int64_t>())});
        return;
    // The float's value is not kept; it reads back as null.
    case Json::value_t::number_float: builder.Add({JsonKind::Float}); return;
    case Json::value_t::null:
    case Json::value_t::binary:
    case Json::value_t::discarded: builder.Add({JsonKind::Null}); return;
    }
}

void Indent(std::string& out, int indent, int level) {
    out.push_back('\n');
    out.append(static_cast<size_t>(indent * level), ' ');
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    const fmt::format_int digits(value);
    out.append(digits.data(), digits.size());
}

// Does no escaping, so the text must already be free of quotes, backslashes and control
// characters.
void AppendString(std::string& out, std::string_view text) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

// Writes the subtree at index. A negative indent gives the compact form, zero gives line breaks
// without spaces, and a positive one that many spaces per level: with 2, the 1 in {"a":[1]} is
// indented by 4.
void Dump(const JsonTree& tree, uint32_t index, int indent, int level, std::string& out) {
    const JsonNode& node = tree.nodes[index];
    switch (node.kind) {
    case JsonKind::Null: out.append("null"); return;
    case JsonKind::Boolean: out.append(node.number ? "true" : "false"); return;
    case JsonKind::Unsigned: AppendNumber(out, node.number); return;
    case JsonKind::Signed: AppendNumber(out, static_cast<int64_t>(node.number)); return;
    case JsonKind::Float: out.append("null"); return;  // never written
    case JsonKind::String: AppendString(out, node.text); return;
    // Text "x" with number 7 is written as "x/7", which parses back as an ordinary string.
    case JsonKind::PrefixedId:
        out.push_back('"');
        out.append(node.text);
        out.push_back('/');
        AppendNumber(out, node.number);
        out.push_back('"');
        return;
    case JsonKind::Array:
    case JsonKind::Object: break;
    }
    const bool object = node.kind == JsonKind::Object;
    bool any = false;
    out.push_back(object ? '{' : '[');
    for (uint32_t i = 0; i < node.count; ++i) {
        uint32_t child = 0;
        if (object) {
            const JsonMember& member = tree.members[node.first + i];
            if (any) out.push_back(',');
            if (indent >= 0) Indent(out, indent, level + 1);
            AppendString(out, member.key);
            out.append(indent >= 0 ? ": " : ":");
            child = member.value;
        } else {
            if (any) out.push_back(',');
            if (indent >= 0) Indent(out, indent, level + 1);
            child = tree.elements[node.first + i];
        }
        any = true;
        Dump(tree, child, indent, level + 1, out);
    }
    // An empty container stays on one line, as {} or [].
    if (any && indent >= 0) Indent(out, indent, level);
    out.push_back(object ? '}' : ']');
}

}  // namespace

// Goes byte by byte, so hashing "ab" and then "c" from that result equals hashing "abc". That lets
// the parser hash in spans.
uint64_t Fnv1a64Extend(uint64_t hash, std::string_view bytes) {
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

bool ParseCanonicalJson(std::string_view text, JsonTree& tree, size_t maxNesting, size_t maxValues,
                        size_t maxMembers, std::string_view skipRootKey, uint64_t& compactHash) {
    // Every value takes at least two bytes of text but the last; a first guess saves regrowth.
    const size_t values = std::min(maxValues + 1, text.size() / 8 + 16);
    // The reserves only save reallocation. For 800 bytes the guess is 116 nodes and 58 each of
    // members and elements, unless maxValues is lower.
    tree.nodes.reserve(values);
    tree.members.reserve(values / 2);
    tree.elements.reserve(values / 2);
    CanonicalParser parser(text, tree, maxNesting, maxValues, maxMembers, skipRootKey);
    // On failure compactHash keeps its old value and the tree holds partial content.
    if (!parser.Run()) return false;
    compactHash = parser.CompactHash();
    return true;
}

void JsonToTree(const Json& value, JsonTree& tree) {
    JsonTreeBuilder builder(tree);
    AddJson(value, tree, builder);
}

// Copies all text, so the result does not depend on the tree's storage.
Json TreeToJson(const JsonTree& tree, uint32_t index) {
    const JsonNode& node = tree.nodes[index];
    switch (node.kind) {
    case JsonKind::Null:
    case JsonKind::Float: return Json(nullptr);
    case JsonKind::Boolean: return Json(node.number != 0);
    case JsonKind::Unsigned: return Json(node.number);
    case JsonKind::Signed: return Json(static_cast<int64_t>(node.number));
    case JsonKind::String: return Json(std::string(node.text));
    case JsonKind::PrefixedId: return Json(fmt::format("{}/{}", node.text, node.number));
    case JsonKind::Array: {
        Json array = Json::array();
        for (uint32_t i = 0; i < node.count; ++i) array.push_back(TreeToJson(tree, tree.elements[node.first + i]));
        return array;
    }
    case JsonKind::Object: break;
    }
    Json object = Json::object();
    for (uint32_t i = 0; i < node.count; ++i) {
        const JsonMember& member = tree.members[node.first + i];
        object[std::string(member.key)] = TreeToJson(tree, member.value);
    }
    return object;
}

// Appends to out without clearing it; the tree must hold at least a root.
void DumpJsonTree(const JsonTree& tree, int indent, std::string& out) { Dump(tree, 0, indent, 0, out); }

}  // namespace OV::Game::Save
