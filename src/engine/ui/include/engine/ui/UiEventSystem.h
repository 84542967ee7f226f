#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace Engine {

class World;

/// The UI event system: turns raw pointer input (the mouse, or each touch by its id) into pointer
/// events for components. Input is queued from any thread and delivered on the main thread at the
/// start of the next frame, in the order it came (the world's BeforeFrameAction); input queued
/// while a frame's input is being delivered waits for the frame after.
///
/// Hit-testing finds the topmost shown object that takes pointer hits: an enabled Image, or a
/// TextLabel, with hits on, whose rect (its size centred on its position, turned and scaled with
/// the object and its parents) contains the point. Scenes are searched in draw order
/// (Canvas::ScenesInDrawOrder), and within a scene later siblings and children count as drawn over
/// earlier ones and over their parent. A canvas group with blocks-pointer off lets hits pass
/// through its subtree to what lies beneath; objects being destroyed take no hits.
///
/// For one press: pointer down; drags, once the pointer has moved more than DragThreshold canvas
/// pixels from where it went down (every move after that is a drag); pointer up; then a click
/// when the pointer is released over the same click receiver that was under it at the press, also
/// after a drag. Each kind goes to the nearest enabled component implementing its receiver
/// interface on the object hit at the press or its ancestors; the drags, the up and the click of
/// a press go to the receivers found at its down, wherever the pointer is by then. The up reaches
/// its receiver as long as that component exists, even when it was hidden meanwhile, so nothing
/// stays held. Presses of different pointers are independent of each other.
///
/// A cancelled touch, a second down of a pointer that is already down, and the app pausing end a
/// press with an up at its last position and no click.
///
/// The phone's back button is queued with the pointer input and delivered in its place among it,
/// to BackButton::Press.
class UiEventSystem {
public:
    static constexpr float DragThreshold = 10.0f;

    /// Hooks into the world's frame start and pause; must not outlive the world.
    explicit UiEventSystem(World& world);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    /// The last event system made for the current world, or nullptr.
    static UiEventSystem* Current();

    // Queued input, positions in canvas pixels; thread-safe.
    void PointerDown(int pointerId, Vector2 position);
    /// Moves without a press (hover) are ignored.
    void PointerMove(int pointerId, Vector2 position);
    /// A release away from the last position moves there first (which may drag).
    void PointerUp(int pointerId, Vector2 position);
    /// The system cancelled a touch: the press ends with an up at its last position, no click.
    void PointerCancel(int pointerId);
    /// The phone's back button (Escape on a desktop) was pressed.
    void Back();

    /// Main thread: drops queued input and ends every press at once with an up at its last
    /// position and no click. Runs by itself when the world pauses.
    void CancelAll();

    /// The topmost object taking pointer hits at this canvas position, or nullptr. Main thread.
    SceneObject* HitTest(Vector2 position) const;

    /// Presses under way (delivered downs not yet ended).
    std::size_t ActivePressCount() const;
    bool IsPressed(int pointerId) const;

    /// Delivers queued input now (normally done at the start of each frame). Main thread.
    void ProcessQueued();

private:
    struct State;
    enum class InputKind { Down, Move, Up, Cancel, Back };
    void Handle(InputKind kind, int pointerId, Vector2 position);
    void Queue(InputKind kind, int pointerId, Vector2 position);
    void BeginPress(int pointerId, Vector2 position);
    void MovePress(int pointerId, Vector2 position);
    void EndPress(int pointerId, Vector2 position, bool cancelled);

    World& world;
    std::unique_ptr<State> state;
    // Last, so they leave the world's lists first (and safely if the world went before).
    Subscription frameSubscription;
    Subscription pauseSubscription;
};

}  // namespace Engine
