/*
 * Moves field values between JSON and C++ objects, copies them from object to object, and keeps
 * the store of asset classes. The simple kinds check type and range before they assign. Larger
 * kinds build on them: vectors and colours read their numbers as floats, and records hand each key
 * to the matching field of their ClassInfo. Event listeners also need the context, to turn
 * references into components when reading and to map them to the new tree when copying. The
 * readers use a value straight after the check that may call Fail, so they count on Fail not
 * returning.
 */
#include "engine/content/Registry.h"

#include "engine/core/JsonReader.h"
#include "engine/content/Limits.h"
#include "engine/core/Excerpt.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/SceneEvent.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Engine {

// __cxa_demangle allocates its result with malloc, hence the unique_ptr that releases it with
// free. When demangling fails the raw type name is returned, so the result is still usable as
// text.
std::string DemangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

namespace {

// A static inside a function is built on first use, so classes can be registered while other
// static objects are still being set up, whatever order the source files start in.
ClassStore<AssetClass>& Assets() {
    static ClassStore<AssetClass> store;
    return store;
}

}  // namespace

// Ownership of the class record passes to the shared store; the lookups below read from that same
// store.
AssetClass& AssetRegistry::Add(std::unique_ptr<AssetClass> info) { return Assets().Add(std::move(info)); }
const AssetClass* AssetRegistry::Find(const std::string& name) { return Assets().Find(name); }
AssetClass* AssetRegistry::FindByType(std::type_index type) { return Assets().FindByType(type); }
std::vector<const AssetClass*> AssetRegistry::All() { return Assets().All(); }

// ---- basic kinds ----

void FieldTraits<std::int32_t>::Read(std::int32_t& out, const Json& in, ReadContext& context) {
    if (in.is_number_integer()) {
        const auto value = in.get<std::int64_t>();
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            context.Fail("the integer " + JsonReader::Brief(in) + " is out of the 32-bit range");
        }
        out = static_cast<std::int32_t>(value);
        return;
    }
    if (in.is_number_unsigned()) {
        context.Fail("the integer " + JsonReader::Brief(in) + " is out of the 32-bit range");
    }
    context.Fail("expected an integer, found " + JsonReader::Brief(in));
}

void FieldTraits<float>::Read(float& out, const Json& in, ReadContext& context) {
    if (!in.is_number()) {
        context.Fail("expected a number, found " + JsonReader::Brief(in));
    }
    const double value = in.get<double>();
    // The limit is the largest float, about 3.4e38. A value such as 1e39 is a valid double but
    // would turn into infinity in the cast below.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        context.Fail("the number " + JsonReader::Brief(in) + " does not fit a float");
    }
    out = static_cast<float>(value);
}

Json FieldTraits<float>::Write(float value, WriteContext&) {
    // Whole values are written as JSON integers, so 7.0f becomes 7 and not 7.0. The bound of 1e9
    // keeps the cast well inside the 64-bit range; larger values take the decimal route below.
    if (value == std::floor(value) && std::fabs(value) < 1e9f) {
        return static_cast<std::int64_t>(value);
    }
    // The shortest decimal form of the float, read back as a double, prints the same digits.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // 0.1f gives the text "0.1" and so the double 0.1, where widening the float directly would
    // write 0.10000000149011612. to_chars adds no terminating zero, so the string is made from the
    // start and end pointers.
    return std::stod(std::string(buffer, result.ptr));
}

void FieldTraits<bool>::Read(bool& out, const Json& in, ReadContext& context) {
    if (!in.is_boolean()) {
        context.Fail("expected true or false, found " + JsonReader::Brief(in));
    }
    out = in.get<bool>();
}

void FieldTraits<std::string>::Read(std::string& out, const Json& in, ReadContext& context) {
    if (!in.is_string()) {
        context.Fail("expected a text, found " + JsonReader::Brief(in));
    }
    // Taken by reference so that an overlong text is refused before it is copied. The limit counts
    // bytes, not characters, so accented letters in UTF-8 use up more than one.
    const auto& text = in.get_ref<const std::string&>();
    if (text.size() > Limits::MaxTextBytes) {
        context.Fail("the text is " + std::to_string(text.size()) + " bytes long, more than the " +
                     std::to_string(Limits::MaxTextBytes) + " a text may have: \"" + Excerpt(text) + "\"");
    }
    out = text;
}

namespace {
// The count must match exactly; missing numbers are not filled in. Numbers are stored as they are
// read, so a fault in the third leaves the first two already written. Callers therefore pass a
// local array and assign the real field only afterwards.
void ReadFloats(float* out, std::size_t count, const Json& in, ReadContext& context, const char* what) {
    if (!in.is_array() || in.size() != count) {
        context.Fail(std::string("expected ") + what + " of " + std::to_string(count) + " numbers, found " + JsonReader::Brief(in));
    }
    for (std::size_t i = 0; i < count; ++i) {
        FieldTraits<float>::Read(out[i], in[i], context);
    }
}
Json WriteFloats(const float* values, std::size_t count, WriteContext& context) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        array.push_back(FieldTraits<float>::Write(values[i], context));
    }
    return array;
}
}  // namespace

void FieldTraits<Vector3>::Read(Vector3& out, const Json& in, ReadContext& context) {
    float values[3];
    ReadFloats(values, 3, in, context, "a vector");
    out = {values[0], values[1], values[2]};
}
Json FieldTraits<Vector3>::Write(Vector3 value, WriteContext& context) {
    const float values[3] = {value.X, value.Y, value.Z};
    return WriteFloats(values, 3, context);
}
void FieldTraits<Vector2>::Read(Vector2& out, const Json& in, ReadContext& context) {
    float values[2];
    ReadFloats(values, 2, in, context, "a vector");
    out = {values[0], values[1]};
}
Json FieldTraits<Vector2>::Write(Vector2 value, WriteContext& context) {
    const float values[2] = {value.X, value.Y};
    return WriteFloats(values, 2, context);
}
void FieldTraits<Color>::Read(Color& out, const Json& in, ReadContext& context) {
    float values[4];
    ReadFloats(values, 4, in, context, "a colour");
    // The order is red, green, blue, alpha, and all four are required. Values are not limited to 0
    // to 1.
    out = {values[0], values[1], values[2], values[3]};
}
Json FieldTraits<Color>::Write(Color value, WriteContext& context) {
    const float values[4] = {value.R, value.G, value.B, value.A};
    return WriteFloats(values, 4, context);
}

// ---- records ----

void ReadRecordFields(const ClassInfo& info, void* object, const Json& in, ReadContext& context) {
    if (!in.is_object()) {
        context.Fail("expected a record of " + info.Name + " fields, found " + JsonReader::Brief(in));
    }
    // Goes by the keys present in the JSON, so a field left out keeps the value the object already
    // had. Fields are written straight into the object, so a fault midway leaves the earlier ones
    // changed.
    for (auto it = in.begin(); it != in.end(); ++it) {
        const FieldInfo* field = info.FindField(it.key());
        if (!field) {
            context.Fail("unknown field '" + Excerpt(it.key(), 40) + "' of " + info.Name);
        }
        field->Read(object, it.value(), context);
    }
}

Json WriteRecordFields(const ClassInfo& info, const void* object, WriteContext& context) {
    Json record = Json::object();
    // Writes all the fields, including those still at their defaults, in contrast to reading,
    // where keys may be left out.
    for (const auto& field : info.Fields) {
        record[field.Name] = field.Write(object, context);
    }
    return record;
}

void CopyRecordFields(const ClassInfo& info, void* target, const void* source, CopyContext& context) {
    // Both pointers are untyped, so target and source must be objects of the class that `info`
    // describes; nothing here can check it.
    for (const auto& field : info.Fields) {
        field.Copy(target, source, context);
    }
}

// ---- scene events ----

void ReadSceneEventBindings(std::vector<SceneEventBinding>& out, std::type_index argumentType, const Json& in,
                            ReadContext& context) {
    if (!in.is_array()) {
        context.Fail("expected a list of listeners, found " + JsonReader::Brief(in));
    }
    // Listeners are gathered here and moved to `out` only at the end, so a fault in a later entry
    // leaves the old list whole. An empty JSON list is valid and clears it.
    std::vector<SceneEventBinding> bindings;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Json& entry = in[i];
        // Marks the place in the list, such as "[2]", while the entry is read. The matching
        // PopField at the end of the loop is needed, or the next entry would be nested under this
        // one.
        context.PushField("[" + std::to_string(i) + "]");
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("operation") ||
            !entry["operation"].is_string()) {
            context.Fail("a listener needs a \"target\" component and an \"operation\" name, found " + JsonReader::Brief(entry));
        }
        SceneEventBinding binding;
        binding.Operation = entry["operation"].get<std::string>();
        // Asks for the base class, so a component of any class is accepted as a target; whether it
        // fits is decided by its operations below.
        Component* target = context.ResolveComponent(entry["target"], typeid(Component));
        if (!target) {
            context.Fail("the listener has no target component");
        }
        const ComponentClass* targetClass = target->Class();
        // A component without a class record is treated as having no operations, so it ends in the
        // same error as an unknown name.
        const OperationInfo* operation = targetClass ? targetClass->FindOperation(binding.Operation) : nullptr;
        if (!operation) {
            context.Fail("the " + target->ClassName() + " has no operation '" + binding.Operation + "' to bind");
        }
        // An operation without an argument can be bound to any event. Otherwise the types must be
        // identical: an event carrying an int accepts an operation taking an int but not one
        // taking a float, as no conversion is tried.
        if (operation->ArgumentType != std::type_index(typeid(void)) && operation->ArgumentType != argumentType) {
            context.Fail("the operation " + target->ClassName() + "." + binding.Operation +
                         " takes another argument than this event carries");
        }
        binding.Target.Reset(target);
        binding.Resolved = operation;
        bindings.push_back(std::move(binding));
        context.PopField();
    }
    out = std::move(bindings);
}

Json WriteSceneEventBindings(const std::vector<SceneEventBinding>& bindings, WriteContext& context) {
    Json array = Json::array();
    for (const auto& binding : bindings) {
        // Only the target and the operation's name are saved; the resolved operation is a pointer
        // that means nothing in a file, and reading looks it up again by name.
        array.push_back(Json{{"target", context.ComponentRef(binding.Target.Get())}, {"operation", binding.Operation}});
    }
    return array;
}

void CopySceneEventBindings(std::vector<SceneEventBinding>& out, const std::vector<SceneEventBinding>& in,
                            CopyContext& context) {
    // This case must come before the clear() below, which would otherwise empty the source along
    // with the target and lose the listeners.
    if (&out == &in) {
        // Onto itself: a renewed tree taking its references again.
        for (auto& binding : out) {
            binding.Target.FollowRenewal();
        }
        return;
    }
    out.clear();
    for (const auto& binding : in) {
        // The copy starts with the operation name and the resolved operation of the source. These
        // stay valid because a mapped target is the counterpart of the original component, so only
        // the target needs changing.
        SceneEventBinding copy = binding;
        if (Component* target = binding.Target.Get()) {
            // A listener on a component inside the copied tree must call the copy's own
            // counterpart, or pressing a copied button would act on the original. When Get finds
            // no component, the target stays as copied and the listener keeps its place in the
            // list.
            copy.Target.Reset(context.Map(target));
        }
        out.push_back(std::move(copy));
    }
}

}  // namespace Engine
