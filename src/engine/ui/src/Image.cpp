/*
 * Exposes the image's sprite, tint and pointer-hit flag to the class registry by name.
 */
#include "engine/ui/Image.h"

#include "engine/content/Registry.h"

namespace Engine {

void Image::Describe(ClassBuilder<Image>& c) {
    c.Field("sprite", &Image::sprite).Field("tint", &Image::tint).Field("takesPointerHits", &Image::takesPointerHits);
}

}  // namespace Engine
