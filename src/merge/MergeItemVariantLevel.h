#pragma once

#include "data/MergeItemVariantData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

/// One level's picture inside a variant of the item template.
class MergeItemVariantLevel : public Engine::Component {
public:
    /// Shows the record's sprite, fitted to rectTransform's width, turned by its display angle,
    /// and moved up by yOffset world units.
    void Initialize(const MergeItemVariantData& mergeItemVariantData);

    Engine::Image* Image() const { return image.Get(); }
    Engine::SceneObject* RectTransform() const { return rectTransform.Get(); }
    float YOffset() const { return yOffset; }

    static void Describe(Engine::ClassBuilder<MergeItemVariantLevel>& c);

private:
    float yOffset = 0.0f;
    Engine::Ref<Engine::SceneObject> rectTransform;
    Engine::Ref<Engine::Image> image;
};
