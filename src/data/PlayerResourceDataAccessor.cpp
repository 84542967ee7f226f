/*
 * Builds a map from resource type to record out of one loaded asset and answers lookups from it.
 * Initialize must run before a lookup, because the map starts empty and each lookup of an absent
 * type throws.
 */
#include "data/PlayerResourceDataAccessor.h"

#include <stdexcept>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

std::map<PlayerResourceType, PlayerResourceData> PlayerResourceDataAccessor::PlayerResourceDatas;
std::shared_ptr<PlayerResourceDataAsset> PlayerResourceDataAccessor::asset;

void PlayerResourceDataAccessor::Initialize() {
    // Cleared before loading, so when the load fails the catalogue is empty rather than holding
    // the earlier records.
    PlayerResourceDatas.clear();
    asset = Engine::Resources::Load<PlayerResourceDataAsset>(AssetPath);
    if (!asset) {
        throw Engine::ContentError(std::string("Missing resource asset: no PlayerResourceDataAsset at '") + AssetPath +
                                   ".asset.json' in the resources folder '" + Engine::Resources::Root().string() + "'");
    }
    const auto& records = asset->PlayerResourceDatas();
    for (std::size_t i = 0; i < records.size(); ++i) {
        // emplace leaves an existing key alone: with Gold at indexes 0 and 1, the record at 0
        // stays and index 1 is logged.
        auto [it, added] = PlayerResourceDatas.emplace(records[i].PlayerResourceType(), records[i]);
        if (!added) {
            Engine::Log::Error("Resource type " + PlayerResourceTypeName(records[i].PlayerResourceType()) +
                               " is listed twice in '" + asset->Path() + ".asset.json' (playerResourceDatas[" +
                               std::to_string(i) + "]); the first record is kept");
        }
    }
}

const PlayerResourceData& PlayerResourceDataAccessor::GetResourceData(PlayerResourceType type) {
    auto it = PlayerResourceDatas.find(type);
    if (it == PlayerResourceDatas.end()) {
        throw std::out_of_range("No record of resource type " + PlayerResourceTypeName(type) +
                                " in the resource catalogue");
    }
    // The reference points into the map, so it is valid only until the next Initialize clears it.
    return it->second;
}

const std::shared_ptr<Engine::Sprite>& PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType type) {
    return GetResourceData(type).Sprite();
}
