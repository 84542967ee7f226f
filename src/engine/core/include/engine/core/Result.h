#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/ContentError.h"

namespace Engine {

/// The outcome of an operation on content or a file: its value, or the ContentError that says
/// which file and field failed and why. Errors travel in the return value, never in an
/// out-parameter; the caller that reports them reads Error().what().
template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ContentError error) : state_(std::in_place_index<1>, std::move(error)) {}

    static Result Failure(const std::string& message) { return Result(ContentError(message)); }

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    /// The value; asking a failed result for it is a programmer's error.
    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    /// The error; asking a result that holds a value for it is a programmer's error.
    const ContentError& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, ContentError> state_;
};

/// A result without a value: success, or the error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(ContentError error) : error_(std::move(error)) {}

    static Result Success() { return Result(); }
    static Result Failure(const std::string& message) { return Result(ContentError(message)); }

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const ContentError& Error() const { return *error_; }

private:
    std::optional<ContentError> error_;
};

}  // namespace Engine
