#pragma once

#include "Zelk/UI/UiCanvas.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace Zelk::UI {

/// The loading screen canvas (template "Zelk/LoadingScreen"). Shows and hides screenObject; its
/// own object stays as it is. When created it becomes LoadingScreenController's screen, unless
/// that already holds a live one.
class LoadingScreen : public UiCanvas {
public:
    virtual void Display(bool display);

    Engine::SceneObject* ScreenObject() const { return screenObject.Get(); }

    static void Describe(Engine::ClassBuilder<LoadingScreen>&);

protected:
    virtual void OnDisplay(bool display);
    void OnCreated() override;

private:
    /// Scene-set: the object that is the visible loading screen.
    Engine::Ref<Engine::SceneObject> screenObject;
};

}  // namespace Zelk::UI
