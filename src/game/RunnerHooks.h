#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {
class Scene;
class World;
struct ScriptLine;
}  // namespace Engine

/// The board's part of the runner's contract: the input-script line
///
///   spawn TYPE LEVEL X Y [locked]
///
/// which puts an item on tile (X, Y) through the scene's item spawner at once (locked as the
/// starting items are when `locked` is given), and the state-dump sections "board" and
/// "registry", those of the player's game: "resources", "energy", "chests", "missions",
/// "missionBoard", "info" and "hud", the views' "view", "shopPos" and "boardPos", "progress", and "attribution" ({"connects": N}, the attribution
/// start-up's connects once its start-up hook has run). Registered with Engine::ScriptCommands
/// and Engine::StateDump by RegisterGameClasses.
namespace RunnerHooks {

void Register();

/// Checks the words of a spawn line (and the type and level against the item catalogue once it
/// is loaded); throws Engine::ScriptError saying what is wrong.
void CheckSpawnLine(const Engine::ScriptLine& line);
/// Carries a spawn line out in the active scene of the current world; throws Engine::ScriptError
/// for an unknown type, a missing level, a tile off the board or an occupied tile, and when the
/// scene has no board.
void RunSpawnLine(const Engine::ScriptLine& line);

/// {"width", "height", "tiles": [...]} of the scene's grid, or none without one.
std::optional<nlohmann::json> BoardSection(const Engine::Scene& scene);
/// The item registry's list, oldest first, or none without a registry.
std::optional<nlohmann::json> RegistrySection(const Engine::Scene& scene);
/// The four resource totals by name.
std::optional<nlohmann::json> ResourcesSection(const Engine::Scene& scene);
/// {"count", "max", "secondsToNext"} of the player's energy.
std::optional<nlohmann::json> EnergySection(const Engine::Scene& scene);
/// [{"types", "open", "stock", "pos"}] per chest, in the chest manager's order.
std::optional<nlohmann::json> ChestsSection(const Engine::Scene& scene);
/// {"offered": [{"id", "requirements", "rewards", "canComplete"}], "completed": [ids]}.
std::optional<nlohmann::json> MissionsSection(const Engine::Scene& scene);
/// {"shown", "openPos", "closePos", "slots": [{"shown", "missionId", "blocked", "collectPos"}]}; a
/// position is that of the button bound to the operation (null without one).
std::optional<nlohmann::json> MissionBoardSection(const Engine::Scene& scene);
/// The info panel's text, or null while its default view shows.
std::optional<nlohmann::json> InfoSection(const Engine::Scene& scene);
/// The texts the HUD numbers show now, by resource name.
std::optional<nlohmann::json> HudSection(const Engine::Scene& scene);
/// {"initialized", "loaded", "requested", "displayed"} (advert type names in their order) once the
/// advert controller has started, with "offerPos", "offerEnabled" and "rewardsPaid" of the scene's
/// rewarded-video offer when it has one.
std::optional<nlohmann::json> AdvertsSection(const Engine::Scene& scene);

/// Runs the stand-in ads SDK in lock-step with the frames (headless and offscreen runs, so they
/// are deterministic). Call before the start-up hooks run.
void UseLockStepAdverts();
/// "shop" when the scene switcher's last switch went to the shop, else "board".
std::optional<nlohmann::json> ViewSection(const Engine::Scene& scene);
/// The position of the button bound to the scene switcher's operation (null without one).
std::optional<nlohmann::json> SwitchButtonSection(const Engine::Scene& scene, const std::string& operation);
/// {"kept", "restored", "saves"}: whether the run keeps the player's progress, whether it restored
/// a save, and the saves written with this data directory.
std::optional<nlohmann::json> ProgressSection(const Engine::Scene& scene);

}  // namespace RunnerHooks
