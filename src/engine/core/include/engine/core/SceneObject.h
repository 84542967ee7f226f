#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class Scene;
class World;
class SceneObject;

/// Takes objects back at the end of a frame instead of letting them be freed, so they can be used
/// again (a pool); see SceneObject::Recycle. Implemented by a component.
class ObjectKeeper {
public:
    /// Asked at the end of the frame, while the object still has its old identity: false frees it
    /// as Destroy() would have (a full pool).
    virtual bool WillKeep(const SceneObject& object) const = 0;
    /// `object` has left play: it has new identities (SceneObject::RenewIdentity), no longer counts
    /// as being destroyed, and still hangs where it was; the keeper puts it away.
    virtual void Keep(SceneObject& object) = 0;

protected:
    ~ObjectKeeper() = default;
};

/// An object of a scene: named, shown or hidden, parented, with a transform (position, rotation
/// about z, scale) and a rect size. A parent owns its children and an object owns its components.
/// Positions are canvas pixels; world values combine the parents' transforms.
class SceneObject : public Object {
public:
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string name) { this->name = std::move(name); }

    /// The object's own shown flag.
    bool IsShownSelf() const { return shownSelf; }
    /// Shown, and every parent shown too.
    bool IsShown() const { return shownInHierarchy; }
    /// Showing an object for the first time creates its components (and those below it).
    void SetShown(bool shown);

    SceneObject* Parent() const { return parent; }
    Scene& OwnerScene() const { return *scene; }
    std::size_t ChildCount() const { return children.size(); }
    SceneObject& Child(std::size_t index) const { return *children.at(index); }
    /// Index among its siblings (or among the scene's roots).
    std::size_t SiblingIndex() const;
    /// Moves the object to the last place among its siblings (drawn over them).
    void SetAsLastSibling();
    /// Re-parents; with keepWorldPosition the world position, rotation and scale stay as they were.
    /// A null parent makes the object a root of its scene.
    void SetParent(SceneObject* parent, bool keepWorldPosition = true);
    bool IsDescendantOf(const SceneObject& ancestor) const;
    /// The names from the scene root down to this object, joined by '/'.
    std::string Path() const;
    /// A descendant by a '/'-separated path of child names, or nullptr.
    SceneObject* Find(const std::string& path) const;

    // Transform. A change of a shown object marks the world's canvas changed; setting the value
    // it already has does not.
    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 position) {
        if (localPosition != position) {
            localPosition = position;
            NoteDrawnChange();
        }
    }
    /// Degrees about the z axis, counter-clockwise.
    float LocalRotation() const { return localRotation; }
    void SetLocalRotation(float degrees) {
        if (localRotation != degrees) {
            localRotation = degrees;
            NoteDrawnChange();
        }
    }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 scale) {
        if (localScale != scale) {
            localScale = scale;
            NoteDrawnChange();
        }
    }
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 position);
    float WorldRotation() const;
    Vector3 WorldScale() const;
    /// The world direction of the object's local +y axis.
    Vector3 Up() const;
    /// Maps a point of this object's local space to world space.
    Vector3 LocalToWorld(Vector3 local) const;
    Vector3 WorldToLocal(Vector3 world) const;

    // Rect transform: the size of the object's rectangle, centred on its position.
    float Width() const { return size.X; }
    float Height() const { return size.Y; }
    Vector2 Size() const { return size; }
    void SetSize(Vector2 size) {
        if (this->size != size) {
            this->size = size;
            NoteDrawnChange();
        }
    }

    /// Kept across single-mode scene loads (only for root objects, which move to the kept scene).
    void KeepAcrossLoads();

    /// Destroys the object, its descendants and their components at the end of the frame.
    void Destroy();
    /// Destroys at once; for authoring tools and for objects of scenes that make no calls.
    void DestroyImmediate();
    bool IsPendingDestroy() const { return pendingDestroy; }

    /// Takes the object out of play at the end of the frame as Destroy() does (until then it is
    /// pending destroy), but hands it to `keeper`, a component implementing ObjectKeeper, instead
    /// of freeing it: no destruction calls are made, and everyone who held it sees it gone. With
    /// the keeper gone by then, or not willing, the object is freed as by Destroy().
    void Recycle(Component& keeper);

    /// Gives this object, its descendants and all their components new identities, as for an
    /// object that is used again: every reference and weak callback taken to any of them before
    /// tests as none, as after a free, and each InstanceId changes. The references that the tree's
    /// components hold in their scene-set fields are taken again to the new identities, so the
    /// tree still fits together; a reference a component keeps for itself outside its scene-set
    /// fields expires like everyone else's. Main thread.
    void RenewIdentity();

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    /// Adds a component made elsewhere (scene loading, the registry's factories).
    Component* AttachComponent(std::unique_ptr<Component> component);

    std::size_t ComponentCount() const { return components.size(); }
    Component& ComponentAt(std::size_t index) const { return *components.at(index); }

    /// The first component of this class or interface on this object alone.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : components) {
            if (!component->destroyed) {
                if (auto* match = dynamic_cast<T*>(component.get())) {
                    return match;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectComponents<T>(found, false, true);
        return found;
    }
    /// Components of this class or interface on this object and its descendants, in hierarchy
    /// order (depth first, parents before children); hidden objects only with includeHidden.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeHidden = false) const {
        std::vector<T*> found;
        CollectComponents<T>(found, true, includeHidden);
        return found;
    }
    template <class T>
    T* GetComponentInChildren(bool includeHidden = false) const {
        auto found = GetComponentsInChildren<T>(includeHidden);
        return found.empty() ? nullptr : found.front();
    }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    friend struct ComponentLifecycle;

    SceneObject(std::string name, Scene& scene);

    template <class T>
    void CollectComponents(std::vector<T*>& found, bool recurse, bool includeHidden) const {
        if (!includeHidden && !shownInHierarchy) {
            return;
        }
        for (const auto& component : components) {
            if (!component->destroyed) {
                if (auto* match = dynamic_cast<T*>(component.get())) {
                    found.push_back(match);
                }
            }
        }
        if (recurse) {
            for (const auto& child : children) {
                child->CollectComponents<T>(found, true, includeHidden);
            }
        }
    }

    /// A change of what the object shows: counts while it is shown (hidden, nothing of it is drawn)
    /// in a scene of the world.
    void NoteDrawnChange() const {
        if (shownInHierarchy && inWorld) {
            MarkCanvasChanged();
        }
    }
    /// Marks the canvas of the object's world changed (none for a scene in no world).
    void MarkCanvasChanged() const;
    struct RenewalList;
    void RenewTree(RenewalList& list);

    void RefreshShownInHierarchy();
    void SetSceneRecursive(Scene& scene);
    std::unique_ptr<SceneObject> DetachFromOwner();
    std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;

    // What drawing and hit testing read of every object comes first, so a walk over the tree
    // touches as few cache lines per object as it can.
    bool shownSelf = true;
    bool shownInHierarchy = true;
    bool pendingDestroy = false;
    // Its scene belongs to the world (the one world there is), so a change marks the world's canvas
    // without a walk to the scene; kept with scene.
    bool inWorld = false;
    float localRotation = 0.0f;
    Vector3 localPosition{};
    Vector3 localScale{1.0f, 1.0f, 1.0f};
    Vector2 size{100.0f, 100.0f};
    std::vector<std::unique_ptr<SceneObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    SceneObject* parent = nullptr;
    Scene* scene;
    std::string name;
};

}  // namespace Engine
