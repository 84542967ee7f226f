#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/MergeItemTypeId.h"
#include "data/MergeItemVariantData.h"
#include "data/MergeItemVariantDataAsset.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class MergeItemVariantLevel;

/// The look of one item type inside the item template: its direct children are the level
/// objects, in level order (child 0 shows level 0), nothing else.
class MergeItemVariant : public Engine::Component {
public:
    /// Shows the level object of that level and hides the others (all hidden for a level
    /// outside the children).
    void SetLevel(std::int32_t level);
    /// Authoring: rebuilds the level objects from the data asset, one per level record, named
    /// lvl(0), lvl(1), ... Throws Engine::ContentError when the asset or the level template
    /// "prefab_merge_item_variant_level" is missing.
    void PopulateLevelObjects();

    /// The type this variant shows (an id without text when no asset is set).
    const MergeItemTypeId& ItemTypeId() const;
    const std::shared_ptr<::MergeItemVariantDataAsset>& MergeItemVariantDataAsset() const {
        return mergeItemVariantDataAsset;
    }
    /// The asset's record of the level shown now; throws std::out_of_range naming the type and
    /// level when there is none.
    const MergeItemVariantData& CurrentData() const;
    /// The level shown, -1 until the first SetLevel.
    std::int32_t CurrentLevel() const { return currentLevel; }
    /// Back to no level shown (-1), as in a fresh copy of the template; the level objects' shown
    /// flags are the caller's to restore.
    void ForgetLevel() { currentLevel = -1; }
    /// The level objects PopulateLevelObjects made, as saved with the template.
    const std::vector<Engine::Ref<MergeItemVariantLevel>>& MergeItemVariantLevels() const {
        return mergeItemVariantLevels;
    }

    static void Describe(Engine::ClassBuilder<MergeItemVariant>& c);

private:
    friend struct GameTestAccess;

    std::int32_t currentLevel = -1;
    std::shared_ptr<::MergeItemVariantDataAsset> mergeItemVariantDataAsset;
    std::vector<Engine::Ref<MergeItemVariantLevel>> mergeItemVariantLevels;
};
