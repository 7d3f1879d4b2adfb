#include "game/save/SaveFields.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace OV::Game::Save {

void WriteUnsigned(Json& object, const char* key, uint64_t value) { object[key] = value; }

void WriteSigned(Json& object, const char* key, int64_t value) { object[key] = value; }

void WriteBitField(Json& object, const char* key, uint32_t value, uint32_t maximum) {
    if (maximum == 1 && value <= 1) {
        object[key] = value == 1;
    } else {
        object[key] = static_cast<uint64_t>(value);
    }
}

void WritePrefixedId(Json& object, const char* key, std::string_view prefix, uint32_t id) {
    object[key] = fmt::format("{}/{}", prefix, id);
}

void WriteIdSet(Json& object, const char* key, const IdSet& set) {
    Json array = Json::array();
    for (uint32_t id : set.members) array.push_back(fmt::format("{}/{}", set.prefix, id));
    object[key] = std::move(array);
}

std::string ChildPath(std::string_view path, std::string_view key) {
    std::string child;
    child.reserve(path.size() + 1 + key.size());
    child.append(path).push_back('/');
    child.append(key);
    return child;
}

std::string ChildPath(std::string_view path, size_t index) { return fmt::format("{}/{}", path, index); }

void SaveReadContext::Fail(std::string_view path, std::string_view message) {
    if (Failed()) return;
    error_ = fmt::format("{}: {}", path, message);
}

namespace {

// The integer of a JSON value: unsigned JSON integers as unsigned, negative ones as signed.
struct JsonInteger {
    bool is_unsigned;
    uint64_t unsigned_value;
    int64_t signed_value;
};

bool TakeInteger(SaveReadContext& context, const Json& value, const std::string& path, JsonInteger& out) {
    if (value.is_number_unsigned()) {
        out = {true, value.get<uint64_t>(), 0};
        return true;
    }
    if (value.is_number_integer()) {
        out = {false, 0, value.get<int64_t>()};
        return true;
    }
    context.Fail(path, "expected an integer");
    return false;
}

template <typename T>
void ReadUnsignedOfWidth(SaveReadContext& context, const Json& value, T& target, const std::string& path) {
    if (context.Failed()) return;
    JsonInteger number;
    if (!TakeInteger(context, value, path, number)) return;
    // Seen as unsigned 64-bit, every negative number is too large.
    const uint64_t bits = number.is_unsigned ? number.unsigned_value : static_cast<uint64_t>(number.signed_value);
    if (bits > std::numeric_limits<T>::max()) {
        context.Fail(path, "integer exceeds field range");
        return;
    }
    target = static_cast<T>(bits);
}

template <typename T>
void ReadSignedOfWidth(SaveReadContext& context, const Json& value, T& target, const std::string& path) {
    if (context.Failed()) return;
    JsonInteger number;
    if (!TakeInteger(context, value, path, number)) return;
    const bool fits = number.is_unsigned
                          ? number.unsigned_value <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                          : number.signed_value >= std::numeric_limits<T>::min() &&
                                number.signed_value <= std::numeric_limits<T>::max();
    if (!fits) {
        context.Fail(path, "integer exceeds field range");
        return;
    }
    target = number.is_unsigned ? static_cast<T>(number.unsigned_value) : static_cast<T>(number.signed_value);
}

}  // namespace

void SaveReadContext::ReadUnsigned8(const Json& value, uint8_t& target, const std::string& path) {
    ReadUnsignedOfWidth(*this, value, target, path);
}
void SaveReadContext::ReadUnsigned16(const Json& value, uint16_t& target, const std::string& path) {
    ReadUnsignedOfWidth(*this, value, target, path);
}
void SaveReadContext::ReadUnsigned32(const Json& value, uint32_t& target, const std::string& path) {
    ReadUnsignedOfWidth(*this, value, target, path);
}
void SaveReadContext::ReadUnsigned64(const Json& value, uint64_t& target, const std::string& path) {
    if (Failed()) return;
    JsonInteger number;
    if (!TakeInteger(*this, value, path, number)) return;
    if (!number.is_unsigned && number.signed_value < 0) {
        Fail(path, "integer exceeds field range");
        return;
    }
    target = number.is_unsigned ? number.unsigned_value : static_cast<uint64_t>(number.signed_value);
}
void SaveReadContext::ReadSigned8(const Json& value, int8_t& target, const std::string& path) {
    ReadSignedOfWidth(*this, value, target, path);
}
void SaveReadContext::ReadSigned16(const Json& value, int16_t& target, const std::string& path) {
    ReadSignedOfWidth(*this, value, target, path);
}
void SaveReadContext::ReadSigned32(const Json& value, int32_t& target, const std::string& path) {
    ReadSignedOfWidth(*this, value, target, path);
}

void SaveReadContext::ReadBitField(const Json& value, BitFieldTarget& target, const std::string& path) {
    if (Failed()) return;
    if (target.limit == 1) {
        if (!value.is_boolean()) {
            Fail(path, "expected a boolean");
            return;
        }
        target.value = value.get<bool>() ? 1 : 0;
        return;
    }
    ReadUnsigned32(value, target.value, path);
    if (!Failed() && target.value > target.limit) Fail(path, "bit field exceeds source range");
}

void SaveReadContext::ReadStableId(const Json& value, StableIdTarget& target, const std::string& path) {
    if (Failed()) return;
    if (!value.is_string()) {
        Fail(path, "expected a stable string ID");
        return;
    }
    const std::string& text = value.get_ref<const std::string&>();
    const size_t prefix = target.kind.size() + 1;
    if (text.size() <= prefix || text.compare(0, target.kind.size(), target.kind) != 0 ||
        text[target.kind.size()] != '/') {
        Fail(path, "incorrect ID kind or empty ID");
        return;
    }
    const std::string_view digits = std::string_view(text).substr(prefix);
    uint32_t number = 0;
    bool overflow = false;
    size_t taken = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        const uint32_t digit = static_cast<uint32_t>(c - '0');
        if (number < 429496729u || (number == 429496729u && digit <= 5)) {
            number = number * 10 + digit;
        } else {
            overflow = true;
        }
        ++taken;
    }
    if (taken != digits.size() || taken == 0 || overflow || number > target.limit ||
        (digits.size() > 1 && digits[0] == '0')) {
        Fail(path, "invalid or out-of-range ID");
        return;
    }
    target.value = number;
}

void SaveReadContext::ReadIdSet(const Json& value, IdSetTarget& target, const std::string& path) {
    if (Failed()) return;
    if (!value.is_array() || value.size() > target.capacity) {
        Fail(path, "incorrect ID-set extent");
        return;
    }
    target.ids.clear();
    std::vector<bool> seen(target.capacity, false);
    for (size_t i = 0; i < value.size(); ++i) {
        StableIdTarget id{target.kind, target.capacity - 1, 0};
        ReadStableId(value[i], id, ChildPath(path, i));
        if (Failed()) return;
        if (seen[id.value]) {
            Fail(path, "duplicate ID");
            return;
        }
        seen[id.value] = true;
        target.ids.push_back(id.value);
    }
}

const Json* SaveReadContext::FindRequired(ObjectReadScope& scope, std::string_view key, std::string& path) {
    ++scope.counter;
    if (Failed()) return nullptr;
    path = ChildPath(scope.path, key);
    if (!scope.object.is_object()) {
        Fail(path, "required field is missing");
        return nullptr;
    }
    const auto member = scope.object.find(key);
    if (member == scope.object.end()) {
        Fail(path, "required field is missing");
        return nullptr;
    }
    return &*member;
}

void SaveReadContext::ReadRequiredId16(ObjectReadScope& scope, std::string_view key, std::string_view kind,
                                       uint16_t& field) {
    StableIdTarget id{kind, 65535, field};
    ReadRequiredField(scope, key, id);
    field = static_cast<uint16_t>(id.value);
}

}  // namespace OV::Game::Save
