#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "Zelk/Serialization/SerializationError.h"
#include "engine/content/Registry.h"

namespace Save {

/// A light JSON serializer: plain values as their own text, records through the engine's field
/// descriptions (a class with `static void Describe(Engine::ClassBuilder<T>&)`), written compact.
///
/// Plain values: a boolean is True or False; numbers are written in one invariant form, whatever
/// the locale (a float as the shortest text that reads back as the same float; NaN, Infinity and
/// -Infinity by those words); a character as itself; text as itself, without quotes. Every plain
/// value written is read back: booleans case-insensitively, numbers with an optional sign, all
/// with surrounding white space allowed. Text that does not read as the type asked for throws
/// SerializationError quoting it; nothing is read as zero in silence. wchar_t, char8_t, char16_t,
/// char32_t and long double are refused both ways with "Serializer doesn't handle primitive type: ".
/// Records may hold no scene or asset references; a record's text is read strictly (an unknown
/// field or a value of the wrong kind throws).
class LightweightJsonSerializerWrapper {
public:
    LightweightJsonSerializerWrapper() = delete;

    template <class T>
    static std::string ToJson(const T& obj) {
        if constexpr (std::is_pointer_v<T> && !IsCharPointer<T>) {
            if (obj == nullptr) {
                throw Zelk::Serialization::SerializationError("Cannot write a null object");
            }
            return ToJson(*obj);
        } else if constexpr (IsCharPointer<T>) {
            if (obj == nullptr) {
                throw Zelk::Serialization::SerializationError("Cannot write a null object");
            }
            return std::string(obj);
        } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
            return std::string(obj);
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
            return std::string(obj);
        } else if constexpr (std::is_arithmetic_v<T>) {
            return PrimitiveToText(obj);
        } else {
            static_assert(Engine::Describable<T>, "a record needs a static Describe(Engine::ClassBuilder<T>&)");
            return RecordToJson(Engine::RecordClass<T>(), &obj);
        }
    }

    template <class T>
    static T FromJson(const std::string& json) {
        if constexpr (std::is_same_v<T, std::string>) {
            return json;
        } else if constexpr (std::is_arithmetic_v<T>) {
            T value{};
            TextToPrimitive(json, value);
            return value;
        } else {
            static_assert(Engine::Describable<T> && std::is_default_constructible_v<T>,
                          "a record needs a static Describe(Engine::ClassBuilder<T>&) and a default constructor");
            T value{};
            RecordFromJson(Engine::RecordClass<T>(), &value, json);
            return value;
        }
    }

private:
    template <class P>
    static constexpr bool IsCharPointer =
        std::is_pointer_v<P> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<P>>, char>;

    static std::string PrimitiveToText(bool value);
    static std::string PrimitiveToText(char value);
    static std::string PrimitiveToText(signed char value);
    static std::string PrimitiveToText(unsigned char value);
    static std::string PrimitiveToText(short value);
    static std::string PrimitiveToText(unsigned short value);
    static std::string PrimitiveToText(int value);
    static std::string PrimitiveToText(unsigned int value);
    static std::string PrimitiveToText(long value);
    static std::string PrimitiveToText(unsigned long value);
    static std::string PrimitiveToText(long long value);
    static std::string PrimitiveToText(unsigned long long value);
    static std::string PrimitiveToText(float value);
    static std::string PrimitiveToText(double value);
    [[noreturn]] static std::string PrimitiveToText(long double value);
    [[noreturn]] static std::string PrimitiveToText(wchar_t value);
    [[noreturn]] static std::string PrimitiveToText(char8_t value);
    [[noreturn]] static std::string PrimitiveToText(char16_t value);
    [[noreturn]] static std::string PrimitiveToText(char32_t value);

    static void TextToPrimitive(const std::string& text, bool& out);
    static void TextToPrimitive(const std::string& text, char& out);
    static void TextToPrimitive(const std::string& text, signed char& out);
    static void TextToPrimitive(const std::string& text, unsigned char& out);
    static void TextToPrimitive(const std::string& text, short& out);
    static void TextToPrimitive(const std::string& text, unsigned short& out);
    static void TextToPrimitive(const std::string& text, int& out);
    static void TextToPrimitive(const std::string& text, unsigned int& out);
    static void TextToPrimitive(const std::string& text, long& out);
    static void TextToPrimitive(const std::string& text, unsigned long& out);
    static void TextToPrimitive(const std::string& text, long long& out);
    static void TextToPrimitive(const std::string& text, unsigned long long& out);
    static void TextToPrimitive(const std::string& text, float& out);
    static void TextToPrimitive(const std::string& text, double& out);
    [[noreturn]] static void TextToPrimitive(const std::string& text, long double& out);
    [[noreturn]] static void TextToPrimitive(const std::string& text, wchar_t& out);
    [[noreturn]] static void TextToPrimitive(const std::string& text, char8_t& out);
    [[noreturn]] static void TextToPrimitive(const std::string& text, char16_t& out);
    [[noreturn]] static void TextToPrimitive(const std::string& text, char32_t& out);

    static std::string RecordToJson(const Engine::ClassInfo& info, const void* object);
    static void RecordFromJson(const Engine::ClassInfo& info, void* object, const std::string& json);
};

}  // namespace Save
