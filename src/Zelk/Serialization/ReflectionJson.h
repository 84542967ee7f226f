#pragma once

// The reflection JSON library: object graphs to compact JSON text and from JSON trees back, driven
// by field lists that each class registers once. Kept apart from the engine's scene-file fields on purpose: save data
// and copies hold plain values and owned objects, never scene references.
//
// A class describes itself in its source:
//     void Shop::DescribeJson(JsonClassBuilder<Shop>& c) {
//         c.Base<Building>().Field("name", &Shop::name).Field("keeper", &Shop::keeper, {"Cat", "Dog"});
//     }
// Members of these kinds can be written: bool, the integers (not plain char), float, double,
// std::string, enumerations (as their number), Engine::Vector2/Vector3/Color, std::vector,
// std::map with text keys, std::optional, std::unique_ptr and std::shared_ptr (null allowed), and
// any class with DescribeJson (by value or through a pointer).
//
// Polymorphism: an object held through a pointer whose run-time class is a registered class
// derived from the pointer's class is written with a "$type" member naming it, first. Reading makes only
// classes that are registered, derive from the class asked for and (where the member lists them)
// are among the member's types; all of it is checked before anything is made. An object without
// "$type" is made as the class asked for. Shared objects are written once per reference (no
// identities): a cycle runs into the depth bound and is refused.
//
// Results: every operation returns its value with the errors and warnings met. An error (a value of
// the wrong kind, a number out of range, an unregistered or unknown type, a null object to write)
// leaves no value; a warning (an unknown member, skipped) leaves the value. Members missing from
// the JSON keep the values the default constructor gave them.
//
// Members are written in the order described. Numbers are written and read in one invariant form,
// whatever the locale; a float is written as the shortest text that reads back as the same float,
// floating-point numbers always with a point or an exponent. A serializer holds no state; the type
// registry may be used from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "Zelk/Serialization/SerializationError.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Math.h"
#include "engine/core/Utf8.h"

namespace Zelk::Serialization {

using Json = nlohmann::json;

// Objects and lists nested deeper than the JSON reader's bound (Engine::JsonReader::MaxDepth)
// are refused when writing (a cycle through shared objects) and when reading (a tree made in code).

/// The value of one operation with what went wrong. `Value` is absent when there is an error.
template <class T>
struct JsonResult {
    std::optional<T> Value;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;

    bool Failed() const { return !Errors.empty(); }
    bool HasWarnings() const { return !Warnings.empty(); }
    /// Errors, then warnings, one a line, each prefixed "error: " or "warning: ".
    std::string Messages() const;
};

std::string JoinJsonMessages(const std::vector<std::string>& errors, const std::vector<std::string>& warnings);

template <class T>
std::string JsonResult<T>::Messages() const {
    return JoinJsonMessages(Errors, Warnings);
}

/// Where a read or write is, and what it met. Paths read like "$.shapes[2].radius".
class JsonContext {
public:
    void Error(const std::string& what);
    void Warning(const std::string& what);

    void PushMember(std::string_view name) { path.push_back({name, 0}); }
    void PushIndex(std::size_t index) { path.push_back({{}, index + 1}); }
    void Pop() { path.pop_back(); }

    /// One level deeper; false (with an error) past JsonMaxDepth, and then the caller goes no deeper.
    bool Enter();
    void Leave() { --depth; }

    /// The names of the classes the member being read or written may hold (null: any registered
    /// class deriving from the member's class).
    const std::vector<std::string>* AllowedTypes() const { return allowed; }
    void SetAllowedTypes(const std::vector<std::string>* allowed) { this->allowed = allowed; }

    /// At most MaxMessages of each; the rest are counted, and the last message says how many.
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    static constexpr std::size_t MaxMessages = 50;
    /// Adds the counts of messages left out (called once, at the end).
    void Close();

private:
    std::size_t errorsLeftOut = 0;
    std::size_t warningsLeftOut = 0;
    struct Segment {
        std::string_view Name;
        std::size_t Index;  // 0 for a member, else index + 1
    };
    std::string Path() const;
    std::vector<Segment> path;
    int depth = 0;
    const std::vector<std::string>* allowed = nullptr;
};

/// Compact JSON text, written as it goes: no tree is built on the way out.
class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    /// A member name of the object being written; its value comes next.
    void Key(std::string_view name);
    void Null() { Separate(), Text += "null"; }
    void Bool(bool value) { Separate(), Text += value ? "true" : "false"; }
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    /// Finite values only (the callers check); always with a point or an exponent.
    void Double(double value);
    void Float(float value);
    /// Valid UTF-8 only (the callers check).
    void String(std::string_view value);

    std::string Text;

private:
    void Separate() {
        if (afterKey) {
            afterKey = false;
        } else if (!empty.empty()) {
            if (empty.back() == 0) {
                Text += ',';
            }
            empty.back() = 0;
        }
    }
    void Open(char bracket) {
        Separate();
        Text += bracket;
        empty.push_back(1);
    }
    void Close(char bracket) {
        Text += bracket;
        empty.pop_back();
    }
    /// Per open object or array: 1 while it has no member yet.
    std::string empty;
    bool afterKey = false;
};

/// One member of a class: reads into and writes from an object of the class (as void*).
struct JsonFieldInfo {
    std::string Name;
    std::function<void(void* object, const Json& in, JsonContext& context)> Read;
    std::function<void(const void* object, JsonWriter& out, JsonContext& context)> Write;
};

/// The description of a class with DescribeJson, built once (JsonClass<T>()).
struct JsonClassInfo {
    JsonClassInfo() = default;
    // Not copyable: fieldIndex views the names held in fields.
    JsonClassInfo(const JsonClassInfo&) = delete;
    JsonClassInfo& operator=(const JsonClassInfo&) = delete;
    JsonClassInfo(JsonClassInfo&&) = default;
    JsonClassInfo& operator=(JsonClassInfo&&) = default;

    std::type_index Type = typeid(void);
    /// The C++ name, for messages.
    std::string TypeName;
    const JsonClassInfo* Base = nullptr;
    /// From an object of this class to its base part.
    void* (*ToBase)(void*) = nullptr;
    /// Base members first.
    std::vector<JsonFieldInfo> Fields;
    std::unordered_map<std::string_view, std::size_t> FieldIndex;
    /// A new object, or null for abstract classes and classes without default constructor.
    std::function<void*()> Create;
    std::function<void(void*)> Destroy;

    bool DerivesFrom(std::type_index other) const;
    /// `object` (of this class) as its part of class `target`, a base of this class or itself.
    void* CastTo(void* object, std::type_index target) const;
    void ReadFields(void* object, const Json& in, JsonContext& context) const;
    /// The object's members in the order described, after a "$type" of `typeTag` when one is given.
    void WriteFields(const void* object, std::string_view typeTag, JsonWriter& out, JsonContext& context) const;
    /// The registered name, else the C++ name.
    std::string DisplayName() const;
};

template <class T>
concept JsonDescribable = requires(JsonClassBuilder<T>& builder) { T::DescribeJson(builder); };

template <class T>
const JsonClassInfo& JsonClass();

/// Classes by name, for "$type": only registered classes are ever made from a name.
class JsonTypeRegistry {
public:
    struct Entry {
        std::string Name;
        const JsonClassInfo* Info;
    };

    /// Registers T under `name`. Registering the same class under the same name again does
    /// nothing; a name or class taken otherwise is a programmer's error (std::logic_error).
    template <class T>
    static void Register(const std::string& name) {
        static_assert(JsonDescribable<T>, "register only classes with DescribeJson");
        Add(name, JsonClass<T>());
    }

    static std::optional<Entry> FindByName(std::string_view name);
    static std::optional<Entry> FindByType(std::type_index type);

private:
    static void Add(const std::string& name, const JsonClassInfo& info);
};

/// The C++ name of a type, demangled, for messages.
std::string JsonTypeName(std::type_index type);
/// A short description of a JSON value for messages: "the text \"abc\"", "an object", "null".
std::string DescribeJsonValue(const Json& value);
using Engine::IsValidUtf8;

namespace Detail {

/// Reads an object that a pointer of class `expected` will own (see the polymorphism note above):
/// the address of its `expected` part, or null after an error. `polymorphic` is false when the
/// pointer's class has no virtual destructor, and then only that very class is made.
void* ReadOwnedObject(const JsonClassInfo& expected, bool polymorphic, const Json& in, JsonContext& context);
/// Writes the object at `object` (of declared class `declared`), whose most-derived part is at
/// `mostDerived` with class `dynamicType`.
void WriteOwnedObject(const JsonClassInfo& declared, const void* object, const void* mostDerived,
                      std::type_index dynamicType, JsonWriter& out, JsonContext& context);
/// A by-value member of class `info`: a "$type", if given, must name that very class.
void ReadRecord(const JsonClassInfo& info, void* object, const Json& in, JsonContext& context);
void WriteRecord(const JsonClassInfo& info, const void* object, JsonWriter& out, JsonContext& context);

void WriteFloat(float value, JsonWriter& out, JsonContext& context);
void WriteDouble(double value, JsonWriter& out, JsonContext& context);
void ReadFloat(float& out, const Json& in, JsonContext& context);
void ReadDouble(double& out, const Json& in, JsonContext& context);
void ReadBool(bool& out, const Json& in, JsonContext& context);
void ReadString(std::string& out, const Json& in, JsonContext& context);
void WriteString(const std::string& value, JsonWriter& out, JsonContext& context);
/// Reads a JSON integer into [min, max]; false (with an error naming `typeName`) otherwise.
bool ReadSigned(std::int64_t& out, std::int64_t min, std::int64_t max, const char* typeName, const Json& in,
                JsonContext& context);
bool ReadUnsigned(std::uint64_t& out, std::uint64_t max, const char* typeName, const Json& in, JsonContext& context);
/// Fixed records of floats (vectors, colours): members named in `names`, missing ones kept.
void ReadFloatMembers(float* const* out, const char* const* names, std::size_t count, const Json& in,
                      JsonContext& context);
void WriteFloatMembers(const float* values, const char* const* names, std::size_t count, JsonWriter& out,
                       JsonContext& context);
bool ExpectKind(bool ok, const char* expected, const Json& in, JsonContext& context);

template <class T>
constexpr bool IsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
                             std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

template <class I>
constexpr const char* IntegerName() {
    if constexpr (std::is_signed_v<I>) {
        return sizeof(I) == 1 ? "Int8" : sizeof(I) == 2 ? "Int16" : sizeof(I) == 4 ? "Int32" : "Int64";
    } else {
        return sizeof(I) == 1 ? "UInt8" : sizeof(I) == 2 ? "UInt16" : sizeof(I) == 4 ? "UInt32" : "UInt64";
    }
}

}  // namespace Detail

// ---- the kinds of members ----

template <class T, class Enable = void>
struct JsonTraits {
    static constexpr bool Supported = false;
};

template <class T>
concept JsonSerializable = JsonTraits<T>::Supported;

template <>
struct JsonTraits<bool> {
    static constexpr bool Supported = true;
    static void Write(bool value, JsonWriter& out, JsonContext&) { out.Bool(value); }
    static void Read(bool& out, const Json& in, JsonContext& context) { Detail::ReadBool(out, in, context); }
};

template <class I>
struct JsonTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !Detail::IsCharacter<I>>> {
    static constexpr bool Supported = true;
    static void Write(I value, JsonWriter& out, JsonContext&) {
        if constexpr (std::is_signed_v<I>) {
            out.Int(value);
        } else {
            out.UInt(value);
        }
    }
    static void Read(I& out, const Json& in, JsonContext& context) {
        if constexpr (std::is_signed_v<I>) {
            std::int64_t value = 0;
            if (Detail::ReadSigned(value, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(),
                                   Detail::IntegerName<I>(), in, context)) {
                out = static_cast<I>(value);
            }
        } else {
            std::uint64_t value = 0;
            if (Detail::ReadUnsigned(value, std::numeric_limits<I>::max(), Detail::IntegerName<I>(), in, context)) {
                out = static_cast<I>(value);
            }
        }
    }
};

template <>
struct JsonTraits<float> {
    static constexpr bool Supported = true;
    static void Write(float value, JsonWriter& out, JsonContext& context) { Detail::WriteFloat(value, out, context); }
    static void Read(float& out, const Json& in, JsonContext& context) { Detail::ReadFloat(out, in, context); }
};

template <>
struct JsonTraits<double> {
    static constexpr bool Supported = true;
    static void Write(double value, JsonWriter& out, JsonContext& context) { Detail::WriteDouble(value, out, context); }
    static void Read(double& out, const Json& in, JsonContext& context) { Detail::ReadDouble(out, in, context); }
};

template <>
struct JsonTraits<std::string> {
    static constexpr bool Supported = true;
    static void Write(const std::string& value, JsonWriter& out, JsonContext& context) {
        Detail::WriteString(value, out, context);
    }
    static void Read(std::string& out, const Json& in, JsonContext& context) { Detail::ReadString(out, in, context); }
};

/// Enumerations as their number.
template <class E>
struct JsonTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    using Underlying = std::underlying_type_t<E>;
    static constexpr bool Supported = true;
    static void Write(E value, JsonWriter& out, JsonContext& context) {
        JsonTraits<Underlying>::Write(static_cast<Underlying>(value), out, context);
    }
    static void Read(E& out, const Json& in, JsonContext& context) {
        Underlying value = static_cast<Underlying>(out);
        JsonTraits<Underlying>::Read(value, in, context);
        out = static_cast<E>(value);
    }
};

template <>
struct JsonTraits<Engine::Vector2> {
    static constexpr bool Supported = true;
    static void Write(const Engine::Vector2& value, JsonWriter& out, JsonContext& context) {
        static constexpr const char* Names[] = {"x", "y"};
        const float values[] = {value.X, value.Y};
        Detail::WriteFloatMembers(values, Names, 2, out, context);
    }
    static void Read(Engine::Vector2& out, const Json& in, JsonContext& context) {
        static constexpr const char* Names[] = {"x", "y"};
        float* const members[] = {&out.X, &out.Y};
        Detail::ReadFloatMembers(members, Names, 2, in, context);
    }
};

template <>
struct JsonTraits<Engine::Vector3> {
    static constexpr bool Supported = true;
    static void Write(const Engine::Vector3& value, JsonWriter& out, JsonContext& context) {
        static constexpr const char* Names[] = {"x", "y", "z"};
        const float values[] = {value.X, value.Y, value.Z};
        Detail::WriteFloatMembers(values, Names, 3, out, context);
    }
    static void Read(Engine::Vector3& out, const Json& in, JsonContext& context) {
        static constexpr const char* Names[] = {"x", "y", "z"};
        float* const members[] = {&out.X, &out.Y, &out.Z};
        Detail::ReadFloatMembers(members, Names, 3, in, context);
    }
};

template <>
struct JsonTraits<Engine::Color> {
    static constexpr bool Supported = true;
    static void Write(const Engine::Color& value, JsonWriter& out, JsonContext& context) {
        static constexpr const char* Names[] = {"r", "g", "b", "a"};
        const float values[] = {value.R, value.G, value.B, value.A};
        Detail::WriteFloatMembers(values, Names, 4, out, context);
    }
    static void Read(Engine::Color& out, const Json& in, JsonContext& context) {
        static constexpr const char* Names[] = {"r", "g", "b", "a"};
        float* const members[] = {&out.R, &out.G, &out.B, &out.A};
        Detail::ReadFloatMembers(members, Names, 4, in, context);
    }
};

template <class E>
struct JsonTraits<std::vector<E>> {
    static constexpr bool Supported = JsonTraits<E>::Supported;
    static void Write(const std::vector<E>& values, JsonWriter& out, JsonContext& context) {
        out.BeginArray();
        if (context.Enter()) {
            for (std::size_t i = 0; i < values.size(); ++i) {
                context.PushIndex(i);
                JsonTraits<E>::Write(values[i], out, context);
                context.Pop();
            }
            context.Leave();
        }
        out.EndArray();
    }
    static void Read(std::vector<E>& out, const Json& in, JsonContext& context) {
        if (!Detail::ExpectKind(in.is_array(), "an array", in, context) || !context.Enter()) {
            return;
        }
        std::vector<E> values;
        values.reserve(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            // Read into a value of its own: std::vector<bool> has no element to bind to.
            E value{};
            context.PushIndex(i);
            JsonTraits<E>::Read(value, in[i], context);
            context.Pop();
            values.push_back(std::move(value));
        }
        context.Leave();
        out = std::move(values);
    }
};

template <class E>
struct JsonTraits<std::map<std::string, E>> {
    static constexpr bool Supported = JsonTraits<E>::Supported;
    static void Write(const std::map<std::string, E>& values, JsonWriter& out, JsonContext& context) {
        out.BeginObject();
        if (context.Enter()) {
            for (const auto& [key, value] : values) {
                context.PushMember(key);
                if (!IsValidUtf8(key)) {
                    context.Error("the key is not valid UTF-8");
                } else {
                    out.Key(key);
                    JsonTraits<E>::Write(value, out, context);
                }
                context.Pop();
            }
            context.Leave();
        }
        out.EndObject();
    }
    static void Read(std::map<std::string, E>& out, const Json& in, JsonContext& context) {
        if (!Detail::ExpectKind(in.is_object(), "an object", in, context) || !context.Enter()) {
            return;
        }
        std::map<std::string, E> values;
        for (const auto& [key, value] : in.items()) {
            context.PushMember(key);
            JsonTraits<E>::Read(values[key], value, context);
            context.Pop();
        }
        context.Leave();
        out = std::move(values);
    }
};

template <class E>
struct JsonTraits<std::optional<E>> {
    static constexpr bool Supported = JsonTraits<E>::Supported;
    static void Write(const std::optional<E>& value, JsonWriter& out, JsonContext& context) {
        if (value) {
            JsonTraits<E>::Write(*value, out, context);
        } else {
            out.Null();
        }
    }
    static void Read(std::optional<E>& out, const Json& in, JsonContext& context) {
        if (in.is_null()) {
            out.reset();
            return;
        }
        E value{};
        JsonTraits<E>::Read(value, in, context);
        out = std::move(value);
    }
};

/// Records by value: the class's members as a JSON object.
template <class R>
struct JsonTraits<R, std::enable_if_t<JsonDescribable<R>>> {
    static constexpr bool Supported = true;
    static void Write(const R& value, JsonWriter& out, JsonContext& context) {
        Detail::WriteRecord(JsonClass<R>(), &value, out, context);
    }
    static void Read(R& out, const Json& in, JsonContext& context) { Detail::ReadRecord(JsonClass<R>(), &out, in, context); }
};

namespace Detail {

/// Owned objects through pointers (null allowed); records go through the polymorphism rules.
template <class E>
struct PointerTraits {
    static constexpr bool Supported = JsonTraits<E>::Supported;

    static void Write(const E* value, JsonWriter& out, JsonContext& context) {
        if (value == nullptr) {
            out.Null();
        } else if constexpr (JsonDescribable<E> && std::is_polymorphic_v<E>) {
            WriteOwnedObject(JsonClass<E>(), value, dynamic_cast<const void*>(value), typeid(*value), out, context);
        } else if constexpr (JsonDescribable<E>) {
            WriteOwnedObject(JsonClass<E>(), value, value, typeid(E), out, context);
        } else {
            JsonTraits<E>::Write(*value, out, context);
        }
    }

    /// A new object (owned by the caller) or null.
    static E* Read(const Json& in, JsonContext& context) {
        if (in.is_null()) {
            return nullptr;
        }
        if constexpr (JsonDescribable<E>) {
            constexpr bool Polymorphic = std::has_virtual_destructor_v<E>;
            return static_cast<E*>(ReadOwnedObject(JsonClass<E>(), Polymorphic, in, context));
        } else {
            auto made = std::make_unique<E>();
            JsonTraits<E>::Read(*made, in, context);
            return made.release();
        }
    }
};

}  // namespace Detail

template <class E>
struct JsonTraits<std::unique_ptr<E>> {
    static constexpr bool Supported = Detail::PointerTraits<E>::Supported;
    static void Write(const std::unique_ptr<E>& value, JsonWriter& out, JsonContext& context) {
        Detail::PointerTraits<E>::Write(value.get(), out, context);
    }
    static void Read(std::unique_ptr<E>& out, const Json& in, JsonContext& context) {
        out.reset(Detail::PointerTraits<E>::Read(in, context));
    }
};

template <class E>
struct JsonTraits<std::shared_ptr<E>> {
    static constexpr bool Supported = Detail::PointerTraits<E>::Supported;
    static void Write(const std::shared_ptr<E>& value, JsonWriter& out, JsonContext& context) {
        Detail::PointerTraits<E>::Write(value.get(), out, context);
    }
    static void Read(std::shared_ptr<E>& out, const Json& in, JsonContext& context) {
        out.reset(Detail::PointerTraits<E>::Read(in, context));
    }
};

// ---- describing a class ----

template <class T>
class JsonClassBuilder {
public:
    explicit JsonClassBuilder(JsonClassInfo& info) : info(info) {}

    /// The class T derives from, itself described; its members come first. Call once, first.
    template <class B>
    JsonClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() needs a base class of T");
        static_assert(JsonDescribable<B>, "the base class needs DescribeJson too");
        if (info.Base != nullptr || !info.Fields.empty()) {
            throw std::logic_error("JsonClassBuilder: Base<>() must come once, before the members");
        }
        const JsonClassInfo& base = JsonClass<B>();
        info.Base = &base;
        info.ToBase = [](void* object) -> void* { return static_cast<B*>(static_cast<T*>(object)); };
        for (const JsonFieldInfo& field : base.Fields) {
            JsonFieldInfo adapted;
            adapted.Name = field.Name;
            adapted.Read = [read = field.Read](void* object, const Json& in, JsonContext& context) {
                read(static_cast<B*>(static_cast<T*>(object)), in, context);
            };
            adapted.Write = [write = field.Write](const void* object, JsonWriter& out, JsonContext& context) {
                write(static_cast<const B*>(static_cast<const T*>(object)), out, context);
            };
            Add(std::move(adapted));
        }
        return *this;
    }

    /// A member; C is T or one of its bases.
    template <class M, class C>
    JsonClassBuilder& Field(std::string name, M C::*member) {
        return AddMember(std::move(name), member, nullptr);
    }

    /// A member holding objects through pointers, which may hold only the registered classes named.
    template <class M, class C>
    JsonClassBuilder& Field(std::string name, M C::*member, std::vector<std::string> allowedTypes) {
        return AddMember(std::move(name), member,
                         std::make_shared<const std::vector<std::string>>(std::move(allowedTypes)));
    }

private:
    template <class M, class C>
    JsonClassBuilder& AddMember(std::string name, M C::*member, std::shared_ptr<const std::vector<std::string>> allowed) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
        static_assert(JsonSerializable<M>, "the member's type cannot be written to JSON (describe it or change it)");
        JsonFieldInfo field;
        field.Name = std::move(name);
        field.Read = [member, allowed](void* object, const Json& in, JsonContext& context) {
            const std::vector<std::string>* outer = context.AllowedTypes();
            context.SetAllowedTypes(allowed.get());
            JsonTraits<M>::Read(static_cast<T*>(object)->*member, in, context);
            context.SetAllowedTypes(outer);
        };
        field.Write = [member, allowed](const void* object, JsonWriter& out, JsonContext& context) {
            const std::vector<std::string>* outer = context.AllowedTypes();
            context.SetAllowedTypes(allowed.get());
            JsonTraits<M>::Write(static_cast<const T*>(object)->*member, out, context);
            context.SetAllowedTypes(outer);
        };
        Add(std::move(field));
        return *this;
    }

    void Add(JsonFieldInfo field) {
        if (field.Name.empty() || field.Name == "$type" || info.FieldIndex.count(field.Name)) {
            throw std::logic_error("JsonClassBuilder: the member name '" + field.Name + "' of " + info.TypeName +
                                   " is empty, reserved or taken");
        }
        info.Fields.push_back(std::move(field));
        // Rebuilt whole: the views point into the vector's strings, which may have moved.
        info.FieldIndex.clear();
        for (std::size_t i = 0; i < info.Fields.size(); ++i) {
            info.FieldIndex.emplace(info.Fields[i].Name, i);
        }
    }

    JsonClassInfo& info;
};

template <class T>
const JsonClassInfo& JsonClass() {
    static_assert(JsonDescribable<T>);
    static const JsonClassInfo info = [] {
        JsonClassInfo built;
        built.Type = typeid(T);
        built.TypeName = JsonTypeName(typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            built.Create = []() -> void* { return new T(); };
        }
        built.Destroy = [](void* object) { delete static_cast<T*>(object); };
        JsonClassBuilder<T> builder(built);
        T::DescribeJson(builder);
        return built;
    }();
    return info;
}

// ---- the serializer ----

/// The library's serializer. Configuration-free: one instance serves every call.
class JsonSerializer {
public:
    /// The compact JSON text of `value` (no white space between tokens). A record of a
    /// polymorphic class is written as its run-time class (with "$type" when that is a derived
    /// class). `value` may be a raw or smart pointer to the object: a null one is refused.
    template <class T>
    JsonResult<std::string> Serialize(const T& value) const {
        JsonContext context;
        JsonWriter out;
        if constexpr (std::is_pointer_v<T>) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            static_assert(JsonSerializable<Pointee>, "this type cannot be written to JSON");
            if (value == nullptr) {
                context.Error("cannot write a null object");
            } else {
                return Serialize(static_cast<const Pointee&>(*value));
            }
        } else {
            static_assert(JsonSerializable<T>, "this type cannot be written to JSON");
            if constexpr (IsPointer<T>::value) {
                if (value == nullptr) {
                    context.Error("cannot write a null object");
                } else {
                    JsonTraits<T>::Write(value, out, context);
                }
            } else if constexpr (JsonDescribable<T> && std::is_polymorphic_v<T>) {
                Detail::WriteOwnedObject(JsonClass<T>(), &value, dynamic_cast<const void*>(&value), typeid(value), out,
                                         context);
            } else {
                JsonTraits<T>::Write(value, out, context);
            }
        }
        return Finish<std::string>(std::move(out.Text), context);
    }

    /// A new T read from `tree`. Ask for std::unique_ptr<Base> to read an object of a derived class
    /// (a null tree then gives a null pointer); a T by value is exactly a T.
    template <class T>
    JsonResult<T> Deserialize(const Json& tree) const {
        static_assert(JsonSerializable<T>, "this type cannot be read from JSON");
        static_assert(std::is_default_constructible_v<T>, "the type read needs a default constructor");
        JsonContext context;
        T value{};
        JsonTraits<T>::Read(value, tree, context);
        return Finish<T>(std::move(value), context);
    }

    /// Parses JSON text (standard JSON, UTF-8, no key twice in one object, nesting bounded).
    static JsonResult<Json> Parse(std::string_view text);

private:
    template <class P>
    struct IsPointer : std::false_type {};
    template <class E>
    struct IsPointer<std::unique_ptr<E>> : std::true_type {};
    template <class E>
    struct IsPointer<std::shared_ptr<E>> : std::true_type {};

    template <class T>
    static JsonResult<T> Finish(T value, JsonContext& context) {
        context.Close();
        JsonResult<T> result;
        result.Errors = std::move(context.Errors);
        result.Warnings = std::move(context.Warnings);
        if (result.Errors.empty()) {
            result.Value = std::move(value);
        }
        return result;
    }
};

}  // namespace Zelk::Serialization
