#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

/// Glides its object to a world position over several frames, or places it at once, and
/// re-parents it on arrival.
///
/// Each frame of a glide covers the fraction speed x frame time (clamped to [0, 1]) of the
/// remaining distance; closer than ProximityThreshold the object snaps onto the target and takes
/// its arrival parent. A new Move during a glide re-targets it at once.
class MoveToTarget : public Engine::Component {
public:
    /// Closer than this (world units) a glide ends.
    static constexpr float ProximityThreshold = 0.05f;

    /// Starts a glide: re-parents to travelParent at once (keeping the world position) and takes
    /// arrivalParent on arrival. `moveToTargetSpeed` is the fraction of the remaining distance
    /// covered per second.
    void Move(Engine::Vector3 targetPosition, float moveToTargetSpeed, Engine::SceneObject* travelParent,
              Engine::SceneObject* arrivalParent);
    /// Places the object at the target now, ends any glide, and re-parents it to arrivalParent.
    void MoveInstant(Engine::Vector3 targetPosition, Engine::SceneObject* arrivalParent);

    /// Ends any glide where the object is and forgets its target and parents, as a fresh mover.
    void Stop();

    bool InMoveMode() const { return inMoveMode; }
    Engine::Vector3 TargetPosition() const { return targetPosition; }
    Engine::SceneObject* ArrivalParent() const { return arrivalParent.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame of a glide.
    double NextFrameDue() const override { return inMoveMode ? 0.0 : NeverDue; }

    static void Describe(Engine::ClassBuilder<MoveToTarget>&);

protected:
    void OnEveryFrame() override;

private:
    /// Re-parents keeping the world position; a parent destroyed meanwhile leaves it where it is.
    void TakeParent(Engine::SceneObject* parent, bool hadParent);

    bool inMoveMode = false;
    Engine::Vector3 targetPosition{};
    float moveToTargetSpeed = 0.0f;
    Engine::Ref<Engine::SceneObject> arrivalParent;
    bool hasArrivalParent = false;
};
