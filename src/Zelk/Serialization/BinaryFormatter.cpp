/*
 * Turns lengths, texts, the stream header and surrogate-described objects into bytes and back.
 * Writing appends to the Writer's byte vector, while reading moves one position forward through a
 * span and checks the bytes left before it advances. The templates in the header call in here in a
 * fixed order: stream header, value, and on reading the end check. An object without a built-in
 * kind passes through a SerializationInfo, which its surrogate fills on writing and turns back
 * into an object on reading. A mismatch throws, so a caller gets a whole value or none.
 */
#include "Zelk/Serialization/BinaryFormatter.h"

#include <limits>

#include "Zelk/Serialization/ReflectionJson.h"

namespace Zelk::Serialization {

namespace {
// Single characters rather than a string literal, so no terminating zero gets into the stream.
constexpr std::uint8_t Magic[] = {'Z', 'B', 'S'};
}  // namespace

// For a type that goes through a surrogate this name is written into the header, so renaming the
// class or its namespace makes ReadHeader refuse streams written before.
std::string BinaryTypeName(std::type_index type) { return JsonTypeName(type); }

// ---- writer ----

void BinaryFormatter::Writer::Length(std::size_t length, const char* what) {
    // Without this check the cast below would drop the high bits: a length of 4294967296 would be
    // written as 0.
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw SerializationError(std::string("Cannot write ") + what + " of " + std::to_string(length) +
                                 " items: at most 4294967295 fit the format");
    }
    Fixed(static_cast<std::uint32_t>(length));
}

void BinaryFormatter::Writer::Text(const std::string& text) {
    // The length counts bytes, not characters: a two-byte UTF-8 letter has length 2.
    Length(text.size(), "a String");
    Bytes.insert(Bytes.end(), text.begin(), text.end());
}

// ---- reader ----

void BinaryFormatter::Reader::Fail(const std::string& what) const {
    throw SerializationError("The binary stream is not valid at offset " + std::to_string(position) + ": " + what);
}

void BinaryFormatter::Reader::Need(std::size_t count, const std::string& what) const {
    // Compared with what is left rather than by adding count to the position, since that sum could
    // overflow.
    if (count > Remaining()) {
        Fail("it ends early: " + what + " needs " + std::to_string(count) + " bytes, " + std::to_string(Remaining()) +
             " are left");
    }
}

std::uint8_t BinaryFormatter::Reader::Byte(const char* what) {
    Need(1, what);
    return bytes[position++];
}

std::size_t BinaryFormatter::Reader::Count(std::size_t itemSize, const char* what) {
    // The test below divides instead of multiplying, so a huge count cannot overflow. With 10
    // bytes left and items of 4 bytes, 10 / 4 gives 2, so a count of 3 is refused. An item size of
    // 0 skips the test, as it would divide by zero.
    const std::size_t count = Fixed<std::uint32_t>("a count");
    // Checked before anything is allocated for the items.
    if (itemSize != 0 && count > Remaining() / itemSize) {
        Fail(std::string("it ends early: ") + std::to_string(count) + " " + what + " need at least " +
             std::to_string(count * itemSize) + " bytes, " + std::to_string(Remaining()) + " are left");
    }
    return count;
}

std::string BinaryFormatter::Reader::Text(const char* what) {
    const std::size_t length = Fixed<std::uint32_t>("the length of a String");
    // Must come before the string is built: a false length then fails here instead of reading past
    // the span or allocating up to 4 GiB.
    Need(length, what);
    std::string text(reinterpret_cast<const char*>(bytes.data() + position), length);
    position += length;
    return text;
}

// ---- the stream ----

void BinaryFormatter::WriteHeader(const std::string& typeName, Writer& writer) {
    // An Int32 stream starts 5A 42 53 01, then 05 00 00 00 and the five letters of its name: 13
    // bytes before the value.
    writer.Bytes.insert(writer.Bytes.end(), std::begin(Magic), std::end(Magic));
    writer.Byte(FormatVersion);
    writer.Text(typeName);
}

void BinaryFormatter::ReadHeader(const std::string& typeName, Reader& reader) {
    for (std::uint8_t expected : Magic) {
        if (reader.Byte("the format mark") != expected) {
            reader.Fail("it does not start with the format mark \"ZBS\"");
        }
    }
    // Tested before the name is read, because the layout of what follows depends on the version.
    const std::uint8_t version = reader.Byte("the format version");
    if (version != FormatVersion) {
        reader.Fail("format version " + std::to_string(version) + " is not the version read here (" +
                    std::to_string(FormatVersion) + ")");
    }
    const std::string named = reader.Text("the type's name");
    if (named != typeName) {
        reader.Fail("it holds a \"" + named.substr(0, 80) + "\", not the " + typeName + " asked for");
    }
}

void BinaryFormatter::ExpectEnd(const std::string& typeName, const Reader& reader) {
    if (reader.Remaining() != 0) {
        reader.Fail(std::to_string(reader.Remaining()) + " bytes follow the " + typeName);
    }
}

// ---- surrogates ----

void BinaryFormatter::WriteWithSurrogate(const std::any& value, std::type_index type, Writer& writer) const {
    // Without a selector the result is null as well, so both cases end in the same error.
    ISerializationSurrogate* surrogate = SurrogateSelector ? SurrogateSelector->GetSurrogate(type, Context) : nullptr;
    if (surrogate == nullptr) {
        throw SerializationError("Cannot write a " + BinaryTypeName(type) + ": no serialization surrogate is registered for it");
    }
    SerializationInfo info(BinaryTypeName(type));
    // Has to finish before anything is written, since the number of values precedes them in the
    // stream.
    surrogate->GetObjectData(value, info, Context);
    writer.Length(info.MemberCount(), "the values of an object");
    for (const SerializationInfo::Entry& entry : info.Entries()) {
        writer.Text(entry.Name);
        // The kind byte is the index of the variant's alternative, so the order of the
        // alternatives is part of the format and must match the cases in ReadWithSurrogate.
        writer.Byte(static_cast<std::uint8_t>(entry.Value.index()));
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>) {
                    writer.Byte(v ? 1 : 0);
                } else if constexpr (std::is_same_v<V, std::string>) {
                    writer.Text(v);
                } else if constexpr (std::is_same_v<V, float>) {
                    // Copies the bits unchanged, which keeps the sign of -0: 1.0f is 0x3F800000
                    // and is written as 00 00 80 3F.
                    writer.Fixed(std::bit_cast<std::uint32_t>(v));
                } else if constexpr (std::is_same_v<V, double>) {
                    writer.Fixed(std::bit_cast<std::uint64_t>(v));
                } else {
                    // Left for the two signed integers; the cast keeps their bits, so an Int32 of
                    // -1 becomes FF FF FF FF.
                    writer.Fixed(static_cast<std::make_unsigned_t<V>>(v));
                }
            },
            entry.Value);
    }
}

std::any BinaryFormatter::ReadWithSurrogate(std::any made, std::type_index type, Reader& reader) const {
    ISerializationSurrogate* surrogate = SurrogateSelector ? SurrogateSelector->GetSurrogate(type, Context) : nullptr;
    if (surrogate == nullptr) {
        throw SerializationError("Cannot read a " + BinaryTypeName(type) + ": no serialization surrogate is registered for it");
    }
    // The smallest value: a name of no bytes (its length), a kind byte and a Boolean.
    const std::size_t count = reader.Count(4 + 1 + 1, "values of an object");
    SerializationInfo info(BinaryTypeName(type));
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = reader.Text("the name of a value");
        // Tested before the value is read, so the offset in the message lies just after the
        // repeated name.
        if (info.HasValue(name)) {
            reader.Fail("the value '" + name.substr(0, 80) + "' comes twice");
        }
        const std::uint8_t kind = reader.Byte("the kind of a value");
        switch (kind) {
            case 0: {
                const std::uint8_t byte = reader.Byte("a Boolean");
                if (byte > 1) {
                    reader.Fail("a Boolean must be 0 or 1, found " + std::to_string(byte));
                }
                info.AddValue(name, byte == 1);
                break;
            }
            case 1:
                info.AddValue(name, static_cast<std::int32_t>(reader.Fixed<std::uint32_t>("an Int32")));
                break;
            case 2:
                info.AddValue(name, static_cast<std::int64_t>(reader.Fixed<std::uint64_t>("an Int64")));
                break;
            case 3:
                info.AddValue(name, std::bit_cast<float>(reader.Fixed<std::uint32_t>("a Single")));
                break;
            case 4:
                info.AddValue(name, std::bit_cast<double>(reader.Fixed<std::uint64_t>("a Double")));
                break;
            case 5:
                info.AddValue(name, reader.Text("a String"));
                break;
            default:
                // A value carries no length of its own, so one of unknown kind cannot be skipped.
                reader.Fail("the value '" + name.substr(0, 80) + "' has the unknown kind " + std::to_string(kind));
        }
    }
    // The returned object may be of another type than asked for; BinaryTraits::Read checks that
    // with any_cast.
    return surrogate->SetObjectData(std::move(made), info, Context, SurrogateSelector.get());
}

}  // namespace Zelk::Serialization
