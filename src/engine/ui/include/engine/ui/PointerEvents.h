#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Engine {

/// The object under the pointer of an event. A drag step's is looked for only when a receiver
/// first asks for it (the search walks every shown object of the canvases, and a drag's receivers
/// seldom need it), in the canvases as they are then: a receiver that asks before it changes
/// anything gets what lay under the pointer when the event came.
class PointerHit {
public:
    SceneObject* Get() const;
    void Reset(SceneObject* object = nullptr) {
        this->object.Reset(object);
        pending = false;
    }
    operator Ref<SceneObject>() const { return Ref<SceneObject>(Get()); }

private:
    friend class UiEventSystem;
    void LookUpWhenAsked(Vector2 at) {
        object.Reset();
        this->at = at;
        pending = true;
    }
    mutable Ref<SceneObject> object;
    mutable bool pending = false;
    Vector2 at{};
};

/// What a pointer event carries. Positions are canvas pixels (origin bottom-left, y up).
struct PointerEventData {
    int PointerId = 0;
    /// Where the pointer is now.
    Vector2 Position{};
    /// Where it went down.
    Vector2 PressPosition{};
    /// The topmost object taking pointer hits at `position` now, or none.
    PointerHit HitObject;
    /// The object hit when the pointer went down.
    Ref<SceneObject> PressObject;
    /// Movement since the last event of this press.
    Vector2 Delta{};
    /// The pointer has moved past the drag threshold during this press.
    bool Dragging = false;
};

/// Components receive pointer events by implementing these. The UI event system delivers each to
/// the nearest receiving component on the hit object or its ancestors; for one press the order is
/// down, drags, up, click.
class IPointerDownReceiver {
public:
    virtual ~IPointerDownReceiver() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IDragReceiver {
public:
    virtual ~IDragReceiver() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
class IPointerUpReceiver {
public:
    virtual ~IPointerUpReceiver() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickReceiver {
public:
    virtual ~IPointerClickReceiver() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

}  // namespace Engine
