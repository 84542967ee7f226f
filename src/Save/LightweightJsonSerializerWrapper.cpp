/*
 * Turns single values and described records into text and back, behind the header's ToJson and
 * FromJson templates, which choose an overload or a record function by type. Plain values go
 * through a few shared helpers that use to_chars and from_chars, so no locale plays a part, and a
 * value is stored only once its whole text has been accepted. Records are walked by the engine,
 * which calls back into a PlainFields context made anew for each call; it tracks the current field
 * for messages and refuses references. Unreadable text, unsupported types, and the Json and
 * content errors caught here reach the caller as SerializationError.
 */
#include "Save/LightweightJsonSerializerWrapper.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/JsonReader.h"
#include "engine/core/ContentError.h"

namespace Save {

using Zelk::Serialization::SerializationError;

namespace {

constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

// The result is a view into the argument's characters, so it must not outlive them. Empty or
// all-blank text gives an empty view, which the number and boolean readers then reject.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(WhiteSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // The last search can't fail, since a non-blank character was found above. For " 12 " first is
    // 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(WhiteSpace) - first + 1);
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Callers pass the untrimmed text, so the message shows what was really given. Text of 60 bytes is
// quoted whole; from 61 on it is cut to 60 and followed by dots.
[[noreturn]] void CannotRead(const std::string& text, const char* typeName) {
    constexpr std::size_t Shown = 60;
    throw SerializationError("Cannot read \"" + text.substr(0, Shown) + (text.size() > Shown ? "..." : "") +
                             "\" as " + typeName);
}

[[noreturn]] void Unhandled(const char* typeName) {
    throw SerializationError(std::string("Serializer doesn't handle primitive type: ") + typeName);
}

// Picks the name by size and sign rather than by C++ type, so long is reported as Int32 or Int64
// depending on the platform.
template <class I>
constexpr const char* IntegerName() {
    if constexpr (std::is_signed_v<I>) {
        return sizeof(I) == 1 ? "SByte" : sizeof(I) == 2 ? "Int16" : sizeof(I) == 4 ? "Int32" : "Int64";
    } else {
        return sizeof(I) == 1 ? "Byte" : sizeof(I) == 2 ? "UInt16" : sizeof(I) == 4 ? "UInt32" : "UInt64";
    }
}

template <class I>
std::string IntegerText(I value) {
    // A 64-bit integer needs at most 20 characters with its sign, so to_chars can't run out of
    // room and its error code needs no check.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

template <class I>
void ParseInteger(const std::string& text, I& out) {
    std::string_view digits = Trimmed(text);
    // from_chars takes a leading minus but no plus, so the plus is removed here. Without the check
    // for a following minus, "+-5" would read as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            CannotRead(text, IntegerName<I>());
        }
    }
    I value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end check rejects leftovers: "12abc" parses as 12 but stops at the a, and "1.5" stops at
    // the point.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        CannotRead(text, IntegerName<I>());
    }
    out = value;
}

// NaN and the infinities are spelled out first because to_chars has its own words for them, which
// ParseFloat would refuse. The sign of a NaN is not kept.
template <class F>
std::string FloatText(F value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that restores the same value of type
    // F, so a float 0.1 becomes 0.1 and not the longer digits of its double. That always fits in
    // 64 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

// Takes the sign off first, reads the magnitude, and puts the sign back at the end: "-2.5e3" is
// read as 2500 and stored as -2500, and "-0" keeps its negative zero.
template <class F>
void ParseFloat(const std::string& text, F& out, const char* typeName) {
    std::string_view number = Trimmed(text);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
        // A second sign must stop here, as from_chars would accept a remaining minus and turn
        // "--5" into 5.
        if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
            CannotRead(text, typeName);
        }
    }
    if (EqualsIgnoringCase(number, "Infinity")) {
        out = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return;
    }
    // A sign before NaN is accepted but has no effect.
    if (EqualsIgnoringCase(number, "NaN")) {
        out = std::numeric_limits<F>::quiet_NaN();
        return;
    }
    // Only digits, a point and an exponent here: the words above are the only names of non-finite
    // values, and from_chars would take "inf" and "nan(...)" too.
    if (number.empty() || number.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        CannotRead(text, typeName);
    }
    F value{};
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The character filter above still lets through "1-2" or "1e"; from_chars stops early on
    // these, and the end check refuses them. A number too large for F, such as "1e39" for a float,
    // sets the error code instead of becoming infinity.
    if (error != std::errc() || end != number.data() + number.size()) {
        CannotRead(text, typeName);
    }
    out = negative ? -value : value;
}

/// Reads and writes record fields without scene or asset references.
class PlainFields final : public Engine::ReadContext, public Engine::WriteContext {
public:
    // Joins the open fields into a path. Names are separated by points, but an entry starting with
    // a bracket is attached directly: items, [2], name becomes items[2].name. With no field open,
    // the message speaks of the record alone.
    [[noreturn]] void Fail(const std::string& what) const override {
        std::string place;
        for (const std::string& field : fields) {
            place += (place.empty() || field.front() == '[' ? "" : ".") + field;
        }
        throw SerializationError("Cannot read the record" + (place.empty() ? std::string() : " field " + place) +
                                 ": " + what);
    }
    // The resolvers throw whatever JSON they are handed; as Refuse never returns, they need no
    // return value.
    Engine::SceneObject* ResolveObject(const Engine::Json&) override { Refuse(); }
    Engine::Component* ResolveComponent(const Engine::Json&, const std::type_info&,
                                        bool (*)(const Engine::Component&)) override {
        Refuse();
    }
    std::shared_ptr<Engine::Asset> ResolveAsset(const Engine::Json&, const std::type_info&) override { Refuse(); }
    // Pushes and pops must pair up, since pop_back on an empty vector is undefined. After a throw
    // the stack may stay unbalanced, which does no harm because the context is dropped with the
    // call.
    void PushField(const std::string& name) override { fields.push_back(name); }
    void PopField() override { fields.pop_back(); }
    Engine::Json ObjectRef(const Engine::SceneObject* object) override { return WriteRef(object); }
    Engine::Json ComponentRef(const Engine::Component* component) override { return WriteRef(component); }
    Engine::Json AssetRef(const Engine::Asset* asset) override { return WriteRef(asset); }

private:
    [[noreturn]] void Refuse() const { Fail("the light JSON serializer holds no references"); }
    // Only a null reference can be written, as a JSON null. It throws directly rather than through
    // Fail, whose message speaks of reading.
    static Engine::Json WriteRef(const void* target) {
        if (target != nullptr) {
            throw SerializationError("Cannot write a reference with the light JSON serializer");
        }
        return nullptr;
    }
    // Names of the fields now open, outermost first.
    std::vector<std::string> fields;
};

}  // namespace

// ---- writing ----

std::string LightweightJsonSerializerWrapper::PrimitiveToText(bool value) { return value ? "True" : "False"; }
// A char is text, the signed and unsigned char below are small numbers: 'A' gives A, but an
// unsigned char of 65 gives 65.
std::string LightweightJsonSerializerWrapper::PrimitiveToText(char value) { return std::string(1, value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(signed char value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(unsigned char value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(short value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(unsigned short value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(int value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(unsigned int value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(long value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(unsigned long value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(long long value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(unsigned long long value) { return IntegerText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(float value) { return FloatText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(double value) { return FloatText(value); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(long double) { Unhandled("LongDouble"); }
// The wide character overloads must exist to be refused: without them, integral promotion would
// choose an integer overload and write the character's code as a number.
std::string LightweightJsonSerializerWrapper::PrimitiveToText(wchar_t) { Unhandled("WChar"); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(char8_t) { Unhandled("Char8"); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(char16_t) { Unhandled("Char16"); }
std::string LightweightJsonSerializerWrapper::PrimitiveToText(char32_t) { Unhandled("Char32"); }

// ---- reading ----

void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, bool& out) {
    // Only the two words are accepted, in any case; "1" and "0" throw.
    const std::string_view word = Trimmed(text);
    if (EqualsIgnoringCase(word, "True")) {
        out = true;
    } else if (EqualsIgnoringCase(word, "False")) {
        out = false;
    } else {
        CannotRead(text, "Boolean");
    }
}
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, char& out) {
    // The text is not trimmed, so that a single space reads back as a space. The size counts
    // bytes, so a character encoded in several bytes is refused, as is empty text.
    if (text.size() != 1) {
        CannotRead(text, "Char");
    }
    out = text.front();
}
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, signed char& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, unsigned char& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, short& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, unsigned short& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, int& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, unsigned int& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, long& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, unsigned long& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, long long& out) { ParseInteger(text, out); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, unsigned long long& out) {
    ParseInteger(text, out);
}
// Parsed straight as a float rather than through a double, so the value is rounded once and the
// range checked is that of float.
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, float& out) { ParseFloat(text, out, "Single"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string& text, double& out) { ParseFloat(text, out, "Double"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string&, long double&) { Unhandled("LongDouble"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string&, wchar_t&) { Unhandled("WChar"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string&, char8_t&) { Unhandled("Char8"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string&, char16_t&) { Unhandled("Char16"); }
void LightweightJsonSerializerWrapper::TextToPrimitive(const std::string&, char32_t&) { Unhandled("Char32"); }

// ---- records ----

std::string LightweightJsonSerializerWrapper::RecordToJson(const Engine::ClassInfo& info, const void* object) {
    PlainFields fields;
    try {
        // Both the building of the tree and dump() sit inside the try, so a Json exception from
        // either is converted.
        return Engine::WriteRecordFields(info, object, fields).dump();
    } catch (const Engine::Json::exception& error) {
        throw SerializationError(std::string("Cannot write the record: ") + error.what());
    }
}

// The object arrives untyped, so info must describe its real type; FromJson takes both from the
// same T.
void LightweightJsonSerializerWrapper::RecordFromJson(const Engine::ClassInfo& info, void* object,
                                                      const std::string& json) {
    Engine::Json tree;
    try {
        // The whole text is parsed before a field is touched, so malformed JSON leaves the object
        // as it was.
        tree = Engine::JsonReader::Parse(json, "the JSON text");
    } catch (const Engine::ContentError& error) {
        throw SerializationError(error.what());
    }
    PlainFields fields;
    try {
        // Fills the object in place, so a failure midway can leave earlier fields already set.
        // FromJson passes a fresh local value, which the exception discards.
        Engine::ReadRecordFields(info, object, tree, fields);
    } catch (const Engine::ContentError& error) {
        // The engine's readers report some faults as content errors of their own.
        throw SerializationError(error.what());
    }
}

}  // namespace Save
