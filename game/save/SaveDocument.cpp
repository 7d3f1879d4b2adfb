#include "game/save/SaveDocument.h"

#include "game/save/SaveStateDocument.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace OV::Game::Save {

using Core::MakeError;
using Core::Result;
using Core::Status;

uint64_t Fnv1a64(std::string_view bytes) { return Fnv1a64Extend(kFnv1a64Offset, bytes); }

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
    SaveDocumentBuilder() : keySets_(kMaxSaveNesting + 2) {}

    bool null() { return Scalar(Json(nullptr)); }
    bool boolean(bool value) { return Scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Scalar(Json(value)); }
    bool string(Json::string_t& value) { return Scalar(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Scalar(Json(Json::binary_t(std::move(value)))); }

    bool start_object(size_t) {
        const size_t depth = open_;
        if (Enter(depth)) keySets_[depth + 1].Clear();
        if (building_) stack_.push_back(Place(Json::object()));
        ++open_;
        return true;
    }

    bool key(Json::string_t& key) {
        const size_t depth = open_;
        if (depth > kMaxSaveNesting) {
            Reject(Fault::Nesting);
        } else {
            switch (keySets_[depth].Insert(key, values_ <= kMaxSaveValues)) {
            case KeySet::Outcome::Added: break;
            case KeySet::Outcome::Duplicate: Reject(Fault::DuplicateKey); break;
            case KeySet::Outcome::TooMany: Reject(Fault::ValueLimit); break;
            }
        }
        if (building_) pendingKey_ = std::move(key);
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
        return &object.emplace(std::move(pendingKey_), std::move(value)).first->second;
    }

    std::vector<KeySet> keySets_;
    std::vector<Json*> stack_;
    Json root_;
    std::string pendingKey_;
    size_t open_ = 0;
    size_t values_ = 0;
    bool building_ = true;
    bool malformed_ = false;
    Fault fault_ = Fault::None;
};

bool HoldsString(const JsonTree& tree, uint32_t node, std::string_view expected) {
    return node != kNoJsonNode && tree.nodes[node].kind == JsonKind::String && tree.nodes[node].text == expected;
}

// The general reader: nlohmann's parser under the parse policy. It gives every refusal
// its text, and reads what the canonical reader leaves to it.
Result<Json> ParseGeneral(std::string_view bytes) {
    SaveDocumentBuilder builder;
    Json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &builder, nlohmann::detail::input_format_t::json,
                    /*strict=*/true, /*ignore_comments=*/false);
    return builder.Take();
}

// Reads the document into `tree` and checks its envelope, in the order the faults take
// precedence; the checksum comes last. Returns the version. With `sealing`, the checksum
// is not compared but handed back there (the writer's own re-read seals its text).
Result<uint32_t> Parse(std::string_view bytes, JsonTree& tree, std::string* sealing) {
    if (bytes.empty() || bytes.size() > kMaxSaveBytes) return MakeError("/: invalid save byte count");
    // The JSON reader takes a NUL byte for the end of its input; no save holds one.
    if (std::memchr(bytes.data(), 0, bytes.size()) != nullptr) return MakeError("/: malformed JSON");

    // A document in the canonical form (what BuildSaveDocument writes) is read in one pass
    // and its checksum taken from the tree; anything else goes through the general reader.
    std::optional<Json> general;
    uint64_t compactHash = 0;
    if (!ParseCanonicalJson(bytes, tree, kMaxSaveNesting, kMaxSaveValues, kMaxSaveObjectMembers, "checksum",
                            compactHash)) {
        Result<Json> document = ParseGeneral(bytes);
        if (!document) return std::move(document).TakeError();
        general = std::move(*document);
        JsonToTree(*general, tree);
    }

    static constexpr const char* kEnvelopeKeys[] = {"format",        "version", "source_game", "generation",
                                                    "saved_unix_ms", "state",   "checksum"};
    if (tree.nodes[0].kind != JsonKind::Object) return MakeError("/: incorrect save envelope fields");
    for (const char* key : kEnvelopeKeys) {
        if (tree.Find(0, key) == kNoJsonNode) return MakeError("/: incorrect save envelope fields");
    }
    if (!HoldsString(tree, tree.Find(0, "format"), kSaveFormatName) ||
        !HoldsString(tree, tree.Find(0, "source_game"), kSaveSourceGame)) {
        return MakeError("/: unsupported save format or source game");
    }
    DocumentReader reader(tree);
    uint32_t version = 0;
    reader.IntAt(tree.Find(0, "version"), "version", version);
    if (reader.Failed()) return MakeError(reader.Error());
    if (version != 3 && version != 4) return MakeError("/version: unsupported version");
    const bool hasEntry = tree.Find(0, "new_game_entry") != kNoJsonNode;
    if (tree.nodes[0].count != (version == 4 ? 8u : 7u) || hasEntry != (version == 4)) {
        return MakeError("/: incorrect save envelope fields");
    }
    const JsonNode& checksum = tree.nodes[tree.Find(0, "checksum")];
    if (checksum.kind != JsonKind::String) return MakeError("/checksum: expected a string");
    std::string computed;
    if (general) {
        general->erase("checksum");
        computed = ComputeSaveChecksum(*general);
    } else {
        computed = fmt::format("{:016X}", compactHash);
    }
    if (sealing) {
        *sealing = std::move(computed);
    } else if (computed != checksum.text) {
        return MakeError("/checksum: save integrity check failed");
    }
    return version;
}

}  // namespace

void WriteNewGameEntry(const NewGameEntry& entry, DocumentWriter& writer) {
    Describe(writer, const_cast<NewGameEntry&>(entry));  // the writer only reads
}

Json WriteNewGameEntry(const NewGameEntry& entry) {
    JsonTree tree;
    JsonTreeBuilder builder(tree);
    DocumentWriter writer(builder);
    builder.BeginObject();
    WriteNewGameEntry(entry, writer);
    builder.End();
    return TreeToJson(tree, 0);
}

namespace {

Result<SaveState> ReadDocument(std::string_view bytes, JsonTree& tree, std::string* sealing) {
    Result<uint32_t> version = Parse(bytes, tree, sealing);
    if (!version) return std::move(version).TakeError();

    SaveState record{};
    DocumentReader reader(tree);
    reader.IntAt(tree.Find(0, "generation"), "generation", record.generation);
    reader.IntAt(tree.Find(0, "saved_unix_ms"), "saved_unix_ms", record.savedUnixMs);
    reader.ObjectAt(tree.Find(0, "state"), "state", [&] { DescribeStateBody(reader, record.body); });
    if (*version == 4) {
        record.hasNewGameEntry = 1;
        reader.ObjectAt(tree.Find(0, "new_game_entry"), "new_game_entry",
                        [&] { Describe(reader, record.newGameEntry); });
    }
    if (reader.Failed()) return MakeError(reader.Error());
    if (Status checked = CheckSaveStateSemantics(record); !checked) return std::move(checked).TakeError();
    return record;
}

Result<SaveState> Decode(std::string_view bytes, std::string* sealing) {
    // One tree per thread, kept between decodes: a full save's tree is a few MiB that would
    // otherwise be faulted in afresh each time (the value limit bounds it).
    thread_local JsonTree tree;
    Result<SaveState> decoded = ReadDocument(bytes, tree, sealing);
    tree.owned.clear();  // texts the general reader copied: nothing refers to them any more
    return decoded;
}

}  // namespace

Result<SaveState> DecodeSaveDocument(std::string_view bytes) { return Decode(bytes, nullptr); }

Status CheckSaveDocument(std::string_view bytes) {
    Result<SaveState> decoded = DecodeSaveDocument(bytes);
    if (!decoded) return std::move(decoded).TakeError();
    return {};
}

Result<std::string> BuildSaveDocument(const SaveState& record) {
    if (Status checked = CheckSaveStateSemantics(record); !checked) return std::move(checked).TakeError();
    JsonTree tree;
    tree.nodes.reserve(kMaxSaveValues);  // a full state holds about 60,000 values
    tree.members.reserve(kMaxSaveValues / 2);
    tree.elements.reserve(kMaxSaveValues / 2);
    JsonTreeBuilder builder(tree);
    DocumentWriter writer(builder);
    builder.BeginObject();
    builder.Key("format");
    builder.Add({JsonKind::String, 0, 0, 0, kSaveFormatName});
    builder.Key("version");
    builder.Add({JsonKind::Unsigned, 0, 0, 3u + (record.hasNewGameEntry ? 1u : 0u)});
    builder.Key("source_game");
    builder.Add({JsonKind::String, 0, 0, 0, kSaveSourceGame});
    writer.Int("generation", record.generation);
    writer.Int("saved_unix_ms", record.savedUnixMs);
    writer.Object("state", [&] { SerializeSaveState(record, writer); });
    if (record.hasNewGameEntry) {
        writer.Object("new_game_entry", [&] { WriteNewGameEntry(record.newGameEntry, writer); });
    }
    // The checksum is left as 16 placeholder digits; re-reading the text checks it whole
    // and gives the checksum of the rest, which then takes the placeholder's place.
    static constexpr std::string_view kPlaceholder = "0000000000000000";
    builder.Key("checksum");
    builder.Add({JsonKind::String, 0, 0, 0, kPlaceholder});
    builder.End();
    std::string text;
    text.reserve(1 << 20);
    DumpJsonTree(tree, 2, text);
    std::string checksum;
    if (Result<SaveState> reread = Decode(text, &checksum); !reread) return std::move(reread).TakeError();
    static constexpr std::string_view kOpening = "{\n  \"checksum\": \"";  // the first key in order
    if (checksum.size() != kPlaceholder.size() || text.compare(0, kOpening.size(), kOpening) != 0) {
        return MakeError("/checksum: save integrity check failed");
    }
    text.replace(kOpening.size(), kPlaceholder.size(), checksum);
    return text;
}
Status CheckSaveStateSemantics(const SaveState& record) {
    if (record.generation == 0) return MakeError("/generation: expected a positive generation");
    if (record.savedUnixMs > 253402300799999ull) return MakeError("/saved_unix_ms: timestamp is beyond year 9999");
    if (record.hasNewGameEntry && (record.newGameEntry.zone != 1 || record.newGameEntry.room != 0)) {
        return MakeError("/new_game_entry: expected the original start room");
    }
    const SavedLocation& location = record.body.location;
    if (location.zone < 1 || location.zone > 255 || location.room > 255 || location.scene > 1023 ||
        static_cast<uint32_t>(location.facing) > 4095) {
        return MakeError("/state/location: invalid zone, room, scene or facing");
    }
    if (location.floorLayer > 1 || location.previousTile.layer > 1 || location.savedPlacement.tile.layer > 1) {
        return MakeError("/state/location: unsupported static collision layer");
    }
    if (record.body.roomCacheSlot > 3 || record.body.playTicks > 21815999) {
        return MakeError("/state: invalid room-cache slot or play time");
    }
    if (record.body.random.shuffleIndex > 96) return MakeError("/state/random: invalid shuffle state");
    for (int32_t entry : record.body.random.shuffle) {
        if (static_cast<uint32_t>(entry) > 0x7FFF) return MakeError("/state/random: invalid shuffle state");
    }
    for (const RoomCacheEntry& entry : record.body.roomCache) {
        if (entry.nextSlot > 7) return MakeError("/state/room_cache: invalid next slot");
    }
    return {};
}

Result<bool> CompareSaveStates(const SaveState& first, const SaveState& second) {
    if (Status checked = CheckSaveStateSemantics(first); !checked) return std::move(checked).TakeError();
    if (Status checked = CheckSaveStateSemantics(second); !checked) return std::move(checked).TakeError();
    if (first.generation != second.generation || first.savedUnixMs != second.savedUnixMs ||
        first.hasNewGameEntry != second.hasNewGameEntry) {
        return false;
    }
    auto carried = [](const SaveState& record) {
        Fingerprint print;
        SaveState& source = const_cast<SaveState&>(record);  // the fingerprint only reads
        if (record.hasNewGameEntry) Describe(print, source.newGameEntry);
        DescribeStateBody(print, source.body);
        return print.Values();
    };
    return carried(first) == carried(second);
}

}  // namespace OV::Game::Save
