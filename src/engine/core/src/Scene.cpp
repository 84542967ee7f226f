/*
 * Keeps a scene's root objects in owning pointers, while everything deeper is owned by its
 * parent's child list. Objects made here or moved in from a detached scene get their scene and
 * parent first, then their shown state, which is worked out from both. Teardown runs the
 * destruction calls over all roots before its own freeing pass.
 */
#include "engine/core/Scene.h"

#include <stdexcept>

#include "engine/core/ComponentLifecycle.h"
#include "engine/core/World.h"

namespace Engine {

Scene::Scene(std::string name, int buildIndex) : name(std::move(name)), buildIndex(buildIndex) {}

Scene::~Scene() {
    // Objects still here are freed without calls: a world tears its scenes down itself first.
    roots.clear();
}

// The list is a copy, so adding or removing roots does not disturb a caller's loop, but its
// pointers own nothing.
std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(this->roots.size());
    for (const auto& root : this->roots) {
        roots.push_back(root.get());
    }
    return roots;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent && &parent->OwnerScene() != this) {
        throw std::logic_error("CreateObject: the parent '" + parent->Name() + "' is in another scene");
    }
    std::unique_ptr<SceneObject> object(new SceneObject(std::move(name), *this));
    SceneObject& raw = *object;
    raw.inWorld = MakesCalls();
    if (parent) {
        raw.parent = parent;
        parent->children.push_back(std::move(object));
    } else {
        roots.push_back(std::move(object));
    }
    raw.RefreshShownInHierarchy();
    raw.NoteDrawnChange();
    return raw;
}

void Scene::MoveIn(SceneObject& root, SceneObject* parent) {
    if (root.parent || root.scene->MakesCalls() || (parent && &parent->OwnerScene() != this)) {
        throw std::logic_error("MoveIn: '" + root.Name() + "' must be a root of a detached scene, and the parent in this scene");
    }
    // Must come before parent and scene change, because DetachFromOwner searches the sibling list
    // those two select.
    std::unique_ptr<SceneObject> owned = root.DetachFromOwner();
    root.parent = parent;
    root.SetSceneRecursive(*this);
    (parent ? parent->children : roots).push_back(std::move(owned));
    root.RefreshShownInHierarchy();
    root.NoteDrawnChange();
}

void Scene::DestroyAllImmediate() {
    // Calls first for the whole scene, so OnDestroyed may still look at other objects of it.
    for (std::size_t i = 0; i < roots.size(); ++i) {
        ComponentLifecycle::DestroySubtreeCalls(*roots[i]);
    }
    // FreeNow walks the calls again, but components already marked destroyed skip them. It also
    // takes the root out of this list, which ends the loop.
    while (!roots.empty()) {
        ComponentLifecycle::FreeNow(*roots.back());
    }
}

}  // namespace Engine
