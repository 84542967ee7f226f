/*
 * Reports the number of attribution connects for a state dump, leaving `out` untouched until the
 * start-up hook has run.
 */
#include "Zelk/Tenjin/AttributionDump.h"

#include <nlohmann/json.hpp>

#include "Zelk/Tenjin/TenjinInitialize.h"
#include "engine/content/StartupHooks.h"

namespace Zelk::Tenjin {

bool AttributionSection(const Engine::Scene&, nlohmann::json& out) {
    if (!Engine::StartupHooks::HasRun("TenjinInitialize")) {
        return false;
    }
    out = nlohmann::json{{"connects", TenjinInitialize::Connects()}};
    return true;
}

}  // namespace Zelk::Tenjin
