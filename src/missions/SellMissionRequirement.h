#pragma once

#include <cstdint>

#include "data/MergeItemTypeId.h"
#include "engine/core/ClassRegistry.h"

/// One requirement of a sell mission: a quantity of items of one type and 0-based level.
class SellMissionRequirement {
public:
    SellMissionRequirement() = default;
    SellMissionRequirement(MergeItemTypeId typeId, std::int32_t level, std::int32_t quantity)
        : typeId(std::move(typeId)), level(level), quantity(quantity) {}

    const MergeItemTypeId& TypeId() const { return typeId; }
    /// From 0; the player reads Level() + 1.
    std::int32_t Level() const { return level; }
    std::int32_t Quantity() const { return quantity; }

    static void Describe(Engine::ClassBuilder<SellMissionRequirement>& c);

private:
    MergeItemTypeId typeId;
    std::int32_t level = 0;
    std::int32_t quantity = 1;
};
