#pragma once

#include "engine/core/SceneObject.h"

namespace Engine {

/// Copies `original` (a template root from the resources folder, or any object of a loaded scene)
/// with its descendants and components under `parent` (a root of the active scene when null).
/// Scene-set fields are copied; references inside the copied tree are remapped to the copy, the
/// others keep pointing where they pointed. The copy keeps the original's local transform and
/// shown flags; the creation calls of its shown components are made before this returns.
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent);

/// The same, returning the copy's counterpart of `component`.
template <class T>
T& Instantiate(const T& component, SceneObject* parent);

Component& InstantiateComponent(const Component& component, SceneObject* parent);

template <class T>
T& Instantiate(const T& component, SceneObject* parent) {
    return dynamic_cast<T&>(InstantiateComponent(component, parent));
}

}  // namespace Engine
