/*
 * Defines the template name shared by code that loads level visuals.
 */
#include "data/ResourcesConstants.h"

const std::string ResourcesConstants::MergeItemVariantLevelName = "prefab_merge_item_variant_level";
