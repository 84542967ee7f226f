#pragma once

#include <memory>

#include "engine/content/Sprite.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

/// A UI image: draws its sprite (or a plain tinted rectangle without one) filling its object's
/// rect, and optionally takes pointer hits over that rect.
class Image : public Component {
public:
    Image() : Component(ComponentKind::Image) {}
    const std::shared_ptr<Engine::Sprite>& Sprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Engine::Sprite> value) {
        if (sprite != value) {
            sprite = std::move(value);
            MarkCanvasChanged();
        }
    }
    Color Tint() const { return tint; }
    void SetTint(Color value) {
        if (tint != value) {
            tint = value;
            MarkCanvasChanged();
        }
    }
    bool TakesPointerHits() const { return takesPointerHits; }
    void SetTakesPointerHits(bool value) { takesPointerHits = value; }

    static void Describe(ClassBuilder<Image>&);

private:
    std::shared_ptr<Engine::Sprite> sprite;
    Color tint{};
    bool takesPointerHits = true;
};

}  // namespace Engine
