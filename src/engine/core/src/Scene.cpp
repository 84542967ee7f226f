#include "engine/core/Scene.h"

#include <stdexcept>

#include "engine/core/ComponentLifecycle.h"
#include "engine/core/World.h"

namespace Engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Objects still here are freed without calls: a world tears its scenes down itself first.
    roots_.clear();
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) {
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
    raw.inWorld_ = MakesCalls();
    if (parent) {
        raw.parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    raw.RefreshShownInHierarchy();
    raw.NoteDrawnChange();
    return raw;
}

void Scene::MoveIn(SceneObject& root, SceneObject* parent) {
    if (root.parent_ || root.scene_->MakesCalls() || (parent && &parent->OwnerScene() != this)) {
        throw std::logic_error("MoveIn: '" + root.Name() + "' must be a root of a detached scene, and the parent in this scene");
    }
    std::unique_ptr<SceneObject> owned = root.DetachFromOwner();
    root.parent_ = parent;
    root.SetSceneRecursive(*this);
    (parent ? parent->children_ : roots_).push_back(std::move(owned));
    root.RefreshShownInHierarchy();
    root.NoteDrawnChange();
}

void Scene::DestroyAllImmediate() {
    // Calls first for the whole scene, so OnDestroyed may still look at other objects of it.
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        ComponentLifecycle::DestroySubtreeCalls(*roots_[i]);
    }
    while (!roots_.empty()) {
        ComponentLifecycle::FreeNow(*roots_.back());
    }
}

}  // namespace Engine
