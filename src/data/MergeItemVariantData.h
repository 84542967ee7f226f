#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/Sprite.h"
#include "engine/core/ClassRegistry.h"

/// One level of an item type, as the designer authored it.
class MergeItemVariantData {
public:
    /// What one item of this level is worth, in the resource its type is valued in.
    std::int32_t Value() const { return value; }
    /// The picture of the item at this level.
    const std::shared_ptr<Engine::Sprite>& Sprite() const { return sprite; }
    /// Rotation of the picture about the view axis, degrees (-180 to 180).
    float DisplayAngle() const { return displayAngle; }
    /// The item's name for the player; may be empty.
    const std::string& Description() const { return description; }

    static void Describe(Engine::ClassBuilder<MergeItemVariantData>& c);

private:
    std::int32_t value = 0;
    std::shared_ptr<Engine::Sprite> sprite;
    float displayAngle = 0.0f;
    std::string description;
};
