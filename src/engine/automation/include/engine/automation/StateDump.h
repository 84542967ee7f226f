#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class Scene;
class World;

/// The game state as JSON, written by the runner's --dump-state when the run ends. The engine
/// gives `frame`, `errors` and `objects`; later code adds its own sections ("board", "registry",
/// ...) here without touching the runner. A section answers no value (std::nullopt) while its part
/// of the game does not exist, and the key is left out.
class StateDump {
public:
    using Json = nlohmann::json;
    using Section = std::function<std::optional<Json>(World& world)>;

    /// Adds or replaces a section. The engine's own keys cannot be taken: refused with a warning.
    static void Register(const std::string& key, Section section);
    static void Unregister(const std::string& key);
    static std::vector<std::string> SectionKeys();

    /// Every section. A section that throws is logged as an error and left out; `errors` is
    /// counted last, so it includes such errors.
    static Json Build(World& world);

    /// Every object of the scene in hierarchy order (roots in order, parents before children):
    /// {"path", "shown", "pos": [x, y] (canvas pixels), "size": [w, h]}.
    static Json Objects(const Scene& scene);

    /// Canvas numbers rounded to hundredths, so dumps compare equal across runs and read well.
    static double Round(float value);
};

}  // namespace Engine
