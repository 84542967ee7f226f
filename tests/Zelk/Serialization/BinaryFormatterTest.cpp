/*
 * Checks a binary format by comparing the formatter's streams with streams put together by hand,
 * and by feeding it damaged ones. On writing, a surrogate turns an object into named values in a
 * SerializationInfo, which the formatter stores after a mark, a version and the type name. Reading
 * goes the other way, and the surrogate makes the object from the named values. The last tests use
 * the value store and the surrogate on their own, without a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Zelk/Serialization/BinaryFormatter.h"
#include "Zelk/Serialization/SerializationSurrogateVector3.h"
#include "engine/core/Math.h"

using Zelk::Serialization::BinaryFormatter;
using Zelk::Serialization::SerializationError;
using Zelk::Serialization::SerializationSurrogateVector3;
using Zelk::Serialization::StreamingContext;
using Zelk::Serialization::SurrogateSelector;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The surrogate is registered for the default context, and the formatter is made without naming
// another one, so the lookup by type and context finds it.
BinaryFormatter WithVectorSurrogate() {
    auto selector = std::make_shared<SurrogateSelector>();
    selector->AddSurrogate(typeid(Engine::Vector3), StreamingContext{}, std::make_shared<SerializationSurrogateVector3>());
    return BinaryFormatter(selector);
}

/// A Vector3 stream written by hand, with the values given as (name, kind, bits).
struct Value {
    std::string Name;
    // The tests here use 0 for a Boolean, 3 for a Single and 4 for a Double; 9 serves as a kind
    // the reader does not know.
    std::uint8_t Kind;
    // Raw bits of the value, of which only the lowest Width bytes are written.
    std::uint64_t Bits;
    // Given apart from Kind and not checked against it, so a test can also build a value that does
    // not match its kind.
    std::size_t Width;
};
// Lays out the mark and version, the type name, a four-byte count, and then a name, a kind byte
// and the raw bytes for each value. It checks nothing, so repeated names, unknown kinds and wrong
// type names can be written on purpose.
Bytes VectorStream(const std::vector<Value>& values, const std::string& typeName = "Engine::Vector3") {
    BinaryFormatter::Writer writer;
    writer.Bytes = {'Z', 'B', 'S', 1};
    writer.Text(typeName);
    // The cast fixes the count at four bytes; std::size_t may be wider and would shift what
    // follows.
    writer.Fixed(static_cast<std::uint32_t>(values.size()));
    for (const Value& value : values) {
        writer.Text(value.Name);
        writer.Byte(value.Kind);
        for (std::size_t i = 0; i < value.Width; ++i) {
            // Takes the lowest byte first: 2.0f has the bits 0x40000000 and becomes 00 00 00 40.
            writer.Byte(static_cast<std::uint8_t>(value.Bits >> (8 * i)));
        }
    }
    return writer.Bytes;
}
// Copies the bits of the float unchanged; a plain conversion to an integer would turn 1.5f into 1.
Value Single(const std::string& name, float value) { return {name, 3, std::bit_cast<std::uint32_t>(value), 4}; }

std::string ErrorOf(const BinaryFormatter& formatter, const Bytes& bytes) {
    try {
        formatter.Deserialize<Engine::Vector3>(bytes);
    } catch (const SerializationError& error) {
        return error.what();
    }
    // Returned when the read succeeds, so a search for an expected message fails with a readable
    // text. Exceptions of other types are not caught and fail the test.
    return "(no error)";
}

}  // namespace

TEST(BinaryFormatter, AVectorGoesThroughItsSurrogateAndComesBackTheSame) {
    const BinaryFormatter formatter = WithVectorSurrogate();
    for (Engine::Vector3 value : {Engine::Vector3{1.5f, -2.25f, 1e-30f}, Engine::Vector3{-0.0f, 0.0f, 3.4e38f},
                                  Engine::Vector3{std::numeric_limits<float>::denorm_min(), 7.0f, -1.0f}}) {
        const Bytes bytes = formatter.Serialize(value);
        const Engine::Vector3 back = formatter.Deserialize<Engine::Vector3>(bytes);
        // Bits are compared because == takes -0.0f and 0.0f as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.X), std::bit_cast<std::uint32_t>(value.X));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.Y), std::bit_cast<std::uint32_t>(value.Y));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back.Z), std::bit_cast<std::uint32_t>(value.Z));
    }
}

TEST(BinaryFormatter, TheStreamIsLittleEndianWithXYAndZInOrder) {
    const Bytes bytes = WithVectorSurrogate().Serialize(Engine::Vector3{1.0f, 2.0f, -0.5f});
    EXPECT_EQ(bytes, VectorStream({Single("x", 1.0f), Single("y", 2.0f), Single("z", -0.5f)}));
    // 1.0f is 0x3F800000: its low byte first.
    const Bytes one = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), one.begin(), one.end()), bytes.end());
    // The type name "Engine::Vector3" has 15 characters, and its length is stored in four bytes,
    // low byte first.
    const Bytes header = {'Z', 'B', 'S', 1, 15, 0, 0, 0};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
}

TEST(BinaryFormatter, PlainValuesAndListsRoundTrip) {
    const BinaryFormatter formatter = WithVectorSurrogate();
    EXPECT_EQ(formatter.Deserialize<std::int32_t>(formatter.Serialize(std::int32_t{-123456})), -123456);
    EXPECT_EQ(formatter.Deserialize<std::int64_t>(formatter.Serialize(std::numeric_limits<std::int64_t>::min())),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(formatter.Deserialize<std::uint16_t>(formatter.Serialize(std::uint16_t{65535})), 65535);
    EXPECT_EQ(formatter.Deserialize<double>(formatter.Serialize(0.1)), 0.1);
    EXPECT_TRUE(formatter.Deserialize<bool>(formatter.Serialize(true)));
    // The length 3 is given because a string made from the literal alone would end at the zero
    // byte. The stored length has to carry the text past that byte.
    EXPECT_EQ(formatter.Deserialize<std::string>(formatter.Serialize(std::string("h\0i", 3))), std::string("h\0i", 3));
    const std::vector<Engine::Vector3> path = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(formatter.Deserialize<std::vector<Engine::Vector3>>(formatter.Serialize(path)), path);
    // An empty text and an empty inner list take part, since both are stored as a length of zero
    // with nothing after it.
    const std::vector<std::vector<std::string>> nested = {{"a", ""}, {}, {"b"}};
    EXPECT_EQ(formatter.Deserialize<std::vector<std::vector<std::string>>>(formatter.Serialize(nested)), nested);
}

TEST(BinaryFormatter, EveryCutOfAStreamIsRefused) {
    const BinaryFormatter formatter = WithVectorSurrogate();
    const std::vector<Engine::Vector3> path = {{1, 2, 3}, {4, 5, 6}};
    const Bytes bytes = formatter.Serialize(path);
    // Tries each length from zero up to one byte short, so cuts that fall exactly between two
    // values are covered too.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(formatter.Deserialize<std::vector<Engine::Vector3>>(cut), SerializationError) << length;
    }
}

TEST(BinaryFormatter, MalformedStreamsAreRefusedWithWhatIsWrong) {
    const BinaryFormatter formatter = WithVectorSurrogate();
    const Bytes good = VectorStream({Single("x", 1), Single("y", 2), Single("z", 3)});
    Bytes longer = good;
    longer.push_back(0);
    Bytes badMark = good;
    badMark[0] = 'X';
    Bytes badVersion = good;
    badVersion[3] = 2;
    // The count of values said to be huge, and then a name said to be longer than the stream.
    Bytes hugeCount = good;
    // The mark and version take 4 bytes, the length of the type name 4 and its characters 15, so
    // the count of values starts at byte 23.
    const std::size_t countAt = 4 + 4 + 15;
    // Four bytes of 0xFF make the count 4294967295, the number expected in the message.
    hugeCount[countAt] = hugeCount[countAt + 1] = hugeCount[countAt + 2] = hugeCount[countAt + 3] = 0xFF;
    Bytes hugeName = good;
    // The four bytes after the count are the length of the first name, 01 00 00 00 for "x".
    // Setting the first and last gives FF 00 00 7F, which is 0x7F0000FF or 2130706687.
    hugeName[countAt + 4] = 0xFF;
    hugeName[countAt + 7] = 0x7F;

    struct Case {
        const char* Label;
        ::Bytes Bytes;
        const char* Message;
    };
    // The streams for "missing" and "wrong kind" are well formed in themselves; they fail because
    // a Vector3 needs x, y and z, each as a Single. The Double is not narrowed.
    const Case cases[] = {
        {"oversized", longer, "1 bytes follow the Engine::Vector3"},
        {"mark", badMark, "does not start with the format mark"},
        {"version", badVersion, "format version 2 is not the version read here (1)"},
        {"count", hugeCount, "4294967295 values of an object need at least"},
        {"name length", hugeName, "the name of a value needs 2130706687 bytes"},
        {"other type", VectorStream({Single("x", 1)}, "Int32"), "it holds a \"Int32\", not the Engine::Vector3 asked for"},
        {"kind", VectorStream({{"x", 9, 0, 4}}), "the value 'x' has the unknown kind 9"},
        {"bool", VectorStream({{"x", 0, 2, 1}}), "a Boolean must be 0 or 1, found 2"},
        {"twice", VectorStream({Single("x", 1), Single("x", 2)}), "the value 'x' comes twice"},
        {"missing", VectorStream({Single("x", 1), Single("z", 3)}), "hold no 'y'"},
        {"wrong kind", VectorStream({Single("x", 1), {"y", 4, std::bit_cast<std::uint64_t>(2.0), 8}, Single("z", 3)}),
         "The value 'y' of Engine::Vector3 is Double, not Single"},
        {"empty", Bytes{}, "it ends early: the format mark needs 1 bytes, 0 are left"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(formatter, c.Bytes);
        // Looks for a part of the message, so the words around it may change without breaking the
        // test.
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Label << ": " << error;
    }
    // Unknown values are the surrogate's to ignore.
    const Bytes extra = VectorStream({Single("x", 1), Single("y", 2), Single("z", 3), Single("w", 4)});
    EXPECT_EQ(formatter.Deserialize<Engine::Vector3>(extra), (Engine::Vector3{1, 2, 3}));
}

TEST(BinaryFormatter, AnObjectOfManyValuesIsReadWholeAndARepeatAfterThemStillRefused) {
    // Each value's name is looked up among those read before it: a stream of many values must
    // not take the square of their number to read.
    const BinaryFormatter formatter = WithVectorSurrogate();
    std::vector<Value> values = {Single("x", 1), Single("y", 2), Single("z", 3)};
    for (int i = 0; i < 200'000; ++i) {
        values.push_back({"v" + std::to_string(i), 0, 1, 1});
    }
    EXPECT_EQ(formatter.Deserialize<Engine::Vector3>(VectorStream(values)), (Engine::Vector3{1, 2, 3}));
    // This name is already among the 200'000 added by the loop. It comes last and with another
    // value, so it must be found by name alone against all that was read before.
    values.push_back({"v123456", 0, 0, 1});
    EXPECT_NE(ErrorOf(formatter, VectorStream(values)).find("the value 'v123456' comes twice"), std::string::npos);
}

TEST(SerializationInfo, ANameIsHeldOnceAndFoundWithItsKind) {
    Zelk::Serialization::SerializationInfo info("Demo");
    info.AddValue("a", std::int32_t{7});
    info.AddValue("b", std::string("text"));
    // The name is taken even though the new value is of another kind. The refusal must leave the 7
    // in place and the count at two.
    EXPECT_THROW(info.AddValue("a", 1.5f), SerializationError);
    EXPECT_EQ(info.MemberCount(), 2u);
    EXPECT_EQ(info.GetInt32("a"), 7);
    EXPECT_EQ(info.GetString("b"), "text");
    EXPECT_TRUE(info.HasValue("b"));
    EXPECT_FALSE(info.HasValue("c"));
    EXPECT_THROW(info.GetInt32("c"), SerializationError);
    // A stored Int32 is not converted when a Single is asked for.
    EXPECT_THROW(info.GetSingle("a"), SerializationError);
    // A copy finds its own values.
    const Zelk::Serialization::SerializationInfo copy = info;
    EXPECT_EQ(copy.GetInt32("a"), 7);
    // Entries keep the order in which they were added, which also decides their order in a stream.
    EXPECT_EQ(copy.Entries()[1].Name, "b");
}

TEST(BinaryFormatter, AListLongerThanTheStreamIsRefusedBeforeAnythingIsAllocated) {
    const BinaryFormatter formatter;
    BinaryFormatter::Writer writer;
    writer.Bytes = {'Z', 'B', 'S', 1};
    writer.Text("List<Int64>");
    // Claims 4294967295 elements of eight bytes, about 34 GB, while a single element follows. The
    // count has to be compared with the bytes left before room is made for the list.
    writer.Fixed(std::uint32_t{0xFFFFFFFF});
    writer.Fixed(std::uint64_t{1});
    try {
        formatter.Deserialize<std::vector<std::int64_t>>(writer.Bytes);
        FAIL() << "read a list longer than its stream";
    } catch (const SerializationError& error) {
        EXPECT_NE(std::string(error.what()).find("4294967295 the elements of a list need at least"), std::string::npos)
            << error.what();
    }
}

TEST(BinaryFormatter, ATypeWithoutSurrogateIsRefusedBothWays) {
    const BinaryFormatter formatter;
    EXPECT_THROW(formatter.Serialize(Engine::Vector3{}), SerializationError);
    // Written by a formatter that has the surrogate, so the stream itself is good and only the
    // missing surrogate can cause the refusal.
    const Bytes bytes = WithVectorSurrogate().Serialize(Engine::Vector3{});
    EXPECT_THROW(formatter.Deserialize<Engine::Vector3>(bytes), SerializationError);
    // Registered for another context only.
    auto selector = std::make_shared<SurrogateSelector>();
    selector->AddSurrogate(typeid(Engine::Vector3), StreamingContext{Zelk::Serialization::StreamingContextStates::File},
                           std::make_shared<SerializationSurrogateVector3>());
    // The selector does hold a surrogate for the type, but under File, so a lookup for Remoting
    // must not fall back to it.
    const BinaryFormatter remote(selector, StreamingContext{Zelk::Serialization::StreamingContextStates::Remoting});
    EXPECT_THROW(remote.Serialize(Engine::Vector3{}), SerializationError);
}

TEST(SerializationSurrogateVector3, WritesXYZAndMakesANewVectorLeavingTheGivenOneAlone) {
    SerializationSurrogateVector3 surrogate;
    Zelk::Serialization::SerializationInfo info("Engine::Vector3");
    surrogate.GetObjectData(std::any(Engine::Vector3{1, 2, 3}), info, {});
    ASSERT_EQ(info.MemberCount(), 3u);
    EXPECT_EQ(info.Entries()[0].Name, "x");
    EXPECT_EQ(info.Entries()[1].Name, "y");
    EXPECT_EQ(info.Entries()[2].Name, "z");
    EXPECT_EQ(info.GetSingle("z"), 3.0f);

    // The nines differ from the stored 1, 2, 3, so the test can tell whether the result came from
    // the info or from the given object.
    std::any given = Engine::Vector3{9, 9, 9};
    std::any made = surrogate.SetObjectData(given, info, {}, nullptr);
    EXPECT_EQ(std::any_cast<Engine::Vector3>(made), (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(std::any_cast<Engine::Vector3>(given), (Engine::Vector3{9, 9, 9}));

    Zelk::Serialization::SerializationInfo other("int");
    // An std::any holding an int must end in a SerializationError, not in the std::bad_any_cast a
    // plain cast would throw.
    EXPECT_THROW(surrogate.GetObjectData(std::any(5), other, {}), SerializationError);
}
