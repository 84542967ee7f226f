#pragma once

namespace Engine {
class SceneObject;
}

/// Receivers of the board input handler's two scene events (bound in the scene); the handler
/// itself never calls this interface.
class IBoardInputSubscriber {
public:
    virtual ~IBoardInputSubscriber();
    /// The object hit at a pointer down, or none.
    virtual void OnTouchDown(Engine::SceneObject* touchedObject) = 0;
    /// The object touched at the pointer down of a click.
    virtual void OnSelectedObject(Engine::SceneObject* selectedObject) = 0;
};
