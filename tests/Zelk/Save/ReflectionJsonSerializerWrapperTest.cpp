/*
 * Object graphs with polymorphic members go to JSON and back, directly through the wrapper or
 * through Serializer, which must give the same text. Types describe their members and are
 * registered under a name; that name is written as "$type" and decides which class is created when
 * reading. A member may limit the names it accepts, and warnings are thrown as errors just like
 * real errors. Every test relies on the registrations made in the fixture's SetUp.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Zelk/Save/ReflectionJsonSerializerWrapper.h"
#include "Zelk/Serialization/Serializer.h"

using Zelk::Save::ReflectionJsonSerializerWrapper;
using Zelk::Serialization::JsonClassBuilder;
using Zelk::Serialization::JsonTypeRegistry;
using Zelk::Serialization::SerializationError;
using Zelk::Serialization::Serializer;

namespace {

class Pet {
public:
    // Objects are deleted through unique_ptr<Pet>, which needs a virtual destructor; it also makes
    // the dynamic_cast checks below possible.
    virtual ~Pet() = default;
    std::string name = "pet";
    static void DescribeJson(JsonClassBuilder<Pet>& c) { c.Field("name", &Pet::name); }
};

class Cat : public Pet {
public:
    std::int32_t lives = 9;
    // The base is described first, so "name" comes before "lives" in the text.
    static void DescribeJson(JsonClassBuilder<Cat>& c) { c.Base<Pet>().Field("lives", &Cat::lives); }
};

struct Household {
    std::vector<std::unique_ptr<Pet>> pets;
    std::int32_t rooms = 1;
    static void DescribeJson(JsonClassBuilder<Household>& c) {
        // The list names the types this member may hold. Even Pet, the element type itself, is
        // refused because it is not listed.
        c.Field("pets", &Household::pets, {"WrapperTest.Cat"}).Field("rooms", &Household::rooms);
    }
};

// Has no DescribeJson, so the serializer must reject it at compile time.
struct Undescribed {
    std::int32_t Rooms = 0;
};
// The concepts ask whether the call is well-formed. Serializer must therefore refuse a type in its
// declaration; an error raised inside the function body would break the build instead of giving
// false.
template <class T>
concept ReadableBySerializer = requires(const std::string& json) { Serializer::Deserialize<T>(json); };
template <class T>
concept WritableBySerializer = requires(const T& value) { Serializer::Serialize(value); };
// A copy through the serializer of a type it cannot write does not compile, instead of losing members.
static_assert(ReadableBySerializer<Household> && WritableBySerializer<Household>);
static_assert(!ReadableBySerializer<Undescribed> && !WritableBySerializer<Undescribed>);
// A pointer must not get around the check on the type it points to.
static_assert(!WritableBySerializer<const Undescribed*>);

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SerializationError& error) {
        return error.what();
    }
    return "(no error)";
}

class WrapperTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so registering the same type under the same name again
    // has to be harmless.
    void SetUp() override {
        JsonTypeRegistry::Register<Pet>("WrapperTest.Pet");
        JsonTypeRegistry::Register<Cat>("WrapperTest.Cat");
    }
};

}  // namespace

TEST_F(WrapperTest, ToJsonIsCompactAndFromJsonMakesASeparateEqualGraph) {
    Household home;
    home.rooms = 4;
    auto cat = std::make_unique<Cat>();
    cat->name = "Tom";
    cat->lives = 3;
    home.pets.push_back(std::move(cat));
    const std::string json = ReflectionJsonSerializerWrapper::ToJson(home);
    // Compared character by character: "$type" comes first, then the base member, then the class's
    // own, without any spaces.
    EXPECT_EQ(json, R"({"pets":[{"$type":"WrapperTest.Cat","name":"Tom","lives":3}],"rooms":4})");

    const Household copy = ReflectionJsonSerializerWrapper::FromJson<Household>(json);
    EXPECT_EQ(copy.rooms, 4);
    // Stops the test on a wrong size, before the element is accessed.
    ASSERT_EQ(copy.pets.size(), 1u);
    auto* copiedCat = dynamic_cast<Cat*>(copy.pets[0].get());
    ASSERT_NE(copiedCat, nullptr);
    // A different address shows that the copy owns a new object and does not share the original
    // one.
    EXPECT_NE(copiedCat, home.pets[0].get());
    EXPECT_EQ(copiedCat->name, "Tom");
    EXPECT_EQ(copiedCat->lives, 3);
}

TEST_F(WrapperTest, EveryErrorAndWarningOfTheLibraryThrowsWithItsMessages) {
    struct Case {
        const char* Json;
        const char* Message;
    };
    // An unknown member such as "garden" is reported as a warning, yet it still makes the call
    // throw. Type names are refused in two ways: known but not listed for the member, or not
    // registered at all.
    const Case cases[] = {
        {R"({"rooms": 2, "garden": true})", "warning: $.garden: unknown member of"},
        {R"({"rooms": "two"})", "error: $.rooms: expected an integer, found the text \"two\""},
        {R"({"pets": [{"$type": "WrapperTest.Pet"}]})", "is not one this member may hold (WrapperTest.Cat)"},
        {R"({"pets": [{"$type": "System.Diagnostics.Process"}]})", "unknown type \"System.Diagnostics.Process\""},
        {R"({"rooms": 2)", "Cannot read JSON"},
        {"", "Cannot read JSON"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf([&] { ReflectionJsonSerializerWrapper::FromJson<Household>(c.Json); });
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Json << " -> " << error;
    }
}

TEST_F(WrapperTest, ANullObjectIsRefusedNeverFollowed) {
    const Household* nothing = nullptr;
    EXPECT_NE(ErrorOf([&] { ReflectionJsonSerializerWrapper::ToJson(nothing); }).find("cannot write a null object"),
              std::string::npos);
    // An empty shared_ptr is treated like a null raw pointer and throws.
    EXPECT_THROW(Serializer::Serialize(std::shared_ptr<Household>()), SerializationError);
}

TEST_F(WrapperTest, NullJsonGivesNoObjectWhenAPointerIsAskedFor) {
    EXPECT_EQ(ReflectionJsonSerializerWrapper::FromJson<std::unique_ptr<Pet>>("null"), nullptr);
    // A record held by value has no way to represent null, so the same text that gives an empty
    // pointer is an error here.
    EXPECT_THROW(ReflectionJsonSerializerWrapper::FromJson<Household>("null"), SerializationError);
    const Cat cat;
    const Pet& pet = cat;
    // The object is written through a reference to its base, and still comes back as a Cat because
    // the text carries its actual type.
    auto back = ReflectionJsonSerializerWrapper::FromJson<std::unique_ptr<Pet>>(ReflectionJsonSerializerWrapper::ToJson(pet));
    EXPECT_NE(dynamic_cast<Cat*>(back.get()), nullptr);
    // A Pet by value cannot be a Cat: a conversion error, not a sliced Pet.
    EXPECT_THROW(ReflectionJsonSerializerWrapper::FromJson<Pet>(R"({"$type":"WrapperTest.Cat"})"), SerializationError);
}

TEST_F(WrapperTest, SerializerGoesThroughTheWrapperAndCopiesDeeply) {
    Household home;
    home.pets.push_back(std::make_unique<Cat>());
    // A null inside a list is allowed and keeps its place, while a null as the whole object is
    // refused.
    home.pets.push_back(nullptr);
    const Household copy = Serializer::Deserialize<Household>(Serializer::Serialize(home));
    ASSERT_EQ(copy.pets.size(), 2u);
    EXPECT_NE(dynamic_cast<Cat*>(copy.pets[0].get()), nullptr);
    EXPECT_EQ(copy.pets[1], nullptr);
    EXPECT_EQ(Serializer::Serialize(home), ReflectionJsonSerializerWrapper::ToJson(home));
    // A plain list can be the whole document, without a described type around it.
    EXPECT_EQ(Serializer::Deserialize<std::vector<std::int32_t>>("[1,2,3]"), (std::vector<std::int32_t>{1, 2, 3}));
}
