/*
 * Makes a short printable form of arbitrary bytes for messages: readable characters stay, other
 * bytes become hex escapes, and a cut text ends with its full size.
 */
#include "engine/core/Excerpt.h"

#include "engine/core/Utf8.h"

namespace Engine {

std::string Excerpt(std::string_view text, std::size_t most) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    // The limit counts bytes of the input, not of the output, where one escaped byte takes four
    // characters. With a limit of 4, "abc" and a three-byte character give "abc... (6 bytes)".
    while (at < text.size() && at < most) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        // Zero marks a control byte or broken UTF-8; both are written as hex, such as \x0a for a
        // newline.
        const std::size_t length = c >= 0x80 ? Utf8Length(text, at) : 0;
        if (length > 0 && at + length <= most) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        if (length > 0) {
            break;  // a character that does not fit whole is cut with the rest
        }
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
        ++at;
    }
    if (at < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

}  // namespace Engine
