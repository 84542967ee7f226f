// The framework's readers of saved and copied data: the reflection JSON library, the binary
// serializer's stream, the light JSON wrapper and the legacy date text. Each reads in memory and
// refuses bad input with its own error; whatever it accepted must write and read back the same.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FuzzEntries.h"
#include "Save/LightweightJsonSerializerWrapper.h"
#include "Zelk/Adverts/AdType.h"
#include "Zelk/Helper/DateTime.h"
#include "Zelk/IdleTimeManager.h"
#include "Zelk/Save/ReflectionJsonSerializerWrapper.h"
#include "Zelk/Save/SerializableDateTime.h"
#include "Zelk/Serialization/BinaryFormatter.h"
#include "Zelk/Serialization/ReflectionJson.h"
#include "Zelk/Serialization/SerializationError.h"
#include "Zelk/Serialization/SerializationSurrogateVector3.h"
#include "engine/content/Registry.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Math.h"

namespace Fuzz {
namespace {

using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;
using Zelk::Save::SerializableDateTime;
using Zelk::Serialization::SerializationError;

// Shortens by bytes and escapes nothing. Inside this namespace the plain name means this function;
// the engine's own is called as Engine::Excerpt.
std::string Excerpt(const std::string& text) { return text.substr(0, 300); }

/// A saved date is read field by field; a date that does not exist is its own, documented error.
void CheckDate(SerializableDateTime stamp) {
    try {
        const DateTime date = stamp.DateTime();
        // Both ends are allowed. The Fault thrown here passes the catch below, because
        // out_of_range is a sibling of Fault under logic_error and not its base.
        if (date.Ticks() < 0 || date.Ticks() > DateTime::MaxTicks) {
            throw Fault("a saved date outside years 1 to 9999 was made: " + std::to_string(date.Ticks()));
        }
    } catch (const std::out_of_range&) {
    }
}

// ---- the reflection JSON library: a document with every kind of member ----

namespace Reflect {

using Zelk::Serialization::JsonClassBuilder;

// The numbers 1 and 2 lie between the two enumerators and have no name of their own.
enum class Mood : std::int16_t { Calm = 0, Busy = 3 };

// The pure Corners makes this class abstract, so a reader can only fill a Shape pointer with one
// of the derived classes. The virtual destructor lets unique_ptr<Shape> delete them.
class Shape {
public:
    virtual ~Shape() = default;
    virtual int Corners() const = 0;
    std::string label = "shape";
    Engine::Color tint;
    // Ties each JSON name to its member. ReflectionJsonText compares written texts, so a member
    // without a Field call here would be lost without any check noticing.
    static void DescribeJson(JsonClassBuilder<Shape>& c) { c.Field("label", &Shape::label).Field("tint", &Shape::tint); }
};

class Circle : public Shape {
public:
    int Corners() const override { return 0; }
    float radius = 1.0f;
    std::optional<Engine::Vector2> centre;
    static void DescribeJson(JsonClassBuilder<Circle>& c) {
        // Base<Shape>() brings in label and tint, so the derived classes list only their own
        // members.
        c.Base<Shape>().Field("radius", &Circle::radius).Field("centre", &Circle::centre);
    }
};

class Square : public Shape {
public:
    int Corners() const override { return 4; }
    double side = 2.0;
    // vector<bool> packs its elements and hands out proxies instead of bool references, so a
    // serializer cannot treat it like the other vectors.
    std::vector<bool> marks;
    static void DescribeJson(JsonClassBuilder<Square>& c) {
        c.Base<Shape>().Field("side", &Square::side).Field("marks", &Square::marks);
    }
};

/// Shapes within shapes: nesting as deep as the input makes it.
class Group : public Shape {
public:
    int Corners() const override { return -1; }
    // The two containers differ in ownership: members holds sole owners, named holds shared ones.
    // Both can carry null entries.
    std::vector<std::unique_ptr<Shape>> members;
    std::map<std::string, std::shared_ptr<Shape>> named;
    static void DescribeJson(JsonClassBuilder<Group>& c) {
        c.Base<Shape>().Field("members", &Group::members).Field("named", &Group::named);
    }
};

/// Registered, a Shape, but never allowed where the document names its shapes.
class Star : public Shape {
public:
    int Corners() const override { return 5; }
    // uint8_t is normally a character type in C++, yet the value is meant as a number: 5 must not
    // turn into a control character.
    std::uint8_t points = 5;
    static void DescribeJson(JsonClassBuilder<Star>& c) { c.Base<Shape>().Field("points", &Star::points); }
};

/// No virtual destructor: a pointer to it holds exactly a Frame.
struct Frame {
    std::int32_t width = 10;
    Engine::Vector3 offset;
    SerializableDateTime stamp;
    static void DescribeJson(JsonClassBuilder<Frame>& c) {
        c.Field("width", &Frame::width).Field("offset", &Frame::offset).Field("stamp", &Frame::stamp);
    }
};

// Adds a member to a base without virtual functions. Deleting a Framed through a Frame pointer
// would be undefined, so `framed` in Document must hold a plain Frame; the seed
// not-polymorphic.json asks for a Framed there.
struct Framed : Frame {
    std::string caption;
    static void DescribeJson(JsonClassBuilder<Framed>& c) { c.Base<Frame>().Field("caption", &Framed::caption); }
};

// Children are shared, so one node can hang in several places, as in FullDocument. The type
// contains itself, and the input decides how deep the tree goes.
struct Node {
    std::int64_t value = 0;
    std::vector<std::shared_ptr<Node>> children;
    static void DescribeJson(JsonClassBuilder<Node>& c) { c.Field("value", &Node::value).Field("children", &Node::children); }
};

// The root type that ReflectionJsonText reads: integers of each width from 8 to 64 bits, both
// floating types, nested containers, and objects held by value, in an optional, and by unique or
// shared pointer. The unique_ptr members make it movable but not copyable.
struct Document {
    std::string name = "untitled";
    bool visible = true;
    std::int8_t small = 0;
    std::uint16_t port = 0;
    std::int32_t count = 3;
    std::uint32_t flags = 0;
    std::int64_t big = 0;
    std::uint64_t huge = 0;
    float ratio = 0.5f;
    double precise = 0.25;
    Mood mood = Mood::Calm;
    Engine::Vector2 size;
    std::vector<std::string> tags;
    std::map<std::string, std::int32_t> scores;
    std::optional<double> note;
    std::vector<std::vector<std::int32_t>> grid;
    Frame frame;
    std::optional<Frame> spare;
    std::unique_ptr<Frame> framed;
    std::unique_ptr<Shape> main;
    // Owning pointers inside a vector; an entry may be null, which FullDocument also does.
    std::vector<std::unique_ptr<Shape>> extras;
    std::shared_ptr<Shape> any;
    std::unique_ptr<Node> tree;
    SerializableDateTime saved;

    static void DescribeJson(JsonClassBuilder<Document>& c) {
        // main and extras list the type names they take, and Fuzz.Star is not among them. `any`
        // has no list, so that is where FullDocument puts its Star. The listed names must match
        // those given to Register below.
        c.Field("name", &Document::name)
            .Field("visible", &Document::visible)
            .Field("small", &Document::small)
            .Field("port", &Document::port)
            .Field("count", &Document::count)
            .Field("flags", &Document::flags)
            .Field("big", &Document::big)
            .Field("huge", &Document::huge)
            .Field("ratio", &Document::ratio)
            .Field("precise", &Document::precise)
            .Field("mood", &Document::mood)
            .Field("size", &Document::size)
            .Field("tags", &Document::tags)
            .Field("scores", &Document::scores)
            .Field("note", &Document::note)
            .Field("grid", &Document::grid)
            .Field("frame", &Document::frame)
            .Field("spare", &Document::spare)
            .Field("framed", &Document::framed)
            .Field("main", &Document::main, {"Fuzz.Circle", "Fuzz.Square", "Fuzz.Group"})
            .Field("extras", &Document::extras, {"Fuzz.Circle", "Fuzz.Square", "Fuzz.Group"})
            .Field("any", &Document::any)
            .Field("tree", &Document::tree)
            .Field("saved", &Document::saved);
    }
};

// ReflectionJsonText and SerializationSeeds each call this once, so a process that uses both
// registers the same types twice under the same names. The seeds spell these names in their
// "$type" members.
void Register() {
    using Zelk::Serialization::JsonTypeRegistry;
    JsonTypeRegistry::Register<Shape>("Fuzz.Shape");
    JsonTypeRegistry::Register<Circle>("Fuzz.Circle");
    JsonTypeRegistry::Register<Square>("Fuzz.Square");
    JsonTypeRegistry::Register<Group>("Fuzz.Group");
    JsonTypeRegistry::Register<Star>("Fuzz.Star");
    JsonTypeRegistry::Register<Frame>("Fuzz.Frame");
    JsonTypeRegistry::Register<Framed>("Fuzz.Framed");
    JsonTypeRegistry::Register<Node>("Fuzz.Node");
    JsonTypeRegistry::Register<Document>("Fuzz.Document");
}

// Visits every saved date a Document can hold: its own and the stamp of each Frame that is
// present. A new date member or another Frame in Document needs a line here, or its dates go
// unchecked.
void CheckDates(const Document& document) {
    CheckDate(document.saved);
    CheckDate(document.frame.stamp);
    if (document.spare) {
        CheckDate(document.spare->stamp);
    }
    if (document.framed) {
        CheckDate(document.framed->stamp);
    }
}

}  // namespace Reflect

// ---- the binary serializer: every kind of value it reads ----

using Zelk::Serialization::BinaryFormatter;

// One formatter serves all reads and writes. It is built on the first call, with a surrogate for
// Vector3 and for no other type, which is why BinaryStream expects Vector2 to be refused.
const BinaryFormatter& Formatter() {
    static const BinaryFormatter formatter = [] {
        auto selector = std::make_shared<Zelk::Serialization::SurrogateSelector>();
        selector->AddSurrogate(typeid(Engine::Vector3), Zelk::Serialization::StreamingContext{},
                               std::make_shared<Zelk::Serialization::SerializationSurrogateVector3>());
        return BinaryFormatter(selector);
    }();
    return formatter;
}

/// Values compared by their bits, so NaN and -0 count as themselves.
template <class T>
bool SameBits(const T& a, const T& b) {
    // With == a lost sign would go unnoticed, since -0.0f equals 0.0f although the bits are
    // 0x80000000 and 0, and a NaN would look changed because it does not equal itself.
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    } else if constexpr (std::is_same_v<T, Engine::Vector3>) {
        // Goes back through the float branch for each coordinate.
        return SameBits(a.X, b.X) && SameBits(a.Y, b.Y) && SameBits(a.Z, b.Z);
    } else if constexpr (std::is_same_v<T, std::vector<Engine::Vector3>>) {
        // The loop indexes both vectors by the size of `a`, so the sizes have to agree first.
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!SameBits(a[i], b[i])) {
                return false;
            }
        }
        return true;
    } else {
        // Integers, strings and their containers land here, where == already means the same
        // content.
        return a == b;
    }
}

/// Reads the stream as a T. The stream names its type, so at most one T accepts a given stream.
/// What is accepted writes back to the very same bytes (values through a surrogate may come in
/// another order or with extra names, so those must only read back the same).
template <class T>
bool ReadStreamAs(std::span<const std::uint8_t> bytes, std::string& refusal, bool throughSurrogate = false) {
    T value{};
    try {
        value = Formatter().Deserialize<T>(bytes);
    } catch (const SerializationError& error) {
        if (std::string(error.what()).empty()) {
            throw Fault("the binary stream was refused without a message");
        }
        // BinaryStream tries many types with one `refusal`. The first message is kept until one
        // comes without the words "not the ", and each later one of that sort replaces it. If bool
        // says "not the ...", int32 then complains of something else and float says "not the ..."
        // again, the int32 message is what remains.
        if (refusal.empty() || std::string(error.what()).find("not the ") == std::string::npos) {
            refusal = error.what();
        }
        return false;
    }
    std::vector<std::uint8_t> written;
    try {
        written = Formatter().Serialize(value);
    } catch (const SerializationError& error) {
        throw Fault(std::string("a value read from a binary stream cannot be written: ") + error.what());
    }
    // This form of std::equal takes both ends of both ranges, so a stream with extra or missing
    // bytes at the end also counts as changed.
    if (!throughSurrogate && !std::equal(written.begin(), written.end(), bytes.begin(), bytes.end())) {
        throw Fault("the binary stream read and written again changed (" + std::to_string(bytes.size()) + " bytes, " +
                    std::to_string(written.size()) + " written)");
    }
    T again{};
    try {
        // Reads the bytes just written, not the input. For surrogate types this is the real check,
        // since the byte comparison above is skipped for them.
        again = Formatter().Deserialize<T>(written);
    } catch (const SerializationError& error) {
        throw Fault(std::string("the binary stream as written cannot be read back: ") + error.what());
    }
    // Compared by bits, because a float or double read from arbitrary bytes can be a NaN.
    if (!SameBits(again, value)) {
        throw Fault("the value read from a binary stream changed after writing and reading it again");
    }
    return true;
}

// ---- the light JSON wrapper: plain values and a record of every field kind ----

struct LightInner {
    // Used in LightRecord both alone and as the element of a vector, so a record is nested in both
    // ways.
    std::int32_t level = 0;
    std::vector<Engine::Vector2> path;
    static void Describe(Engine::ClassBuilder<LightInner>& c) {
        c.Field("level", &LightInner::level).Field("path", &LightInner::path);
    }
};

// Described through the engine's ClassBuilder, not the JsonClassBuilder used above. It has no
// operator==, so ReadLightAs compares two records by the text they write.
struct LightRecord {
    std::int32_t volume = 5;
    float speed = 1.0f;
    bool muted = false;
    std::string title = "none";
    Engine::Vector2 anchor;
    Engine::Vector3 origin;
    Engine::Color colour;
    Zelk::Adverts::AdType advert = Zelk::Adverts::AdType::Banner;
    std::vector<std::int32_t> levels;
    std::vector<std::string> names;
    LightInner inner;
    std::vector<LightInner> rows;
    SerializableDateTime stamp;
    static void Describe(Engine::ClassBuilder<LightRecord>& c) {
        c.Field("volume", &LightRecord::volume)
            .Field("speed", &LightRecord::speed)
            .Field("muted", &LightRecord::muted)
            .Field("title", &LightRecord::title)
            .Field("anchor", &LightRecord::anchor)
            .Field("origin", &LightRecord::origin)
            .Field("colour", &LightRecord::colour)
            .Field("advert", &LightRecord::advert)
            .Field("levels", &LightRecord::levels)
            .Field("names", &LightRecord::names)
            .Field("inner", &LightRecord::inner)
            .Field("rows", &LightRecord::rows)
            .Field("stamp", &LightRecord::stamp);
    }
};

using Save::LightweightJsonSerializerWrapper;

/// Reads `text` as a T; what was read writes a text that reads back as the same value.
template <class T>
Outcome ReadLightAs(const std::string& text) {
    T value{};
    try {
        // A SerializationError here is a refusal and the input's fault. In the second try below
        // the same error is a Fault, because the value had already been accepted.
        value = LightweightJsonSerializerWrapper::FromJson<T>(text);
    } catch (const SerializationError& error) {
        if (std::string(error.what()).empty()) {
            throw Fault("the light JSON text was refused without a message");
        }
        return Outcome{false, error.what()};
    }
    std::string written;
    T again{};
    try {
        written = LightweightJsonSerializerWrapper::ToJson(value);
        again = LightweightJsonSerializerWrapper::FromJson<T>(written);
    } catch (const SerializationError& error) {
        throw Fault("the light JSON value read from \"" + Excerpt(text) + "\" does not write and read back: " +
                    error.what());
    }
    if constexpr (std::is_floating_point_v<T>) {
        // Any NaN may stand for a NaN, since text cannot be expected to carry its payload bits.
        // Every other number must return bit for bit, so "-0" may not come back as 0.
        if (std::isnan(value) ? !std::isnan(again) : !SameBits(value, again)) {
            throw Fault("the number read from \"" + Excerpt(text) + "\" came back as " + written);
        }
    } else if constexpr (std::is_same_v<T, LightRecord>) {
        // A record may hold a date that does not exist, and CheckDate lets that pass; only a date
        // made outside the allowed years is a Fault.
        CheckDate(value.stamp);
        if (LightweightJsonSerializerWrapper::ToJson(again) != written) {
            throw Fault("the record read from the light JSON text changed after writing and reading it again: " +
                        Excerpt(written));
        }
    } else {
        if (again != value) {
            throw Fault("the value read from \"" + Excerpt(text) + "\" came back different from " + written);
        }
    }
    return Outcome{true, {}};
}

// ---- the legacy date text ----

/// The strict reading of one part: blanks, one optional sign, decimal digits, blanks.
std::optional<long long> StrictField(const std::string& part) {
    const std::size_t begin = part.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    // One past the last character that is not a blank. It exists, because `begin` found one. For "
    // +3 " begin is 1 and end is 3, and after the sign i is 2.
    const std::size_t end = part.find_last_not_of(" \t") + 1;
    std::size_t i = begin;
    const bool negative = part[i] == '-';
    if (part[i] == '+' || part[i] == '-') {
        ++i;
    }
    // A sign with nothing behind it is not a number.
    if (i == end) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < end; ++i) {
        // A blank between digits also fails here, so "1 2" is refused as a whole.
        if (part[i] < '0' || part[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (part[i] - '0');
        // Tested after each digit, so the value is at most 2^40 before the next multiplication by
        // ten and cannot overflow. No date field comes near that limit. Leading zeros do not count
        // towards it.
        if (value > (1LL << 40)) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

// Splits at each colon and keeps empty pieces, so n colons give n + 1 parts: "::::::" gives seven
// empty ones and an empty text gives one.
std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

/// The legacy date's errors quote the text, safely: no raw control byte reaches the message.
Outcome QuotedRefusal(const std::exception& error, const std::string& text) {
    const std::string message = error.what();
    for (const char c : message) {
        // The cast matters where char is signed: the byte 0xC3 of a UTF-8 letter would be -61
        // there and pass for a control byte.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            throw Fault("the legacy date error holds a raw control byte: " + Engine::Excerpt(message, 300));
        }
    }
    // The message has to hold exactly what Engine::Excerpt makes of the text with its default
    // length, so a reader that shortens or escapes it in another way fails here.
    if (message.find(Engine::Excerpt(text)) == std::string::npos) {
        throw Fault("the legacy date error does not quote the text: " + message);
    }
    return Outcome{false, message};
}

/// Arithmetic on a date the text made: a span added and taken away again gives the date back,
/// and the fields of the sum make the sum again.
void CheckArithmetic(DateTime date, std::int64_t span) {
    DateTime sum;
    try {
        // A sum outside the range of dates is a proper answer, and then there is nothing left to
        // compare.
        sum = date + TimeSpan(span);
    } catch (const std::out_of_range&) {
        return;
    }
    // Undoes the addition in both ways: sum minus date must give the span, and sum minus span must
    // give the date.
    if ((sum - date).Ticks() != span || sum - TimeSpan(span) != date) {
        throw Fault("adding " + std::to_string(span) + " ticks to " + date.ToString() + " does not undo");
    }
    // The constructor takes whole milliseconds, so the ticks below one are added afterwards. At
    // 10,000 ticks to the millisecond, 1,234,567 ticks past the second are 123 ms and a remainder
    // of 4,567.
    const DateTime rebuilt = DateTime(sum.Year(), sum.Month(), sum.Day(), sum.Hour(), sum.Minute(), sum.Second(),
                                      sum.Millisecond()) +
                             TimeSpan(sum.SubsecondTicks() % TimeSpan::TicksPerMillisecond);
    if (rebuilt != sum || DateTime::FromTicks(sum.Ticks()) != sum) {
        throw Fault("the fields of " + sum.ToString() + " make another date");
    }
    if (sum.ToString().size() < 19) {
        throw Fault("the date text " + sum.ToString() + " is cut short");
    }
}

}  // namespace

Outcome ReflectionJsonText(std::string_view input) {
    // The static initializer registers the types on the first call only; the comma expression just
    // gives it a value to store.
    static const bool registered = (Reflect::Register(), true);
    (void)registered;
    using Zelk::Save::ReflectionJsonSerializerWrapper;
    using Zelk::Serialization::JsonSerializer;
    const std::string text(input);
    // The framework reads through the wrapper, which refuses any error or warning.
    Outcome outcome;
    try {
        // The document read is a temporary that lives until CheckDates returns. Read is set only
        // after that.
        Reflect::CheckDates(ReflectionJsonSerializerWrapper::FromJson<Reflect::Document>(text));
        outcome.Read = true;
    } catch (const SerializationError& error) {
        outcome.Error = error.what();
        if (outcome.Error.empty()) {
            throw Fault("the reflection JSON text was refused without a message");
        }
    }
    // The library itself also gives the value when there are only warnings: that value, too,
    // writes, reads back without a word and writes the same text again.
    const JsonSerializer serializer;
    const Zelk::Serialization::JsonResult<Zelk::Serialization::Json> tree = JsonSerializer::Parse(text);
    if (tree.Failed()) {
        // The wrapper may not accept what the library cannot even parse.
        if (outcome.Read) {
            throw Fault("the wrapper read a text the library cannot parse: " + tree.Messages());
        }
        return outcome;
    }
    Zelk::Serialization::JsonResult<Reflect::Document> result = serializer.Deserialize<Reflect::Document>(*tree.Value);
    // The wrapper has to accept exactly the texts that give neither errors nor warnings. A text
    // with warnings only makes both sides false, which is agreement, and the checks go on with the
    // library's value.
    if (outcome.Read != (!result.Failed() && !result.HasWarnings())) {
        throw Fault("the wrapper and the library disagree on the text: " + result.Messages());
    }
    // Exactly one of the two must hold: a value, or errors. Equal answers mean both or neither.
    if (result.Value.has_value() == result.Failed()) {
        throw Fault("the library gave a value with errors, or none without: " + result.Messages());
    }
    if (!result.Value) {
        return outcome;
    }
    Reflect::CheckDates(*result.Value);
    const Zelk::Serialization::JsonResult<std::string> written = serializer.Serialize(*result.Value);
    // The value came from the reader, so writing it may not fail, and may not even warn.
    if (!written.Value || written.HasWarnings()) {
        throw Fault("the document read does not write: " + written.Messages());
    }
    const Zelk::Serialization::JsonResult<Zelk::Serialization::Json> writtenTree = JsonSerializer::Parse(*written.Value);
    if (!writtenTree.Value) {
        throw Fault("the document written is not JSON: " + writtenTree.Messages() + "\n" + Excerpt(*written.Value));
    }
    const Zelk::Serialization::JsonResult<Reflect::Document> back =
        serializer.Deserialize<Reflect::Document>(*writtenTree.Value);
    // Stricter than for the input: the library's own text has to read back without warnings.
    if (!back.Value || back.HasWarnings()) {
        throw Fault("the document written does not read back: " + back.Messages() + "\n" + Excerpt(*written.Value));
    }
    const Zelk::Serialization::JsonResult<std::string> again = serializer.Serialize(*back.Value);
    // Compares the optionals, so a second writing that gave no text differs as well; the message
    // then shows its errors in place of the text.
    if (again.Value != written.Value) {
        throw Fault("the document written, read and written again changed:\n" + Excerpt(*written.Value) + "\n---\n" +
                    Excerpt(again.Value.value_or(again.Messages())));
    }
    // Still the wrapper's verdict: a text with warnings only has been checked to the end but is
    // reported as refused.
    return outcome;
}

Outcome BinaryStream(std::string_view input) {
    // A view of the input's own bytes without a copy, valid as long as `input` is.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    std::string refusal;
    int accepted = 0;
    // Each call adds 1 if its type accepted the stream and 0 if not. A type that accepts has also
    // passed its round trip. All calls share `refusal`, so their order decides which message is
    // kept.
    accepted += ReadStreamAs<bool>(bytes, refusal);
    accepted += ReadStreamAs<std::uint8_t>(bytes, refusal);
    accepted += ReadStreamAs<std::int16_t>(bytes, refusal);
    accepted += ReadStreamAs<std::int32_t>(bytes, refusal);
    accepted += ReadStreamAs<std::uint32_t>(bytes, refusal);
    accepted += ReadStreamAs<std::int64_t>(bytes, refusal);
    accepted += ReadStreamAs<std::uint64_t>(bytes, refusal);
    accepted += ReadStreamAs<float>(bytes, refusal);
    accepted += ReadStreamAs<double>(bytes, refusal);
    accepted += ReadStreamAs<std::string>(bytes, refusal);
    accepted += ReadStreamAs<std::vector<bool>>(bytes, refusal);
    accepted += ReadStreamAs<std::vector<std::int32_t>>(bytes, refusal);
    accepted += ReadStreamAs<std::vector<std::string>>(bytes, refusal);
    accepted += ReadStreamAs<std::vector<std::vector<std::uint8_t>>>(bytes, refusal);
    // The last argument turns off the comparison of bytes: a stream with its coordinates in
    // another order is valid but is written back differently.
    accepted += ReadStreamAs<Engine::Vector3>(bytes, refusal, true);
    accepted += ReadStreamAs<std::vector<Engine::Vector3>>(bytes, refusal, true);
    // No surrogate is registered for it: always refused, by name.
    accepted += ReadStreamAs<Engine::Vector2>(bytes, refusal, true);
    if (accepted > 1) {
        throw Fault("one binary stream was read as " + std::to_string(accepted) + " different types");
    }
    return accepted == 1 ? Outcome{true, {}} : Outcome{false, refusal};
}

Outcome LightJsonText(std::string_view input) {
    // The first byte chooses the type asked for, the rest is the text.
    if (input.empty()) {
        // Needs its own branch, since an empty input has no first byte and substr(1) would throw.
        return ReadLightAs<LightRecord>({});
    }
    const std::string text(input.substr(1));
    // Values 0 to 12 pick a plain type, 13 to 15 the record. Without the cast a byte above 127
    // could be negative: 0xF1 is 241 and gives 1, but as a signed char it is -15 and would fall to
    // the default. The seeds pass these numbers, so cases cannot be renumbered without changing
    // them.
    switch (static_cast<unsigned char>(input.front()) % 16) {
        case 0:
            return ReadLightAs<bool>(text);
        case 1:
            return ReadLightAs<char>(text);
        case 2:
            return ReadLightAs<signed char>(text);
        case 3:
            return ReadLightAs<unsigned char>(text);
        case 4:
            return ReadLightAs<short>(text);
        case 5:
            return ReadLightAs<unsigned short>(text);
        case 6:
            return ReadLightAs<int>(text);
        case 7:
            return ReadLightAs<unsigned int>(text);
        case 8:
            return ReadLightAs<long>(text);
        case 9:
            return ReadLightAs<unsigned long long>(text);
        case 10:
            return ReadLightAs<float>(text);
        case 11:
            return ReadLightAs<double>(text);
        case 12:
            return ReadLightAs<std::string>(text);
        default:
            return ReadLightAs<LightRecord>(text);
    }
}

Outcome LegacyDateText(std::string_view input) {
    const std::string text(input);
    const DateTime fallback(2010, 6, 15, 8, 30, 0);
    DateTime date;
    try {
        // The reader refuses with either of two standard exceptions, and both are held to the same
        // rule about the message.
        date = IdleTimeManager::ConvertFromLegacyDateString(text, fallback);
    } catch (const std::invalid_argument& error) {
        return QuotedRefusal(error, text);
    } catch (const std::out_of_range& error) {
        return QuotedRefusal(error, text);
    }
    const std::vector<std::string> parts = Parts(text);
    if (!text.empty() && parts.size() == 6) {
        // Six parts read: each is the strict decimal integer of that field.
        const int fields[6] = {date.Year(), date.Month(), date.Day(), date.Hour(), date.Minute(), date.Second()};
        for (std::size_t i = 0; i < 6; ++i) {
            // StrictField works out the value independently and in a wider type. A reader that cut
            // 4294967297 down to 32 bits would answer 1, and the comparison with the long long
            // shows it.
            const std::optional<long long> strict = StrictField(parts[i]);
            if (!strict || *strict != fields[i]) {
                throw Fault("the legacy date \"" + Excerpt(text) + "\" was read as " + date.ToString() + ", but its part '" +
                            Excerpt(parts[i]) + "' is not that field");
            }
        }
        // The text has no place for a fraction, so the date must fall on a whole second.
        if (date.SubsecondTicks() != 0) {
            throw Fault("the legacy date \"" + Excerpt(text) + "\" was read with a fraction of a second");
        }
    } else if (date != fallback) {
        // A text with any other number of parts has to give the fallback unchanged:
        // "2021:3:5:14:7" must answer 15 June 2010, 8:30.
        throw Fault("the legacy date \"" + Excerpt(text) + "\" is not six parts but was read as " + date.ToString());
    }
    // The text written for the date reads back as the date.
    const std::string written = IdleTimeManager::GetLegacyDateString(date);
    // The default passed here is DateTime() and not `fallback`. When the date is the fallback
    // itself, a written text the reader fails to recognise would otherwise return it and look
    // right.
    if (IdleTimeManager::ConvertFromLegacyDateString(written, DateTime()) != date) {
        throw Fault("the legacy date " + date.ToString() + " written as \"" + written + "\" reads back otherwise");
    }
    // The date itself: arithmetic with a span taken from the input's bytes.
    std::uint64_t bits = 0;
    // Takes at most eight bytes; for a shorter input the remaining ones stay zero.
    std::memcpy(&bits, input.data(), std::min<std::size_t>(input.size(), sizeof bits));
    CheckArithmetic(date, static_cast<std::int64_t>(bits));
    // The raw 64 bits often lead out of the range of dates, where CheckArithmetic has nothing to
    // compare. The shift leaves 44 bits, and taking 2^43 away centres them: spans from -2^43 to
    // 2^43 - 1, about ten days each way at 10,000 ticks to the millisecond.
    CheckArithmetic(date, static_cast<std::int64_t>(bits >> 20) - (std::int64_t{1} << 43));
    // The smallest span there is. Added to any date it falls below the first tick, and it has no
    // positive counterpart, so an addition that negates it would overflow.
    CheckArithmetic(date, std::numeric_limits<std::int64_t>::min());
    return Outcome{true, {}};
}


namespace {

// Copies by iterators, so zero bytes inside the stream are kept.
std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

template <class T>
std::string Stream(const T& value) {
    return Text(Formatter().Serialize(value));
}

/// A document with a member of every kind filled in.
Reflect::Document FullDocument() {
    Reflect::Document document;
    // Quotes to escape and a letter outside ASCII.
    document.name = "plan \"one\" \u00fc";
    document.visible = false;
    // The integers here sit at the ends of their types, apart from count. The value of huge, 2^64
    // - 1, would be rounded to 2^64 if it passed through a double.
    document.small = -128;
    document.port = 65535;
    document.count = -42;
    document.flags = 4294967295u;
    document.big = std::numeric_limits<std::int64_t>::min();
    document.huge = std::numeric_limits<std::uint64_t>::max();
    // Neither 0.1f nor 1/3 is exact in binary, so both come back only if enough digits are
    // written.
    document.ratio = 0.1f;
    document.precise = 1.0 / 3.0;
    document.mood = Reflect::Mood::Busy;
    document.size = {1.5f, -2.0f};
    document.tags = {"a", "\u00fc", ""};
    document.scores = {{"x", 1}, {"y", -2}};
    document.note = 2.5;
    document.grid = {{1, 2}, {}, {3}};
    document.frame.width = 99;
    document.frame.offset = {1.5f, -2.0f, 3.25f};
    document.frame.stamp = SerializableDateTime(2021, 3, 5, 14, 7, 9);
    // Present but with default values, which must stay distinct from an absent optional.
    document.spare = Reflect::Frame{};
    auto framed = std::make_unique<Reflect::Frame>();
    framed->width = 7;
    document.framed = std::move(framed);
    auto group = std::make_unique<Reflect::Group>();
    group->label = "group";
    auto circle = std::make_unique<Reflect::Circle>();
    circle->radius = 3.0f;
    circle->centre = Engine::Vector2{1.0f, 2.0f};
    group->members.push_back(std::move(circle));
    auto square = std::make_shared<Reflect::Square>();
    // Far below the smallest float, so it would become 0 if the double were handled as one.
    square->side = 1e-300;
    square->marks = {true, false, true};
    group->named["corner"] = square;
    // The key exists and its shape is null, which is not the same as a missing key.
    group->named["none"] = nullptr;
    document.main = std::move(group);
    document.extras.push_back(std::make_unique<Reflect::Circle>());
    document.extras.push_back(nullptr);
    auto star = std::make_shared<Reflect::Star>();
    star->points = 7;
    document.any = star;
    document.tree = std::make_unique<Reflect::Node>();
    document.tree->value = 1;
    auto child = std::make_shared<Reflect::Node>();
    child->value = 2;
    child->children.push_back(std::make_shared<Reflect::Node>());
    // The same child twice: one node with two owners, and no cycle.
    document.tree->children = {child, child};
    // The last whole second of the last year a date can have.
    document.saved = SerializableDateTime(9999, 12, 31, 23, 59, 59);
    return document;
}

// volume, speed, muted, title and advert all differ from the defaults of LightRecord, so this seed
// and the one of a default record exercise different values.
LightRecord FullLightRecord() {
    LightRecord record;
    record.volume = -9;
    record.speed = 0.1f;
    record.muted = true;
    record.title = "Main \"menu\"";
    record.anchor = {0.5f, 1.0f};
    record.origin = {1.0f, 2.0f, 3.0f};
    record.colour = {1.0f, 0.5f, 0.25f, 1.0f};
    record.advert = Zelk::Adverts::AdType::VideoReward;
    record.levels = {1, 2, -3};
    record.names = {"a", ""};
    record.inner.level = 4;
    record.inner.path = {{0.0f, 1.0f}, {2.0f, 3.0f}};
    // Copies `inner`, so it has to come after the lines that fill it. The first row keeps its
    // defaults.
    record.rows = {LightInner{}, record.inner};
    // A leap day, which exists in 2020 but not in 2021.
    record.stamp = SerializableDateTime(2020, 2, 29, 23, 59, 59);
    return record;
}

/// The type byte LightJsonText reads first, before the text.
std::string Light(char type, const std::string& text) { return std::string(1, type) + text; }

}  // namespace

// Builds the seeds of one target from the serializers as they now are, plus texts written by hand.
// A change in what a serializer writes, or in FullDocument or FullLightRecord, changes these
// bytes, and the files kept under fuzz/seeds/ have to follow.
std::vector<Seed> SerializationSeeds(std::string_view target) {
    if (target == "reflection_json") {
        // Seeds can be asked for before ReflectionJsonText has run, and the types have to be
        // registered before a document is written.
        static const bool registered = (Reflect::Register(), true);
        (void)registered;
        using Zelk::Save::ReflectionJsonSerializerWrapper;
        // The first two are written by the wrapper, the others by hand to reach particular
        // answers. In wrong-kind.json, 1e39 is above the largest float, about 3.4e38, and -1 is
        // below the range of port; bad-date.json names 30 February and the hour -1.
        return {
            {"full.json", ReflectionJsonSerializerWrapper::ToJson(FullDocument())},
            {"default.json", ReflectionJsonSerializerWrapper::ToJson(Reflect::Document{})},
            {"empty.json", "{}"},
            {"wrong-kind.json", R"({"count": "two", "ratio": 1e39, "port": -1})"},
            {"unknown-type.json", R"({"main": {"$type": "System.Diagnostics.Process"}})"},
            {"not-allowed.json", R"({"main": {"$type": "Fuzz.Star", "points": 3}})"},
            {"abstract.json", R"({"any": {"label": "no type"}})"},
            {"not-polymorphic.json", R"({"framed": {"$type": "Fuzz.Framed", "caption": "x"}})"},
            {"by-value-tagged.json", R"({"frame": {"$type": "Fuzz.Framed"}})"},
            {"unknown-member.json", R"({"garden": true, "frame": {"depth": 1}})"},
            {"bad-date.json", R"({"saved": {"year": 2021, "month": 2, "day": 30, "hour": -1}})"},
        };
    }
    if (target == "binary_formatter") {
        // A Vector3 stream put together by hand, which the serializer itself would not write: its
        // coordinates come as z, y, x and a fourth entry, "note", follows. It is the case for
        // which ReadStreamAs skips the comparison of bytes.
        BinaryFormatter::Writer extra;
        extra.Bytes = {'Z', 'B', 'S', 1};
        extra.Text(Zelk::Serialization::BinaryTypeName(typeid(Engine::Vector3)));
        // The number of named entries that follow: three coordinates and the note. It has to
        // change with them.
        extra.Fixed(std::uint32_t{4});
        for (const char* name : {"z", "y", "x"}) {
            extra.Text(name);
            extra.Byte(3);
            extra.Fixed(std::bit_cast<std::uint32_t>(1.5f));
        }
        extra.Text("note");
        extra.Byte(5);
        extra.Text("kept");
        // The C++ type of each value decides which reader accepts the seed, hence the explicit
        // types: a bare -300 would be written as an int. The numbers need their width: 4000000000
        // is above the int32 limit of 2147483647, and -300 does not fit a byte.
        return {
            {"bool.bin", Stream(true)},
            {"byte.bin", Stream(std::uint8_t{200})},
            {"int16.bin", Stream(std::int16_t{-300})},
            {"int32.bin", Stream(std::int32_t{-7})},
            {"uint32.bin", Stream(std::uint32_t{4000000000u})},
            {"int64.bin", Stream(std::int64_t{-7000000000})},
            {"uint64.bin", Stream(std::numeric_limits<std::uint64_t>::max())},
            {"single.bin", Stream(0.1f)},
            {"double.bin", Stream(-1.0 / 3.0)},
            {"string.bin", Stream(std::string("h\u00e9llo"))},
            {"list-bool.bin", Stream(std::vector<bool>{true, false})},
            {"list-int32.bin", Stream(std::vector<std::int32_t>{1, -2, 3})},
            {"list-string.bin", Stream(std::vector<std::string>{"a", "", "bc"})},
            {"list-list-byte.bin", Stream(std::vector<std::vector<std::uint8_t>>{{1, 2}, {}})},
            {"vector3.bin", Stream(Engine::Vector3{1.5f, -2.25f, 1e-30f})},
            {"list-vector3.bin", Stream(std::vector<Engine::Vector3>{{1, 2, 3}, {-0.0f, 0, 3.4e38f}})},
            {"vector3-reordered.bin", Text(extra.Bytes)},
        };
    }
    if (target == "light_json") {
        using Save::LightweightJsonSerializerWrapper;
        // The first argument of Light is the case in LightJsonText, and 13 reaches its default,
        // the record. Many of the numbers are limits, such as -128, 65535 and 2^64 - 1; blanks, a
        // plus sign and words for special numbers test the looser spellings.
        return {
            {"bool.txt", Light(0, " true ")},
            {"char.txt", Light(1, "x")},
            {"sbyte.txt", Light(2, "-128")},
            {"byte.txt", Light(3, "+200")},
            {"int16.txt", Light(4, "-32768")},
            {"uint16.txt", Light(5, "65535")},
            {"int32.txt", Light(6, " -42 ")},
            {"uint32.txt", Light(7, "4294967295")},
            {"int64.txt", Light(8, "-7000000000")},
            {"uint64.txt", Light(9, "18446744073709551615")},
            {"single.txt", Light(10, "0.1")},
            {"single-words.txt", Light(10, "-Infinity")},
            {"double.txt", Light(11, " 1e3 ")},
            {"double-nan.txt", Light(11, "NaN")},
            {"string.txt", Light(12, R"({"a":1})")},
            {"record.json", Light(13, LightweightJsonSerializerWrapper::ToJson(FullLightRecord()))},
            {"record-default.json", Light(13, LightweightJsonSerializerWrapper::ToJson(LightRecord{}))},
            {"record-wrong-kind.json", Light(13, R"({"volume": "loud", "levels": [1, "x"]})")},
            {"record-unknown.json", Light(13, R"({"colour2": 1})")},
            {"record-array.json", Light(13, "[]")},
        };
    }
    if (target == "legacy_date") {
        // 2021 has no 30 February, and 99999999999 does not fit an int. five.txt has five parts
        // and colons.txt seven, so for both LegacyDateText expects the fallback date.
        return {
            {"plain.txt", "2021:3:5:14:7:9"},
            {"first.txt", "1:1:1:0:0:0"},
            {"last.txt", IdleTimeManager::GetLegacyDateString(DateTime(9999, 12, 31, 23, 59, 59))},
            {"leap.txt", "2020:2:29:23:59:59"},
            {"blanks.txt", " 2021:+3:5:14:7:9"},
            {"no-date.txt", "2021:2:30:0:0:0"},
            {"month.txt", "2021:13:1:0:0:0"},
            {"letter.txt", "2021:a:1:0:0:0"},
            {"too-big.txt", "99999999999:1:1:0:0:0"},
            {"five.txt", "2021:3:5:14:7"},
            {"colons.txt", "::::::"},
        };
    }
    // A target without seeds here gets an empty list and no error, and so does a misspelt name.
    return {};
}

}  // namespace Fuzz
