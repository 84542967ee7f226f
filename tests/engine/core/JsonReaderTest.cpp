// The engine's one JSON reader, as every reader of the tree uses it: nesting bounded at one
// place, a key twice refused at any depth, and one UTF-8 check shared with the rest of the tree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ContentError.h"
#include "engine/core/Excerpt.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Utf8.h"

namespace {

using Engine::JsonReader;

std::string ErrorOf(const std::string& text) {
    try {
        JsonReader::Parse(text, "t.json");
    } catch (const Engine::ContentError& error) {
        return error.what();
    }
    return "";
}

TEST(JsonReaderCore, NestingIsBoundedAtOneDepthForListsAndRecords) {
    const int most = JsonReader::MaxDepth;
    EXPECT_EQ(ErrorOf(std::string(most, '[') + std::string(most, ']')), "");
    EXPECT_NE(ErrorOf(std::string(most + 1, '[') + std::string(most + 1, ']')).find("nested deeper than 512 levels"),
              std::string::npos);
    auto records = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "{\"a\":";
        }
        text += "1";
        return text + std::string(depth, '}');
    };
    EXPECT_EQ(ErrorOf(records(most)), "");
    EXPECT_NE(ErrorOf(records(most + 1)).find("nested deeper than 512 levels"), std::string::npos);
    // Far past the bound is refused as quickly, without a deep recursion.
    EXPECT_NE(ErrorOf(std::string(1000000, '[')).find("line 1, column 513: nested deeper"), std::string::npos);
}

TEST(JsonReaderCore, AKeyTwiceInOneRecordIsRefusedAtAnyDepthButNotAcrossRecords) {
    EXPECT_EQ(ErrorOf(R"({"a": {"k": 1}, "b": {"k": 2}, "c": [{"k": 3}, {"k": 4}]})"), "");
    EXPECT_NE(
        ErrorOf("{\"a\": {\"b\": [{\"k\": 1,\n \"k\": 1}]}}").find("line 2, column 2: the key \"k\" appears twice"),
        std::string::npos);
    // The same key spelt with an escape is the same key.
    EXPECT_NE(ErrorOf(R"({"k": 1, "\u006b": 2})").find("appears twice"), std::string::npos);
    const Engine::JsonSyntaxError error("prefs.json", 3, 7, "the key \"a\" appears twice in one record");
    EXPECT_STREQ(error.what(),
                 "prefs.json: malformed JSON: line 3, column 7: the key \"a\" appears twice in one record");
    EXPECT_EQ(error.Where(), "line 3, column 7: the key \"a\" appears twice in one record");
}

// One check decides what is UTF-8: the reader refuses a text it refuses, and an excerpt escapes
// exactly the bytes it refuses.
TEST(JsonReaderCore, OneUtf8CheckForTheReaderTheSerializersAndExcerpts) {
    struct Case {
        std::string Bytes;
        bool Valid;
    };
    const std::vector<Case> cases = {
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last
        {"\xEF\xBF\xBF", true},       // a noncharacter is still UTF-8
        {"\xC0\x80", false},          // an overlong NUL
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong three bytes
        {"\xF0\x8F\xBF\xBF", false},  // overlong four bytes
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xED\xBF\xBF", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},  // a lone continuation
        {"\xC3", false},  // cut short
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC3\x28", false},
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::Excerpt(c.Bytes));
        EXPECT_EQ(Engine::IsValidUtf8(c.Bytes), c.Valid);
        const std::string error = ErrorOf("\"" + c.Bytes + "\"");
        EXPECT_EQ(error.find("not valid UTF-8") != std::string::npos, !c.Valid) << error;
        EXPECT_EQ(Engine::Excerpt(c.Bytes) == c.Bytes, c.Valid);
    }
}

}  // namespace
