#pragma once

#include <cstddef>
#include <string_view>

namespace Engine {

/// The length (1 to 4) of the UTF-8 character that starts at `text[at]`, or 0 when the bytes
/// there are not UTF-8: a stray continuation byte, an overlong form, a surrogate, a value past
/// U+10FFFF, or a character cut off by the end of the text. The one UTF-8 check of the tree: the
/// JSON reader, the preference store, the serializers and the message excerpts all ask it.
inline std::size_t Utf8Length(std::string_view text, std::size_t at = 0) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byte(i);
        return b >= low && b <= high;
    };
    if (at >= text.size()) {
        return 0;
    }
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs A0.. (no overlong form), ED at most 9F (no surrogate).
        return continuation(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs 90.. (no overlong form), F4 at most 8F (nothing past U+10FFFF).
        return continuation(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && continuation(2) &&
                       continuation(3)
                   ? 4
                   : 0;
    }
    return 0;
}

/// Whether the whole text is UTF-8.
inline bool IsValidUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace Engine
