#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

/// How much of an input line or value a message quotes.
constexpr std::size_t ExcerptLength = 80;

/// A piece of outside input made safe to quote in a message: at most `most` bytes of it, control
/// bytes and bytes that are not valid UTF-8 shown as \xNN, and when it was cut, "..." and its
/// whole length ("... (12345 bytes)"). The result holds no raw control byte, so a message
/// never carries a NUL or an escape sequence to the terminal.
std::string Excerpt(std::string_view text, std::size_t most = ExcerptLength);

}  // namespace Engine
