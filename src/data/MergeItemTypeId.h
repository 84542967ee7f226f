#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "Zelk/Data/DataItemId.h"

/// Names one item type of the catalogue. Compares and hashes by its text alone.
class MergeItemTypeId : public Zelk::Data::DataItemId {
public:
    using DataItemId::DataItemId;
    MergeItemTypeId() = default;

    static void Describe(Engine::ClassBuilder<MergeItemTypeId>& c);
};

template <>
struct std::hash<MergeItemTypeId> {
    std::size_t operator()(const MergeItemTypeId& id) const { return id.GetHashCode(); }
};
