#pragma once

#include <memory>

#include "data/MergeItemVariantData.h"
#include "engine/content/Sprite.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

/// The sprite-fitting rule shared by the board items and the mission display.
class MergeItemDisplayHelper {
public:
    /// Puts `sprite` into the image, sized to the texture's pixel size scaled so its larger side
    /// equals the container's width (only the width is consulted), and turned to `displayAngle`
    /// degrees about z. A sprite without pixels leaves the image's size alone.
    static void PrepareDisplayedSprite(Engine::SceneObject* containingRectTransform, Engine::Image* imageComponent,
                                       const std::shared_ptr<Engine::Sprite>& sprite, float displayAngle);
    /// The same with the record's sprite and display angle.
    static void PrepareDisplayedSprite(Engine::SceneObject* containingRectTransform, Engine::Image* imageComponent,
                                       const MergeItemVariantData& mergeItemVariantData);
};
