/*
 * Maps between window pixels and a fixed reference area that every root canvas fills. FitToWindow
 * works out a uniform scale and centring offsets, and the Viewport methods use them to convert
 * points both ways, flipping Y because canvas Y grows upward. OnCreated checks a canvas's size and
 * then lays out the roots.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

void Canvas::LayOutAsRoot(SceneObject& object) {
    // Placed at half the reference size, so the root's centre coincides with the centre of the
    // reference area.
    object.SetLocalPosition({ReferenceWidth * 0.5f, ReferenceHeight * 0.5f, 0.0f});
    object.SetLocalRotation(0.0f);
    object.SetLocalScale({1.0f, 1.0f, 1.0f});
    object.SetSize({ReferenceWidth, ReferenceHeight});
}

namespace {

std::string SizeText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void Canvas::OnCreated() {
    // A canvas without area would start a game that shows nothing and takes no touch: the scene
    // is refused instead, naming where the size was set.
    const Vector2 size = Owner().Size();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(size.X > 0.0f) || !(size.Y > 0.0f)) {
        const Scene& scene = Owner().OwnerScene();
        const std::string file = !scene.SourcePath().empty() ? "'" + scene.SourcePath() + "'"
                                 : !scene.Name().empty()     ? "scene '" + scene.Name() + "'"
                                                             : std::string("an unnamed scene");
        throw ContentError(file + ", object '" + Owner().Path() +
                           "': field 'size' must be above 0 on each side for a Canvas, found [" + SizeText(size.X) +
                           ", " + SizeText(size.Y) + "]");
    }
    // Runs after the check, so a root with a bad size is refused even though the layout would have
    // replaced that size. A nested canvas keeps its own transform.
    if (!Owner().Parent()) {
        LayOutAsRoot(Owner());
    }
}

Vector2 Canvas::Viewport::WindowToCanvas(Vector2 window) const {
    // FitToWindow gives scale 0 for a window without area; this avoids dividing by it.
    if (Scale <= 0.0f) {
        return {};
    }
    // The window's Y at OffsetY, the top edge, becomes ReferenceHeight; the bottom edge becomes 0.
    return {(window.X - OffsetX) / Scale, ReferenceHeight - (window.Y - OffsetY) / Scale};
}

Vector2 Canvas::Viewport::CanvasToWindow(Vector2 canvas) const {
    return {OffsetX + canvas.X * Scale, OffsetY + (ReferenceHeight - canvas.Y) * Scale};
}

bool Canvas::Viewport::ContainsWindowPoint(Vector2 window) const {
    if (Scale <= 0.0f) {
        return false;
    }
    const Vector2 canvas = WindowToCanvas(window);
    return canvas.X >= 0.0f && canvas.X <= ReferenceWidth && canvas.Y >= 0.0f && canvas.Y <= ReferenceHeight;
}

Canvas::Viewport Canvas::FitToWindow(float windowWidth, float windowHeight) {
    Viewport viewport;
    if (!(windowWidth > 0.0f) || !(windowHeight > 0.0f)) {
        viewport.Scale = 0.0f;
        return viewport;
    }
    // The smaller ratio keeps the whole area visible. A window 2 times the reference width and 3
    // times its height gets scale 2, OffsetX 0 and OffsetY of half the reference height.
    viewport.Scale = std::min(windowWidth / ReferenceWidth, windowHeight / ReferenceHeight);
    viewport.OffsetX = (windowWidth - ReferenceWidth * viewport.Scale) * 0.5f;
    viewport.OffsetY = (windowHeight - ReferenceHeight * viewport.Scale) * 0.5f;
    return viewport;
}

const std::vector<Scene*>& Canvas::ScenesInDrawOrder(const World& world) { return world.ScenesInDrawOrder(); }

}  // namespace Engine
