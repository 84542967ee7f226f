#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Object.h"

namespace Engine {

class SceneObject;
class World;
struct ComponentClass;
struct FrameTime;

/// What drawing and hit testing need to know of a component without casting it to find out: the
/// classes that draw, or dim what is drawn, say which they are when made.
enum class ComponentKind : std::uint8_t { Plain, Image, TextLabel, ParticleEmitter, CanvasGroup };

/// A behaviour attached to a scene object.
///
/// The engine makes these calls, each at most once unless noted:
///  1. OnCreated     - when the component is created: at once when it is added to a shown object of
///                     a running scene; for a loaded scene after every component of the file exists
///                     and has its scene-set fields (in file order); for a hidden object when the
///                     object is first shown.
///  2. OnFirstFrame  - at the start of the next frame after OnCreated, before any OnEveryFrame, once
///                     the object is shown and the component enabled.
///  3. OnEveryFrame  - every frame while the object is shown and the component enabled, for classes
///                     whose WantsEveryFrame() is true (the frame walks only those).
///     OnShown / OnHidden - when the object becomes shown through its parents (also right after
///                     OnCreated) or hidden again; not for a disabled component.
///  4. OnAppPause    - with true when the app goes to the background, false when it comes back.
///  5. OnAppQuit     - when the app quits, before any OnDestroyed of that quit.
///  6. OnDestroyed   - when the component is destroyed (its object destroyed, a single-mode scene
///                     load, the app quitting), only if OnCreated ran.
/// An exception escaping any of these is logged as an error and the frame goes on.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    ComponentKind Kind() const { return kind; }
    SceneObject& Owner() const { return *owner; }
    bool Enabled() const { return enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is shown through all its parents.
    bool IsActiveAndEnabled() const;
    bool IsCreated() const { return created; }

    /// The frame time of the world this component's scene belongs to (all zero while its scene
    /// belongs to none), so a component needs no global to know how long the frame was.
    const FrameTime& WorldTime() const;

    /// The registered class of this component, or nullptr for an unregistered class.
    const ComponentClass* Class() const { return componentClass; }
    /// The registered class name, or "Component" when unregistered.
    const std::string& ClassName() const;

    /// Destroys this component alone at the end of the frame.
    void Destroy();

protected:
    explicit Component(ComponentKind kind) : kind(kind) {}

    virtual void OnCreated() {}
    virtual void OnFirstFrame() {}
    virtual void OnShown() {}
    virtual void OnHidden() {}
    virtual void OnEveryFrame() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppQuit() {}
    virtual void OnDestroyed() {}

public:
    /// Classes that have an every-frame call say so; the answer must not change.
    virtual bool WantsEveryFrame() const { return false; }

    /// NextFrameDue's answer while the every-frame call waits for nothing that time brings.
    static constexpr double NeverDue = std::numeric_limits<double>::infinity();
    /// For classes with an every-frame call: in seconds of real (unscaled) time from now, when
    /// that call next has work to do. 0, the default, is the next frame (something plays);
    /// NeverDue is never by itself, only after a call, an input or another frame starts something.
    /// After a frame that changed nothing the window loop sleeps until the earliest answer of the
    /// world's components (World::NextFrameDue) or the next input, so an answer may be early but
    /// never late, and work started from another thread must wake it (World::WakeMainThread).
    virtual double NextFrameDue() const { return 0.0; }

protected:
    /// What this component draws has changed (a picture, a colour, a text): counts only while
    /// the component is enabled and its object shown in a world's scene.
    void MarkCanvasChanged() const;

private:
    friend class SceneObject;
    friend class World;
    friend struct ComponentLifecycle;

    SceneObject* owner = nullptr;
    const ComponentClass* componentClass = nullptr;
    ComponentKind kind = ComponentKind::Plain;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool destroyed = false;
    bool pendingDestroy = false;
    static constexpr std::size_t NotListed = static_cast<std::size_t>(-1);
    std::size_t everyFrameIndex = NotListed;
    std::size_t firstFrameIndex = NotListed;
};

}  // namespace Engine
