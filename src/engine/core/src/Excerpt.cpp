#include "engine/core/Excerpt.h"

namespace Engine {
namespace {

/// The length of the valid UTF-8 sequence starting at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byte(i);
        return b >= low && b <= high;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && continuation(2) &&
                       continuation(3)
                   ? 4
                   : 0;
    }
    return 0;
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t most) {
    static const char* const digits = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && at < most) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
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
