#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/ContentError.h"

namespace Engine {

/// The outcome of an operation on content or a file: its value, or the error (a ContentError
/// unless said otherwise) that says which file and field failed and why. Errors travel in the
/// return value, never in an out-parameter; the caller that reports them reads Error().what().
template <class T = void, class E = ContentError>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state(std::in_place_index<1>, std::move(error)) {}

    static Result Failure(const std::string& message) { return Result(E(message)); }

    bool Ok() const { return state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    /// The value; asking a failed result for it is a programmer's error.
    T& Value() & { return std::get<0>(state); }
    const T& Value() const& { return std::get<0>(state); }
    T&& Value() && { return std::get<0>(std::move(state)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    /// The error; asking a result that holds a value for it is a programmer's error.
    const E& Error() const { return std::get<1>(state); }

private:
    std::variant<T, E> state;
};

/// A result without a value: success, or the error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error(std::move(error)) {}

    static Result Success() { return Result(); }
    static Result Failure(const std::string& message) { return Result(E(message)); }

    bool Ok() const { return !error.has_value(); }
    explicit operator bool() const { return Ok(); }
    const E& Error() const { return *error; }

private:
    std::optional<E> error;
};

}  // namespace Engine
