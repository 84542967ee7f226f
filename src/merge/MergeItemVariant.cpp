/*
 * Shows one item type at a chosen level by showing a single child object and hiding its siblings.
 * PopulateLevelObjects builds those children during authoring, one per record of the data asset,
 * and SetLevel then picks among them by index. Child order, record order and level number must
 * therefore stay the same, or the picture shown and the record from CurrentData would disagree.
 * SetLevel accepts a level without a record, and the error comes when CurrentData is asked for it.
 */
#include "merge/MergeItemVariant.h"

#include <stdexcept>
#include <string>

#include "data/ResourcesConstants.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/Templates.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Wiring.h"
#include "merge/MergeItemVariantLevel.h"

void MergeItemVariant::Describe(Engine::ClassBuilder<MergeItemVariant>& c) {
    c.Field("mergeItemVariantDataAsset", &MergeItemVariant::mergeItemVariantDataAsset)
        .Required()
        .Field("mergeItemVariantLevels", &MergeItemVariant::mergeItemVariantLevels)
        .Operation("PopulateLevelObjects", &MergeItemVariant::PopulateLevelObjects);
}

const MergeItemTypeId& MergeItemVariant::ItemTypeId() const {
    // Static because a reference is returned: a local would be gone by the time the caller reads
    // it.
    static const MergeItemTypeId none(std::nullopt);
    return mergeItemVariantDataAsset ? mergeItemVariantDataAsset->MergeItemTypeId() : none;
}

const MergeItemVariantData& MergeItemVariant::CurrentData() const {
    if (!mergeItemVariantDataAsset) {
        throw std::out_of_range("MergeItemVariant on '" + Owner().Path() + "' has no data asset");
    }
    const auto& records = mergeItemVariantDataAsset->MergeItemVariantDatas();
    // A level of -1, the state before the first SetLevel, is refused here too. With five records
    // the message offers levels 0 to 4; with none, the signed conversion makes it end at -1
    // instead of a huge unsigned number.
    if (currentLevel < 0 || currentLevel >= static_cast<std::int32_t>(records.size())) {
        throw std::out_of_range("Item type '" + ItemTypeId().ItemId() + "' has no level " +
                                std::to_string(currentLevel) + " (levels 0 to " +
                                std::to_string(static_cast<std::int64_t>(records.size()) - 1) + ")");
    }
    return records[static_cast<std::size_t>(currentLevel)];
}

void MergeItemVariant::SetLevel(std::int32_t level) {
    currentLevel = level;
    Engine::SceneObject& owner = Owner();
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) {
        // Compared as signed 64-bit values, so level -1 matches no child and hides them all. With
        // three children, level 1 shows the second and hides the first and third.
        owner.Child(i).SetShown(static_cast<std::int64_t>(i) == level);
    }
}

void MergeItemVariant::PopulateLevelObjects() {
    Engine::SceneObject& owner = Owner();
    const std::string where = "MergeItemVariant on '" + owner.Path() + "'";
    if (!mergeItemVariantDataAsset) {
        throw Engine::ContentError(where + ": mergeItemVariantDataAsset is not set");
    }

    // Collected first: destroying while walking the children would skip some.
    std::vector<Engine::SceneObject*> oldChildren;
    for (std::size_t i = 0; i < owner.ChildCount(); ++i) {
        oldChildren.push_back(&owner.Child(i));
    }
    // A running scene uses the ordinary Destroy, which takes effect at the end of the frame. In an
    // authoring scene the old levels go at once, so the new ones take child places 0, 1 and so on.
    const bool running = owner.OwnerScene().MakesCalls();
    for (Engine::SceneObject* child : oldChildren) {
        if (running) {
            child->Destroy();
        } else {
            child->DestroyImmediate();
        }
    }

    Engine::SceneObject* levelTemplate = Engine::Resources::LoadTemplate(ResourcesConstants::MergeItemVariantLevelName);
    MergeItemVariantLevel* levelOriginal = levelTemplate ? levelTemplate->GetComponent<MergeItemVariantLevel>() : nullptr;
    if (!levelOriginal) {
        throw Engine::ContentError(where + ": the level template '" + ResourcesConstants::MergeItemVariantLevelName +
                                   (levelTemplate ? "' has no MergeItemVariantLevel on its root"
                                                  : ".template.json' is missing from the resources folder"));
    }
    // Copied into an authoring scene, the levels are not checked as they are made: the template is.
    Engine::CheckWiring(*levelTemplate, "the level template '" + ResourcesConstants::MergeItemVariantLevelName + "'");

    const auto& records = mergeItemVariantDataAsset->MergeItemVariantDatas();
    // Drops the references to the old level objects and makes one empty slot per record for the
    // loop to fill.
    mergeItemVariantLevels.assign(records.size(), {});
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Made in record order under this object, so child i shows record i, as SetLevel expects.
        MergeItemVariantLevel& level = Engine::Instantiate(*levelOriginal, &owner);
        level.Owner().SetName("lvl(" + std::to_string(i) + ")");
        level.Initialize(records[i]);
        mergeItemVariantLevels[i].Reset(&level);
    }
}
