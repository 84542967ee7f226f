#pragma once

#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

namespace Zelk::Data {

/// The designer's list of the id texts in use, kept beside the content while authoring it.
/// Nothing reads it while the game runs.
class DataObjectIds : public Engine::Asset {
public:
    std::vector<std::string> objectIds;

    static void Describe(Engine::ClassBuilder<DataObjectIds>& c);
};

}  // namespace Zelk::Data
