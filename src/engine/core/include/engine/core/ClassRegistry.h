#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"

namespace Engine {

using Json = nlohmann::json;

class SceneObject;
class ReadContext;
class WriteContext;

/// Copying field values into a clone: references into the copied tree move to the copy. A field
/// copied onto itself (target == source) is a renewed tree taking its references again: its
/// references follow the renewal (Ref::FollowRenewal).
class CopyContext {
public:
    virtual ~CopyContext() = default;
    virtual SceneObject* Map(SceneObject* object) = 0;
    virtual Component* Map(Component* component) = 0;
};

/// Collects the fields and operations of class T (defined with the rest of the registry, in the
/// content layer). A class declares `static void Describe(ClassBuilder<T>&)` in its header and
/// defines it in its source, so its header needs nothing of how it is read.
/// Enumerations list their names once: template <> struct EnumNames<E> { static const
/// std::vector<std::pair<E, std::string>>& Values(); };
template <class E>
struct EnumNames;

template <class T>
class ClassBuilder;

/// What a scene-set field holds, as tools and type discovery see it.
enum class FieldKind {
    Integer, Float, Boolean, Text, Enumeration, Vector, Color, Array, Record,
    ObjectRef, ComponentRef, AssetRef, SceneEvent
};
const char* FieldKindName(FieldKind kind);

struct FieldInfo {
    std::string Name;
    FieldKind Kind;
    std::function<void(void* object, const Json& value, ReadContext& context)> Read;
    std::function<Json(const void* object, WriteContext& context)> Write;
    std::function<void(void* target, const void* source, CopyContext& context)> Copy;
    /// Set only for a reference the class cannot work without (ClassBuilder::Required): why the
    /// field's value cannot be used (not set, naming something gone, of the wrong kind), or empty
    /// when it can. Checked before a component is created (engine/core/Wiring.h).
    std::function<std::string(const void* object)> Requirement;
};

struct OperationInfo {
    std::string Name;
    /// The argument's type, or typeid(void) for an operation without argument.
    std::type_index ArgumentType = typeid(void);
    /// `argument` points at a value of argumentType (ignored without argument).
    std::function<void(Component& target, const void* argument)> Invoke;
};

/// The description of a class with scene-set fields: a component, a record or a data asset.
struct ClassInfo {
    std::string Name;
    std::vector<FieldInfo> Fields;
    const FieldInfo* FindField(const std::string& fieldName) const;
};

struct ComponentClass : ClassInfo {
    std::type_index Type = typeid(void);
    /// Null for abstract classes.
    std::function<std::unique_ptr<Component>()> Factory;
    /// From a Component of this class to the address its fields are relative to.
    std::function<void*(Component*)> ToObject;
    std::vector<OperationInfo> Operations;
    const OperationInfo* FindOperation(const std::string& operationName) const;
    /// The fields that may hold references, found on first use (main thread only; classes and
    /// their fields live for the whole run): all that a renewed object copies onto itself.
    mutable std::vector<const FieldInfo*> ReferenceFields;
    mutable bool ReferenceFieldsFound = false;
};

/// Classes by name and by type, in one store per kind of class (components here, assets in the
/// content layer). Names are unique; a second class under a taken name is a programmer's error.
template <class Info>
class ClassStore {
public:
    Info& Add(std::unique_ptr<Info> info) {
        if (byName.count(info->Name)) {
            throw std::logic_error("Two classes registered under the name '" + info->Name + "'");
        }
        Info& raw = *info;
        byName[raw.Name] = &raw;
        byType[raw.Type] = &raw;
        classes.push_back(std::move(info));
        return raw;
    }
    const Info* Find(const std::string& name) const {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    Info* FindByType(std::type_index type) const {
        auto it = byType.find(type);
        return it == byType.end() ? nullptr : it->second;
    }
    /// In order of name.
    std::vector<const Info*> All() const {
        std::vector<const Info*> all;
        all.reserve(byName.size());
        for (const auto& entry : byName) {
            all.push_back(entry.second);
        }
        return all;
    }

private:
    std::vector<std::unique_ptr<Info>> classes;
    std::map<std::string, Info*> byName;
    std::unordered_map<std::type_index, Info*> byType;
};

/// The component classes that scene files can name. Each library registers its classes in one
/// call (for example RegisterEngineClasses()), made by the runner, the tools and the tests first;
/// Register is defined with the class builder (engine/content/Registry.h).
class ComponentRegistry {
public:
    template <class T>
    static ComponentClass& Register(const std::string& name);

    static const ComponentClass* Find(const std::string& name);
    static ComponentClass* FindByType(std::type_index type);
    static std::vector<const ComponentClass*> All();

private:
    static ComponentClass& Add(std::unique_ptr<ComponentClass> info);
};

}  // namespace Engine
