/*
 * Reads and writes C++ objects as JSON from descriptions of their classes: fields, base, and how
 * to create and destroy an object. The Detail functions check a JSON value, settle which class it
 * stands for and hand over to ReadFields or WriteFields, which call each field's own reader or
 * writer and so recurse. Bad data does not stop the work: it is noted in the JsonContext with the
 * path of the member, while misuse by the program throws std::logic_error. The context also
 * carries the nesting depth and the list of types the current member may hold. Class names come
 * from one process-wide registry behind a mutex.
 */
#include "Zelk/Serialization/ReflectionJson.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

#include "engine/core/JsonReader.h"
#include "engine/core/ContentError.h"

namespace Zelk::Serialization {

namespace {

// Add fills the three maps together while holding Mutex. The class descriptions are held by plain
// pointer, so a registered one must stay alive as long as lookups can happen. The transparent
// comparison of ByName lets a string_view be looked up without building a string.
struct Registry {
    std::mutex Mutex;
    std::map<std::string, const JsonClassInfo*, std::less<>> ByName;
    std::unordered_map<std::type_index, std::string> NameByType;
    std::unordered_map<std::type_index, const JsonClassInfo*> ByType;
};

Registry& TheRegistry() {
    // Built on first use, so classes can be registered from static initialisers in other source
    // files whatever order those run in.
    static Registry registry;
    return registry;
}

std::string Quoted(std::string_view text) {
    // Counted in bytes: a text of 40 is shown whole, one of 41 as its first 40 and three dots.
    constexpr std::size_t Shown = 40;
    std::string quoted = "\"";
    quoted += text.substr(0, Shown);
    if (text.size() > Shown) {
        quoted += "...";
    }
    return quoted + "\"";
}

std::string AllowedList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

}  // namespace

std::string JoinJsonMessages(const std::vector<std::string>& errors, const std::vector<std::string>& warnings) {
    // Errors come before warnings, one per line with no line break at the end; two empty lists
    // give an empty text.
    std::string text;
    for (const std::string& error : errors) {
        text += (text.empty() ? "" : "\n") + ("error: " + error);
    }
    for (const std::string& warning : warnings) {
        text += (text.empty() ? "" : "\n") + ("warning: " + warning);
    }
    return text;
}

// ---- context ----

std::string JsonContext::Path() const {
    // The local string hides the member of the same name, hence this->path below. A segment stores
    // an array index plus one, because 0 marks a named member: the name items followed by an Index
    // of 3 reads $.items[2].
    std::string path = "$";
    for (const Segment& segment : this->path) {
        if (segment.Index == 0) {
            path += '.';
            path += segment.Name;
        } else {
            path += '[' + std::to_string(segment.Index - 1) + ']';
        }
    }
    return path;
}

void JsonContext::Error(const std::string& what) {
    // Past the limit messages are only counted, and their path is not even built, so input with a
    // great many mistakes cannot grow the list without end.
    if (Errors.size() < MaxMessages) {
        Errors.push_back(Path() + ": " + what);
    } else {
        ++errorsLeftOut;
    }
}

void JsonContext::Warning(const std::string& what) {
    if (Warnings.size() < MaxMessages) {
        Warnings.push_back(Path() + ": " + what);
    } else {
        ++warningsLeftOut;
    }
}

void JsonContext::Close() {
    // Call it after the last message. The summary lines go in beyond MaxMessages, and resetting
    // the counters keeps a second call from adding them again.
    if (errorsLeftOut > 0) {
        Errors.push_back("and " + std::to_string(errorsLeftOut) + " more errors");
        errorsLeftOut = 0;
    }
    if (warningsLeftOut > 0) {
        Warnings.push_back("and " + std::to_string(warningsLeftOut) + " more warnings");
        warningsLeftOut = 0;
    }
}

bool JsonContext::Enter() {
    // A refused Enter leaves the depth as it was, so Leave is due only after a true result. On
    // writing, this is what ends the recursion when objects own each other in a circle.
    if (depth >= Engine::JsonReader::MaxDepth) {
        Error("nested deeper than " + std::to_string(Engine::JsonReader::MaxDepth) + " levels (a cycle of shared objects?)");
        return false;
    }
    ++depth;
    return true;
}

// ---- writer ----

void JsonWriter::Key(std::string_view name) {
    String(name);
    Text += ':';
    // Set after String has run, so the flag describes the value to come and not the key itself.
    afterKey = true;
}

void JsonWriter::Int(std::int64_t value) {
    Separate();
    // The longest Int64, -9223372036854775808, takes 20 characters. to_chars writes no terminating
    // zero, so the end is taken from written.ptr.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    Text.append(buffer, written.ptr);
}

void JsonWriter::UInt(std::uint64_t value) {
    Separate();
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    Text.append(buffer, written.ptr);
}

namespace {
/// "5" and "-0" would read back as integers, and -0 without its sign.
void AppendAsFloatingPoint(std::string& text, const char* begin, const char* end) {
    text.append(begin, end);
    // An exponent is mark enough: 1e+30 stays as it is, while 5 becomes 5.0 and -0 becomes -0.0.
    if (std::find_if(begin, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        text += ".0";
    }
}
}  // namespace

void JsonWriter::Double(double value) {
    // The value must be finite, as to_chars would give inf or nan, which JSON does not know;
    // Detail::WriteDouble turns those away first. The shortest text of a double needs at most 24
    // characters.
    Separate();
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAsFloatingPoint(Text, buffer, written.ptr);
}

void JsonWriter::Float(float value) {
    Separate();
    // The shortest text that reads back as the same float. Readers take JSON numbers as doubles,
    // and the double of that text then rounds back to the same float for every float but
    // ±7.038531e-26 (found by trying all of them), which round to a neighbour: those two are
    // written with the digits of their exact double.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    char buffer[32];
    // The mask drops the sign bit, so one comparison catches both the positive and the negative
    // number.
    const auto written = (bits & 0x7FFFFFFFu) == 0x15AE43FDu
                             ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value))
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendAsFloatingPoint(Text, buffer, written.ptr);
}

void JsonWriter::String(std::string_view value) {
    Separate();
    static constexpr char Hex[] = "0123456789abcdef";
    Text += '"';
    // Plain characters are copied in runs, not one by one. For a"b the quote at index 1 first
    // flushes a, then adds its escape and sets plain to 2, and the last append copies b.
    std::size_t plain = 0;  // start of the run of characters that need no escape
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        // Bytes from 0x80 up count as plain, so UTF-8 text passes unchanged. Nothing here checks
        // that it is valid; Detail::WriteString does so beforehand.
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            continue;
        }
        Text.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (byte) {
            case '"':
                Text += "\\\"";
                break;
            case '\\':
                Text += "\\\\";
                break;
            case '\n':
                Text += "\\n";
                break;
            case '\r':
                Text += "\\r";
                break;
            case '\t':
                Text += "\\t";
                break;
            default:
                // Only bytes below 0x20 get here, so the first two of the four hex digits are
                // zero: 0x1F gives the digits 001f.
                Text += "\\u00";
                Text += Hex[byte >> 4];
                Text += Hex[byte & 0xF];
        }
    }
    // Copies what follows the last escape, or the whole text when nothing needed one.
    Text.append(value.data() + plain, value.size() - plain);
    Text += '"';
}

// ---- names and descriptions ----

std::string JsonTypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it has to be released with free and not
    // delete. If the name cannot be demangled, the raw one is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string DescribeJsonValue(const Json& value) {
    // Arrays and objects are named but not printed, and texts are cut by Quoted, which keeps
    // messages short however large the input is.
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::string:
            return "the text " + Quoted(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        default:
            return "a value of another kind";
    }
}

// ---- classes ----

bool JsonClassInfo::DerivesFrom(std::type_index other) const {
    // Starts at the base, so a class does not derive from itself; callers compare the types first.
    for (const JsonClassInfo* info = Base; info != nullptr; info = info->Base) {
        if (info->Type == other) {
            return true;
        }
    }
    return false;
}

void* JsonClassInfo::CastTo(void* object, std::type_index target) const {
    // Goes up one base at a time because each step may move the address, as with a second base
    // class, and a void pointer cannot be adjusted in one jump. If this class is itself the
    // target, the object comes back unchanged.
    const JsonClassInfo* info = this;
    while (info != nullptr && info->Type != target) {
        object = info->ToBase(object);
        info = info->Base;
    }
    if (info == nullptr) {
        throw std::logic_error("JsonClassInfo::CastTo: " + JsonTypeName(target) + " is not a base of " + TypeName);
    }
    return object;
}

std::string JsonClassInfo::DisplayName() const {
    Registry& registry = TheRegistry();
    // The mutex is not recursive, so this must not be called with the registry locked; the
    // messages in Add use TypeName instead.
    std::lock_guard lock(registry.Mutex);
    auto it = registry.NameByType.find(Type);
    return it == registry.NameByType.end() ? TypeName : it->second;
}

void JsonClassInfo::ReadFields(void* object, const Json& in, JsonContext& context) const {
    // When the depth limit refuses the object, its fields keep the values they had and no Leave is
    // due.
    if (!context.Enter()) {
        return;
    }
    // The loop follows the members of the JSON, not the fields, so a field the JSON does not
    // mention keeps its present value and is not reported.
    for (const auto& [name, value] : in.items()) {
        if (name == "$type") {
            continue;
        }
        auto it = FieldIndex.find(name);
        // Pushed before the outcome is known, so that the warning and whatever the field reports
        // both carry the member's name in their path.
        context.PushMember(name);
        if (it == FieldIndex.end()) {
            context.Warning("unknown member of " + DisplayName() + ", ignored");
        } else {
            Fields[it->second].Read(object, value, context);
        }
        context.Pop();
    }
    context.Leave();
}

void JsonClassInfo::WriteFields(const void* object, std::string_view typeTag, JsonWriter& out,
                                JsonContext& context) const {
    // The braces are written outside the depth check: an object nested too deep comes out empty,
    // with an error noted, and the text stays well formed.
    out.BeginObject();
    if (!typeTag.empty()) {
        out.Key("$type");
        out.String(typeTag);
    }
    if (context.Enter()) {
        for (const JsonFieldInfo& field : Fields) {
            context.PushMember(field.Name);
            // Once the key is out, a value has to follow. That is why the writers below put null
            // in place of a value they refuse.
            out.Key(field.Name);
            field.Write(object, out, context);
            context.Pop();
        }
        context.Leave();
    }
    out.EndObject();
}

// ---- registry ----

void JsonTypeRegistry::Add(const std::string& name, const JsonClassInfo& info) {
    if (name.empty() || !IsValidUtf8(name)) {
        throw std::logic_error("JsonTypeRegistry: a class needs a name of UTF-8 text (" + info.TypeName + ")");
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Mutex);
    auto byName = registry.ByName.find(name);
    auto byType = registry.NameByType.find(info.Type);
    // Registering the same description under the same name again does nothing. A name held by
    // another class, or a class that already has another name, is refused, and both tests come
    // before the first insertion, so a refused call changes no map.
    if (byName != registry.ByName.end() && byType != registry.NameByType.end() && byName->second == &info &&
        byType->second == name) {
        return;
    }
    if (byName != registry.ByName.end()) {
        throw std::logic_error("JsonTypeRegistry: the name '" + name + "' is taken by " + byName->second->TypeName);
    }
    if (byType != registry.NameByType.end()) {
        throw std::logic_error("JsonTypeRegistry: " + info.TypeName + " is registered already, as '" + byType->second +
                               "'");
    }
    registry.ByName.emplace(name, &info);
    registry.NameByType.emplace(info.Type, name);
    registry.ByType.emplace(info.Type, &info);
}

std::optional<JsonTypeRegistry::Entry> JsonTypeRegistry::FindByName(std::string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Mutex);
    auto it = registry.ByName.find(name);
    if (it == registry.ByName.end()) {
        return std::nullopt;
    }
    // Still valid after the lock is released: entries are never removed, and map nodes do not move
    // when others are added.
    return Entry{it->first, it->second};
}

std::optional<JsonTypeRegistry::Entry> JsonTypeRegistry::FindByType(std::type_index type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.Mutex);
    auto it = registry.ByType.find(type);
    if (it == registry.ByType.end()) {
        return std::nullopt;
    }
    // Add stores the name before it fills ByType, so a type found there has its name here.
    return Entry{registry.NameByType.at(type), it->second};
}

// ---- serializer ----

JsonResult<Json> JsonSerializer::Parse(std::string_view text) {
    JsonResult<Json> result;
    // Only a ContentError becomes a message in the result; other exceptions pass through to the
    // caller.
    try {
        result.Value = Engine::JsonReader::Parse(text, "the JSON text");
    } catch (const Engine::ContentError& error) {
        result.Errors.push_back(error.what());
    }
    return result;
}


// ---- the kinds ----

namespace Detail {

bool ExpectKind(bool ok, const char* expected, const Json& in, JsonContext& context) {
    if (!ok) {
        context.Error(std::string("expected ") + expected + ", found " + DescribeJsonValue(in));
    }
    return ok;
}

void* ReadOwnedObject(const JsonClassInfo& expected, bool polymorphic, const Json& in, JsonContext& context) {
    // Gives a pointer the caller must own, or null once an error has been noted. A JSON null is
    // not an object and is refused here too.
    if (!ExpectKind(in.is_object(), "an object", in, context)) {
        return nullptr;
    }
    const JsonClassInfo* made = &expected;
    auto tag = in.find("$type");
    if (tag != in.end()) {
        if (!tag->is_string()) {
            context.Error("\"$type\" must be a text naming a class, found " + DescribeJsonValue(*tag));
            return nullptr;
        }
        const std::string& name = tag->get_ref<const std::string&>();
        std::optional<JsonTypeRegistry::Entry> entry = JsonTypeRegistry::FindByName(name);
        if (!entry) {
            context.Error("unknown type " + Quoted(name) + " (no class is registered under that name)");
            return nullptr;
        }
        // Kept apart because DerivesFrom is false for the class itself, and because the exact
        // class needs no virtual destructor.
        const bool same = entry->Info->Type == expected.Type;
        if (!same && !entry->Info->DerivesFrom(expected.Type)) {
            context.Error("the type " + Quoted(name) + " is not a " + expected.DisplayName());
            return nullptr;
        }
        // The owner will delete the object through the expected class, and without a virtual
        // destructor that is undefined behaviour for a derived one.
        if (!same && !polymorphic) {
            context.Error("the type " + Quoted(name) + " cannot be held as a " + expected.DisplayName() +
                          ", which has no virtual destructor");
            return nullptr;
        }
        // No list means no restriction. It is compared with the registered name in the tag; an
        // untagged object is made as the expected class.
        const std::vector<std::string>* allowed = context.AllowedTypes();
        if (allowed != nullptr && std::find(allowed->begin(), allowed->end(), name) == allowed->end()) {
            context.Error("the type " + Quoted(name) + " is not one this member may hold (" + AllowedList(*allowed) +
                          ")");
            return nullptr;
        }
        made = entry->Info;
    }
    if (!made->Create) {
        context.Error("cannot make a " + made->DisplayName() +
                      (tag == in.end() ? " (abstract or without default constructor): give a \"$type\" naming a "
                                         "registered class derived from it"
                                       : " (abstract or without default constructor)"));
        return nullptr;
    }
    // Owned here until it is handed over, should reading its members throw.
    std::unique_ptr<void, const std::function<void(void*)>&> object(made->Create(), made->Destroy);
    // The member's own types list does not reach into the object's members.
    const std::vector<std::string>* outer = context.AllowedTypes();
    context.SetAllowedTypes(nullptr);
    made->ReadFields(object.get(), in, context);
    // Put back so that the next element of the same member is still held to the list.
    context.SetAllowedTypes(outer);
    // The reader filled an object of the made class, but the caller expects the address of its
    // expected part, which can differ. The cast finds its target, since the tag was checked to
    // name the expected class or one derived from it.
    return made->CastTo(object.release(), expected.Type);
}

void WriteOwnedObject(const JsonClassInfo& declared, const void* object, const void* mostDerived,
                      std::type_index dynamicType, JsonWriter& out, JsonContext& context) {
    const std::vector<std::string>* allowed = context.AllowedTypes();
    context.SetAllowedTypes(nullptr);
    // The declared class is written without a tag, and ReadOwnedObject makes that same class when
    // it finds none.
    if (dynamicType == declared.Type) {
        declared.WriteFields(object, {}, out, context);
    } else if (std::optional<JsonTypeRegistry::Entry> entry = JsonTypeRegistry::FindByType(dynamicType)) {
        if (allowed != nullptr && std::find(allowed->begin(), allowed->end(), entry->Name) == allowed->end()) {
            context.Error("the object is a " + entry->Name + ", not one this member may hold (" +
                          AllowedList(*allowed) + ")");
            out.Null();
        } else {
            // Uses mostDerived, not object: the fields of the derived class are reached from the
            // start of the whole object, and the declared part may lie further in.
            entry->Info->WriteFields(mostDerived, entry->Name, out, context);
        }
    } else {
        context.Error("the object is a " + JsonTypeName(dynamicType) + " of no registered class");
        out.Null();
    }
    context.SetAllowedTypes(allowed);
}

void ReadRecord(const JsonClassInfo& info, void* object, const Json& in, JsonContext& context) {
    if (!ExpectKind(in.is_object(), "an object", in, context)) {
        return;
    }
    // The object exists already and is held by value, so a tag cannot choose a class here. It is
    // accepted only if it names this very class; a tag that is not a text leaves the entry empty
    // and gets the same error.
    auto tag = in.find("$type");
    if (tag != in.end()) {
        std::optional<JsonTypeRegistry::Entry> entry =
            tag->is_string() ? JsonTypeRegistry::FindByName(tag->get_ref<const std::string&>()) : std::nullopt;
        if (!entry || entry->Info->Type != info.Type) {
            context.Error("the value is tagged " + DescribeJsonValue(*tag) + " but is read as a " + info.DisplayName() +
                          " by value; ask for a pointer to read another class");
            return;
        }
    }
    const std::vector<std::string>* outer = context.AllowedTypes();
    context.SetAllowedTypes(nullptr);
    info.ReadFields(object, in, context);
    context.SetAllowedTypes(outer);
}

void WriteRecord(const JsonClassInfo& info, const void* object, JsonWriter& out, JsonContext& context) {
    const std::vector<std::string>* outer = context.AllowedTypes();
    context.SetAllowedTypes(nullptr);
    // The empty tag leaves out "$type", as the class of a value is known from its declaration.
    info.WriteFields(object, {}, out, context);
    context.SetAllowedTypes(outer);
}

void WriteFloat(float value, JsonWriter& out, JsonContext& context) {
    if (!std::isfinite(value)) {
        context.Error("the number is not finite, which JSON cannot hold");
        out.Null();
        return;
    }
    out.Float(value);
}

void WriteDouble(double value, JsonWriter& out, JsonContext& context) {
    if (!std::isfinite(value)) {
        context.Error("the number is not finite, which JSON cannot hold");
        out.Null();
        return;
    }
    out.Double(value);
}

void ReadDouble(double& out, const Json& in, JsonContext& context) {
    // Integers count as numbers too, so 5 is read as 5.0. On any other kind the old value stays.
    if (ExpectKind(in.is_number(), "a number", in, context)) {
        out = in.get<double>();
    }
}

void ReadFloat(float& out, const Json& in, JsonContext& context) {
    if (!ExpectKind(in.is_number(), "a number", in, context)) {
        return;
    }
    const double value = in.get<double>();
    // Halfway between the largest float and the next power of two: anything below rounds to a float
    // (the largest float's own shortest text, 3.4028235e+38, lies just above it).
    constexpr double Limit = (2.0 - 0x1p-24) * 0x1p127;
    const double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Limit is about 3.40282357e+38, so 3.5e+38 is refused with either sign and the old value
    // stays.
    if (!std::isfinite(value) || std::fabs(value) >= Limit) {
        context.Error("the number " + in.dump() + " does not fit a Single");
        return;
    }
    // A number between the largest float and Limit lies outside the range of float, where the cast
    // is undefined, so it becomes the largest float with its sign kept.
    out = std::fabs(value) > largest ? static_cast<float>(std::copysign(largest, value)) : static_cast<float>(value);
}

void ReadBool(bool& out, const Json& in, JsonContext& context) {
    // The numbers 0 and 1 are not taken for false and true.
    if (ExpectKind(in.is_boolean(), "true or false", in, context)) {
        out = in.get<bool>();
    }
}

void ReadString(std::string& out, const Json& in, JsonContext& context) {
    if (ExpectKind(in.is_string(), "a text", in, context)) {
        out = in.get_ref<const std::string&>();
    }
}

void WriteString(const std::string& value, JsonWriter& out, JsonContext& context) {
    // Checked here because JsonWriter::String copies bytes above 0x7F as they are, and a broken
    // sequence would spoil the whole text.
    if (!IsValidUtf8(value)) {
        context.Error("the text is not valid UTF-8");
        out.Null();
        return;
    }
    out.String(value);
}

bool ReadSigned(std::int64_t& out, std::int64_t min, std::int64_t max, const char* typeName, const Json& in,
                JsonContext& context) {
    // True for both the signed and the unsigned integers of the JSON library, but not for 5.0,
    // which is a floating-point number.
    if (!ExpectKind(in.is_number_integer(), "an integer", in, context)) {
        return false;
    }
    if (in.is_number_unsigned()) {
        const auto value = in.get<std::uint64_t>();
        // Compared as unsigned, before any cast: 18446744073709551615 cast to Int64 would be -1
        // and slip through the range test below.
        if (value > static_cast<std::uint64_t>(max)) {
            context.Error("the number " + in.dump() + " does not fit an " + typeName);
            return false;
        }
        out = static_cast<std::int64_t>(value);
        return true;
    }
    const auto value = in.get<std::int64_t>();
    if (value < min || value > max) {
        context.Error("the number " + in.dump() + " does not fit an " + typeName);
        return false;
    }
    out = value;
    return true;
}

bool ReadUnsigned(std::uint64_t& out, std::uint64_t max, const char* typeName, const Json& in, JsonContext& context) {
    if (!ExpectKind(in.is_number_integer(), "an integer", in, context)) {
        return false;
    }
    // Has to come before the value is fetched as unsigned, where -1 would turn into
    // 18446744073709551615 and fit a UInt64.
    if (!in.is_number_unsigned() && in.get<std::int64_t>() < 0) {
        context.Error("the number " + in.dump() + " does not fit a " + typeName);
        return false;
    }
    const auto value = in.get<std::uint64_t>();
    if (value > max) {
        context.Error("the number " + in.dump() + " does not fit a " + typeName);
        return false;
    }
    out = value;
    return true;
}

void ReadFloatMembers(float* const* out, const char* const* names, std::size_t count, const Json& in,
                      JsonContext& context) {
    if (!ExpectKind(in.is_object(), "an object", in, context)) {
        return;
    }
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string& name = it.key();
        const Json& value = it.value();
        // names and out run in parallel, count entries each, so the place of the match picks the
        // target: with names x, y, z the member y gives index 1 and fills out[1]. A name that does
        // not occur in the JSON leaves its float untouched.
        const char* const* match = std::find_if(names, names + count, [&](const char* n) { return name == n; });
        context.PushMember(name);
        if (match == names + count) {
            context.Warning("unknown member, ignored");
        } else {
            ReadFloat(*out[match - names], value, context);
        }
        context.Pop();
    }
}

void WriteFloatMembers(const float* values, const char* const* names, std::size_t count, JsonWriter& out,
                       JsonContext& context) {
    out.BeginObject();
    for (std::size_t i = 0; i < count; ++i) {
        // The path segment lets WriteFloat name the very member that is not finite; its null is
        // written and the remaining members still follow.
        context.PushMember(names[i]);
        out.Key(names[i]);
        WriteFloat(values[i], out, context);
        context.Pop();
    }
    out.EndObject();
}

}  // namespace Detail

}  // namespace Zelk::Serialization
