#include "game/RunnerHooks.h"
#include "game/SoundSections.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/Save/CloudAccessorGoogle.h"
#include "Zelk/Tenjin/TenjinInitialize.h"
#include "board/BoardPosition.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionManager.h"
#include "resources/HUDResourceElement.h"
#include "resources/InfoWindow.h"
#include "resources/PlayerResourcesController.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemTypeId.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"
#include "engine/automation/StateDump.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "merge/PlayerMergeItemsManager.h"
#include "offers/VideoOffer.h"
#include "engine/ui/Button.h"
#include "sdk/ads/StandIn.h"
#include "progress/GameProgress.h"
#include "progress/ProgressKeeper.h"
#include "shop/SceneSwitcher.h"

namespace RunnerHooks {
namespace {

using Json = nlohmann::json;

struct SpawnRequest {
    MergeItemTypeId typeId;
    std::int32_t level = 0;
    BoardPosition position;
    bool locked = false;
};

std::int32_t ReadWhole(const std::string& word, const char* what) {
    std::int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (word.empty() || error != std::errc() || stop != end) {
        throw Engine::ScriptError(std::string(what) + " must be a whole number, found '" + word + "'");
    }
    return value;
}

SpawnRequest ReadSpawn(const Engine::ScriptLine& line) {
    const auto& words = line.arguments;
    if (words.size() < 4 || words.size() > 5) {
        throw Engine::ScriptError("expected spawn TYPE LEVEL X Y [locked], found " + std::to_string(words.size()) +
                                  " word(s) after spawn");
    }
    SpawnRequest request;
    request.typeId = MergeItemTypeId(words[0]);
    request.level = ReadWhole(words[1], "LEVEL");
    request.position = BoardPosition(ReadWhole(words[2], "X"), ReadWhole(words[3], "Y"));
    if (words.size() == 5) {
        if (words[4] != "locked") {
            throw Engine::ScriptError("the last word may only be 'locked', found '" + words[4] + "'");
        }
        request.locked = true;
    }
    return request;
}

std::string KnownTypes() {
    std::string list;
    for (const MergeItemTypeId& id : MergeItemDataAccessor::MergeItemTypes()) {
        list += (list.empty() ? "" : ", ") + id.ItemId();
    }
    return list;
}

/// The type and level against the catalogue; skipped while no catalogue is loaded.
void CheckAgainstCatalogue(const SpawnRequest& request) {
    if (MergeItemDataAccessor::MergeItemTypes().empty()) {
        return;
    }
    const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(request.typeId);
    if (!type) {
        throw Engine::ScriptError("unknown item type '" + request.typeId.ItemId() + "' (known: " + KnownTypes() + ")");
    }
    if (request.level < 0 || request.level >= type->TotalLevels()) {
        throw Engine::ScriptError("item type '" + request.typeId.ItemId() + "' has no level " +
                                  std::to_string(request.level) + " (levels 0 to " +
                                  std::to_string(type->TotalLevels() - 1) + ")");
    }
}

/// The first component of the class in the scene, shown objects only, in hierarchy order.
template <class T>
T* FindInScene(const Engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>()) {
            return found;
        }
    }
    return nullptr;
}

/// Every component of the class in the scene, hidden objects included, in hierarchy order.
template <class T>
std::vector<T*> AllInScene(const Engine::Scene& scene) {
    std::vector<T*> all;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (T* found : scene.Root(i).GetComponentsInChildren<T>(true)) {
            all.push_back(found);
        }
    }
    return all;
}

Json PositionOf(const Engine::SceneObject& object) {
    const Engine::Vector3 world = object.WorldPosition();
    return Json::array({Engine::StateDump::Round(world.x), Engine::StateDump::Round(world.y)});
}

Json ItemOf(const MergeItem& item) {
    return Json{{"type", item.TypeId().ItemId()}, {"level", item.Level()}, {"locked", item.IsLocked()}};
}

}  // namespace

void CheckSpawnLine(const Engine::ScriptLine& line) { CheckAgainstCatalogue(ReadSpawn(line)); }

void RunSpawnLine(const Engine::ScriptLine& line) {
    const SpawnRequest request = ReadSpawn(line);
    CheckAgainstCatalogue(request);
    if (!Engine::World::Exists()) {
        throw Engine::ScriptError("no game is running");
    }
    const Engine::Scene& scene = Engine::World::Current().ActiveScene();
    ItemSpawner* spawner = FindInScene<ItemSpawner>(scene);
    GridManager* grid = FindInScene<GridManager>(scene);
    if (!spawner || !grid) {
        throw Engine::ScriptError("the scene '" + scene.Name() + "' has no board (no " +
                                  (spawner ? "GridManager" : "ItemSpawner") + ")");
    }
    if (!grid->Contains(request.position)) {
        throw Engine::ScriptError("tile " + request.position.ToString() + " is off the board (" +
                                  std::to_string(grid->Width()) + " x " + std::to_string(grid->Height()) + ")");
    }
    GridTile* tile = grid->GetGridTile(request.position);
    if (!tile->CanHoldItem()) {
        const auto* occupant = dynamic_cast<const MergeItem*>(tile->OccupyingBoardItem());
        throw Engine::ScriptError("tile " + request.position.ToString() + " is occupied" +
                                  (occupant ? " by " + occupant->TypeId().ItemId() + " level " +
                                                  std::to_string(occupant->Level())
                                            : std::string()));
    }
    if (const std::string reason = spawner->CheckSpawnable(request.typeId, request.level); !reason.empty()) {
        throw Engine::ScriptError(reason);
    }
    MergeItem* item = nullptr;
    if (!spawner->TrySpawnMergeItem(item, request.typeId, request.level, grid->GetWorldPosition(request.position),
                                    request.position, true) ||
        !item) {
        throw Engine::ScriptError("the item spawner made no " + request.typeId.ItemId() + " level " +
                                  std::to_string(request.level) + " on tile " + request.position.ToString() +
                                  " (see the log)");
    }
    if (request.locked) {
        // As the starting items: the item and the tile under it.
        item->Lock(true);
        tile->Lock(true);
    }
}

std::optional<Json> BoardSection(const Engine::Scene& scene) {
    const GridManager* grid = FindInScene<GridManager>(scene);
    if (!grid) {
        return std::nullopt;
    }
    Json tiles = Json::array();
    for (const Engine::Ref<GridTile>& reference : grid->Tiles()) {
        const GridTile* tile = reference.Get();
        if (!tile) {
            tiles.push_back(nullptr);
            continue;
        }
        const auto* item = dynamic_cast<const MergeItem*>(tile->OccupyingBoardItem());
        tiles.push_back(Json{
            {"x", tile->BoardPosition().XCoord()},
            {"y", tile->BoardPosition().YCoord()},
            {"pos", PositionOf(tile->Owner())},
            {"occupied", tile->IsOccupied()},
            {"locked", tile->IsLocked()},
            {"highlighted", tile->IsHighlighted()},
            {"item", item ? ItemOf(*item) : Json(nullptr)},
        });
    }
    return Json{{"width", grid->Width()}, {"height", grid->Height()}, {"tiles", std::move(tiles)}};
}

std::optional<Json> RegistrySection(const Engine::Scene& scene) {
    const PlayerMergeItemsManager* registry = FindInScene<PlayerMergeItemsManager>(scene);
    if (!registry) {
        return std::nullopt;
    }
    Json items = Json::array();
    for (const Engine::Ref<MergeItem>& reference : registry->ActiveMergeItems()) {
        if (const MergeItem* item = reference.Get()) {
            Json entry = ItemOf(*item);
            entry["x"] = item->BoardPosition().XCoord();
            entry["y"] = item->BoardPosition().YCoord();
            items.push_back(std::move(entry));
        }
    }
    return items;
}

namespace {

/// The button whose click runs `operation` on `target`, or none.
const Engine::Button* ButtonRunning(const Engine::Scene& scene, const Engine::Component* target,
                                    const std::string& operation) {
    for (const Engine::Button* button : AllInScene<Engine::Button>(scene)) {
        for (const Engine::SceneEventBinding& binding : button->onClickEvent.bindings) {
            if (binding.target.Get() == target && binding.operation == operation) {
                return button;
            }
        }
    }
    return nullptr;
}

Json ButtonPosition(const Engine::Scene& scene, const Engine::Component* target, const std::string& operation) {
    const Engine::Button* button = ButtonRunning(scene, target, operation);
    return button ? PositionOf(button->Owner()) : Json(nullptr);
}

/// {"XP": ..., "Gold": ..., ...} in resource order.
template <class Value>
Json PerResource(Value&& value) {
    Json out = Json::object();
    for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
        out[name] = value(type);
    }
    return out;
}

}  // namespace

std::optional<Json> ResourcesSection(const Engine::Scene& scene) {
    const PlayerResourcesController* resources = FindInScene<PlayerResourcesController>(scene);
    if (!resources) {
        return std::nullopt;
    }
    return PerResource([&](PlayerResourceType type) { return resources->GetResourceValue(type); });
}

std::optional<Json> EnergySection(const Engine::Scene& scene) {
    const EnergyManager* manager = FindInScene<EnergyManager>(scene);
    const EnergyComponent* energy = manager ? manager->Energy() : nullptr;
    if (!energy) {
        return std::nullopt;
    }
    return Json{{"count", energy->GetCurrentEnergyTotal()},
                {"max", energy->MaxEnergy()},
                {"secondsToNext", energy->GetTimeToNextEnergyGain()}};
}

std::optional<Json> ChestsSection(const Engine::Scene& scene) {
    const ChestManager* manager = FindInScene<ChestManager>(scene);
    if (!manager) {
        return std::nullopt;
    }
    Json chests = Json::array();
    for (const Chest* chest : manager->Chests()) {
        Json types = Json::array();
        for (const MergeItemTypeId& type : chest->SpawnedItemTypes()) {
            types.push_back(type.ItemId());
        }
        const EnergyComponent* stock = chest->EnergyComponent();
        chests.push_back(Json{{"types", std::move(types)},
                              {"open", chest->IsOpen()},
                              {"stock", stock ? stock->GetCurrentEnergyTotal() : 0},
                              {"pos", PositionOf(chest->Owner())}});
    }
    return chests;
}

std::optional<Json> MissionsSection(const Engine::Scene& scene) {
    const SellMissionManager* manager = FindInScene<SellMissionManager>(scene);
    if (!manager) {
        return std::nullopt;
    }
    Json offered = Json::array();
    for (const SellMission* mission : manager->ActiveMissions()) {
        Json requirements = Json::array();
        for (const SellMissionRequirement& requirement : mission->Requirements()) {
            requirements.push_back(Json{{"type", requirement.TypeId().ItemId()},
                                        {"level", requirement.Level()},
                                        {"quantity", requirement.Quantity()}});
        }
        Json rewards = Json::object();
        for (const auto& [type, amount] : mission->SellMissionRewards().Rewards) {
            rewards[PlayerResourceTypeName(type)] = amount;
        }
        offered.push_back(Json{{"id", mission->MissionId()},
                               {"requirements", std::move(requirements)},
                               {"rewards", std::move(rewards)},
                               {"canComplete", manager->CanCompleteMission(mission->MissionId())}});
    }
    return Json{{"offered", std::move(offered)}, {"completed", manager->CompletedMissions()}};
}

std::optional<Json> MissionBoardSection(const Engine::Scene& scene) {
    const SellMissionBoardDisplay* display = FindInScene<SellMissionBoardDisplay>(scene);
    if (!display) {
        return std::nullopt;
    }
    Json slots = Json::array();
    for (const Engine::Ref<SellMissionElement>& reference : display->Elements()) {
        const SellMissionElement* slot = reference.Get();
        if (!slot) {
            slots.push_back(nullptr);
            continue;
        }
        const SellMissionCollectElement* collect = slot->CollectElement();
        const Engine::SceneObject* blocker = collect ? collect->OverlayBlocker() : nullptr;
        slots.push_back(Json{{"shown", slot->Owner().IsShownSelf()},
                             {"missionId", slot->MissionId()},
                             {"blocked", blocker != nullptr && blocker->IsShownSelf()},
                             {"collectPos", ButtonPosition(scene, slot, "OnCompleteOptionPressed")}});
    }
    return Json{{"shown", display->IsShown()},
                {"openPos", ButtonPosition(scene, display, "Open")},
                {"closePos", ButtonPosition(scene, display, "Close")},
                {"slots", std::move(slots)}};
}

std::optional<Json> InfoSection(const Engine::Scene& scene) {
    const InfoWindow* info = FindInScene<InfoWindow>(scene);
    if (!info) {
        return std::nullopt;
    }
    const Engine::TextLabel* label = info->TextInfo();
    return info->IsShowingInfo() && label ? Json(label->Text()) : Json(nullptr);
}

std::optional<Json> HudSection(const Engine::Scene& scene) {
    const auto elements = AllInScene<HUDResourceElement>(scene);
    if (elements.empty()) {
        return std::nullopt;
    }
    Json hud = Json::object();
    for (const HUDResourceElement* element : elements) {
        const UiTextCountUp* number = element->TextCountUp();
        const Engine::TextLabel* label = number ? number->TextComponent() : nullptr;
        const std::string& name = PlayerResourceTypeName(element->ResourceType());
        if (!hud.contains(name)) {
            hud[name] = label ? label->Text() : std::string();
        }
    }
    return hud;
}
std::optional<Json> AdvertsSection(const Engine::Scene& scene) {
    using Zelk::Adverts::AdvertController;
    if (!Engine::StartupHooks::HasRun("AdvertController")) {
        return std::nullopt;
    }
    auto names = [](const std::vector<Zelk::Adverts::AdType>& types) {
        Json list = Json::array();
        for (const auto type : types) {
            list.push_back(Zelk::Adverts::AdTypeName(type));
        }
        return list;
    };
    Json section{{"initialized", AdvertController::IsInitialized()},
                 {"loaded", names(AdvertController::LoadedTypes())},
                 {"requested", names(AdvertController::RequestedTypes())},
                 {"displayed", names(AdvertController::DisplayedTypes())}};
    if (const VideoOffer* offer = FindInScene<VideoOffer>(scene)) {
        const Engine::Button* button = offer->OfferButton();
        section["offerPos"] = PositionOf(button ? button->Owner() : offer->Owner());
        section["offerEnabled"] = offer->IsOfferEnabled();
        section["rewardsPaid"] = offer->RewardsPaid();
    }
    return section;
}

void UseLockStepAdverts() { Sdk::Ads::StandIn::SetLockStep(true); }

std::optional<Json> ViewSection(const Engine::Scene& scene) {
    const SceneSwitcher* switcher = FindInScene<SceneSwitcher>(scene);
    if (!switcher) {
        return std::nullopt;
    }
    // The switcher keeps no state: the view is where the clip played last took it.
    const Engine::AnimationPlayer* player = switcher->AnimationComponentSwitch();
    const bool shop = player && player->CurrentClip() && player->CurrentClip() == switcher->AnimationClipToShop();
    return Json(shop ? "shop" : "board");
}

std::optional<Json> SwitchButtonSection(const Engine::Scene& scene, const std::string& operation) {
    const SceneSwitcher* switcher = FindInScene<SceneSwitcher>(scene);
    if (!switcher) {
        return std::nullopt;
    }
    return ButtonPosition(scene, switcher, operation);
}

std::optional<Json> ProgressSection(const Engine::Scene& scene) {
    const ProgressKeeper* keeper = FindInScene<ProgressKeeper>(scene);
    if (!keeper) {
        return std::nullopt;
    }
    Zelk::Save::CloudAccessorGoogle cloud;
    return Json{{"kept", GameProgress::Keeps()},
                {"restored", keeper->Restored()},
                {"saves", cloud.GetInt(ProgressKeeper::SavesKey)}};
}

void Register() {
    Engine::ScriptCommands::Register({"spawn", "TYPE LEVEL X Y [locked]", &CheckSpawnLine, &RunSpawnLine});
    Engine::StateDump::Register("attribution", [](Engine::World&) -> std::optional<Json> {
        if (!Engine::StartupHooks::HasRun("TenjinInitialize")) {
            return std::nullopt;
        }
        return Json{{"connects", Zelk::Tenjin::TenjinInitialize::Connects()}};
    });
    Engine::StateDump::Register("adverts", [](Engine::World& world) { return AdvertsSection(world.ActiveScene()); });
    Engine::StateDump::Register("board", [](Engine::World& world) { return BoardSection(world.ActiveScene()); });
    Engine::StateDump::Register("registry", [](Engine::World& world) { return RegistrySection(world.ActiveScene()); });
    Engine::StateDump::Register("resources", [](Engine::World& world) { return ResourcesSection(world.ActiveScene()); });
    Engine::StateDump::Register("energy", [](Engine::World& world) { return EnergySection(world.ActiveScene()); });
    Engine::StateDump::Register("chests", [](Engine::World& world) { return ChestsSection(world.ActiveScene()); });
    Engine::StateDump::Register("missions", [](Engine::World& world) { return MissionsSection(world.ActiveScene()); });
    Engine::StateDump::Register("missionBoard",
                                [](Engine::World& world) { return MissionBoardSection(world.ActiveScene()); });
    Engine::StateDump::Register("info", [](Engine::World& world) { return InfoSection(world.ActiveScene()); });
    Engine::StateDump::Register("hud", [](Engine::World& world) { return HudSection(world.ActiveScene()); });
    Engine::StateDump::Register("view", [](Engine::World& world) { return ViewSection(world.ActiveScene()); });
    Engine::StateDump::Register(
        "shopPos", [](Engine::World& world) { return SwitchButtonSection(world.ActiveScene(), "SwitchToShop"); });
    Engine::StateDump::Register(
        "boardPos", [](Engine::World& world) { return SwitchButtonSection(world.ActiveScene(), "SwitchToBoard"); });
    Engine::StateDump::Register("progress", [](Engine::World& world) { return ProgressSection(world.ActiveScene()); });
    RegisterSoundSections();
}

}  // namespace RunnerHooks
