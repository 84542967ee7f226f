/*
 * Checks JSON reading and writing for classes that describe their own members. A class lists its
 * fields in DescribeJson, and the registry ties a class to the name that a "$type" tag carries, so
 * the registry must be filled before objects are read or written through a base pointer. Parse
 * turns text into a tree, Deserialize turns a tree into a value, and Serialize goes from value to
 * text. Faults in the data come back as messages in a result that then has no value, with a path
 * such as $.frame.offset.x to the place.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zelk/Serialization/ReflectionJson.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Math.h"

using Zelk::Serialization::Json;
using Zelk::Serialization::JsonClassBuilder;
using Zelk::Serialization::JsonSerializer;
using Zelk::Serialization::JsonTypeRegistry;

namespace {

/// Counts objects made, to show that a refused type tag makes nothing.
struct Made {
    // Shared by the whole program, so a test sets it to zero before the read it wants to measure.
    static inline int count = 0;
    Made() { ++count; }
};

// Area is pure, so a Shape itself cannot be made. A reader that is given no type tag has nothing
// to create.
class Shape {
public:
    // Needed because shapes are deleted through std::unique_ptr<Shape>, and because the tests use
    // dynamic_cast to find the real class.
    virtual ~Shape() = default;
    virtual float Area() const = 0;
    std::string label = "shape";
    static void DescribeJson(JsonClassBuilder<Shape>& c) { c.Field("label", &Shape::label); }
};

class Circle : public Shape {
public:
    float Area() const override { return 3.0f * radius * radius; }
    float radius = 1.0f;
    // Base comes first, so the members of Shape are described too and stand before the class's own
    // in the text.
    static void DescribeJson(JsonClassBuilder<Circle>& c) { c.Base<Shape>().Field("radius", &Circle::radius); }
};

class Square : public Shape {
public:
    float Area() const override { return side * side; }
    float side = 2.0f;
    static void DescribeJson(JsonClassBuilder<Square>& c) { c.Base<Shape>().Field("side", &Square::side); }
};

/// Registered, derived from Shape, but not among the drawing's allowed shapes.
class Triangle : public Shape, public Made {
public:
    float Area() const override { return 0.5f; }
    static void DescribeJson(JsonClassBuilder<Triangle>& c) { c.Base<Shape>(); }
};

/// Derived but never registered.
class Hexagon : public Shape {
public:
    float Area() const override { return 6.0f; }
};

enum class Tint { Red = 1, Blue = 7 };

// Described but not registered: a class held by value needs no name, since its type is known from
// the member.
struct Frame {
    std::int32_t width = 10;
    Engine::Vector3 offset;
    static void DescribeJson(JsonClassBuilder<Frame>& c) { c.Field("width", &Frame::width).Field("offset", &Frame::offset); }
};

// Most defaults differ from zero or empty, so a test can tell a member that was left alone from
// one that was cleared.
struct Drawing {
    std::string name = "untitled";
    std::int32_t count = 3;
    float ratio = 0.5f;
    double precise = 0.25;
    bool visible = true;
    Tint tint = Tint::Red;
    std::vector<std::string> tags;
    std::map<std::string, std::int32_t> scores;
    std::optional<double> note;
    Frame frame;
    // Makes Drawing a type that can be moved but not copied.
    std::unique_ptr<Shape> main;
    std::vector<std::unique_ptr<Shape>> extras;

    static void DescribeJson(JsonClassBuilder<Drawing>& c) {
        // The last two fields also list the registered names they may hold. A shape must both
        // derive from Shape and be on that list, for writing as well as for reading.
        c.Field("name", &Drawing::name)
            .Field("count", &Drawing::count)
            .Field("ratio", &Drawing::ratio)
            .Field("precise", &Drawing::precise)
            .Field("visible", &Drawing::visible)
            .Field("tint", &Drawing::tint)
            .Field("tags", &Drawing::tags)
            .Field("scores", &Drawing::scores)
            .Field("note", &Drawing::note)
            .Field("frame", &Drawing::frame)
            .Field("main", &Drawing::main, {"Circle", "Square"})
            .Field("extras", &Drawing::extras, {"Circle", "Square"});
    }
};

/// A graph that can nest and share.
struct Node {
    std::int32_t value = 0;
    // Shared pointers let one node appear in several places or even inside itself, which the cycle
    // and sharing tests need.
    std::vector<std::shared_ptr<Node>> children;
    static void DescribeJson(JsonClassBuilder<Node>& c) { c.Field("value", &Node::value).Field("children", &Node::children); }
};

// Runs before each test of the fixture while the registry keeps its content, so it relies on a
// repeated registration of the same pair being accepted. Triangle and Drawing are there to be
// refused where they do not belong; Hexagon is left out on purpose.
void RegisterShapes() {
    JsonTypeRegistry::Register<Shape>("Shape");
    JsonTypeRegistry::Register<Circle>("Circle");
    JsonTypeRegistry::Register<Square>("Square");
    JsonTypeRegistry::Register<Triangle>("Triangle");
    JsonTypeRegistry::Register<Drawing>("Drawing");
}

// Gives a bare tree and not a result with messages, so it is meant for text known to be well
// formed.
Json Parse(const std::string& text) { return Json::parse(text); }

class ReflectionJson : public ::testing::Test {
protected:
    void SetUp() override { RegisterShapes(); }
    JsonSerializer serializer;
};

}  // namespace

TEST_F(ReflectionJson, RoundTripKeepsEveryMemberAndTheNestedPolymorphicShapes) {
    Drawing drawing;
    drawing.name = "plan";
    drawing.count = -42;
    // Neither 0.1f nor a third has an exact binary or short decimal form, so equality after the
    // trip shows that enough digits were written.
    drawing.ratio = 0.1f;
    drawing.precise = 1.0 / 3.0;
    drawing.visible = false;
    drawing.tint = Tint::Blue;
    drawing.tags = {"a", "ü"};
    drawing.scores = {{"x", 1}, {"y", -2}};
    drawing.note = 2.5;
    drawing.frame.width = 99;
    drawing.frame.offset = {1.5f, -2.0f, 3.25f};
    auto circle = std::make_unique<Circle>();
    circle->radius = 4.5f;
    circle->label = "round";
    drawing.main = std::move(circle);
    drawing.extras.push_back(std::make_unique<Square>());
    // A null inside a list must keep its place: the copy still has two elements, the second one
    // null.
    drawing.extras.push_back(nullptr);

    auto written = serializer.Serialize(drawing);
    ASSERT_FALSE(written.Failed()) << written.Messages();
    EXPECT_FALSE(written.HasWarnings());
    const std::string& text = *written.Value;
    // None of the names and values chosen above contains a blank, so a blank found here could come
    // only from formatting.
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.find(R"("$type":"Circle")"), std::string::npos) << text;

    auto parsed = JsonSerializer::Parse(text);
    ASSERT_FALSE(parsed.Failed()) << parsed.Messages();
    auto read = serializer.Deserialize<Drawing>(*parsed.Value);
    ASSERT_FALSE(read.Failed()) << read.Messages();
    EXPECT_FALSE(read.HasWarnings()) << read.Messages();
    // Taken by reference because a Drawing cannot be copied.
    const Drawing& copy = *read.Value;
    EXPECT_EQ(copy.name, "plan");
    EXPECT_EQ(copy.count, -42);
    EXPECT_EQ(copy.ratio, 0.1f);
    EXPECT_EQ(copy.precise, 1.0 / 3.0);
    EXPECT_FALSE(copy.visible);
    EXPECT_EQ(copy.tint, Tint::Blue);
    EXPECT_EQ(copy.tags, drawing.tags);
    EXPECT_EQ(copy.scores, drawing.scores);
    EXPECT_EQ(copy.note, 2.5);
    EXPECT_EQ(copy.frame.width, 99);
    EXPECT_EQ(copy.frame.offset, drawing.frame.offset);
    auto* main = dynamic_cast<Circle*>(copy.main.get());
    ASSERT_NE(main, nullptr);
    // The shape read back must be an object of its own, not the one that was written.
    EXPECT_NE(main, drawing.main.get());
    EXPECT_EQ(main->radius, 4.5f);
    EXPECT_EQ(main->label, "round");
    ASSERT_EQ(copy.extras.size(), 2u);
    EXPECT_NE(dynamic_cast<Square*>(copy.extras[0].get()), nullptr);
    EXPECT_EQ(copy.extras[1], nullptr);
}

TEST_F(ReflectionJson, MissingMembersKeepTheirDefaults) {
    // The gaps are at three levels: members missing from the drawing, from the frame and from the
    // offset. Giving only y must leave x and z at zero and width at 10.
    auto read = serializer.Deserialize<Drawing>(Parse(R"({"count": 7, "frame": {"offset": {"y": 2}}})"));
    ASSERT_FALSE(read.Failed()) << read.Messages();
    EXPECT_EQ(read.Value->count, 7);
    EXPECT_EQ(read.Value->name, "untitled");
    EXPECT_EQ(read.Value->ratio, 0.5f);
    EXPECT_EQ(read.Value->frame.width, 10);
    EXPECT_EQ(read.Value->frame.offset, (Engine::Vector3{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(read.Value->main, nullptr);
}

TEST_F(ReflectionJson, UnknownMembersAreWarningsNamingThemAndTheValueStands) {
    auto read = serializer.Deserialize<Drawing>(Parse(R"({"count": 1, "colour": "red", "frame": {"depth": 2}})"));
    ASSERT_FALSE(read.Failed()) << read.Messages();
    ASSERT_TRUE(read.Value.has_value());
    EXPECT_EQ(read.Value->count, 1);
    ASSERT_EQ(read.Warnings.size(), 2u) << read.Messages();
    // The path starts at $, which stands for the value being read, and grows by one name per
    // level.
    EXPECT_EQ(read.Warnings[0], "$.colour: unknown member of Drawing, ignored");
    EXPECT_NE(read.Warnings[1].find("$.frame.depth: unknown member"), std::string::npos) << read.Warnings[1];
}

TEST_F(ReflectionJson, ValuesOfTheWrongKindAreErrorsNamingTheMemberAndNoValueIsGiven) {
    struct Case {
        const char* Json;
        const char* Message;
    };
    // Values are not converted to suit the member: 3.5 is not cut to 3, 1 is not taken as true,
    // and the text "3" is not a number. 3000000000 is refused because an Int32 ends at 2147483647,
    // and 1e300 because a Single ends near 3.4e38.
    const Case cases[] = {
        {R"({"count": "3"})", "$.count: expected an integer, found the text \"3\""},
        {R"({"count": 3.5})", "$.count: expected an integer, found the number 3.5"},
        {R"({"count": 3000000000})", "$.count: the number 3000000000 does not fit an Int32"},
        {R"({"count": -2147483649})", "$.count: the number -2147483649 does not fit an Int32"},
        {R"({"ratio": "x"})", "$.ratio: expected a number, found the text \"x\""},
        {R"({"ratio": 1e300})", "$.ratio: the number 1e+300 does not fit a Single"},
        {R"({"name": 5})", "$.name: expected a text, found the number 5"},
        {R"({"visible": 1})", "$.visible: expected true or false, found the number 1"},
        {R"({"tags": {}})", "$.tags: expected an array, found an object"},
        {R"({"tags": ["a", 2]})", "$.tags[1]: expected a text, found the number 2"},
        {R"({"scores": []})", "$.scores: expected an object, found an array"},
        {R"({"scores": {"x": null}})", "$.scores.x: expected an integer, found null"},
        {R"({"frame": 4})", "$.frame: expected an object, found the number 4"},
        {R"({"frame": {"offset": {"x": true}}})", "$.frame.offset.x: expected a number, found true"},
        {R"({"main": []})", "$.main: expected an object, found an array"},
        {R"({"extras": [{"$type": "Circle", "radius": "big"}]})",
         "$.extras[0].radius: expected a number, found the text \"big\""},
        {R"([])", "$: expected an object, found an array"},
        {R"(null)", "$: expected an object, found null"},
    };
    for (const Case& c : cases) {
        auto read = serializer.Deserialize<Drawing>(Parse(c.Json));
        EXPECT_TRUE(read.Failed()) << c.Json;
        // A single fault withholds the whole value, so a caller does not get a half-filled
        // Drawing.
        EXPECT_FALSE(read.Value.has_value()) << c.Json;
        ASSERT_FALSE(read.Errors.empty()) << c.Json;
        EXPECT_EQ(read.Errors[0], c.Message) << c.Json;
    }
}

TEST_F(ReflectionJson, IntegersOfEveryWidthAreRangeChecked) {
    struct Case {
        const char* Json;
        bool Fits;
    };
    // The values stand in pairs at each end of the range: the last one that fits and the first one
    // that does not.
    const Case int8Cases[] = {{"-128", true}, {"127", true}, {"128", false}, {"-129", false}};
    for (const Case& c : int8Cases) {
        EXPECT_EQ(!serializer.Deserialize<std::int8_t>(Parse(c.Json)).Failed(), c.Fits) << "Int8 " << c.Json;
    }
    const Case uint8Cases[] = {{"0", true}, {"255", true}, {"256", false}, {"-1", false}};
    for (const Case& c : uint8Cases) {
        EXPECT_EQ(!serializer.Deserialize<std::uint8_t>(Parse(c.Json)).Failed(), c.Fits) << "UInt8 " << c.Json;
    }
    // The first value is 2^64 - 1. It fits no signed 64-bit integer, and a double would round it
    // to 2^64.
    const Case uint64Cases[] = {{"18446744073709551615", true}, {"-1", false}, {"0", true}};
    for (const Case& c : uint64Cases) {
        EXPECT_EQ(!serializer.Deserialize<std::uint64_t>(Parse(c.Json)).Failed(), c.Fits) << "UInt64 " << c.Json;
    }
    // The last value is 2^63, one past the largest Int64. It fits an unsigned integer, so the
    // check must compare before converting; a plain cast would wrap it to the smallest Int64.
    const Case int64Cases[] = {{"-9223372036854775808", true}, {"9223372036854775807", true},
                               {"9223372036854775808", false}};
    for (const Case& c : int64Cases) {
        EXPECT_EQ(!serializer.Deserialize<std::int64_t>(Parse(c.Json)).Failed(), c.Fits) << "Int64 " << c.Json;
    }
    // Passing the range check does not prove that the number was kept, so the value itself is
    // compared here.
    EXPECT_EQ(serializer.Deserialize<std::uint64_t>(Parse("18446744073709551615")).Value,
              std::numeric_limits<std::uint64_t>::max());
}

TEST_F(ReflectionJson, FloatsAreWrittenShortAndReadBackAsTheSameFloat) {
    // From 2^24, which is 16777216, floats lie two apart, so the literal 16777217.0f is already
    // stored as 16777216.0f.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            -0.0f,
                            0.0f,
                            16777216.0f,
                            -7.0f,
                            -2.5f,
                            16777217.0f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::bit_cast<float>(0x15ae43fdu),  // its shortest text rounds away through a double
                            std::bit_cast<float>(0x95ae43fdu)};
    for (float value : values) {
        auto written = serializer.Serialize(value);
        ASSERT_FALSE(written.Failed());
        const std::string& text = *written.Value;
        // Reading a decimal text into a double and then narrowing it rounds twice, and for rare
        // values that ends on the neighbouring float. The last two bit patterns would show it.
        auto read = serializer.Deserialize<float>(*JsonSerializer::Parse(text).Value);
        ASSERT_FALSE(read.Failed()) << text;
        // Compares bits, since == would accept 0.0f where -0.0f was written.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*read.Value), std::bit_cast<std::uint32_t>(value)) << text;
    }
    // The digits are chosen for a float. Widened to a double, 0.1f would need about
    // 0.10000000149011612.
    EXPECT_EQ(*serializer.Serialize(0.1f).Value, "0.1");
    // A whole number keeps its decimal point, so the text still shows that it was a floating-point
    // value.
    EXPECT_EQ(*serializer.Serialize(5.0f).Value, "5.0");
    EXPECT_EQ(*serializer.Serialize(-0.0).Value, "-0.0");
}

TEST_F(ReflectionJson, NumbersThatJsonCannotHoldAreRefused) {
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Drawing drawing;
        // The bad number sits in a member, so the message must name that member as well as the
        // fault.
        drawing.precise = value;
        auto written = serializer.Serialize(drawing);
        EXPECT_TRUE(written.Failed());
        ASSERT_FALSE(written.Errors.empty());
        EXPECT_EQ(written.Errors[0], "$.precise: the number is not finite, which JSON cannot hold");
    }
    auto written = serializer.Serialize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(written.Failed());
}

TEST_F(ReflectionJson, TypeTagsAreCheckedBeforeAnythingIsMade) {
    struct Case {
        const char* Json;
        const char* Message;
    };
    // The rows follow the checks a tag has to pass: the name is registered, the class derives from
    // Shape, and the member's list allows it. Without a tag the reader falls back to the declared
    // class, and Shape cannot be made.
    const Case cases[] = {
        {R"({"main": {"$type": "Pentagon"}})",
         "$.main: unknown type \"Pentagon\" (no class is registered under that name)"},
        {R"({"main": {"$type": "Drawing"}})", "$.main: the type \"Drawing\" is not a Shape"},
        {R"({"main": {"$type": "Triangle"}})",
         "$.main: the type \"Triangle\" is not one this member may hold (Circle, Square)"},
        {R"({"extras": [{"$type": "Triangle"}]})",
         "$.extras[0]: the type \"Triangle\" is not one this member may hold (Circle, Square)"},
        {R"({"main": {"$type": 3}})", "$.main: \"$type\" must be a text naming a class, found the number 3"},
        {R"({"main": {"radius": 2}})", "$.main: cannot make a Shape (abstract or without default constructor)"},
    };
    for (const Case& c : cases) {
        Made::count = 0;
        auto read = serializer.Deserialize<Drawing>(Parse(c.Json));
        EXPECT_TRUE(read.Failed()) << c.Json;
        ASSERT_FALSE(read.Errors.empty()) << c.Json;
        // Only the start of the error is compared, so more text may follow the expected words.
        EXPECT_EQ(read.Errors[0].substr(0, std::string(c.Message).size()), c.Message) << read.Errors[0];
        // Only Triangle raises this count, so the check has force in the two rows that name a
        // Triangle. Creating the object first and testing it afterwards would leave a 1.
        EXPECT_EQ(Made::count, 0) << c.Json;
    }
}

TEST_F(ReflectionJson, ATopLevelReadMakesOnlyRegisteredClassesDerivedFromTheOneAskedFor) {
    auto circle = serializer.Deserialize<std::unique_ptr<Shape>>(Parse(R"({"$type": "Circle", "radius": 3})"));
    ASSERT_FALSE(circle.Failed()) << circle.Messages();
    ASSERT_NE(dynamic_cast<Circle*>(circle.Value->get()), nullptr);
    EXPECT_EQ(static_cast<Circle&>(**circle.Value).radius, 3.0f);

    // Any registered shape may come through a pointer to Shape that lists no types.
    Made::count = 0;
    auto triangle = serializer.Deserialize<std::unique_ptr<Shape>>(Parse(R"({"$type": "Triangle"})"));
    EXPECT_FALSE(triangle.Failed()) << triangle.Messages();
    // Exactly one object: the reader must not make a trial object to find out its class.
    EXPECT_EQ(Made::count, 1);

    // Drawing is registered, so its name is found, but it does not derive from Shape. A pointer
    // without a list of types still refuses it.
    auto notAShape = serializer.Deserialize<std::unique_ptr<Shape>>(Parse(R"({"$type": "Drawing"})"));
    EXPECT_TRUE(notAShape.Failed());

    auto none = serializer.Deserialize<std::unique_ptr<Shape>>(Parse("null"));
    ASSERT_FALSE(none.Failed());
    // Null is a valid value for a pointer being read. The read succeeds and its value is an empty
    // pointer, unlike the failed reads that have no value at all.
    EXPECT_EQ(*none.Value, nullptr);

    // A Circle by value cannot hold a Square: refused, not sliced.
    auto square = serializer.Deserialize<Circle>(Parse(R"({"$type": "Square"})"));
    EXPECT_TRUE(square.Failed());
    ASSERT_FALSE(square.Errors.empty());
    EXPECT_NE(square.Errors[0].find("read as a Circle by value"), std::string::npos) << square.Errors[0];
}

TEST_F(ReflectionJson, AnObjectIsWrittenAsItsRunTimeClass) {
    Square square;
    square.side = 5.0f;
    // The reference has the static type Shape, so the writer must look at the object itself to
    // find the name Square and the member side.
    const Shape& shape = square;
    auto written = serializer.Serialize(shape);
    ASSERT_FALSE(written.Failed()) << written.Messages();
    // The exact text fixes the order: the tag, then the base class's member, then the class's own.
    EXPECT_EQ(*written.Value, R"({"$type":"Square","label":"shape","side":5.0})");
    auto back = serializer.Deserialize<std::unique_ptr<Shape>>(Parse(*written.Value));
    ASSERT_FALSE(back.Failed());
    EXPECT_EQ((*back.Value)->Area(), 25.0f);
}

TEST_F(ReflectionJson, WritingRefusesNullObjectsUnregisteredClassesAndTypesAMemberMayNotHold) {
    const Drawing* nothing = nullptr;
    auto nullWrite = serializer.Serialize(nothing);
    EXPECT_TRUE(nullWrite.Failed());
    // At the top there is no member that could hold a null, so it is an error here, while a null
    // element in a list is written without complaint.
    EXPECT_EQ(nullWrite.Errors.at(0), "$: cannot write a null object");
    EXPECT_TRUE(serializer.Serialize(std::unique_ptr<Drawing>()).Failed());

    Drawing unregistered;
    unregistered.main = std::make_unique<Hexagon>();
    auto written = serializer.Serialize(unregistered);
    EXPECT_TRUE(written.Failed());
    // The message is checked in two pieces, which leaves open how the class name is spelled
    // between them.
    EXPECT_NE(written.Errors.at(0).find("$.main: the object is a"), std::string::npos) << written.Errors[0];
    EXPECT_NE(written.Errors.at(0).find("Hexagon of no registered class"), std::string::npos) << written.Errors[0];

    Drawing notAllowed;
    // Triangle is registered, so only the member's list stands in the way. Refusing on the way out
    // keeps the writer from producing text that the reader would not accept.
    notAllowed.extras.push_back(std::make_unique<Triangle>());
    auto refused = serializer.Serialize(notAllowed);
    EXPECT_TRUE(refused.Failed());
    EXPECT_EQ(refused.Errors.at(0),
              "$.extras[0]: the object is a Triangle, not one this member may hold (Circle, Square)");

    Drawing badText;
    // The bytes 0xFF and 0xFE do not occur in any valid UTF-8 text.
    badText.name = "\xff\xfe";
    EXPECT_EQ(serializer.Serialize(badText).Errors.at(0), "$.name: the text is not valid UTF-8");
}

TEST_F(ReflectionJson, ACycleOfSharedObjectsAndAGraphTooDeepAreRefused) {
    auto root = std::make_shared<Node>();
    root->children.push_back(root);
    auto written = serializer.Serialize(*root);
    EXPECT_TRUE(written.Failed());
    ASSERT_FALSE(written.Errors.empty());
    // The walk around the loop is ended by the bound on depth, which is why the message speaks of
    // nesting and not of a cycle.
    EXPECT_NE(written.Errors[0].find("nested deeper than"), std::string::npos);
    // The node holds a shared pointer to itself, so its count would never reach zero. Clearing the
    // list breaks the loop and lets it be freed.
    root->children.clear();

    // Text nested past the bound is refused by the reader already; a tree made in code that deep
    // is refused by the serializer.
    constexpr int Nodes = Engine::JsonReader::MaxDepth / 2 + 20;
    std::string deep;
    // With a bound of 512, Nodes is 512 / 2 + 20 = 276. Each node opens an object and an array, so
    // the text goes 552 levels deep before the innermost object.
    for (int i = 0; i < Nodes; ++i) {
        deep += R"({"children":[)";
    }
    deep += "{}";
    for (int i = 0; i < Nodes; ++i) {
        deep += "]}";
    }
    auto parsed = JsonSerializer::Parse(deep);
    ASSERT_TRUE(parsed.Failed());
    EXPECT_NE(parsed.Messages().find("nested deeper than 512 levels"), std::string::npos) << parsed.Messages();
    Json tree = Json::object();
    for (int i = 0; i < Nodes; ++i) {
        Json node = Json::object();
        node["children"] = Json::array();
        // Builds from the inside outwards and moves the tree so far into its new parent; copying
        // it would repeat the whole depth at each step.
        node["children"].push_back(std::move(tree));
        tree = std::move(node);
    }
    // The tree goes in without passing through Parse, so the serializer's own bound has to stop
    // it.
    auto read = serializer.Deserialize<Node>(tree);
    EXPECT_TRUE(read.Failed());
    EXPECT_NE(read.Messages().find("nested deeper than"), std::string::npos);
}

TEST_F(ReflectionJson, SharedObjectsAreCopiedPerReference) {
    Node root;
    auto shared = std::make_shared<Node>();
    shared->value = 5;
    // Both entries point to one object. Sharing without a loop is no error, and after the trip
    // each entry must carry the value 5 by itself.
    root.children = {shared, shared};
    auto written = serializer.Serialize(root);
    ASSERT_FALSE(written.Failed());
    auto read = serializer.Deserialize<Node>(Parse(*written.Value));
    ASSERT_FALSE(read.Failed());
    ASSERT_EQ(read.Value->children.size(), 2u);
    EXPECT_EQ(read.Value->children[0]->value, 5);
    EXPECT_EQ(read.Value->children[1]->value, 5);
}

TEST_F(ReflectionJson, TextsWithQuotesControlsAndUnicodeComeBackExactly) {
    Drawing drawing;
    // Holds a quote, a backslash, control characters and UTF-8 sequences of two and four bytes.
    // The blank before "end" is needed: a hex escape runs on while hex digits follow and would
    // take in the e.
    drawing.name = std::string("a\"b\\c\n\r\t\x01\x1f \xc3\xbc \xf0\x9f\x8e\xb2 end");
    drawing.scores = {{"key \"quoted\"", 1}};
    auto written = serializer.Serialize(drawing);
    ASSERT_FALSE(written.Failed()) << written.Messages();
    // The raw string looks for the backslashes themselves, so control characters must be written
    // as escapes and not as bare bytes.
    EXPECT_NE(written.Value->find(R"(\u0001\u001f)"), std::string::npos) << *written.Value;
    auto parsed = JsonSerializer::Parse(*written.Value);
    ASSERT_FALSE(parsed.Failed()) << parsed.Messages() << "\n" << *written.Value;
    auto read = serializer.Deserialize<Drawing>(*parsed.Value);
    ASSERT_FALSE(read.Failed()) << read.Messages();
    EXPECT_EQ(read.Value->name, drawing.name);
    EXPECT_EQ(read.Value->scores, drawing.scores);
}

TEST_F(ReflectionJson, ManyFaultsGiveABoundedListOfMessages) {
    std::string json = R"({"tags": [)";
    for (int i = 0; i < 1000; ++i) {
        // Puts a comma before each number except the first, giving an array of 1000 numbers where
        // texts are expected, and so 1000 faults.
        json += (i ? "," : "") + std::to_string(i);
    }
    json += "]}";
    auto read = serializer.Deserialize<Drawing>(Parse(json));
    ASSERT_TRUE(read.Failed());
    // The extra entry is the closing summary. With 1000 faults and 950 of them only counted, 50
    // are told in full.
    ASSERT_EQ(read.Errors.size(), Zelk::Serialization::JsonContext::MaxMessages + 1);
    EXPECT_EQ(read.Errors.back(), "and 950 more errors");
}

TEST_F(ReflectionJson, ListsOfBooleansRoundTrip) {
    // The elements of std::vector<bool> are not real bool objects, so code that takes a reference
    // to an element cannot serve this type. That makes it worth a test of its own.
    auto read = serializer.Deserialize<std::vector<bool>>(Parse("[true,false,true]"));
    ASSERT_FALSE(read.Failed());
    EXPECT_EQ(*read.Value, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(*serializer.Serialize(*read.Value).Value, "[true,false,true]");
}

TEST_F(ReflectionJson, MalformedTextIsAParseErrorNamingWhere) {
    // In turn: an object left open, a comma with nothing after it, a repeated key, a literal cut
    // short and an empty text. A repeated key is refused rather than letting one of the two values
    // win.
    for (const char* text : {"{", R"({"a": 1,})", R"({"a": 1, "a": 2})", "tru", ""}) {
        auto parsed = JsonSerializer::Parse(text);
        EXPECT_TRUE(parsed.Failed()) << text;
        EXPECT_FALSE(parsed.Value.has_value()) << text;
    }
}

/// Has members but does not describe them: nothing may write it.
struct Undescribed {
    std::int32_t Kept = 0;
};

TEST(JsonSerializable, OnlyTypesWhoseEveryMemberCanBeWrittenQualify) {
    using Zelk::Serialization::JsonSerializable;
    // These checks happen when the file is compiled, so a wrong answer stops the build. The body
    // does nothing at run time but report success.
    static_assert(JsonSerializable<Drawing>);
    static_assert(JsonSerializable<std::vector<std::unique_ptr<Shape>>>);
    static_assert(!JsonSerializable<Undescribed>);
    // The rule reaches through containers and pointers: a list or pointer is only as writable as
    // what it holds.
    static_assert(!JsonSerializable<std::vector<Undescribed>>);
    static_assert(!JsonSerializable<std::unique_ptr<Undescribed>>);
    static_assert(!JsonSerializable<std::map<int, std::int32_t>>, "only text keys");
    // Plain char is a type apart from std::int8_t and std::uint8_t, which are read as numbers
    // elsewhere in these tests.
    static_assert(!JsonSerializable<char>);
    static_assert(!JsonSerializable<const char*>);
    SUCCEED();
}

TEST_F(ReflectionJson, RegisteringANameTwiceForAnotherClassIsRefused) {
    // Repeating a pair that is already there must be harmless, since the fixture registers its
    // classes again for each test.
    EXPECT_NO_THROW(JsonTypeRegistry::Register<Circle>("Circle"));
    // A name may stand for one class only, or a tag would not say which class to make.
    EXPECT_THROW(JsonTypeRegistry::Register<Square>("Circle"), std::logic_error);
    // The other direction: a class that has a name cannot take a second one, so the tag to write
    // for it stays unique.
    EXPECT_THROW(JsonTypeRegistry::Register<Circle>("Round"), std::logic_error);
    // A refused registration must leave nothing behind, not even the new name.
    EXPECT_FALSE(JsonTypeRegistry::FindByName("Round").has_value());
}
