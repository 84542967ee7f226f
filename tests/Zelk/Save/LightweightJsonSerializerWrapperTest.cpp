/*
 * Values are turned into text and back, and both the exact text and the exact error messages are
 * checked. Primitives use a fixed text that does not depend on the locale, strings pass through
 * untouched, and records become compact JSON by way of the fields they describe. Failures are
 * turned into strings by a helper, so a test can compare them like any other value. The last test
 * changes the program's locale and restores it through a guard object.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "Save/LightweightJsonSerializerWrapper.h"
#include "engine/content/Registry.h"
#include "engine/core/Math.h"

using Save::LightweightJsonSerializerWrapper;
using Zelk::Serialization::SerializationError;

namespace {

// The defaults matter: a field absent from the JSON keeps the value given here.
struct Settings {
    std::int32_t volume = 5;
    float speed = 1.0f;
    std::string title = "none";
    std::vector<std::int32_t> levels;
    Engine::Vector3 origin;
    // The names given here are the JSON keys, and they also appear in error messages such as
    // "field levels[1]".
    static void Describe(Engine::ClassBuilder<Settings>& c) {
        c.Field("volume", &Settings::volume)
            .Field("speed", &Settings::speed)
            .Field("title", &Settings::title)
            .Field("levels", &Settings::levels)
            .Field("origin", &Settings::origin);
    }
};

/// A locale that writes 1.234,5 (as German does).
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit '3': digits are grouped in threes, so
    // 1234567 would be written as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

/// Sets the program's locale for a test and puts the old one back.
class GlobalLocale {
public:
    // std::locale::global returns the locale it replaces, which is kept for the destructor.
    explicit GlobalLocale(const std::locale& locale) : previous(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(previous); }

private:
    std::locale previous;
};

// Catches SerializationError and nothing else, so another exception type fails the test. The
// fallback text differs from the messages the tests expect, which makes a missing error visible in
// the comparison.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SerializationError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

TEST(LightweightJsonSerializerWrapper, PlainValuesAreWrittenAsTheirInvariantText) {
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(true), "True");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(false), "False");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(42), "42");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(std::int64_t{-7000000000}), "-7000000000");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // An 8-bit unsigned number is written as digits, whereas a char is written as the character
    // itself.
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(std::uint8_t{200}), "200");
    // The shortest text that reads back to the same float; widening the value to double first
    // would give 0.10000000149011612.
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(0.1f), "0.1");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(0.1), "0.1");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(-2.5f), "-2.5");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson('x'), "x");
    // A string is neither quoted nor escaped, even if it contains JSON.
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(std::string(R"({"a":1})")), R"({"a":1})");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson("plain"), "plain");
}

TEST(LightweightJsonSerializerWrapper, BooleansReadCaseInsensitivelyAndAnythingElseIsReportedWithItsText) {
    // White space around the word is ignored, including the newline.
    for (const char* text : {"True", "true", "TRUE", "  tRuE\n"}) {
        EXPECT_TRUE(LightweightJsonSerializerWrapper::FromJson<bool>(text)) << text;
    }
    for (const char* text : {"False", "false", " FALSE "}) {
        EXPECT_FALSE(LightweightJsonSerializerWrapper::FromJson<bool>(text)) << text;
    }
    // Numbers do not stand for truth values, and the message quotes the text exactly as it was
    // passed in.
    for (const char* text : {"yes", "1", "", "Truee"}) {
        EXPECT_EQ(ErrorOf([&] { LightweightJsonSerializerWrapper::FromJson<bool>(text); }),
                  "Cannot read \"" + std::string(text) + "\" as Boolean");
    }
}

TEST(LightweightJsonSerializerWrapper, IntegersReadWithSignAndWhiteSpaceAndNothingElse) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    // Includes the lowest 32-bit value, whose magnitude is one more than that of the highest.
    for (const Case& c : {Case{"42", 42}, Case{" -7 ", -7}, Case{"+5", 5}, Case{"-2147483648", -2147483648}}) {
        EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<std::int32_t>(c.Text), c.Value) << c.Text;
    }
    // 2147483648 is one above the 32-bit maximum and has to be refused, not wrapped. Reading must
    // also use up the whole text, so "12abc" does not pass as 12.
    for (const char* text : {"12abc", "", "2147483648", "+-1", "1.0", "0x10", "1 2"}) {
        EXPECT_EQ(ErrorOf([&] { LightweightJsonSerializerWrapper::FromJson<std::int32_t>(text); }),
                  "Cannot read \"" + std::string(text) + "\" as Int32");
    }
    // A minus sign on an unsigned type is an error, not a wrap to 255.
    EXPECT_EQ(ErrorOf([] { LightweightJsonSerializerWrapper::FromJson<std::uint8_t>("-1"); }), "Cannot read \"-1\" as Byte");
}

TEST(LightweightJsonSerializerWrapper, EveryPrimitiveWrittenIsReadBack) {
    // The type to read is taken from the value passed in, which is why the arguments below spell
    // out their exact types.
    const auto roundTrip = [](auto value) {
        using T = decltype(value);
        return LightweightJsonSerializerWrapper::FromJson<T>(LightweightJsonSerializerWrapper::ToJson(value));
    };
    EXPECT_EQ(roundTrip(std::int64_t{-7000000000}), -7000000000);
    EXPECT_EQ(roundTrip(std::numeric_limits<std::uint64_t>::max()), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(roundTrip(std::int16_t{-300}), -300);
    EXPECT_EQ(roundTrip(std::int8_t{-128}), -128);
    EXPECT_EQ(roundTrip('q'), 'q');
    EXPECT_EQ(roundTrip(std::size_t{12345}), 12345u);
    // NaN is unequal to itself, so the result is tested with isnan.
    EXPECT_TRUE(std::isnan(roundTrip(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(roundTrip(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    const float floats[] = {0.1f,
                            1.0f / 3.0f,
                            -0.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::bit_cast<float>(0x15ae43fdu)};
    for (float value : floats) {
        // Compares bits, because -0.0f equals 0.0f under == and a lost sign would go unnoticed.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(roundTrip(value)), std::bit_cast<std::uint32_t>(value))
            << LightweightJsonSerializerWrapper::ToJson(value);
    }
    EXPECT_EQ(roundTrip(1.0 / 3.0), 1.0 / 3.0);
    EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<double>(" 1e3 "), 1000.0);
    // The short form "inf" is refused although infinity itself can be read back, since the text
    // written for it is "Infinity". A decimal comma and an exponent without digits are refused
    // too.
    for (const char* text : {"--5", "inf", "1,5", "e5", "", "NaN(1)"}) {
        EXPECT_NE(ErrorOf([&] { LightweightJsonSerializerWrapper::FromJson<float>(text); }).find("as Single"),
                  std::string::npos)
            << text;
    }
    // A char takes exactly one character, so two are an error.
    EXPECT_NE(ErrorOf([] { LightweightJsonSerializerWrapper::FromJson<char>("ab"); }).find("as Char"), std::string::npos);
}

TEST(LightweightJsonSerializerWrapper, TextComesBackUnchangedEvenWhenItLooksLikeJson) {
    // No trimming takes place here, unlike for numbers and truth values, and the text is not
    // parsed as JSON.
    for (const char* text : {"", "  spaced  ", R"({"a": [1, 2]})", "True", "42"}) {
        EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<std::string>(text), text);
    }
}

TEST(LightweightJsonSerializerWrapper, PrimitivesWithoutAnInvariantTextAreRefusedBothWays) {
    // These types compile in both directions and are refused when the call runs, with the type's
    // name in the message.
    EXPECT_EQ(ErrorOf([] { LightweightJsonSerializerWrapper::FromJson<char16_t>("a"); }),
              "Serializer doesn't handle primitive type: Char16");
    EXPECT_EQ(ErrorOf([] { LightweightJsonSerializerWrapper::ToJson(char32_t{'a'}); }),
              "Serializer doesn't handle primitive type: Char32");
    EXPECT_EQ(ErrorOf([] { LightweightJsonSerializerWrapper::ToJson(1.0L); }),
              "Serializer doesn't handle primitive type: LongDouble");
}

TEST(LightweightJsonSerializerWrapper, RecordsGoThroughTheirFieldsCompactAndStrict) {
    Settings settings;
    settings.volume = 9;
    settings.speed = 0.1f;
    settings.title = "Main";
    settings.levels = {1, 2};
    settings.origin = {1, 2, 3};
    const std::string json = LightweightJsonSerializerWrapper::ToJson(settings);
    // None of the field values contains a space, so one found here could come only from the layout
    // of the JSON.
    EXPECT_EQ(json.find(' '), std::string::npos) << json;
    const Settings back = LightweightJsonSerializerWrapper::FromJson<Settings>(json);
    EXPECT_EQ(back.volume, 9);
    EXPECT_EQ(back.speed, 0.1f);
    EXPECT_EQ(back.title, "Main");
    EXPECT_EQ(back.levels, settings.levels);
    EXPECT_EQ(back.origin, settings.origin);

    // Fields left out of the text are no error; the title keeps its default.
    EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<Settings>(R"({"volume": 2})").title, "none");
    struct Case {
        const char* Json;
        const char* Message;
    };
    // The message has to point to the place: for {"levels": [1, "x"]} it names levels[1], the
    // second element. Unknown fields are refused, not skipped.
    const Case cases[] = {
        {R"({"volume": "loud"})", "field volume"},
        {R"({"colour": 1})", "unknown field 'colour'"},
        {R"({"levels": [1, "x"]})", "field levels[1]"},
        {R"({"volume": 1)", "the JSON text"},
        {"[]", "expected a record"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf([&] { LightweightJsonSerializerWrapper::FromJson<Settings>(c.Json); });
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Json << " -> " << error;
    }
    // A pointer to a record is accepted by the compiler, so null has to be refused at run time.
    const Settings* nothing = nullptr;
    EXPECT_EQ(ErrorOf([&] { LightweightJsonSerializerWrapper::ToJson(nothing); }), "Cannot write a null object");
}

TEST(LightweightJsonSerializerWrapper, NumbersKeepOneFormWhateverTheLocale) {
    // The locale takes ownership of the facet and deletes it with its last user, so the bare new
    // does not leak.
    const GlobalLocale german(std::locale(std::locale::classic(), new CommaNumbers));
    // A stream using this locale would write 1.234,5, so the text shows that the global locale is
    // not consulted.
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(1234.5), "1234.5");
    EXPECT_EQ(LightweightJsonSerializerWrapper::ToJson(1234567), "1234567");
    EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<double>("1234.5"), 1234.5);
    // The locale's own decimal comma must not be accepted when reading either.
    EXPECT_THROW(LightweightJsonSerializerWrapper::FromJson<double>("1234,5"), SerializationError);
    Settings settings;
    settings.speed = 0.25f;
    // The same must hold for numbers inside a record, not just for bare values.
    EXPECT_EQ(LightweightJsonSerializerWrapper::FromJson<Settings>(LightweightJsonSerializerWrapper::ToJson(settings)).speed,
              0.25f);
}
