#pragma once

#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"
#include "missions/SellMissionData.h"

/// The designer's missions, in the order they are offered.
class SellMissionDataAsset : public Engine::Asset {
public:
    const std::vector<SellMissionData>& SellMissionDatas() const { return sellMissionDatas; }

    static void Describe(Engine::ClassBuilder<SellMissionDataAsset>& c);

private:
    std::vector<SellMissionData> sellMissionDatas;
};
