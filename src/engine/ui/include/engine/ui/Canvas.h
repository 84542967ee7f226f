#pragma once

#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Scene;
class World;

/// The root of a UI: the 1080 x 1920 portrait reference canvas. World units are canvas pixels with
/// the origin at the canvas's bottom-left corner and y up, so every object of every scene lives in
/// canvas space and the front end only has to map the reference area onto the window.
///
/// A Canvas on a root object lays that object out over the whole reference area when it is
/// created: position (540, 960, 0), rect 1080 x 1920, no rotation, scale 1. Its children therefore
/// place themselves relative to the canvas centre. A Canvas below another object (a nested canvas)
/// leaves its transform alone. Scene files should author the root the same way, so that objects
/// of scenes that make no calls (the authoring tool) sit where the game shows them.
class Canvas : public Component {
public:
    static constexpr float ReferenceWidth = 1080.0f;
    static constexpr float ReferenceHeight = 1920.0f;

    /// Puts an object over the whole reference area (what a root Canvas does when created).
    static void LayOutAsRoot(SceneObject& object);

    /// Where the reference canvas lands in a window: scaled uniformly to fit and centred, with bars
    /// on the two sides that are too long (letterboxed). Window pixels have their origin at the
    /// top-left corner and y down.
    struct Viewport {
        float Scale = 1.0f;    ///< window pixels per canvas pixel
        float OffsetX = 0.0f;  ///< window x of the canvas's left edge
        float OffsetY = 0.0f;  ///< window y of the canvas's top edge
        Vector2 WindowToCanvas(Vector2 window) const;
        Vector2 CanvasToWindow(Vector2 canvas) const;
        /// The point lies on the canvas (not on a bar).
        bool ContainsWindowPoint(Vector2 window) const;
    };
    /// The viewport for a window of this size in pixels; a window without area gets scale 0.
    static Viewport FitToWindow(float windowWidth, float windowHeight);

    /// The world's scenes in the order they are drawn and hit-tested: the loaded scenes in the
    /// order they were loaded, then the scene of objects kept across loads, over all of them.
    /// Kept current by the world, so drawing and hit-testing allocate nothing per frame.
    static const std::vector<Scene*>& ScenesInDrawOrder(const World& world);

protected:
    void OnCreated() override;
};

}  // namespace Engine
