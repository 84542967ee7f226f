#pragma once

#include <vector>

#include "data/PlayerResourceData.h"
#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

/// The player resources with their icons, normally one record per resource type.
class PlayerResourceDataAsset : public Engine::Asset {
public:
    const std::vector<PlayerResourceData>& PlayerResourceDatas() const { return playerResourceDatas; }

    static void Describe(Engine::ClassBuilder<PlayerResourceDataAsset>& c);

private:
    std::vector<PlayerResourceData> playerResourceDatas;
};
