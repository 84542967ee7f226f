#pragma once

namespace Engine {

class Component;
class SceneObject;

/// The engine's side of the component calls, shared by scene objects, scenes and the world.
struct ComponentLifecycle {
    /// Creation calls for every not-yet-created component of shown objects in the subtree,
    /// parents before children, components in order; nothing when the scene makes no calls.
    static void CreateSubtree(SceneObject& root);
    static void Create(Component& component);
    /// Destruction calls for the subtree's created components, then marks them destroyed.
    static void DestroySubtreeCalls(SceneObject& root);
    static void DestroyCalls(Component& component);
    /// Frees an object (and its subtree) at once, after its destruction calls.
    static void FreeNow(SceneObject& object);
    static void FreeNow(Component& component);
    /// After a change of shown state below root: OnShown/OnHidden for created components whose
    /// object changed, and creation for those shown for the first time.
    static void ShownChanged(SceneObject& root, bool shown);
    static void Pause(Component& component, bool paused);
    static void Quit(Component& component);
};

}  // namespace Engine
