/*
 * Filters the chest's item types against the item catalogue at creation, and plays a single clip
 * in either direction to open and close. The type list is edited in place, so later readers get
 * the filtered one.
 */
#include "chests/Chest.h"

#include <algorithm>

#include "Zelk/Helper/AnimationHelper.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void Chest::Describe(Engine::ClassBuilder<Chest>& c) {
    c.Field("spawnedItemTypes", &Chest::spawnedItemTypes)
        .Field("energyComponent", &Chest::energyComponent)
        .Required()
        .Field("animationComponentOpen", &Chest::animationComponentOpen);
}

void Chest::OnCreated() {
    const std::string where = "Chest '" + Owner().Path() + "'";
    // With an empty catalogue each type would look unknown, so the check is skipped and the list
    // stays as authored.
    if (!MergeItemDataAccessor::MergeItemTypes().empty()) {
        std::erase_if(spawnedItemTypes, [&](const MergeItemTypeId& type) {
            if (MergeItemDataAccessor::FindMergeItemData(type)) {
                return false;
            }
            Engine::Log::Error(where + ": spawnedItemTypes names the unknown item type '" + type.ItemId() +
                               "'; the chest will not produce it");
            return true;
        });
    }
    if (spawnedItemTypes.empty()) {
        Engine::Log::Error(where + ": spawnedItemTypes lists no item type; the chest produces nothing");
    }
}

void Chest::OpenChest(bool open) {
    // Asking for the current state does not restart the animation, which lets ChestManager close
    // its chests without checking them first.
    if (isOpen == open) {
        return;
    }
    if (Engine::AnimationPlayer* animation = animationComponentOpen.Get(); animation && animation->Clip()) {
        animation->SetSpeed(open ? 1.0f : -1.0f);
        Zelk::Helper::AnimationHelper::SampleAnimationNormalized(*animation, open ? 0.0f : 1.0f, true);
        animation->Play();
    }
    // Set even when there is no player or clip, so the open state does not depend on the
    // animation.
    isOpen = open;
}
