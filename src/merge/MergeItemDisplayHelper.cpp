/*
 * Fits a sprite into an image: the overload taking a record unpacks its sprite and angle and hands
 * them to the one that does the sizing and turning.
 */
#include "merge/MergeItemDisplayHelper.h"

#include <algorithm>

void MergeItemDisplayHelper::PrepareDisplayedSprite(Engine::SceneObject* containingRectTransform,
                                                    Engine::Image* imageComponent,
                                                    const std::shared_ptr<Engine::Sprite>& sprite, float displayAngle) {
    if (!imageComponent) {
        return;
    }
    imageComponent->SetSprite(sprite);
    Engine::SceneObject& imageObject = imageComponent->Owner();
    const float width = sprite ? static_cast<float>(sprite->TextureWidth()) : 0.0f;
    const float height = sprite ? static_cast<float>(sprite->TextureHeight()) : 0.0f;
    const float larger = std::max(width, height);
    // Guards the division below: a missing sprite counts as 0 by 0, so the size stays as it was
    // while the angle is still set.
    if (larger > 0.0f) {
        // A 200 by 100 texture in a container 50 wide gets scale 0.25 and becomes 50 by 25;
        // without a container the scale is 1.
        const float container = containingRectTransform ? containingRectTransform->Width() : larger;
        const float scale = container / larger;
        imageObject.SetSize({width * scale, height * scale});
    }
    // Our transforms turn about z only, so the whole rotation is the display angle.
    imageObject.SetLocalRotation(displayAngle);
}

void MergeItemDisplayHelper::PrepareDisplayedSprite(Engine::SceneObject* containingRectTransform,
                                                    Engine::Image* imageComponent,
                                                    const MergeItemVariantData& mergeItemVariantData) {
    PrepareDisplayedSprite(containingRectTransform, imageComponent, mergeItemVariantData.Sprite(),
                           mergeItemVariantData.DisplayAngle());
}
