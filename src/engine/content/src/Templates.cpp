#include "engine/content/Templates.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <typeinfo>

#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Wiring.h"
#include "engine/core/ComponentLifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

/// Originals to copies, for references inside the copied tree; others map to themselves.
class CopyMap final : public CopyContext {
public:
    void Clear() {
        pairs.clear();
        Components.clear();
    }
    void Add(const Object* original, Object* copy) { pairs.emplace_back(original, copy); }
    void Seal() {
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.first < b.first; });
    }

    SceneObject* Map(SceneObject* object) override {
        Object* copy = Find(object);
        return copy ? static_cast<SceneObject*>(copy) : object;
    }
    Component* Map(Component* component) override {
        Object* copy = Find(component);
        return copy ? static_cast<Component*>(copy) : component;
    }

    struct ComponentPair {
        const Component* Original;
        Component* Copy;
        const ComponentClass* Info;
    };
    std::vector<ComponentPair> Components;

private:
    using Pair = std::pair<const Object*, Object*>;
    Object* Find(const Object* original) const {
        auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                                   [](const Pair& pair, const Object* key) { return pair.first < key; });
        return it != pairs.end() && it->first == original ? it->second : nullptr;
    }
    std::vector<Pair> pairs;
};

/// The copy map's storage, reused from call to call (copies are made on the main thread). A copy
/// started while another is being built (from a component's constructor) gets storage of its own.
class MapLease {
public:
    MapLease() : map(InUse ? &own : &Shared) {
        if (map == &Shared) {
            InUse = true;
        }
    }
    ~MapLease() { Return(); }
    MapLease(const MapLease&) = delete;
    MapLease& operator=(const MapLease&) = delete;
    CopyMap& Map() { return *map; }
    void Return() {
        if (map == &Shared) {
            Shared.Clear();
            InUse = false;
            map = &own;
        }
    }

private:
    static inline CopyMap Shared;
    static inline bool InUse = false;
    CopyMap own;
    CopyMap* map;
};

/// The objects and components of the copy, without field values and without component calls.
SceneObject& CopyStructure(const SceneObject& original, Scene& scratch, SceneObject* parent, CopyMap& map) {
    SceneObject& copy = scratch.CreateObject(original.Name(), parent);
    copy.SetLocalPosition(original.LocalPosition());
    copy.SetLocalRotation(original.LocalRotation());
    copy.SetLocalScale(original.LocalScale());
    copy.SetSize(original.Size());
    copy.SetShown(original.IsShownSelf());
    map.Add(&original, &copy);
    for (std::size_t i = 0; i < original.ComponentCount(); ++i) {
        const Component& component = original.ComponentAt(i);
        const ComponentClass* info = component.Class();
        if (!info || !info->Factory) {
            throw std::logic_error("Cannot instantiate '" + original.Path() + "': its component class " +
                                   TypeName(typeid(component)) + " is not registered");
        }
        std::unique_ptr<Component> made = info->Factory();
        made->SetEnabled(component.Enabled());
        Component* attached = copy.AttachComponent(std::move(made));
        map.Add(&component, attached);
        map.Components.push_back({&component, attached, info});
    }
    for (std::size_t i = 0; i < original.ChildCount(); ++i) {
        CopyStructure(original.Child(i), scratch, &copy, map);
    }
    return copy;
}

}  // namespace

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent) {
    Scene* target = nullptr;
    if (parent) {
        target = &parent->OwnerScene();
    } else if (World::Exists()) {
        target = &World::Current().ActiveScene();
    } else {
        throw std::logic_error("Instantiate '" + original.Name() + "' without a parent needs a world");
    }

    // Built in a scratch scene that makes no calls, so no component sees a half-copied tree.
    MapLease lease;
    CopyMap& map = lease.Map();
    Scene scratch("");
    SceneObject& copy = CopyStructure(original, scratch, nullptr, map);
    map.Seal();
    for (const auto& pair : map.Components) {
        void* source = pair.Info->ToObject(const_cast<Component*>(pair.Original));
        void* destination = pair.Info->ToObject(pair.Copy);
        for (const FieldInfo& field : pair.Info->Fields) {
            field.Copy(destination, source, map);
        }
    }

    // The copy's components that are created now must be wired; the rest are checked when shown.
    if (target->MakesCalls() && copy.IsShownSelf() && (!parent || parent->IsShown())) {
        if (const std::optional<WiringFault> fault = FirstFaultToCreate(copy)) {
            const std::string path = Resources::TemplatePathOf(original);
            throw ContentError(
                (path.empty() ? "the copy of '" + original.Path() + "'" : "the copy of template '" + path + "'") +
                ": " + fault->Text());
        }
    }
    target->MoveIn(copy, parent);
    // Creation calls may instantiate more; the shared storage is free for them.
    lease.Return();
    if (target->MakesCalls()) {
        ComponentLifecycle::CreateSubtree(copy);
    }
    return copy;
}

Component& InstantiateComponent(const Component& component, SceneObject* parent) {
    const SceneObject& owner = component.Owner();
    std::size_t index = 0;
    while (index < owner.ComponentCount() && &owner.ComponentAt(index) != &component) {
        ++index;
    }
    Ref<SceneObject> copy(&Instantiate(owner, parent));
    // A creation call may have destroyed the copy or its components.
    if (!copy || index >= copy->ComponentCount()) {
        throw std::logic_error("Instantiate: the copy of '" + owner.Name() + "' was destroyed while it was created");
    }
    return copy->ComponentAt(index);
}

}  // namespace Engine
