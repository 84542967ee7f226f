/*
 * Binds the content names of a level record's value, picture, angle and description to the private
 * members that hold them.
 */
#include "data/MergeItemVariantData.h"

#include "engine/content/Registry.h"

void MergeItemVariantData::Describe(Engine::ClassBuilder<MergeItemVariantData>& c) {
    c.Field("value", &MergeItemVariantData::value)
        .Field("sprite", &MergeItemVariantData::sprite)
        .Field("displayAngle", &MergeItemVariantData::displayAngle)
        .Field("description", &MergeItemVariantData::description);
}
