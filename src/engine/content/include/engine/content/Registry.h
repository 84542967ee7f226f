#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/SceneObject.h"

namespace Engine {

// ---- contexts, implemented by the scene-file module ----

/// Reading field values from a file: resolves references and reports errors with their place.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    /// Throws ContentError naming the file, the object, the field and `what`.
    [[noreturn]] virtual void Fail(const std::string& what) const = 0;
    /// {"object": id} within the same file, or {"template": path} (the template's root).
    virtual SceneObject* ResolveObject(const Json& value) = 0;
    /// {"component": id}, {"object": id} or {"template": path}: the first component of `type` there.
    /// `matches` tells whether a component is of that class or derives from it (null: any class).
    virtual Component* ResolveComponent(const Json& value, const std::type_info& type,
                                        bool (*matches)(const Component&) = nullptr) = 0;
    /// {"asset": path}: loads (or finds cached) the asset at the path, checked against `type`.
    virtual std::shared_ptr<Asset> ResolveAsset(const Json& value, const std::type_info& type) = 0;
    /// Nested places ("tiles[3]", "levels[0].sprite") for error messages.
    virtual void PushField(const std::string& name) = 0;
    virtual void PopField() = 0;
};

/// Writing field values: turns references into ids of the file being written.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual Json ObjectRef(const SceneObject* object) = 0;
    virtual Json ComponentRef(const Component* component) = 0;
    virtual Json AssetRef(const Asset* asset) = 0;
};

// ---- field traits: one specialisation per kind of value ----

template <class T, class Enable = void>
struct FieldTraits;

struct AssetClass : ClassInfo {
    std::type_index Type = typeid(void);
    std::function<std::shared_ptr<Asset>()> Factory;
    std::function<void*(Asset*)> ToObject;
    /// Set for asset kinds that load from their own file (sprites, clips) instead of JSON fields.
    std::function<std::shared_ptr<Asset>(const std::string& file)> LoadFile;
    /// Puts a new reading of an asset's file into the object everyone holds (live editing); unset
    /// for kinds that cannot be copied.
    std::function<void(Asset& to, const Asset& from)> Assign;
};

/// The readable name of a C++ type ("MergeItemVariantData", "Engine::Color").
std::string DemangledName(const std::type_info& type);

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info, std::vector<OperationInfo>* operations = nullptr)
        : info(info), operations(operations) {}

    /// A scene-set field; C is T or a base of T (so a base class can describe its own fields).
    template <class M, class C>
    ClassBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the class or a base");
        FieldInfo field;
        field.Name = std::move(name);
        field.Kind = FieldTraits<M>::Kind();
        field.Read = [member, fieldName = field.Name](void* object, const Json& value, ReadContext& context) {
            context.PushField(fieldName);
            FieldTraits<M>::Read(static_cast<T*>(object)->*member, value, context);
            context.PopField();
        };
        field.Write = [member](const void* object, WriteContext& context) {
            return FieldTraits<M>::Write(static_cast<const T*>(object)->*member, context);
        };
        field.Copy = [member](void* target, const void* source, CopyContext& context) {
            FieldTraits<M>::Copy(static_cast<T*>(target)->*member, static_cast<const T*>(source)->*member, context);
        };
        if constexpr (IsReference<M>::value) {
            requirable.push_back(
                Requirable{field.Name, [member](const KindTest* kind) { return MakeRequirement<M>(member, kind); }});
        }
        info.Fields.push_back(std::move(field));
        return *this;
    }

    /// The field declared last is a reference the component cannot work without: it is checked
    /// before the component is created, and a component whose reference is not set (or names
    /// something gone) is not created; the scene or template instance fails to load with a
    /// ContentError naming the object, the component and the field (engine/core/Wiring.h).
    /// Only references (to scene objects, components and assets) can be required.
    ClassBuilder& Required() { return Require(LastFieldName(), nullptr); }
    /// The same for a component reference that must also name a component of class or interface K
    /// (for a field typed as any component).
    template <class K>
    ClassBuilder& RequiredAs() {
        std::string name = DemangledName(typeid(K));
        name.erase(0, name.rfind("::") == std::string::npos ? 0 : name.rfind("::") + 2);
        const KindTest kind{std::move(name),
                            [](const Component& component) { return dynamic_cast<const K*>(&component) != nullptr; }};
        return Require(LastFieldName(), &kind);
    }
    /// Requires a reference declared before by name: one that a base class describes.
    ClassBuilder& Require(const std::string& fieldName) { return Require(fieldName, nullptr); }

    /// An operation that scene events may bind: void (T::*)() or void (T::*)(A).
    template <class C>
    ClassBuilder& Operation(std::string name, void (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>);
        OperationInfo operation;
        operation.Name = std::move(name);
        operation.Invoke = [method](Component& target, const void*) { (dynamic_cast<T&>(target).*method)(); };
        AddOperation(std::move(operation));
        return *this;
    }
    template <class C, class A>
    ClassBuilder& Operation(std::string name, void (C::*method)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        OperationInfo operation;
        operation.Name = std::move(name);
        operation.ArgumentType = typeid(Arg);
        operation.Invoke = [method](Component& target, const void* argument) {
            (dynamic_cast<T&>(target).*method)(*static_cast<const Arg*>(argument));
        };
        AddOperation(std::move(operation));
        return *this;
    }

private:
    /// A class or interface a required component reference must name.
    struct KindTest {
        std::string Name;
        bool (*Accepts)(const Component& component);
    };
    using Requirement = std::function<std::string(const void* object)>;
    /// A reference field of this builder, and how to make its requirement.
    struct Requirable {
        std::string Name;
        std::function<Requirement(const KindTest* kind)> Make;
    };
    template <class M>
    struct IsReference : std::false_type {};
    template <class U>
    struct IsReference<Ref<U>> : std::true_type {};
    template <class U>
    struct IsReference<std::shared_ptr<U>> : std::bool_constant<std::is_base_of_v<Asset, U>> {};

    template <class M, class C>
    static Requirement MakeRequirement(M C::*member, const KindTest* kind) {
        std::optional<KindTest> wanted;
        if (kind) {
            if constexpr (!std::is_base_of_v<Component, typename RefTarget<M>::type>) {
                throw std::logic_error("ClassBuilder: only a component reference can be required to name a " +
                                       kind->Name);
            }
            wanted = *kind;
        }
        return [member, wanted](const void* object) -> std::string {
            const M& value = static_cast<const T*>(object)->*member;
            if constexpr (std::is_base_of_v<Asset, typename RefTarget<M>::type>) {
                return value ? std::string() : std::string("not set");
            } else {
                const auto* target = value.Get();
                if (!target) {
                    if (!value.Expired()) {
                        return "not set";
                    }
                    return std::is_base_of_v<SceneObject, typename RefTarget<M>::type>
                               ? "names an object that no longer exists"
                               : "names a component that no longer exists";
                }
                if constexpr (std::is_base_of_v<Component, typename RefTarget<M>::type>) {
                    if (wanted && !wanted->Accepts(*target)) {
                        return "names " + WithArticle(target->ClassName()) + ", which is not " +
                               WithArticle(wanted->Name);
                    }
                }
                return {};
            }
        };
    }
    static std::string WithArticle(const std::string& name) {
        const bool vowel = !name.empty() && std::string_view("AEIOUaeiou").find(name.front()) != std::string_view::npos;
        return (vowel ? "an " : "a ") + name;
    }
    template <class M>
    struct RefTarget;
    template <class U>
    struct RefTarget<Ref<U>> {
        using type = U;
    };
    template <class U>
    struct RefTarget<std::shared_ptr<U>> {
        using type = U;
    };

    const std::string& LastFieldName() const {
        if (info.Fields.empty()) {
            throw std::logic_error("ClassBuilder<" + info.Name + ">: Required() follows no field");
        }
        return info.Fields.back().Name;
    }
    ClassBuilder& Require(const std::string& fieldName, const KindTest* kind) {
        const Requirable* requirable = nullptr;
        for (const Requirable& candidate : this->requirable) {
            if (candidate.Name == fieldName) {
                requirable = &candidate;
            }
        }
        FieldInfo* field = nullptr;
        for (FieldInfo& candidate : info.Fields) {
            if (candidate.Name == fieldName) {
                field = &candidate;
            }
        }
        if (!requirable || !field) {
            throw std::logic_error(
                "ClassBuilder<" + info.Name + ">: '" + fieldName +
                (field ? "' is not a reference; only references can be required" : "' is no field described so far"));
        }
        field->Requirement = requirable->Make(kind);
        return *this;
    }

    void AddOperation(OperationInfo operation) {
        if (operations) {
            operations->push_back(std::move(operation));
        }
    }
    ClassInfo& info;
    std::vector<OperationInfo>* operations;
    std::vector<Requirable> requirable;
};

template <class T>
concept Describable = requires(ClassBuilder<T>& builder) { T::Describe(builder); };

template <class T>
ComponentClass& ComponentRegistry::Register(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (ComponentClass* existing = FindByType(typeid(T))) {
        return *existing;
    }
    auto info = std::make_unique<ComponentClass>();
    info->Name = name;
    info->Type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->Factory = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    info->ToObject = [](Component* component) -> void* { return static_cast<T*>(component); };
    if constexpr (Describable<T>) {
        ClassBuilder<T> builder(*info, &info->Operations);
        T::Describe(builder);
    }
    return Add(std::move(info));
}

/// The asset classes that resources can hold.
class AssetRegistry {
public:
    template <class T>
    static AssetClass& Register(const std::string& name) {
        static_assert(std::is_base_of_v<Asset, T>);
        if (AssetClass* existing = FindByType(typeid(T))) {
            return *existing;
        }
        auto info = std::make_unique<AssetClass>();
        info->Name = name;
        info->Type = typeid(T);
        if constexpr (std::is_default_constructible_v<T>) {
            info->Factory = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
        }
        info->ToObject = [](Asset* asset) -> void* { return static_cast<T*>(asset); };
        if constexpr (std::is_copy_assignable_v<T>) {
            info->Assign = [](Asset& to, const Asset& from) { static_cast<T&>(to) = static_cast<const T&>(from); };
        }
        if constexpr (Describable<T>) {
            ClassBuilder<T> builder(*info);
            T::Describe(builder);
        }
        return Add(std::move(info));
    }

    static const AssetClass* Find(const std::string& name);
    static AssetClass* FindByType(std::type_index type);
    static std::vector<const AssetClass*> All();

private:
    static AssetClass& Add(std::unique_ptr<AssetClass> info);
};

/// The description of a plain record type (fields only), built once.
template <class R>
const ClassInfo& RecordClass() {
    static const ClassInfo info = [] {
        ClassInfo built;
        // Messages name the record's class ("unknown field 'x' of MergeItemVariantData").
        built.Name = DemangledName(typeid(R));
        ClassBuilder<R> builder(built);
        R::Describe(builder);
        return built;
    }();
    return info;
}

// ---- the kinds ----

template <>
struct FieldTraits<std::int32_t> {
    static FieldKind Kind() { return FieldKind::Integer; }
    static void Read(std::int32_t& out, const Json& in, ReadContext& context);
    static Json Write(std::int32_t value, WriteContext&) { return value; }
    static void Copy(std::int32_t& out, std::int32_t in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<float> {
    static FieldKind Kind() { return FieldKind::Float; }
    static void Read(float& out, const Json& in, ReadContext& context);
    /// Written as the shortest text that reads back as the same float.
    static Json Write(float value, WriteContext&);
    static void Copy(float& out, float in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<bool> {
    static FieldKind Kind() { return FieldKind::Boolean; }
    static void Read(bool& out, const Json& in, ReadContext& context);
    static Json Write(bool value, WriteContext&) { return value; }
    static void Copy(bool& out, bool in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<std::string> {
    static FieldKind Kind() { return FieldKind::Text; }
    static void Read(std::string& out, const Json& in, ReadContext& context);
    static Json Write(const std::string& value, WriteContext&) { return value; }
    static void Copy(std::string& out, const std::string& in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<Vector3> {
    static FieldKind Kind() { return FieldKind::Vector; }
    static void Read(Vector3& out, const Json& in, ReadContext& context);
    static Json Write(Vector3 value, WriteContext& context);
    static void Copy(Vector3& out, Vector3 in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<Vector2> {
    static FieldKind Kind() { return FieldKind::Vector; }
    static void Read(Vector2& out, const Json& in, ReadContext& context);
    static Json Write(Vector2 value, WriteContext& context);
    static void Copy(Vector2& out, Vector2 in, CopyContext&) { out = in; }
};

template <>
struct FieldTraits<Color> {
    static FieldKind Kind() { return FieldKind::Color; }
    static void Read(Color& out, const Json& in, ReadContext& context);
    static Json Write(Color value, WriteContext& context);
    static void Copy(Color& out, Color in, CopyContext&) { out = in; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldKind Kind() { return FieldKind::Enumeration; }
    static void Read(E& out, const Json& in, ReadContext& context) {
        if (!in.is_string()) {
            context.Fail("expected an enumeration name, found " + in.dump());
        }
        const std::string name = in.get<std::string>();
        std::string known;
        for (const auto& [value, valueName] : EnumNames<E>::Values()) {
            if (valueName == name) {
                out = value;
                return;
            }
            known += (known.empty() ? "" : ", ") + valueName;
        }
        context.Fail("unknown value \"" + name + "\" (expected one of " + known + ")");
    }
    static Json Write(E value, WriteContext&) {
        for (const auto& [candidate, name] : EnumNames<E>::Values()) {
            if (candidate == value) {
                return name;
            }
        }
        return static_cast<std::int64_t>(value);
    }
    static void Copy(E& out, E in, CopyContext&) { out = in; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static FieldKind Kind() { return FieldKind::Array; }
    static void Read(std::vector<T>& out, const Json& in, ReadContext& context) {
        if (!in.is_array()) {
            context.Fail("expected an array, found " + in.dump());
        }
        std::vector<T> values(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            context.PushField("[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(values[i], in[i], context);
            context.PopField();
        }
        out = std::move(values);
    }
    static Json Write(const std::vector<T>& values, WriteContext& context) {
        Json array = Json::array();
        for (const auto& value : values) {
            array.push_back(FieldTraits<T>::Write(value, context));
        }
        return array;
    }
    static void Copy(std::vector<T>& out, const std::vector<T>& in, CopyContext& context) {
        out.resize(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            FieldTraits<T>::Copy(out[i], in[i], context);
        }
    }
};

/// Nested records: any class with a static Describe, stored as an object of its fields.
void ReadRecordFields(const ClassInfo& info, void* object, const Json& in, ReadContext& context);
Json WriteRecordFields(const ClassInfo& info, const void* object, WriteContext& context);
void CopyRecordFields(const ClassInfo& info, void* target, const void* source, CopyContext& context);

template <class R>
struct FieldTraits<R, std::enable_if_t<Describable<R> && !std::is_base_of_v<Component, R> && !std::is_base_of_v<Asset, R>>> {
    static FieldKind Kind() { return FieldKind::Record; }
    static void Read(R& out, const Json& in, ReadContext& context) {
        ReadRecordFields(RecordClass<R>(), &out, in, context);
    }
    static Json Write(const R& value, WriteContext& context) {
        return WriteRecordFields(RecordClass<R>(), &value, context);
    }
    static void Copy(R& out, const R& in, CopyContext& context) { CopyRecordFields(RecordClass<R>(), &out, &in, context); }
};

/// A reference to a scene object (a transform, a look to show) or to a component.
template <class T>
struct FieldTraits<Ref<T>> {
    static FieldKind Kind() {
        return std::is_base_of_v<SceneObject, T> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
    }
    static void Read(Ref<T>& out, const Json& in, ReadContext& context) {
        if (in.is_null()) {
            out.Reset();
            return;
        }
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            out.Reset(context.ResolveObject(in));
        } else {
            Component* component = context.ResolveComponent(
                in, typeid(T), [](const Component& c) {
                    // Any component is a Component; the cast would only compare a reference to null.
                    if constexpr (std::is_same_v<T, Component>) {
                        return true;
                    } else {
                        return dynamic_cast<const T*>(&c) != nullptr;
                    }
                });
            T* typed = dynamic_cast<T*>(component);
            if (component && !typed) {
                context.Fail("the referenced component is a " + component->ClassName() + ", not the expected class");
            }
            out.Reset(typed);
        }
    }
    static Json Write(const Ref<T>& value, WriteContext& context) {
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            return context.ObjectRef(value.Get());
        } else {
            return context.ComponentRef(value.Get());
        }
    }
    static void Copy(Ref<T>& out, const Ref<T>& in, CopyContext& context) {
        if (&out == &in) {
            out.FollowRenewal();  // onto itself: a renewed tree taking its references again
            return;
        }
        T* source = in.Get();
        if (!source) {
            out.Reset();
            return;
        }
        if constexpr (std::is_base_of_v<SceneObject, T>) {
            out.Reset(static_cast<T*>(context.Map(static_cast<SceneObject*>(source))));
        } else {
            // Mapped to itself (outside the copied tree) it is a T already.
            Component* mapped = context.Map(static_cast<Component*>(source));
            out.Reset(mapped == static_cast<Component*>(source) ? source : dynamic_cast<T*>(mapped));
        }
    }
};

/// A reference to an asset of the resources folder (a data asset, a sprite, a clip).
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static FieldKind Kind() { return FieldKind::AssetRef; }
    static void Read(std::shared_ptr<T>& out, const Json& in, ReadContext& context) {
        if (in.is_null()) {
            out.reset();
            return;
        }
        std::shared_ptr<Asset> asset = context.ResolveAsset(in, typeid(T));
        out = std::dynamic_pointer_cast<T>(asset);
        if (asset && !out) {
            context.Fail("the asset '" + asset->Path() + "' is not of the expected kind");
        }
    }
    static Json Write(const std::shared_ptr<T>& value, WriteContext& context) { return context.AssetRef(value.get()); }
    static void Copy(std::shared_ptr<T>& out, const std::shared_ptr<T>& in, CopyContext&) { out = in; }
};

/// Reads and writes the bindings of any scene event; checks each operation exists on the target
/// and takes the event's argument (or none).
void ReadSceneEventBindings(std::vector<SceneEventBinding>& out, std::type_index argumentType, const Json& in,
                            ReadContext& context);
Json WriteSceneEventBindings(const std::vector<SceneEventBinding>& bindings, WriteContext& context);
void CopySceneEventBindings(std::vector<SceneEventBinding>& out, const std::vector<SceneEventBinding>& in,
                            CopyContext& context);

template <class... Args>
struct FieldTraits<SceneEvent<Args...>> {
    static FieldKind Kind() { return FieldKind::SceneEvent; }
    static void Read(SceneEvent<Args...>& out, const Json& in, ReadContext& context) {
        ReadSceneEventBindings(out.Bindings, SceneEvent<Args...>::ArgumentType(), in, context);
    }
    static Json Write(const SceneEvent<Args...>& value, WriteContext& context) {
        return WriteSceneEventBindings(value.Bindings, context);
    }
    static void Copy(SceneEvent<Args...>& out, const SceneEvent<Args...>& in, CopyContext& context) {
        CopySceneEventBindings(out.Bindings, in.Bindings, context);
    }
};

}  // namespace Engine
