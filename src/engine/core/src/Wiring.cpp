/*
 * Finds component fields whose requirement is not met and reports them as lists, as the first
 * fault, or as a ContentError. EachFault asks the requirements of one component and Walk repeats
 * that down an object tree, parents before children. Both pass faults to a callback whose false
 * result ends the whole search, which is how the "first" functions stop early and the list
 * functions go on to the end.
 */
#include "engine/core/Wiring.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {
namespace {

/// Calls `found` with each fault of the component until it returns false; false when it stopped.
template <class F>
bool EachFault(const Component& component, F&& found) {
    // A component without class information has no fields to check and counts as free of faults.
    const ComponentClass* info = component.Class();
    if (!info) {
        return true;
    }
    const void* object = nullptr;
    for (const FieldInfo& field : info->Fields) {
        if (!field.Requirement) {
            continue;
        }
        // The object pointer is fetched once, and not at all for a component whose fields have no
        // requirement.
        if (!object) {
            object = info->ToObject(const_cast<Component*>(&component));
        }
        std::string reason = field.Requirement(object);
        // An empty reason means the requirement is met; the callback runs just for a real fault.
        if (!reason.empty() &&
            !found(WiringFault{component.Owner().Path(), info->Name, field.Name, std::move(reason)})) {
            return false;
        }
    }
    return true;
}

/// Walks the components of `root` and beneath it; `creatableOnly` keeps to the ones showing
/// `root` would create (not yet created, on objects shown by their own flag).
template <class F>
bool Walk(const SceneObject& root, bool creatableOnly, F&& found) {
    for (std::size_t i = 0; i < root.ComponentCount(); ++i) {
        const Component& component = root.ComponentAt(i);
        if (creatableOnly && component.IsCreated()) {
            continue;
        }
        if (!EachFault(component, found)) {
            return false;
        }
    }
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        const SceneObject& child = root.Child(i);
        // A hidden child is skipped with its whole subtree. The flag of the root itself is not
        // tested, since the question is what showing it would create.
        if (creatableOnly && !child.IsShownSelf()) {
            continue;
        }
        if (!Walk(child, creatableOnly, found)) {
            return false;
        }
    }
    return true;
}

std::optional<WiringFault> FirstFault(const SceneObject& root) {
    std::optional<WiringFault> first;
    Walk(root, false, [&](WiringFault fault) {
        first = std::move(fault);
        return false;
    });
    return first;
}

}  // namespace

// Reads for example: object 'Board/Cell', component Slot, field 'Icon': not set; Slot cannot work
// without it.
std::string WiringFault::Text() const {
    return "object '" + ObjectPath + "', component " + ClassName + ", field '" + Field + "': " + Reason + "; " +
           ClassName + " cannot work without it";
}

std::vector<WiringFault> WiringFaultsOf(const Component& component) {
    std::vector<WiringFault> faults;
    EachFault(component, [&](WiringFault fault) {
        faults.push_back(std::move(fault));
        return true;
    });
    return faults;
}

std::vector<WiringFault> WiringFaults(const SceneObject& root) {
    std::vector<WiringFault> faults;
    Walk(root, false, [&](WiringFault fault) {
        faults.push_back(std::move(fault));
        return true;
    });
    return faults;
}

// Unlike FirstFault, this passes over components already created and children hidden by their own
// flag, so a fault there does not show up until they are about to be created.
std::optional<WiringFault> FirstFaultToCreate(const SceneObject& root) {
    std::optional<WiringFault> first;
    Walk(root, true, [&](WiringFault fault) {
        first = std::move(fault);
        return false;
    });
    return first;
}

// Prefers the source path, then the quoted name, and is empty for a scene with neither;
// CheckWiring then leaves out the "where: " prefix.
std::string SceneLabel(const Scene& scene) {
    if (!scene.SourcePath().empty()) {
        return scene.SourcePath();
    }
    return scene.Name().empty() ? std::string() : "scene '" + scene.Name() + "'";
}

void CheckWiring(const SceneObject& root, const std::string& where) {
    if (const std::optional<WiringFault> fault = FirstFault(root)) {
        throw ContentError((where.empty() ? std::string() : where + ": ") + fault->Text());
    }
}

void CheckWiring(const Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        CheckWiring(scene.Root(i), SceneLabel(scene));
    }
}

}  // namespace Engine
