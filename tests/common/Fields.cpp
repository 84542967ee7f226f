/*
 * Carries values between a test and a class's described fields by way of JSON, and reports misuse
 * as std::logic_error. The Find overloads locate a field through the registries, and CheckKind
 * compares its kind with that of the value. ReferenceTable then replaces each pointer with an
 * index when a value is written and turns the index back into the pointer when it is read. Both
 * steps must use the same table, because an index means nothing outside it.
 */
#include "Fields.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace TestSupport::FieldAccess {

namespace {

// Gives a pointer its position in the table, adding it on first sight. Writing A, B, A yields 0,
// 1, 0, so repeated references resolve to the same thing. Null becomes JSON null and takes no
// number.
template <class T>
Engine::Json Numbered(const char* key, T* pointer, std::vector<T*>& table) {
    if (!pointer) {
        return nullptr;
    }
    auto it = std::find(table.begin(), table.end(), pointer);
    if (it == table.end()) {
        // The iterator is taken from insert because growing the vector can invalidate the old one.
        it = table.insert(table.end(), pointer);
    }
    return Engine::Json{{key, static_cast<std::size_t>(it - table.begin())}};
}

std::string FieldList(const Engine::ClassInfo& info) {
    std::string list;
    for (const Engine::FieldInfo& field : info.Fields) {
        list += (list.empty() ? "" : ", ") + field.Name;
    }
    return list.empty() ? "none" : list;
}

}  // namespace

// Builds the path from the fields pushed so far. List positions start with '[' and get no dot, so
// "[2]" and "item" after the starting text read as "[2].item". Field names must not be empty,
// since front() is called on each.
void ReferenceTable::Fail(const std::string& what) const {
    std::string place = where;
    for (const std::string& field : fields) {
        place += (field.front() == '[' ? "" : ".") + field;
    }
    throw std::logic_error(place + ": " + what);
}

std::size_t ReferenceTable::Index(const Engine::Json& value, const char* key, std::size_t count) const {
    // The order matters: the key may be looked up only once the value is known to be an object
    // that contains it. JSON null is no object, so it fails here too.
    if (!value.is_object() || !value.contains(key) || !value[key].is_number_unsigned() ||
        value[key].get<std::size_t>() >= count) {
        Fail(std::string("expected a ") + key + " reference made by the test, found " + value.dump());
    }
    return value[key].get<std::size_t>();
}

Engine::SceneObject* ReferenceTable::ResolveObject(const Engine::Json& value) {
    return objects[Index(value, "object", objects.size())];
}

Engine::Component* ReferenceTable::ResolveComponent(const Engine::Json& value, const std::type_info& type,
                                                    bool (*matches)(const Engine::Component&)) {
    Engine::Component* component = components[Index(value, "component", components.size())];
    // Without a matches function any component is accepted; type serves only the message.
    if (matches && !matches(*component)) {
        Fail("given a " + component->ClassName() + ", not a " + Engine::DemangledName(type));
    }
    return component;
}

std::shared_ptr<Engine::Asset> ReferenceTable::ResolveAsset(const Engine::Json& value, const std::type_info&) {
    // Keep appends to the same list, so a shared pointer kept before writing is what the index
    // leads back to.
    return assets[Index(value, "asset", assets.size())];
}

Engine::Json ReferenceTable::ObjectRef(const Engine::SceneObject* object) {
    // The table stores non-const pointers because resolving hands them out as such; nothing is
    // changed through them here.
    return Numbered("object", const_cast<Engine::SceneObject*>(object), objects);
}

Engine::Json ReferenceTable::ComponentRef(const Engine::Component* component) {
    return Numbered("component", const_cast<Engine::Component*>(component), components);
}

Engine::Json ReferenceTable::AssetRef(const Engine::Asset* asset) {
    if (!asset) {
        return nullptr;
    }
    // Only assets given to Keep are found. FieldOf keeps none, so reading back a field that holds
    // an asset ends in Fail, while an empty one gives null.
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (assets[i].get() == asset) {
            return Engine::Json{{"asset", i}};
        }
    }
    Fail("holds the asset '" + asset->Path() + "', which a test can set but not read back");
}

Place Find(const Engine::ClassInfo& info, void* object, const std::string& name) {
    const Engine::FieldInfo* field = info.FindField(name);
    if (!field) {
        throw std::logic_error(info.Name + " has no scene-set field '" + name + "' (its fields: " + FieldList(info) +
                               ")");
    }
    return Place{field, object, info.Name + " field '" + name + "'"};
}

Place Find(Engine::Component& component, const std::string& name) {
    // typeid on the reference yields the object's actual class, so fields of a derived class are
    // found through a base reference.
    const Engine::ComponentClass* info = Engine::ComponentRegistry::FindByType(typeid(component));
    if (!info) {
        throw std::logic_error("the component class " + Engine::DemangledName(typeid(component)) +
                               " is not registered: register the classes before setting '" + name + "'");
    }
    // ToObject supplies the address the field's reader and writer work from, which takes the place
    // of the base-class pointer.
    return Find(*info, info->ToObject(&component), name);
}

Place Find(Engine::Asset& asset, const std::string& name) {
    const Engine::AssetClass* info = Engine::AssetRegistry::FindByType(typeid(asset));
    if (!info) {
        throw std::logic_error("the asset class " + Engine::DemangledName(typeid(asset)) +
                               " is not registered: register the classes before setting '" + name + "'");
    }
    return Find(*info, info->ToObject(&asset), name);
}

// SetField calls this before the field's reader, so a mismatch throws with the field unchanged.
void CheckKind(const Place& place, Engine::FieldKind kind) {
    if (place.Field->Kind != kind) {
        throw std::logic_error(place.Where + " holds " + Engine::FieldKindName(place.Field->Kind) + ", not " +
                               Engine::FieldKindName(kind));
    }
}

}  // namespace TestSupport::FieldAccess
