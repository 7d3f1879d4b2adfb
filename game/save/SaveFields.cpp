/*
 * Checks the nodes that DocumentReader's templates look up and turns them into integers, IDs and
 * ID lists. Those templates bracket each value with Enter and Leave, so path_ names the value in
 * hand when a check fails. The first fault sets failed_ and fixes the error text; later ones are
 * dropped.
 */
#include "game/save/SaveFields.h"

#include <fmt/format.h>

namespace OV::Game::Save {

// Must run before the matching Leave, while path_ still holds the place: state, room_cache, 2
// gives "/state/room_cache/2: " and the message.
void DocumentReader::Fail(std::string_view message) {
    if (failed_) return;
    failed_ = true;
    for (const PathPart& part : path_) {
        error_.push_back('/');
        if (part.isIndex) {
            const fmt::format_int digits(part.index);
            error_.append(digits.data(), digits.size());
        } else {
            error_.append(part.key);
        }
    }
    error_.append(": ");
    error_.append(message);
}

uint32_t DocumentReader::Member(std::string_view key) {
    // ReadObject compares this count with the object's member count to detect unknown fields, so a
    // description must ask for each key once.
    ++scope_.asked;
    if (failed_) return kNoJsonNode;
    const uint32_t node = tree_.Find(scope_.node, key);
    if (node == kNoJsonNode) {
        // Callers return on kNoJsonNode without entering the key, so it joins the path here just
        // for the fault.
        Enter(key);
        Fail("required field is missing");
        Leave();
    }
    return node;
}

bool DocumentReader::Extent(uint32_t node, size_t extent) {
    if (failed_) return false;
    const JsonNode& n = tree_.nodes[node];
    if (n.kind != JsonKind::Array || n.count != extent) {
        Fail("incorrect array extent");
        return false;
    }
    return true;
}

bool DocumentReader::TakeInteger(uint32_t node, bool& isUnsigned, uint64_t& bits) {
    const JsonNode& n = tree_.nodes[node];
    if (n.kind == JsonKind::Unsigned || n.kind == JsonKind::Signed) {
        isUnsigned = n.kind == JsonKind::Unsigned;
        bits = n.number;
        return true;
    }
    Fail("expected an integer");
    return false;
}

bool DocumentReader::ReadStableId(uint32_t node, std::string_view kind, uint32_t limit, uint32_t& value) {
    if (failed_) return false;
    const JsonNode& n = tree_.nodes[node];
    if (n.kind != JsonKind::String) {
        Fail("expected a stable string ID");
        return false;
    }
    const std::string_view text = n.text;
    const size_t prefix = kind.size() + 1;
    if (text.size() <= prefix || text.compare(0, kind.size(), kind) != 0 || text[kind.size()] != '/') {
        Fail("incorrect ID kind or empty ID");
        return false;
    }
    const std::string_view digits = text.substr(prefix);
    uint32_t number = 0;
    bool overflow = false;
    size_t taken = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        const auto digit = static_cast<uint32_t>(c - '0');
        // Keeps number within 4294967295: after 429496729 a final 5 fits, while a 6 sets overflow
        // instead of wrapping.
        if (number < 429496729u || (number == 429496729u && digit <= 5)) {
            number = number * 10 + digit;
        } else {
            overflow = true;
        }
        ++taken;
    }
    // Refusing leading zeros gives each ID one spelling: "0" passes, "07" does not.
    if (taken != digits.size() || taken == 0 || overflow || number > limit || (digits.size() > 1 && digits[0] == '0')) {
        Fail("invalid or out-of-range ID");
        return false;
    }
    value = number;
    return true;
}

bool DocumentReader::ReadIdList(uint32_t node, std::string_view kind, uint32_t capacity) {
    if (failed_) return false;
    const JsonNode& n = tree_.nodes[node];
    if (n.kind != JsonKind::Array || n.count > capacity) {
        Fail("incorrect ID-set extent");
        return false;
    }
    ids_.clear();
    seen_.assign(capacity, false);
    for (uint32_t i = 0; i < n.count; ++i) {
        uint32_t id = 0;
        Enter(static_cast<size_t>(i));
        // The limit capacity - 1 keeps id inside seen_.
        const bool read = ReadStableId(tree_.Element(node, i), kind, capacity - 1, id);
        Leave();
        if (!read) return false;
        // Any order is accepted; only repeats fail, reported at the list's own path.
        if (seen_[id]) {
            Fail("duplicate ID");
            return false;
        }
        seen_[id] = true;
        ids_.push_back(id);
    }
    return true;
}

}  // namespace OV::Game::Save
