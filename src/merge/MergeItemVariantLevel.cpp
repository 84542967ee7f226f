/*
 * Sets up one level's picture: the shared helper fits and turns the sprite, then the image is
 * raised by the configured offset.
 */
#include "merge/MergeItemVariantLevel.h"

#include "engine/content/Registry.h"
#include "merge/MergeItemDisplayHelper.h"

void MergeItemVariantLevel::Describe(Engine::ClassBuilder<MergeItemVariantLevel>& c) {
    c.Field("yOffset", &MergeItemVariantLevel::yOffset)
        .Field("rectTransform", &MergeItemVariantLevel::rectTransform)
        .Field("image", &MergeItemVariantLevel::image)
        .Required();
}

void MergeItemVariantLevel::Initialize(const MergeItemVariantData& mergeItemVariantData) {
    Engine::Image* picture = image.Get();
    picture->SetSprite(mergeItemVariantData.Sprite());
    MergeItemDisplayHelper::PrepareDisplayedSprite(rectTransform.Get(), picture, mergeItemVariantData);
    Engine::SceneObject& pictureObject = picture->Owner();
    // Added to the current position, so each call raises the picture again: with yOffset 0.5, a
    // second Initialize leaves it 1.0 higher.
    pictureObject.SetWorldPosition(pictureObject.WorldPosition() + Engine::Vector3{0.0f, 1.0f, 0.0f} * yOffset);
}
