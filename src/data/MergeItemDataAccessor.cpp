/*
 * Builds the catalogue of item types and answers lookups by id and level. Initialize checks each
 * loaded asset with ProblemOf, files the good ones in a map for lookup and their ids in a list
 * that keeps the loading order, and reports the faults together in one exception at the end.
 * Lookups go through FindMergeItemData, which returns null for an unknown id; the two Get methods
 * turn that into an exception. Nothing is found until Initialize has run.
 */
#include "data/MergeItemDataAccessor.h"

#include <stdexcept>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

std::unordered_map<MergeItemTypeId, std::shared_ptr<MergeItemVariantDataAsset>> MergeItemDataAccessor::MergeItemData;
std::vector<MergeItemTypeId> MergeItemDataAccessor::mergeItemTypes;

namespace {

std::string FileOf(const Engine::Asset& asset) { return asset.Path() + ".asset.json"; }

/// What is wrong with an item type asset, or empty.
std::string ProblemOf(const MergeItemVariantDataAsset& asset) {
    // Returns at the first fault, so an asset with several shows them one at a time.
    const auto& levels = asset.MergeItemVariantDatas();
    if (levels.empty()) {
        return "it has no level records (mergeItemVariantDatas is empty)";
    }
    if (asset.TotalLevels() > MergeItemDataAccessor::MaximumLevels) {
        return "it has " + std::to_string(levels.size()) + " level records, more than the " +
               std::to_string(MergeItemDataAccessor::MaximumLevels) + " a type may have";
    }
    // Levels count from 0, so 4 records are the fewest that include level 3.
    if (asset.TotalLevels() < MergeItemDataAccessor::MinimumLevels) {
        return "it has " + std::to_string(levels.size()) + " level records, fewer than the " +
               std::to_string(MergeItemDataAccessor::MinimumLevels) + " that sell missions need";
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& sprite = levels[i].Sprite();
        if (!sprite) {
            return "mergeItemVariantDatas[" + std::to_string(i) + "].sprite is missing";
        }
        if (sprite->TextureWidth() <= 0 || sprite->TextureHeight() <= 0) {
            return "mergeItemVariantDatas[" + std::to_string(i) + "].sprite '" + sprite->Path() + "' is empty";
        }
    }
    if (!asset.MergeItemTypeId().HasIdAssigned()) {
        return "its mergeItemTypeId has no id text";
    }
    return {};
}

}  // namespace

void MergeItemDataAccessor::Initialize() {
    // Cleared before loading, so a load that throws leaves no old entries behind.
    MergeItemData.clear();
    mergeItemTypes.clear();

    const auto assets = Engine::Resources::LoadAll<MergeItemVariantDataAsset>("");
    mergeItemTypes.reserve(assets.size());
    std::string problems;
    for (const auto& asset : assets) {
        const std::string problem = ProblemOf(*asset);
        if (!problem.empty()) {
            problems += (problems.empty() ? "" : "; ") + std::string("item type asset '") + FileOf(*asset) + "': " + problem;
            continue;
        }
        const MergeItemTypeId& id = asset->MergeItemTypeId();
        // emplace leaves an existing entry alone and hands back an iterator to it, so the first
        // asset keeps the id and its file can be named in the message.
        auto [it, added] = MergeItemData.emplace(id, asset);
        if (!added) {
            // Never left out quietly: which of the two the game would use is a guess.
            problems += (problems.empty() ? "" : "; ") + std::string("item type asset '") + FileOf(*asset) +
                        "': its type id '" + id.ItemId() + "' is already used by '" + FileOf(*it->second) + "'";
            continue;
        }
        // Reached only once the map has taken the id, so the list and the map hold the same ids.
        mergeItemTypes.push_back(id);
    }
    // Thrown after the loop so that one run names every bad asset, and before the check for an
    // empty list, so a folder with only bad assets reports their faults instead of claiming it
    // holds none.
    if (!problems.empty()) {
        throw Engine::ContentError(problems);
    }
    if (mergeItemTypes.empty()) {
        throw Engine::ContentError("No item type: the resources folder '" + Engine::Resources::Root().string() +
                                   "' holds no MergeItemVariantDataAsset");
    }
}

const MergeItemVariantDataAsset* MergeItemDataAccessor::FindMergeItemData(const MergeItemTypeId& typeId) {
    if (!typeId.HasText()) {
        return nullptr;
    }
    auto it = MergeItemData.find(typeId);
    return it == MergeItemData.end() ? nullptr : it->second.get();
}

const MergeItemVariantDataAsset& MergeItemDataAccessor::GetMergeItemData(const MergeItemTypeId& typeId) {
    const MergeItemVariantDataAsset* asset = FindMergeItemData(typeId);
    if (!asset) {
        throw std::out_of_range("No item type with id '" + typeId.ItemId() + "' in the catalogue");
    }
    // The reference points into an asset the map shares ownership of; the next Initialize drops
    // that share, so do not keep the reference across one.
    return *asset;
}

const MergeItemVariantData& MergeItemDataAccessor::GetVariantData(const MergeItemTypeId& typeId, std::int32_t level) {
    const MergeItemVariantDataAsset* asset = FindMergeItemData(typeId);
    if (!asset) {
        throw std::out_of_range("No item type with id '" + typeId.ItemId() + "' in the catalogue (asked for level " +
                                std::to_string(level) + ")");
    }
    // Checked while the level is still signed, because -1 cast to size_t would become a huge
    // index. An asset with 4 records accepts 0 to 3.
    if (level < 0 || level >= asset->TotalLevels()) {
        throw std::out_of_range("Item type '" + typeId.ItemId() + "' has no level " + std::to_string(level) +
                                " (levels 0 to " + std::to_string(asset->TotalLevels() - 1) + ")");
    }
    return asset->MergeItemVariantDatas()[static_cast<std::size_t>(level)];
}
