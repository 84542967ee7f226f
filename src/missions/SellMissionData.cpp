/*
 * Names the fields of the authored mission data for the class registry: an asset lists missions, a
 * mission lists requirements, and a requirement holds a type, a level and a quantity.
 */
#include "missions/SellMissionData.h"

#include "engine/content/Registry.h"
#include "missions/SellMissionDataAsset.h"

void SellMissionRequirement::Describe(Engine::ClassBuilder<SellMissionRequirement>& c) {
    c.Field("typeId", &SellMissionRequirement::typeId)
        .Field("level", &SellMissionRequirement::level)
        .Field("quantity", &SellMissionRequirement::quantity);
}

void SellMissionData::Describe(Engine::ClassBuilder<SellMissionData>& c) {
    c.Field("requirements", &SellMissionData::requirements);
}

void SellMissionDataAsset::Describe(Engine::ClassBuilder<SellMissionDataAsset>& c) {
    c.Field("sellMissionDatas", &SellMissionDataAsset::sellMissionDatas);
}
