#pragma once

#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

namespace Zelk::Save {

/// The order in which save handlers run, as a data asset (registered as "SaveOrderSettings").
class SaveOrderSettings : public Engine::Asset {
public:
    /// The names of the save-handler classes, first to run first. Hidden in the editor.
    std::vector<std::string> saveHandlerTypesOrder;

    static void Describe(Engine::ClassBuilder<SaveOrderSettings>& c);
};

}  // namespace Zelk::Save
