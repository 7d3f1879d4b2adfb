#include "game/save/SaveDocument.h"

#include "game/save/SaveStateDocument.h"

#include <fmt/format.h>

#include <cstring>
#include <algorithm>
#include <vector>

namespace OV::Game::Save {

using Core::MakeError;
using Core::Result;
using Core::Status;

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string ComputeSaveChecksum(const Json& document) {
    return fmt::format("{:016X}", Fnv1a64(document.dump()));
}

namespace {

// The keys of one object, compared after unescaping, byte for byte: a sorted list of at
// most kMaxSaveObjectMembers keys, so a hostile object costs a bounded set whatever its
// keys hash to. Once the list is full (the object is refused by then) keys are only
// looked up, so a later repeat of a kept key is still found.
class KeySet {
public:
    void Clear() {
        keys_.clear();
        members_ = 0;
    }

    enum class Outcome { Added, Duplicate, TooMany };
    // TooMany once, for the member that takes the object beyond the bound. `keep` false
    // (past the value limit): the key is looked up but not kept.
    Outcome Insert(std::string_view key, bool keep) {
        ++members_;
        const auto at = std::lower_bound(keys_.begin(), keys_.end(), key,
                                         [](const std::string& kept, std::string_view wanted) { return kept < wanted; });
        if (at != keys_.end() && *at == key) return Outcome::Duplicate;
        if (members_ == kMaxSaveObjectMembers + 1) return Outcome::TooMany;
        if (keep && keys_.size() < kMaxSaveObjectMembers) keys_.emplace(at, key);
        return Outcome::Added;
    }

private:
    std::vector<std::string> keys_;
    size_t members_ = 0;
};

// SAX consumer that applies the parse policy while it builds the document:
// - an event deeper than kMaxSaveNesting containers is a nesting error;
// - a key met twice in one object is a duplicate key error;
// - more than kMaxSaveValues values, or an object of more than kMaxSaveObjectMembers
//   members, is a value limit error; past the value limit no key is kept.
// Errors do not stop the parse; the last one in text order is the one reported.
// After the first error the document is dropped and no longer built, so a hostile
// text costs at most its key sets and a bounded tree.
class SaveDocumentBuilder {
public:
    SaveDocumentBuilder() : key_sets_(kMaxSaveNesting + 2) {}

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool value) { return Scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Scalar(Json(value)); }
    bool string(Json::string_t& value) { return Scalar(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Scalar(Json(Json::binary_t(std::move(value)))); }

    bool start_object(size_t) {
        const size_t depth = open_;
        if (Enter(depth)) key_sets_[depth + 1].Clear();
        if (building_) stack_.push_back(Place(Json::object()));
        ++open_;
        return true;
    }

    bool key(Json::string_t& key) {
        const size_t depth = open_;
        if (depth > kMaxSaveNesting) {
            Reject(Fault::Nesting);
        } else {
            switch (key_sets_[depth].Insert(key, values_ <= kMaxSaveValues)) {
            case KeySet::Outcome::Added: break;
            case KeySet::Outcome::Duplicate: Reject(Fault::DuplicateKey); break;
            case KeySet::Outcome::TooMany: Reject(Fault::ValueLimit); break;
            }
        }
        if (building_) pending_key_ = std::move(key);
        return true;
    }

    bool end_object() { return Leave(); }

    bool start_array(size_t) {
        Enter(open_);
        if (building_) stack_.push_back(Place(Json::array()));
        ++open_;
        return true;
    }

    bool end_array() { return Leave(); }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) {
        malformed_ = true;
        return false;
    }

    Result<Json> Take() {
        switch (fault_) {
        case Fault::Nesting: return MakeError("/: save nesting limit exceeded");
        case Fault::DuplicateKey: return MakeError("/: duplicate object key");
        case Fault::ValueLimit: return MakeError("/: save value limit exceeded");
        case Fault::None: break;
        }
        if (malformed_) return MakeError("/: malformed JSON");
        return std::move(root_);
    }

private:
    enum class Fault { None, Nesting, DuplicateKey, ValueLimit };

    void Reject(Fault fault) {
        fault_ = fault;
        if (building_) {
            building_ = false;
            stack_.clear();
            root_ = Json();
        }
    }

    // Counts one value at `depth`; false when it lies too deep.
    bool Enter(size_t depth) {
        if (depth > kMaxSaveNesting) {
            Reject(Fault::Nesting);
            return false;
        }
        if (++values_ == kMaxSaveValues + 1) Reject(Fault::ValueLimit);
        return true;
    }

    bool Leave() {
        --open_;
        if (open_ > kMaxSaveNesting) Reject(Fault::Nesting);
        if (building_) stack_.pop_back();
        return true;
    }

    bool Scalar(Json value) {
        Enter(open_);
        if (building_) Place(std::move(value));
        return true;
    }

    Json* Place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            auto& array = parent.get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto& object = parent.get_ref<Json::object_t&>();
        return &object.emplace(std::move(pending_key_), std::move(value)).first->second;
    }

    std::vector<KeySet> key_sets_;
    std::vector<Json*> stack_;
    Json root_;
    std::string pending_key_;
    size_t open_ = 0;
    size_t values_ = 0;
    bool building_ = true;
    bool malformed_ = false;
    Fault fault_ = Fault::None;
};

struct ParsedDocument {
    Json document;  // without its checksum member
    uint32_t version = 0;
};

bool HoldsString(const Json& document, const char* key, std::string_view expected) {
    const auto member = document.find(key);
    return member != document.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

Result<ParsedDocument> Parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxSaveBytes) return MakeError("/: invalid save byte count");
    // The JSON reader takes a NUL byte for the end of its input; no save holds one.
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return MakeError("/: malformed JSON");

    SaveDocumentBuilder builder;
    Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &builder, nlohmann::detail::input_format_t::json,
                    /*strict=*/true, /*ignore_comments=*/false);
    Result<Json> parsed = builder.Take();
    if (!parsed) return std::move(parsed).TakeError();
    Json& document = *parsed;

    static constexpr const char* kEnvelopeKeys[] = {"format",        "version", "source_game", "generation",
                                                    "saved_unix_ms", "state",   "checksum"};
    if (!document.is_object()) return MakeError("/: incorrect save envelope fields");
    for (const char* key : kEnvelopeKeys) {
        if (!document.contains(key)) return MakeError("/: incorrect save envelope fields");
    }
    if (!HoldsString(document, "format", kSaveFormatName) || !HoldsString(document, "source_game", kSaveSourceGame)) {
        return MakeError("/: unsupported save format or source game");
    }
    SaveReadContext context;
    uint32_t version = 0;
    context.ReadUnsigned32(document["version"], version, "/version");
    if (context.Failed()) return MakeError(context.Error());
    if (version != 3 && version != 4) return MakeError("/version: unsupported version");
    const bool has_entry = document.contains("new_game_entry");
    if (document.size() != (version == 4 ? 8u : 7u) || has_entry != (version == 4)) {
        return MakeError("/: incorrect save envelope fields");
    }
    if (!document["checksum"].is_string()) return MakeError("/checksum: expected a string");
    const std::string stored = document["checksum"].get<std::string>();
    document.erase("checksum");
    if (ComputeSaveChecksum(document) != stored) return MakeError("/checksum: save integrity check failed");
    return ParsedDocument{std::move(document), version};
}

void ReadNewGameEntry(SaveReadContext& context, const Json& value, NewGameEntry& entry) {
    const std::string path = "/new_game_entry";
    if (context.Failed()) return;
    if (!value.is_object()) {
        context.Fail(path, "expected an object");
        return;
    }
    uint64_t counter = 0;
    ObjectReadScope scope{counter, value, path, context};
    auto bits = [&](const char* key, uint32_t& word, int shift, uint32_t limit) {
        BitFieldTarget field{(word >> shift) & limit, limit};
        context.ReadRequiredField(scope, key, field);
        word = (word & ~(limit << shift)) | ((field.value & limit) << shift);
    };
    uint32_t tile = entry.tile_word;
    uint32_t condition = entry.condition_word;
    context.ReadRequiredField(scope, "zone", entry.zone);
    context.ReadRequiredField(scope, "room", entry.room);
    bits("tile_x", tile, 0, 31);
    bits("tile_z", tile, 5, 31);
    bits("floor_layer", tile, 10, 7);
    bits("entry_direction", tile, 13, 7);
    bits("required_flag_value", condition, 0, 255);
    bits("entry_tile_x", condition, 8, 31);
    bits("entry_elevation", condition, 13, 3);
    bits("has_entry_step", condition, 15, 1);
    bits("required_flag_id", condition, 16, 1023);
    bits("entry_tile_z", condition, 26, 31);
    bits("reserved_bit", condition, 31, 1);
    entry.tile_word = static_cast<uint16_t>(tile);
    entry.condition_word = condition;
    context.ReadRequiredField(scope, "door_id", entry.door_id);
    context.ReadRequiredField(scope, "reserved_09", entry.reserved_09);
    context.ReadRequiredField(scope, "reserved_0a", entry.reserved_0a);
    context.ReadRequiredField(scope, "reserved_0b", entry.reserved_0b);
    if (counter != value.size()) context.Fail(path, "unknown or missing object fields");
}

}  // namespace

Json WriteNewGameEntry(const NewGameEntry& entry) {
    Json object = Json::object();
    const uint32_t tile = entry.tile_word;
    const uint32_t condition = entry.condition_word;
    WriteUnsigned(object, "zone", entry.zone);
    WriteUnsigned(object, "room", entry.room);
    WriteBitField(object, "tile_x", tile & 31u, 31);
    WriteBitField(object, "tile_z", (tile >> 5) & 31u, 31);
    WriteBitField(object, "floor_layer", (tile >> 10) & 7u, 7);
    WriteBitField(object, "entry_direction", (tile >> 13) & 7u, 7);
    WriteBitField(object, "required_flag_value", condition & 255u, 255);
    WriteBitField(object, "entry_tile_x", (condition >> 8) & 31u, 31);
    WriteBitField(object, "entry_elevation", (condition >> 13) & 3u, 3);
    WriteBitField(object, "has_entry_step", (condition >> 15) & 1u, 1);
    WriteBitField(object, "required_flag_id", (condition >> 16) & 1023u, 1023);
    WriteBitField(object, "entry_tile_z", (condition >> 26) & 31u, 31);
    WriteBitField(object, "reserved_bit", condition >> 31, 1);
    WriteUnsigned(object, "door_id", entry.door_id);
    WriteUnsigned(object, "reserved_09", entry.reserved_09);
    WriteUnsigned(object, "reserved_0a", entry.reserved_0a);
    WriteUnsigned(object, "reserved_0b", entry.reserved_0b);
    return object;
}

Result<SaveState> DecodeSaveDocument(std::string_view bytes) {
    Result<ParsedDocument> parsed = Parse(bytes);
    if (!parsed) return std::move(parsed).TakeError();
    const Json& document = parsed->document;

    SaveState record{};
    SaveReadContext context;
    context.ReadUnsigned64(document["generation"], record.generation, "/generation");
    context.ReadUnsigned64(document["saved_unix_ms"], record.saved_unix_ms, "/saved_unix_ms");
    if (!context.Failed()) {
        const Json& state = document["state"];
        const std::string path = "/state";
        if (!state.is_object()) {
            context.Fail(path, "expected an object");
        } else {
            uint64_t counter = 0;
            ObjectReadScope scope{counter, state, path, context};
            DeserializeSaveState(record, scope);
            if (counter != state.size()) context.Fail(path, "unknown or missing object fields");
        }
    }
    if (parsed->version == 4) {
        record.has_new_game_entry = 1;
        ReadNewGameEntry(context, document["new_game_entry"], record.new_game_entry);
    }
    if (context.Failed()) return MakeError(context.Error());
    if (Status checked = CheckSaveStateSemantics(record); !checked) return std::move(checked).TakeError();
    return record;
}

Status CheckSaveDocument(std::string_view bytes) {
    Result<SaveState> decoded = DecodeSaveDocument(bytes);
    if (!decoded) return std::move(decoded).TakeError();
    return {};
}

Result<std::string> BuildSaveDocument(const SaveState& record) {
    if (Status checked = CheckSaveStateSemantics(record); !checked) return std::move(checked).TakeError();
    Json document = Json::object();
    document["format"] = kSaveFormatName;
    document["version"] = static_cast<uint64_t>(3 + (record.has_new_game_entry ? 1 : 0));
    document["source_game"] = kSaveSourceGame;
    document["generation"] = record.generation;
    document["saved_unix_ms"] = record.saved_unix_ms;
    Json state = Json::object();
    SerializeSaveState(record, state);
    document["state"] = std::move(state);
    if (record.has_new_game_entry) document["new_game_entry"] = WriteNewGameEntry(record.new_game_entry);
    document["checksum"] = ComputeSaveChecksum(document);
    std::string text = document.dump(2, ' ', false, Json::error_handler_t::strict);
    if (Status reread = CheckSaveDocument(text); !reread) return std::move(reread).TakeError();
    return text;
}

Status CheckSaveStateSemantics(const SaveState& record) {
    if (record.generation == 0) return MakeError("/generation: expected a positive generation");
    if (record.saved_unix_ms > 253402300799999ull) return MakeError("/saved_unix_ms: timestamp is beyond year 9999");
    if (record.has_new_game_entry && (record.new_game_entry.zone != 1 || record.new_game_entry.room != 0)) {
        return MakeError("/new_game_entry: expected the original start room");
    }
    const SavedLocation& location = record.location;
    if (location.zone < 1 || location.zone > 255 || location.room > 255 || location.scene > 1023 ||
        static_cast<uint32_t>(location.facing) > 4095) {
        return MakeError("/state/location: invalid zone, room, scene or facing");
    }
    if (location.floor_layer > 1 || location.previous_tile.layer > 1 || location.saved_placement.tile.layer > 1) {
        return MakeError("/state/location: unsupported static collision layer");
    }
    if (record.room_cache_slot > 3 || record.play_ticks > 21815999) {
        return MakeError("/state: invalid room-cache slot or play time");
    }
    if (record.random.shuffle_index > 96) return MakeError("/state/random: invalid shuffle state");
    for (int32_t entry : record.random.shuffle) {
        if (static_cast<uint32_t>(entry) > 0x7FFF) return MakeError("/state/random: invalid shuffle state");
    }
    for (const RoomCacheEntry& entry : record.room_cache) {
        if (entry.next_slot > 7) return MakeError("/state/room_cache: invalid next slot");
    }
    return {};
}

Result<bool> CompareSaveStates(const SaveState& first, const SaveState& second) {
    if (Status checked = CheckSaveStateSemantics(first); !checked) return std::move(checked).TakeError();
    if (Status checked = CheckSaveStateSemantics(second); !checked) return std::move(checked).TakeError();
    if (first.generation != second.generation || first.saved_unix_ms != second.saved_unix_ms ||
        first.has_new_game_entry != second.has_new_game_entry) {
        return false;
    }
    if (first.has_new_game_entry &&
        WriteNewGameEntry(first.new_game_entry) != WriteNewGameEntry(second.new_game_entry)) {
        return false;
    }
    Json a = Json::object();
    Json b = Json::object();
    SerializeSaveState(first, a);
    SerializeSaveState(second, b);
    return a == b;
}

}  // namespace OV::Game::Save
