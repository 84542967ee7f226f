#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Engine {
class Scene;
}

namespace Zelk::Tenjin {

/// The attribution's section of the runner's state dump: fills {"connects": N} (TenjinInitialize's
/// connects in this run) and answers true once the start-up hook "TenjinInitialize" has run; false
/// before, and the key is left out. The game registers it with its parts.
bool AttributionSection(const Engine::Scene& scene, nlohmann::json& out);

}  // namespace Zelk::Tenjin
