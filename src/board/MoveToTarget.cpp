/*
 * Moves an object toward a target by a share of the remaining distance per frame, so it starts
 * fast and slows as it nears. Move sets up the glide that OnEveryFrame advances, and MoveInstant
 * bypasses it. All three change parents through TakeParent.
 */
#include "board/MoveToTarget.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/World.h"

void MoveToTarget::Move(Engine::Vector3 target, float speed, Engine::SceneObject* travelParent,
                        Engine::SceneObject* arrival) {
    targetPosition = target;
    moveToTargetSpeed = speed;
    arrivalParent.Reset(arrival);
    // Kept beside the reference so that, on arrival, a null can be read correctly: either no
    // parent was asked for, or the one asked for is gone.
    hasArrivalParent = arrival != nullptr;
    TakeParent(travelParent, travelParent != nullptr);
    inMoveMode = true;
}

void MoveToTarget::MoveInstant(Engine::Vector3 target, Engine::SceneObject* arrival) {
    Owner().SetWorldPosition(target);
    inMoveMode = false;
    arrivalParent.Reset(arrival);
    hasArrivalParent = arrival != nullptr;
    TakeParent(arrival, hasArrivalParent);
}

void MoveToTarget::Stop() {
    inMoveMode = false;
    targetPosition = {};
    moveToTargetSpeed = 0.0f;
    arrivalParent.Reset();
    hasArrivalParent = false;
}

void MoveToTarget::OnEveryFrame() {
    if (!inMoveMode) {
        return;
    }
    // At speed 10, a 0.02 s frame covers 0.2 of the remaining way; a 0.2 s frame would give 2 and
    // is cut to 1, so a slow frame lands on the target instead of overshooting it.
    const float t = std::clamp(moveToTargetSpeed * WorldTime().DeltaTime, 0.0f, 1.0f);
    Engine::SceneObject& owner = Owner();
    const Engine::Vector3 position = Engine::Vector3::Lerp(owner.WorldPosition(), targetPosition, t);
    owner.SetWorldPosition(position);
    if (Engine::Vector3::Distance(position, targetPosition) < ProximityThreshold) {
        owner.SetWorldPosition(targetPosition);
        TakeParent(arrivalParent.Get(), hasArrivalParent);
        inMoveMode = false;
    }
}

void MoveToTarget::TakeParent(Engine::SceneObject* parent, bool hadParent) {
    if (hadParent && parent == nullptr) {
        return;
    }
    Engine::SceneObject& owner = Owner();
    if (owner.Parent() != parent) {
        owner.SetParent(parent, true);
    }
}

void MoveToTarget::Describe(Engine::ClassBuilder<MoveToTarget>&) {}
