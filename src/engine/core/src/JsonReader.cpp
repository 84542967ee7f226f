#include "engine/core/JsonReader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/core/ContentError.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Files.h"
#include "engine/core/Utf8.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

class Parser {
public:
    Parser(std::string_view text, const std::string& label)
        : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), label_(label) {}

    Json Document() {
        if (end_ - at_ >= 3 && std::memcmp(at_, "\xEF\xBB\xBF", 3) == 0) {
            at_ += 3;
        }
        Json value = Value();
        SkipSpace();
        if (at_ != end_) {
            Fail(at_, "unexpected " + Describe(at_) + " after the end of the value");
        }
        return value;
    }

private:
    [[noreturn]] void Fail(const char* where, const std::string& what) const {
        std::size_t line = 1;
        const char* lineStart = begin_;
        for (const char* c = begin_; c < where; ++c) {
            if (*c == '\n') {
                ++line;
                lineStart = c + 1;
            }
        }
        const std::size_t column = static_cast<std::size_t>(where - lineStart) + 1;
        throw JsonSyntaxError(label_, line, column, what);
    }

    std::string Describe(const char* where) const {
        if (where >= end_) {
            return "end of the text";
        }
        const unsigned char c = static_cast<unsigned char>(*where);
        if (c >= 0x20 && c < 0x7f) {
            return std::string("character '") + static_cast<char>(c) + "'";
        }
        static const char* const digits = "0123456789abcdef";
        return std::string("byte 0x") + digits[c >> 4] + digits[c & 15];
    }

    void SkipSpace() {
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
            ++at_;
        }
    }

    void Expect(char wanted, const char* context) {
        SkipSpace();
        if (at_ >= end_ || *at_ != wanted) {
            Fail(at_, "expected '" + std::string(1, wanted) + "' " + context + ", found " + Describe(at_));
        }
        ++at_;
    }

    Json Value() {
        SkipSpace();
        if (at_ >= end_) {
            Fail(at_, "unexpected end of the text, expected a value");
        }
        switch (*at_) {
            case '{': return Object();
            case '[': return Array();
            case '"': return Json(String());
            case 't': return Literal("true", Json(true));
            case 'f': return Literal("false", Json(false));
            case 'n': return Literal("null", Json(nullptr));
            default:
                if (*at_ == '-' || (*at_ >= '0' && *at_ <= '9')) {
                    return Number();
                }
                Fail(at_, "unexpected " + Describe(at_) + ", expected a value");
        }
    }

    Json Literal(std::string_view word, Json value) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) {
            Fail(at_, "unexpected " + Describe(at_) + ", expected a value");
        }
        at_ += word.size();
        return value;
    }

    void Enter() {
        if (++depth_ > JsonReader::MaxDepth) {
            Fail(at_, "nested deeper than " + std::to_string(JsonReader::MaxDepth) + " levels");
        }
    }

    Json Object() {
        Enter();
        ++at_;
        Json object = Json::object();
        auto& members = object.get_ref<Json::object_t&>();
        SkipSpace();
        if (at_ < end_ && *at_ == '}') {
            ++at_;
            --depth_;
            return object;
        }
        for (;;) {
            SkipSpace();
            if (at_ >= end_ || *at_ != '"') {
                Fail(at_, "expected a key in double quotes, found " + Describe(at_));
            }
            const char* keyAt = at_;
            std::string key = String();
            Expect(':', "after a key");
            Json value = Value();
            auto [it, added] = members.emplace(std::move(key), std::move(value));
            if (!added) {
                Fail(keyAt, "the key \"" + Excerpt(it->first) + "\" appears twice in one record");
            }
            SkipSpace();
            if (at_ < end_ && *at_ == ',') {
                ++at_;
                continue;
            }
            if (at_ < end_ && *at_ == '}') {
                ++at_;
                break;
            }
            Fail(at_, "expected ',' or '}' in a record, found " + Describe(at_));
        }
        --depth_;
        return object;
    }

    Json Array() {
        Enter();
        ++at_;
        Json array = Json::array();
        auto& elements = array.get_ref<Json::array_t&>();
        SkipSpace();
        if (at_ < end_ && *at_ == ']') {
            ++at_;
            --depth_;
            return array;
        }
        for (;;) {
            elements.push_back(Value());
            SkipSpace();
            if (at_ < end_ && *at_ == ',') {
                ++at_;
                continue;
            }
            if (at_ < end_ && *at_ == ']') {
                ++at_;
                break;
            }
            Fail(at_, "expected ',' or ']' in a list, found " + Describe(at_));
        }
        --depth_;
        return array;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    unsigned ReadHex4(const char* escape) {
        if (end_ - at_ < 4) {
            Fail(escape, "a \\u escape needs four hex digits");
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(at_[i]);
            if (digit < 0) {
                Fail(escape, "a \\u escape needs four hex digits");
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        at_ += 4;
        return value;
    }

    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    /// The length of the UTF-8 sequence at `at`, or 0 when it is not valid UTF-8.
    std::size_t Utf8Length(const char* at) const {
        return Engine::Utf8Length(std::string_view(at, static_cast<std::size_t>(end_ - at)));
    }

    std::string String() {
        const char* opening = at_;
        ++at_;
        std::string out;
        const char* run = at_;
        while (at_ < end_) {
            const unsigned char c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                out.append(run, at_);
                ++at_;
                return out;
            }
            if (c == '\\') {
                out.append(run, at_);
                Escape(out);
                run = at_;
            } else if (c < 0x20) {
                Fail(at_, "a control character inside a text (write it as an escape such as \\n)");
            } else if (c >= 0x80) {
                const std::size_t length = Utf8Length(at_);
                if (length == 0) {
                    Fail(at_, "a text that is not valid UTF-8");
                }
                at_ += length;
            } else {
                ++at_;
            }
        }
        Fail(opening, "a text is not closed by a double quote");
    }

    void Escape(std::string& out) {
        const char* escape = at_;
        ++at_;
        if (at_ >= end_) {
            Fail(escape, "a text is not closed by a double quote");
        }
        const char c = *at_++;
        switch (c) {
            case '"': out += '"'; return;
            case '\\': out += '\\'; return;
            case '/': out += '/'; return;
            case 'b': out += '\b'; return;
            case 'f': out += '\f'; return;
            case 'n': out += '\n'; return;
            case 'r': out += '\r'; return;
            case 't': out += '\t'; return;
            case 'u': {
                unsigned code = ReadHex4(escape);
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') {
                        Fail(escape, "a \\u escape of a high surrogate needs a low surrogate after it");
                    }
                    at_ += 2;
                    const unsigned low = ReadHex4(escape);
                    if (low < 0xDC00 || low > 0xDFFF) {
                        Fail(escape, "a \\u escape of a high surrogate needs a low surrogate after it");
                    }
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    Fail(escape, "a \\u escape of a low surrogate without a high one before it");
                }
                AppendUtf8(out, code);
                return;
            }
            default: Fail(escape, "an unknown escape: a backslash before " + Describe(at_ - 1) + " in a text");
        }
    }

    Json Number() {
        const char* start = at_;
        auto digits = [&] {
            const char* first = at_;
            while (at_ < end_ && *at_ >= '0' && *at_ <= '9') {
                ++at_;
            }
            return at_ > first;
        };
        if (*at_ == '-') {
            ++at_;
        }
        if (at_ < end_ && *at_ == '0') {
            ++at_;
        } else if (!digits()) {
            Fail(start, "a number needs digits");
        }
        bool integral = true;
        if (at_ < end_ && *at_ == '.') {
            ++at_;
            integral = false;
            if (!digits()) {
                Fail(start, "a number needs digits after its decimal point");
            }
        }
        if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            integral = false;
            if (at_ < end_ && (*at_ == '+' || *at_ == '-')) {
                ++at_;
            }
            if (!digits()) {
                Fail(start, "a number needs digits in its exponent");
            }
        }
        if (integral) {
            std::int64_t value = 0;
            if (auto result = std::from_chars(start, at_, value); result.ec == std::errc() && result.ptr == at_) {
                return Json(value);
            }
            std::uint64_t unsignedValue = 0;
            if (auto result = std::from_chars(start, at_, unsignedValue); result.ec == std::errc() && result.ptr == at_) {
                return Json(unsignedValue);
            }
        }
        // Integers too large for 64 bits become floating-point numbers, as JSON readers do.
        const std::string text(start, at_);
        errno = 0;
        const double value = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(value)) {
            Fail(start, "the number " + text + " is out of range");
        }
        return Json(value);
    }

    const char* begin_;
    const char* at_;
    const char* end_;
    const std::string& label_;
    int depth_ = 0;
};

}  // namespace

JsonSyntaxError::JsonSyntaxError(const std::string& label, std::size_t line, std::size_t column, const std::string& what)
    : ContentError(label + ": malformed JSON: line " + std::to_string(line) + ", column " + std::to_string(column) +
                   ": " + what),
      where_("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what) {}

std::string JsonReader::Brief(const nlohmann::json& value) {
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json JsonReader::Parse(std::string_view text, const std::string& fileLabel) {
    return Parser(text, fileLabel).Document();
}

nlohmann::json JsonReader::ReadFile(const std::filesystem::path& file, std::uintmax_t mostBytes) {
    Result<std::string, Files::ReadError> text = Files::Read(file, mostBytes);
    if (!text) {
        const Files::ReadError& error = text.Error();
        if (error.Problem() == Files::ReadProblem::TooLarge) {
            throw ContentError(file.string() + ": the file is " + std::to_string(error.Size()) + " bytes, more than the " +
                               std::to_string(mostBytes) + " a content file may have");
        }
        throw ContentError(error.what());
    }
    return Parse(*text, file.string());
}

}  // namespace Engine
