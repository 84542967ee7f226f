#pragma once

#include <any>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "Zelk/Serialization/ISerializationSurrogate.h"
#include "Zelk/Serialization/SerializationError.h"
#include "Zelk/Serialization/SerializationInfo.h"
#include "Zelk/Serialization/StreamingContext.h"
#include "Zelk/Serialization/SurrogateSelector.h"

namespace Zelk::Serialization {

/// The binary object serializer: a type-directed, little-endian format. The reader is told the
/// type to expect; the stream names its type only so that a mismatch is refused, and a name in a
/// stream never chooses what is made. Every length and count is checked against the bytes left
/// before anything is allocated, and bytes left over after the value are refused.
///
/// Stream: "ZBS" and the format version (1), the type's name, then the value:
///   Boolean                   one byte, 0 or 1
///   integers, Single, Double  little-endian, of their own width (floats by their bits)
///   String                    a UInt32 byte count, then the bytes
///   List<T>                   a UInt32 element count, then the elements
///   any other type            through the surrogate the selector gives for it: a UInt32 value
///                             count, then per value its name (a String), a kind byte (0 Boolean,
///                             1 Int32, 2 Int64, 3 Single, 4 Double, 5 String) and the value
/// Failures throw SerializationError naming what is wrong and the offset.
class BinaryFormatter {
public:
    explicit BinaryFormatter(std::shared_ptr<ISurrogateSelector> selector = nullptr, StreamingContext context = {})
        : SurrogateSelector(std::move(selector)), Context(context) {}

    std::shared_ptr<ISurrogateSelector> SurrogateSelector;
    StreamingContext Context;

    template <class T>
    std::vector<std::uint8_t> Serialize(const T& value) const;
    /// A T read from `bytes`, which must hold exactly one T.
    template <class T>
    T Deserialize(std::span<const std::uint8_t> bytes) const;

    static constexpr std::uint8_t FormatVersion = 1;

    // ---- the byte level, for the kinds below ----

    class Writer {
    public:
        void Byte(std::uint8_t value) { Bytes.push_back(value); }
        template <class U>
        void Fixed(U value) {
            static_assert(std::is_unsigned_v<U>);
            for (std::size_t i = 0; i < sizeof(U); ++i) {
                Bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
            }
        }
        /// A UInt32 length; more than 4 GiB is refused.
        void Length(std::size_t length, const char* what);
        void Text(const std::string& text);
        std::vector<std::uint8_t> Bytes;
    };

    class Reader {
    public:
        explicit Reader(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
        std::size_t Remaining() const { return bytes.size() - position; }
        std::size_t Position() const { return position; }
        /// Throws unless `count` bytes are left for `what`.
        void Need(std::size_t count, const std::string& what) const;
        std::uint8_t Byte(const char* what);
        template <class U>
        U Fixed(const char* what) {
            static_assert(std::is_unsigned_v<U>);
            Need(sizeof(U), what);
            U value = 0;
            for (std::size_t i = 0; i < sizeof(U); ++i) {
                value = static_cast<U>(value | (static_cast<U>(bytes[position + i]) << (8 * i)));
            }
            position += sizeof(U);
            return value;
        }
        /// A UInt32 count of items of at least `itemSize` bytes each, checked against what is left.
        std::size_t Count(std::size_t itemSize, const char* what);
        std::string Text(const char* what);
        [[noreturn]] void Fail(const std::string& what) const;

    private:
        std::span<const std::uint8_t> bytes;
        std::size_t position = 0;
    };

    void WriteWithSurrogate(const std::any& value, std::type_index type, Writer& writer) const;
    std::any ReadWithSurrogate(std::any made, std::type_index type, Reader& reader) const;

private:
    static void WriteHeader(const std::string& typeName, Writer& writer);
    static void ReadHeader(const std::string& typeName, Reader& reader);
    static void ExpectEnd(const std::string& typeName, const Reader& reader);
};

/// The C++ name of a type, for streams and messages.
std::string BinaryTypeName(std::type_index type);

// ---- the kinds ----

template <class T, class Enable = void>
struct BinaryTraits {
    // Any other type goes through its surrogate.
    static_assert(std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>,
                  "a type read through a surrogate needs a default and a copy constructor");
    static std::string Name() { return BinaryTypeName(typeid(T)); }
    static constexpr std::size_t MinSize = 4;
    static void Write(const T& value, BinaryFormatter::Writer& writer, const BinaryFormatter& formatter) {
        formatter.WriteWithSurrogate(std::any(value), typeid(T), writer);
    }
    static T Read(BinaryFormatter::Reader& reader, const BinaryFormatter& formatter) {
        std::any made = formatter.ReadWithSurrogate(std::any(T{}), typeid(T), reader);
        if (const T* value = std::any_cast<T>(&made)) {
            return *value;
        }
        reader.Fail("the surrogate for " + Name() + " made a " + BinaryTypeName(made.type()));
    }
};

template <>
struct BinaryTraits<bool> {
    static std::string Name() { return "Boolean"; }
    static constexpr std::size_t MinSize = 1;
    static void Write(bool value, BinaryFormatter::Writer& writer, const BinaryFormatter&) { writer.Byte(value ? 1 : 0); }
    static bool Read(BinaryFormatter::Reader& reader, const BinaryFormatter&) {
        const std::uint8_t byte = reader.Byte("a Boolean");
        if (byte > 1) {
            reader.Fail("a Boolean must be 0 or 1, found " + std::to_string(byte));
        }
        return byte == 1;
    }
};

template <class I>
struct BinaryTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>>> {
    using Bits = std::make_unsigned_t<I>;
    static std::string Name() {
        if constexpr (std::is_signed_v<I>) {
            return sizeof(I) == 1 ? "SByte" : sizeof(I) == 2 ? "Int16" : sizeof(I) == 4 ? "Int32" : "Int64";
        } else {
            return sizeof(I) == 1 ? "Byte" : sizeof(I) == 2 ? "UInt16" : sizeof(I) == 4 ? "UInt32" : "UInt64";
        }
    }
    static constexpr std::size_t MinSize = sizeof(I);
    static void Write(I value, BinaryFormatter::Writer& writer, const BinaryFormatter&) {
        writer.Fixed(static_cast<Bits>(value));
    }
    static I Read(BinaryFormatter::Reader& reader, const BinaryFormatter&) {
        static const std::string what = "an " + Name();
        return static_cast<I>(reader.Fixed<Bits>(what.c_str()));
    }
};

template <class F>
struct BinaryTraits<F, std::enable_if_t<std::is_same_v<F, float> || std::is_same_v<F, double>>> {
    using Bits = std::conditional_t<std::is_same_v<F, float>, std::uint32_t, std::uint64_t>;
    static std::string Name() { return std::is_same_v<F, float> ? "Single" : "Double"; }
    static constexpr std::size_t MinSize = sizeof(F);
    static void Write(F value, BinaryFormatter::Writer& writer, const BinaryFormatter&) {
        writer.Fixed(std::bit_cast<Bits>(value));
    }
    static F Read(BinaryFormatter::Reader& reader, const BinaryFormatter&) {
        return std::bit_cast<F>(reader.Fixed<Bits>(std::is_same_v<F, float> ? "a Single" : "a Double"));
    }
};

template <>
struct BinaryTraits<std::string> {
    static std::string Name() { return "String"; }
    static constexpr std::size_t MinSize = 4;
    static void Write(const std::string& value, BinaryFormatter::Writer& writer, const BinaryFormatter&) {
        writer.Text(value);
    }
    static std::string Read(BinaryFormatter::Reader& reader, const BinaryFormatter&) { return reader.Text("a String"); }
};

template <class E>
struct BinaryTraits<std::vector<E>> {
    static std::string Name() { return "List<" + BinaryTraits<E>::Name() + ">"; }
    static constexpr std::size_t MinSize = 4;
    static void Write(const std::vector<E>& values, BinaryFormatter::Writer& writer, const BinaryFormatter& formatter) {
        writer.Length(values.size(), "a list");
        for (const E& value : values) {
            BinaryTraits<E>::Write(value, writer, formatter);
        }
    }
    static std::vector<E> Read(BinaryFormatter::Reader& reader, const BinaryFormatter& formatter) {
        const std::size_t count = reader.Count(BinaryTraits<E>::MinSize, "the elements of a list");
        std::vector<E> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            values.push_back(BinaryTraits<E>::Read(reader, formatter));
        }
        return values;
    }
};

template <class T>
std::vector<std::uint8_t> BinaryFormatter::Serialize(const T& value) const {
    Writer writer;
    WriteHeader(BinaryTraits<T>::Name(), writer);
    BinaryTraits<T>::Write(value, writer, *this);
    return std::move(writer.Bytes);
}

template <class T>
T BinaryFormatter::Deserialize(std::span<const std::uint8_t> bytes) const {
    Reader reader(bytes);
    const std::string name = BinaryTraits<T>::Name();
    ReadHeader(name, reader);
    T value = BinaryTraits<T>::Read(reader, *this);
    ExpectEnd(name, reader);
    return value;
}

}  // namespace Zelk::Serialization
