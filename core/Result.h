#pragma once
// Value-or-error result: the expected value, or an English message that names
// the file and the cause. g++ 12 has no std::expected.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace OV::Core {

struct Error {
    std::string message;
};

inline Error MakeError(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const std::string& ErrorText() const { return std::get<1>(state_).message; }
    Error TakeError() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

// Result of an operation that yields nothing but success.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& ErrorText() const { return error_; }
    Error TakeError() && { return Error{std::move(error_)}; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace OV::Core
