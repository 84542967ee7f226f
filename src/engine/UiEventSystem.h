#pragma once

#include <map>
#include <vector>

#include "engine/CallbackList.h"
#include "engine/Math.h"
#include "engine/PointerEvents.h"

namespace Engine {

class World;

/// The UI event system: turns raw pointer input (the mouse, or each touch by its id) into pointer
/// events for components. Input is queued from any caller and delivered at the start of the next
/// frame, in order (the world's BeforeFrameAction).
///
/// Hit-testing finds the topmost shown object that takes pointer hits (an Image with hits on, in
/// the active scene and the kept scene): later siblings and children draw over earlier ones, and a
/// canvas group with blocks-pointer off lets hits pass through its subtree.
/// Drags start once a pointer has moved more than DragThreshold canvas pixels from where it went
/// down; drags and the up go to the receiver that took the press; a click follows the up when the
/// pointer is released over the same click receiver, also after a drag.
class UiEventSystem {
public:
    static constexpr float DragThreshold = 10.0f;

    explicit UiEventSystem(World& world);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    /// The event system of the current world, or nullptr.
    static UiEventSystem* Current();

    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    /// The system cancelled a touch: the press ends with an up at its last position.
    void PointerCancel(int pointerId);
    /// Ends every press (the app pausing).
    void CancelAll();

    /// The topmost object taking pointer hits at this canvas position, or nullptr.
    SceneObject* HitTest(Vector2 position) const;

    /// Delivers queued input now (normally done at the start of each frame).
    void ProcessQueued();

private:
    struct Press;
    struct QueuedInput;
    // Implementation detail, defined in the source.
    struct State;
    World& world_;
    ListenerId frameListener_ = 0;
    State* state_;
};

}  // namespace Engine
