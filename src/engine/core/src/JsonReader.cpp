/*
 * Reads strict JSON text into nlohmann values with errors that name line and column, and finds the
 * line on which a value stands. Reading goes through Parser, which builds the value and throws at
 * the first mistake; LineOf uses the separate Locator, which walks the same kind of text without
 * building anything and gives up silently. Both move a cursor through text they do not own, so the
 * text must outlive them. ReadFile puts the file reading and its size limit in front of Parse.
 */
#include "engine/core/JsonReader.h"

#include <algorithm>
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

// A recursive descent parser with one method for each kind of value. Each of these starts with the
// cursor on the first character of its value and leaves it just past the last, and the callers
// rely on that. A failure throws, so no method has to restore the cursor or the depth.
class Parser {
public:
    Parser(std::string_view text, const std::string& label)
        : begin(text.data()), at(text.data()), end(text.data() + text.size()), label(label) {}

    Json Document() {
        // Skips a UTF-8 byte order mark, which some editors put first. Positions are still counted
        // from the very start of the text.
        if (end - at >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0) {
            at += 3;
        }
        Json value = Value();
        SkipSpace();
        // A document is one value, so "1 2" is refused at the 2 instead of being read as 1.
        if (at != end) {
            Fail(at, "unexpected " + Describe(at) + " after the end of the value");
        }
        return value;
    }

private:
    [[noreturn]] void Fail(const char* where, const std::string& what) const {
        std::size_t line = 1;
        const char* lineStart = begin;
        for (const char* c = begin; c < where; ++c) {
            if (*c == '\n') {
                ++line;
                lineStart = c + 1;
            }
        }
        const std::size_t column = static_cast<std::size_t>(where - lineStart) + 1;
        throw JsonSyntaxError(label, line, column, what);
    }

    std::string Describe(const char* where) const {
        if (where >= end) {
            return "end of the text";
        }
        const unsigned char c = static_cast<unsigned char>(*where);
        if (c >= 0x20 && c < 0x7f) {
            return std::string("character '") + static_cast<char>(c) + "'";
        }
        static const char* const digits = "0123456789abcdef";
        // Bytes that do not print are shown as two hex digits, so a tab reads "byte 0x09".
        return std::string("byte 0x") + digits[c >> 4] + digits[c & 15];
    }

    void SkipSpace() {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
            ++at;
        }
    }

    void Expect(char wanted, const char* context) {
        SkipSpace();
        if (at >= end || *at != wanted) {
            Fail(at, "expected '" + std::string(1, wanted) + "' " + context + ", found " + Describe(at));
        }
        ++at;
    }

    // The first character alone decides the kind. Leading space is skipped here, so callers need
    // not do it before asking for a value.
    Json Value() {
        SkipSpace();
        if (at >= end) {
            Fail(at, "unexpected end of the text, expected a value");
        }
        switch (*at) {
            case '{': return Object();
            case '[': return Array();
            case '"': return Json(String());
            case 't': return Literal("true", Json(true));
            case 'f': return Literal("false", Json(false));
            case 'n': return Literal("null", Json(nullptr));
            default:
                if (*at == '-' || (*at >= '0' && *at <= '9')) {
                    return Number();
                }
                Fail(at, "unexpected " + Describe(at) + ", expected a value");
        }
    }

    Json Literal(std::string_view word, Json value) {
        // The length is checked first, so a text that ends in "tru" is not read past its end. What
        // follows the word is left to the caller: in "truex" the x fails as an unexpected
        // character.
        if (static_cast<std::size_t>(end - at) < word.size() || std::string_view(at, word.size()) != word) {
            Fail(at, "unexpected " + Describe(at) + ", expected a value");
        }
        at += word.size();
        return value;
    }

    // Objects and arrays call each other through Value, so the depth of the text becomes depth of
    // the call stack. The limit turns a text of endless brackets into an error instead of a stack
    // overflow; exactly MaxDepth levels are accepted.
    void Enter() {
        if (++depth > JsonReader::MaxDepth) {
            Fail(at, "nested deeper than " + std::to_string(JsonReader::MaxDepth) + " levels");
        }
    }

    Json Object() {
        Enter();
        ++at;
        Json object = Json::object();
        // Works on the underlying map so that emplace can tell whether the key was new; assigning
        // through the object would let the later value silently replace the earlier one.
        auto& members = object.get_ref<Json::object_t&>();
        SkipSpace();
        if (at < end && *at == '}') {
            ++at;
            --depth;
            return object;
        }
        for (;;) {
            SkipSpace();
            // Also reached after a comma, so a trailing comma as in {"a":1,} fails here.
            if (at >= end || *at != '"') {
                Fail(at, "expected a key in double quotes, found " + Describe(at));
            }
            // Kept so that a repeated key is reported where it stands, not after its value.
            const char* keyAt = at;
            std::string key = String();
            Expect(':', "after a key");
            Json value = Value();
            auto [it, added] = members.emplace(std::move(key), std::move(value));
            if (!added) {
                // The local key has been moved from, so the text comes from the map's own entry,
                // which is equal to it.
                Fail(keyAt, "the key \"" + Excerpt(it->first) + "\" appears twice in one record");
            }
            SkipSpace();
            if (at < end && *at == ',') {
                ++at;
                continue;
            }
            if (at < end && *at == '}') {
                ++at;
                break;
            }
            Fail(at, "expected ',' or '}' in a record, found " + Describe(at));
        }
        --depth;
        return object;
    }

    Json Array() {
        Enter();
        ++at;
        Json array = Json::array();
        auto& elements = array.get_ref<Json::array_t&>();
        SkipSpace();
        if (at < end && *at == ']') {
            ++at;
            --depth;
            return array;
        }
        for (;;) {
            // A trailing comma leads back here, where the closing bracket is no value and is
            // refused.
            elements.push_back(Value());
            SkipSpace();
            if (at < end && *at == ',') {
                ++at;
                continue;
            }
            if (at < end && *at == ']') {
                ++at;
                break;
            }
            Fail(at, "expected ',' or ']' in a list, found " + Describe(at));
        }
        --depth;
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

    // Reads exactly four digits of either case and moves past them. Errors point at the backslash
    // that began the escape, not at the bad digit.
    unsigned ReadHex4(const char* escape) {
        if (end - at < 4) {
            Fail(escape, "a \\u escape needs four hex digits");
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(at[i]);
            if (digit < 0) {
                Fail(escape, "a \\u escape needs four hex digits");
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        at += 4;
        return value;
    }

    // Splits a code point into six-bit groups behind a lead byte that tells the length. 0x1F600
    // takes the last branch and becomes F0 9F 98 80. Surrogates must not arrive here; Escape pairs
    // or refuses them first.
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
        return Engine::Utf8Length(std::string_view(at, static_cast<std::size_t>(end - at)));
    }

    std::string String() {
        const char* opening = at;
        ++at;
        std::string out;
        // Start of the stretch that can be copied unchanged. Plain characters only move the
        // cursor, and the stretch is appended in one go at an escape or at the closing quote.
        const char* run = at;
        while (at < end) {
            const unsigned char c = static_cast<unsigned char>(*at);
            if (c == '"') {
                out.append(run, at);
                ++at;
                return out;
            }
            if (c == '\\') {
                out.append(run, at);
                Escape(out);
                // Escape has written its own result, so the next stretch begins after it;
                // otherwise the raw escape would be copied too.
                run = at;
            } else if (c < 0x20) {
                Fail(at, "a control character inside a text (write it as an escape such as \\n)");
            } else if (c >= 0x80) {
                const std::size_t length = Utf8Length(at);
                if (length == 0) {
                    Fail(at, "a text that is not valid UTF-8");
                }
                // Moves over the whole sequence at once, so its later bytes are not judged as
                // first bytes.
                at += length;
            } else {
                ++at;
            }
        }
        // Reported at the opening quote, as the end of the text says little about which quote was
        // left open.
        Fail(opening, "a text is not closed by a double quote");
    }

    void Escape(std::string& out) {
        const char* escape = at;
        ++at;
        if (at >= end) {
            Fail(escape, "a text is not closed by a double quote");
        }
        const char c = *at++;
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
                // JSON writes characters beyond 0xFFFF as two escapes, a high and a low surrogate,
                // each carrying ten bits. Either half alone is no character and could not be
                // written as valid UTF-8, so it is an error.
                unsigned code = ReadHex4(escape);
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (end - at < 2 || at[0] != '\\' || at[1] != 'u') {
                        Fail(escape, "a \\u escape of a high surrogate needs a low surrogate after it");
                    }
                    at += 2;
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
            default: Fail(escape, "an unknown escape: a backslash before " + Describe(at - 1) + " in a text");
        }
    }

    // First checks the shape by JSON's rules, which are narrower than those of the conversion
    // functions, and then converts the stretch found. A number with a point or an exponent becomes
    // floating point even when its value is whole, so 1.0 and 1 differ in type.
    Json Number() {
        const char* start = at;
        auto digits = [&] {
            const char* first = at;
            while (at < end && *at >= '0' && *at <= '9') {
                ++at;
            }
            return at > first;
        };
        if (*at == '-') {
            ++at;
        }
        // A leading zero stands alone: in "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (at < end && *at == '0') {
            ++at;
        } else if (!digits()) {
            Fail(start, "a number needs digits");
        }
        bool integral = true;
        if (at < end && *at == '.') {
            ++at;
            integral = false;
            if (!digits()) {
                Fail(start, "a number needs digits after its decimal point");
            }
        }
        if (at < end && (*at == 'e' || *at == 'E')) {
            ++at;
            integral = false;
            if (at < end && (*at == '+' || *at == '-')) {
                ++at;
            }
            if (!digits()) {
                Fail(start, "a number needs digits in its exponent");
            }
        }
        if (integral) {
            std::int64_t value = 0;
            // Signed comes first, so ordinary integers are all of one type. 9223372036854775808 is
            // one too large for it and goes to the unsigned try, which covers the range up to
            // 18446744073709551615.
            if (auto result = std::from_chars(start, at, value); result.ec == std::errc() && result.ptr == at) {
                return Json(value);
            }
            std::uint64_t unsignedValue = 0;
            if (auto result = std::from_chars(start, at, unsignedValue); result.ec == std::errc() && result.ptr == at) {
                return Json(unsignedValue);
            }
        }
        // Integers too large for 64 bits become floating-point numbers, as JSON readers do.
        const std::string text(start, at);
        errno = 0;
        const double value = std::strtod(text.c_str(), nullptr);
        // A number such as 1e999 overflows to infinity, which JSON cannot express, so it is
        // refused.
        if (!std::isfinite(value)) {
            Fail(start, "the number " + text + " is out of range");
        }
        return Json(value);
    }

    const char* begin;
    const char* at;
    const char* end;
    // A reference, so the label has to live as long as the parser; Parse uses the parser within a
    // single expression.
    const std::string& label;
    int depth = 0;
};

/// Walks a document's text to a value without building any: where LineOf looks. Texts that do
/// not read answer nothing; the reader proper says what is wrong with them.
class Locator {
public:
    explicit Locator(std::string_view text) : at(text.data()), end(text.data() + text.size()) {}

    // Follows the path one step at a time: a string step enters a record's member, a number step a
    // list's element. After each step the cursor stands at the start of the value reached. An
    // empty path gives the outermost value, and null means that the path leads nowhere.
    const char* Find(const std::vector<JsonReader::Step>& path) {
        if (end - at >= 3 && std::memcmp(at, "\xEF\xBB\xBF", 3) == 0) {
            at += 3;
        }
        for (const JsonReader::Step& step : path) {
            Space();
            if (at >= end) {
                return nullptr;
            }
            if (const auto* key = std::get_if<std::string>(&step)) {
                if (!Member(*key)) {
                    return nullptr;
                }
            } else if (!Element(std::get<std::size_t>(step))) {
                return nullptr;
            }
        }
        Space();
        return at < end ? at : nullptr;
    }

private:
    void Space() {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
            ++at;
        }
    }

    /// Moves into the record's member `key`; false when the value is no record or lacks it.
    bool Member(const std::string& key) {
        if (*at != '{') {
            return false;
        }
        ++at;
        for (;;) {
            Space();
            if (at >= end || *at == '}') {
                return false;
            }
            std::string name;
            if (!String(&name)) {
                return false;
            }
            Space();
            if (at >= end || *at != ':') {
                return false;
            }
            ++at;
            Space();
            // The first member of that name wins. The cursor already stands on its value, which
            // the next step or the caller uses.
            if (name == key) {
                return true;
            }
            if (!Skip(0)) {
                return false;
            }
            Space();
            // Commas are passed over but not demanded, since judging the syntax is the parser's
            // task.
            if (at < end && *at == ',') {
                ++at;
            }
        }
    }

    /// Moves into the list's element `index`; false when the value is no list or is shorter.
    bool Element(std::size_t index) {
        if (*at != '[') {
            return false;
        }
        ++at;
        for (std::size_t i = 0;; ++i) {
            Space();
            if (at >= end || *at == ']') {
                return false;
            }
            // Compared after the check for the closing bracket, so an index equal to the list's
            // length is not found. Indexes start at 0.
            if (i == index) {
                return true;
            }
            if (!Skip(0)) {
                return false;
            }
            Space();
            if (at < end && *at == ',') {
                ++at;
            }
        }
    }

    /// A string at `at`, decoded as far as keys need (escapes of one character kept as that).
    bool String(std::string* out) {
        if (at >= end || *at != '"') {
            return false;
        }
        for (++at; at < end; ++at) {
            if (*at == '"') {
                ++at;
                return true;
            }
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string. A null out skips the string without storing it.
            if (*at == '\\' && at + 1 < end) {
                ++at;
            }
            if (out) {
                *out += *at;
            }
        }
        return false;
    }

    // Moves past one value of any kind. Nested values recurse with a depth one greater, and the
    // limit keeps the call stack bounded, as in the parser.
    bool Skip(int depth) {
        if (depth > JsonReader::MaxDepth || at >= end) {
            return false;
        }
        const char c = *at;
        if (c == '"') {
            return String(nullptr);
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++at;
            for (;;) {
                Space();
                if (at >= end) {
                    return false;
                }
                if (*at == close) {
                    ++at;
                    return true;
                }
                // In a record each value has a key and a colon before it, which must be passed
                // first; in a list the value follows at once.
                if (c == '{') {
                    if (!String(nullptr)) {
                        return false;
                    }
                    Space();
                    if (at >= end || *at != ':') {
                        return false;
                    }
                    ++at;
                    Space();
                }
                if (!Skip(depth + 1)) {
                    return false;
                }
                Space();
                if (at < end && *at == ',') {
                    ++at;
                }
            }
        }
        // A number or a literal: up to the next delimiter.
        const char* start = at;
        while (at < end && *at != ',' && *at != '}' && *at != ']' && *at != ' ' && *at != '\n' &&
               *at != '\r' && *at != '\t') {
            ++at;
        }
        // False for an empty stretch, as at a stray comma or a wrong closing bracket. Without this
        // the loops that call Skip could go round without moving.
        return at > start;
    }

    const char* at;
    const char* end;
};

}  // namespace

std::size_t JsonReader::LineOf(std::string_view text, const std::vector<Step>& path) {
    const char* found = Locator(text).Find(path);
    if (!found) {
        return 0;
    }
    return static_cast<std::size_t>(std::count(text.data(), found, '\n')) + 1;
}

// The message for people carries the label, while where holds the position and reason without it.
JsonSyntaxError::JsonSyntaxError(const std::string& label, std::size_t line, std::size_t column, const std::string& what)
    : ContentError(label + ": malformed JSON: line " + std::to_string(line) + ", column " + std::to_string(column) +
                   ": " + what),
      where("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what) {}

std::string JsonReader::Brief(const nlohmann::json& value) {
    // Written on one line without indentation. The replace handler puts a substitute character for
    // invalid UTF-8, where the default one would throw while a message is being made.
    return Excerpt(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json JsonReader::Parse(std::string_view text, const std::string& fileLabel) {
    return Parser(text, fileLabel).Document();
}

// Throws ContentError both for a file that cannot be read and, through JsonSyntaxError, for
// malformed text, so a caller can catch the one type.
nlohmann::json JsonReader::ReadFile(const std::filesystem::path& file, std::uintmax_t mostBytes) {
    Result<std::string, Files::ReadError> text = Files::Read(file, mostBytes);
    if (!text) {
        const Files::ReadError& error = text.Error();
        // A file over the limit gets wording of its own that speaks of content files; the other
        // problems keep the text made by Files.
        if (error.Problem() == Files::ReadProblem::TooLarge) {
            throw ContentError(file.string() + ": the file is " + std::to_string(error.Size()) + " bytes, more than the " +
                               std::to_string(mostBytes) + " a content file may have");
        }
        throw ContentError(error.what());
    }
    return Parse(*text, file.string());
}

}  // namespace Engine
