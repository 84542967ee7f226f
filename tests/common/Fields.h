#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Registry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

/// Tests set and read a class's scene-set fields by name, through the field table its Describe
/// builds, the way a scene or asset file sets them: a value is written by its kind's writer and
/// read in by the field's own reader. A name the class does not describe, or a value of another
/// kind, fails at once; nothing reaches past what a designer could set.
///
///     TestSupport::SetFields(*grid, "tileOriginal", tile, "width", 3, "height", 3);
///     auto tiles = TestSupport::FieldOf<std::vector<Engine::Ref<GridTile>>>(*grid, "tiles");
///
/// Plain pointers stand for references (Engine::Ref), vectors of them for lists of references.
namespace TestSupport {

namespace FieldAccess {

/// The references of one value on its way through a field: each object, component and asset
/// written out gets a number, and reading the value in resolves the number to the same thing.
class ReferenceTable final : public Engine::ReadContext, public Engine::WriteContext {
public:
    explicit ReferenceTable(std::string where) : where(std::move(where)) {}

    /// An asset the value holds: only assets handed over here can be written out (an asset
    /// reference names its asset by address alone).
    void Keep(std::shared_ptr<Engine::Asset> asset) { assets.push_back(std::move(asset)); }

    [[noreturn]] void Fail(const std::string& what) const override;
    Engine::SceneObject* ResolveObject(const Engine::Json& value) override;
    Engine::Component* ResolveComponent(const Engine::Json& value, const std::type_info& type,
                                        bool (*matches)(const Engine::Component&)) override;
    std::shared_ptr<Engine::Asset> ResolveAsset(const Engine::Json& value, const std::type_info& type) override;
    void PushField(const std::string& name) override { fields.push_back(name); }
    void PopField() override { fields.pop_back(); }

    Engine::Json ObjectRef(const Engine::SceneObject* object) override;
    Engine::Json ComponentRef(const Engine::Component* component) override;
    Engine::Json AssetRef(const Engine::Asset* asset) override;

private:
    std::size_t Index(const Engine::Json& value, const char* key, std::size_t count) const;

    std::string where;
    std::vector<std::string> fields;
    std::vector<Engine::SceneObject*> objects;
    std::vector<Engine::Component*> components;
    std::vector<std::shared_ptr<Engine::Asset>> assets;
};

/// A field found in the table of the object's class, and the address its members are relative to.
struct Place {
    const Engine::FieldInfo* Field = nullptr;
    void* Object = nullptr;
    /// "GridManager field 'width'", for messages.
    std::string Where;
};

/// By the component's or asset's own class, which must be registered.
Place Find(Engine::Component& component, const std::string& name);
Place Find(Engine::Asset& asset, const std::string& name);
Place Find(const Engine::ClassInfo& record, void* object, const std::string& name);

template <class T>
Place FindIn(T& owner, const std::string& name) {
    if constexpr (std::is_base_of_v<Engine::Component, T>) {
        return Find(static_cast<Engine::Component&>(owner), name);
    } else if constexpr (std::is_base_of_v<Engine::Asset, T>) {
        return Find(static_cast<Engine::Asset&>(owner), name);
    } else {
        return Find(Engine::RecordClass<T>(), &owner, name);
    }
}

/// Throws when the field holds another kind of value than the one handed over.
void CheckKind(const Place& place, Engine::FieldKind kind);

/// What a test hands over, as the field's value type: a pointer is a reference.
template <class V>
struct AsField {
    using Type = V;
};
template <class U>
struct AsField<U*> {
    using Type = Engine::Ref<U>;
};
template <class U>
struct AsField<std::vector<U*>> {
    using Type = std::vector<Engine::Ref<U>>;
};
template <>
struct AsField<const char*> {
    using Type = std::string;
};
template <std::size_t N>
struct AsField<char[N]> {
    using Type = std::string;
};
template <>
struct AsField<int> {
    using Type = std::int32_t;
};
template <>
struct AsField<double> {
    using Type = float;
};

template <class V>
typename AsField<V>::Type Convert(const V& value) {
    return typename AsField<V>::Type(value);
}
template <class U>
std::vector<Engine::Ref<U>> Convert(const std::vector<U*>& pointers) {
    return std::vector<Engine::Ref<U>>(pointers.begin(), pointers.end());
}

template <class V>
void KeepAssets(ReferenceTable&, const V&) {}
template <class A>
void KeepAssets(ReferenceTable& table, const std::shared_ptr<A>& asset) {
    if constexpr (std::is_base_of_v<Engine::Asset, A>) {
        table.Keep(asset);
    }
}
template <class V>
void KeepAssets(ReferenceTable& table, const std::vector<V>& values) {
    for (const V& value : values) {
        KeepAssets(table, value);
    }
}

}  // namespace FieldAccess

/// Sets the scene-set field `name` of `owner` (a component, an asset or a record) to `value`;
/// nullptr sets a reference to none.
template <class T, class V>
void SetField(T& owner, const std::string& name, const V& value) {
    const FieldAccess::Place place = FieldAccess::FindIn(owner, name);
    FieldAccess::ReferenceTable table(place.Where);
    if constexpr (std::is_same_v<V, std::nullptr_t>) {
        place.Field->Read(place.Object, Engine::Json(nullptr), table);
    } else {
        using M = typename FieldAccess::AsField<std::remove_cv_t<V>>::Type;
        FieldAccess::CheckKind(place, Engine::FieldTraits<M>::Kind());
        const M typed = FieldAccess::Convert(value);
        FieldAccess::KeepAssets(table, typed);
        place.Field->Read(place.Object, Engine::FieldTraits<M>::Write(typed, table), table);
    }
}

/// Several fields in turn: SetFields(owner, "a", 1, "b", pointer).
template <class T, class V, class... More>
void SetFields(T& owner, const std::string& name, const V& value, const More&... more) {
    static_assert(sizeof...(More) % 2 == 0, "SetFields takes pairs of a name and a value");
    SetField(owner, name, value);
    if constexpr (sizeof...(More) > 0) {
        SetFields(owner, more...);
    }
}

/// The value of the scene-set field `name` of `owner`, read out as a scene file would write it.
/// Asset references cannot be read back this way.
template <class M, class T>
M FieldOf(const T& owner, const std::string& name) {
    const FieldAccess::Place place = FieldAccess::FindIn(const_cast<T&>(owner), name);
    FieldAccess::CheckKind(place, Engine::FieldTraits<M>::Kind());
    FieldAccess::ReferenceTable table(place.Where);
    M value{};
    Engine::FieldTraits<M>::Read(value, place.Field->Write(place.Object, table), table);
    return value;
}

}  // namespace TestSupport
