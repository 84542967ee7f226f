#include "progress/ProgressKeeper.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <stdexcept>

#include "Zelk/Save/CloudAccessorGoogle.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceType.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/SellMissionManager.h"
#include "progress/GameProgress.h"
#include "resources/PlayerResourcesController.h"

void ProgressKeeper::Describe(Engine::ClassBuilder<ProgressKeeper>& c) {
    c.Field("gridManager", &ProgressKeeper::gridManager)
        .Required()
        .Field("itemSpawner", &ProgressKeeper::itemSpawner)
        .Required()
        .Field("playerMergeItemsManager", &ProgressKeeper::playerMergeItemsManager)
        .Required()
        .Field("playerResourcesController", &ProgressKeeper::playerResourcesController)
        .Required()
        .Field("energyManager", &ProgressKeeper::energyManager)
        .Required()
        .Field("chestManager", &ProgressKeeper::chestManager)
        .Required()
        .Field("sellMissionManager", &ProgressKeeper::sellMissionManager)
        .Required()
        .Field("saveInterval", &ProgressKeeper::saveInterval);
}

namespace {

std::optional<PlayerResourceType> ResourceNamed(const std::string& name) {
    for (const auto& [type, text] : Engine::EnumNames<PlayerResourceType>::Values()) {
        if (text == name) {
            return type;
        }
    }
    return std::nullopt;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

/// Why a counter's saved time cannot be used, or empty.
std::string CheckCounter(const SavedCounter& counter, const std::string& where) {
    if (!std::isfinite(counter.timeToFull) || counter.timeToFull < 0.0f) {
        return where + " has the refill time " + std::to_string(counter.timeToFull) + ", not a time of 0 or more";
    }
    return {};
}

/// Sets the counter to its saved time, then lets the time away run off it as play time would:
/// a change of the count is announced as a refill announces it.
void RestoreCounter(EnergyComponent& counter, const SavedCounter& saved, double awaySeconds) {
    const double full = static_cast<double>(counter.MaxEnergy()) * counter.SingleEnergyRegenTime();
    const double savedTime = std::clamp(static_cast<double>(saved.timeToFull), 0.0, std::max(full, 0.0));
    counter.SetTimeToMaxEnergy(static_cast<float>(savedTime));
    const std::int32_t before = counter.GetCurrentEnergyTotal();
    counter.SetTimeToMaxEnergy(static_cast<float>(std::max(savedTime - std::max(awaySeconds, 0.0), 0.0)));
    const std::int32_t after = counter.GetCurrentEnergyTotal();
    if (after != before) {
        counter.EnergyTotalChanged().Invoke(IntValueChangedEvent(before, after));
    }
}

std::uint32_t DrawSeed() {
    const auto high = static_cast<std::uint32_t>(Engine::Random::Range(0, 0x10000));
    const auto low = static_cast<std::uint32_t>(Engine::Random::Range(0, 0x10000));
    return (high << 16) | low;
}

}  // namespace

PlayerProgress ProgressKeeper::Capture() const {
    PlayerProgress progress;
    const GridManager* grid = gridManager.Get();
    const PlayerMergeItemsManager* registry = playerMergeItemsManager.Get();
    if (grid && registry) {
        progress.board.width = grid->Width();
        progress.board.height = grid->Height();
        const auto& tiles = grid->Tiles();
        std::vector<bool> claimed(tiles.size(), false);
        std::vector<const MergeItem*> items;
        for (const auto& entry : registry->ActiveMergeItems()) {
            if (const MergeItem* item = entry.Get(); item && !item->IsDestroyed()) {
                items.push_back(item);
            }
        }
        auto indexOf = [&](const BoardPosition& position) -> std::optional<std::size_t> {
            if (!grid->Contains(position)) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(position.YCoord()) * static_cast<std::size_t>(grid->Width()) +
                   static_cast<std::size_t>(position.XCoord());
        };
        // Items resting on their tile keep it. An item on its way (dragged, or still flying in)
        // takes its own tile if nobody holds it, else the first free one: a save never has two
        // items on one tile.
        std::vector<std::optional<std::size_t>> place(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto index = indexOf(items[i]->BoardPosition());
            if (index && index < tiles.size() && tiles[*index].Get() &&
                tiles[*index]->OccupyingBoardItem() == static_cast<const BoardItem*>(items[i]) && !claimed[*index]) {
                place[i] = index;
                claimed[*index] = true;
            }
        }
        auto freeFor = [&](const MergeItem* item, std::size_t index) {
            const GridTile* tile = tiles[index].Get();
            return tile && !claimed[index] &&
                   (!tile->IsOccupied() || tile->OccupyingBoardItem() == static_cast<const BoardItem*>(item));
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (place[i]) {
                continue;
            }
            const auto own = indexOf(items[i]->BoardPosition());
            if (own && *own < tiles.size() && freeFor(items[i], *own)) {
                place[i] = own;
            } else {
                for (std::size_t t = 0; t < tiles.size(); ++t) {
                    if (freeFor(items[i], t)) {
                        place[i] = t;
                        break;
                    }
                }
            }
            if (place[i]) {
                claimed[*place[i]] = true;
            }
        }
        progress.board.items.reserve(items.size());
        const auto width = static_cast<std::size_t>(std::max(grid->Width(), 1));
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!place[i]) {
                continue;
            }
            progress.board.items.push_back(SavedItem{items[i]->TypeId().ItemId(), items[i]->Level(),
                                                     static_cast<std::int32_t>(*place[i] % width),
                                                     static_cast<std::int32_t>(*place[i] / width),
                                                     items[i]->IsLocked()});
        }
    }
    if (const PlayerResourcesController* resources = playerResourcesController.Get()) {
        for (const auto& [type, name] : Engine::EnumNames<PlayerResourceType>::Values()) {
            progress.resources.push_back(SavedResource{name, resources->GetResourceValue(type)});
        }
    }
    if (const EnergyManager* manager = energyManager.Get(); manager && manager->Energy()) {
        progress.energy.timeToFull = manager->Energy()->CurrentTimeToMaxEnergy();
    }
    if (const ChestManager* manager = chestManager.Get()) {
        for (const Chest* chest : manager->Chests()) {
            const EnergyComponent* stock = chest ? chest->EnergyComponent() : nullptr;
            progress.chests.push_back(SavedCounter{stock ? stock->CurrentTimeToMaxEnergy() : 0.0f});
        }
    }
    if (const SellMissionManager* missions = sellMissionManager.Get()) {
        for (const SellMission& mission : missions->AllMissions()) {
            SavedMission saved;
            saved.id = mission.MissionId();
            for (const SellMissionRequirement& requirement : mission.Requirements()) {
                saved.requirements.push_back(
                    SavedRequirement{requirement.TypeId().ItemId(), requirement.Level(), requirement.Quantity()});
            }
            for (const auto& [type, amount] : mission.SellMissionRewards().Rewards) {
                saved.rewards.push_back(SavedReward{PlayerResourceTypeName(type), amount});
            }
            progress.missions.all.push_back(std::move(saved));
        }
        for (const SellMission* mission : missions->ActiveMissions()) {
            progress.missions.offered.push_back(mission->MissionId());
        }
        progress.missions.completed = missions->CompletedMissions();
    }
    return progress;
}

std::string ProgressKeeper::Check(const PlayerProgress& progress) const {
    const GridManager* grid = gridManager.Get();
    const ItemSpawner* spawner = itemSpawner.Get();
    const SellMissionManager* missions = sellMissionManager.Get();
    if (!grid || !spawner || !playerMergeItemsManager.Get() || !playerResourcesController.Get() ||
        !energyManager.Get() || !energyManager->Energy() || !chestManager.Get() || !missions) {
        return "the scene's ProgressKeeper on " + Quoted(Owner().Path()) + " lacks one of the parts it restores";
    }
    const SavedBoard& board = progress.board;
    if (board.width != grid->Width() || board.height != grid->Height()) {
        return "its board is " + std::to_string(board.width) + " x " + std::to_string(board.height) +
               " but the game's is " + std::to_string(grid->Width()) + " x " + std::to_string(grid->Height());
    }
    std::set<std::pair<std::int32_t, std::int32_t>> taken;
    for (std::size_t i = 0; i < board.items.size(); ++i) {
        const SavedItem& item = board.items[i];
        const std::string where = "board.items[" + std::to_string(i) + "]";
        if (!MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(item.type))) {
            return where + " is of the item type " + Quoted(item.type) + ", which the content no longer has";
        }
        if (std::string fault = spawner->CheckSpawnable(MergeItemTypeId(item.type), item.level); !fault.empty()) {
            return where + ": " + fault;
        }
        if (!grid->Contains(BoardPosition(item.x, item.y))) {
            return where + " lies on (" + std::to_string(item.x) + ", " + std::to_string(item.y) +
                   "), off the board";
        }
        if (!taken.insert({item.x, item.y}).second) {
            return where + " lies on (" + std::to_string(item.x) + ", " + std::to_string(item.y) +
                   "), which an earlier item holds";
        }
    }
    std::set<std::string> resources;
    for (std::size_t i = 0; i < progress.resources.size(); ++i) {
        const std::string& name = progress.resources[i].resource;
        if (!ResourceNamed(name)) {
            return "resources[" + std::to_string(i) + "] names the unknown resource " + Quoted(name);
        }
        if (!resources.insert(name).second) {
            return "resources[" + std::to_string(i) + "] names " + Quoted(name) + " a second time";
        }
    }
    if (std::string fault = CheckCounter(progress.energy, "energy"); !fault.empty()) {
        return fault;
    }
    for (std::size_t i = 0; i < progress.chests.size(); ++i) {
        if (std::string fault = CheckCounter(progress.chests[i], "chests[" + std::to_string(i) + "]"); !fault.empty()) {
            return fault;
        }
    }
    const SavedMissions& saved = progress.missions;
    const auto count = static_cast<std::int32_t>(saved.all.size());
    for (std::size_t i = 0; i < saved.all.size(); ++i) {
        const SavedMission& mission = saved.all[i];
        const std::string where = "missions.all[" + std::to_string(i) + "]";
        if (mission.id != static_cast<std::int32_t>(i)) {
            return where + " has the id " + std::to_string(mission.id) + " but stands at position " + std::to_string(i);
        }
        if (mission.requirements.empty()) {
            return where + " asks for nothing";
        }
        for (std::size_t k = 0; k < mission.requirements.size(); ++k) {
            const SavedRequirement& requirement = mission.requirements[k];
            const std::string at = where + ".requirements[" + std::to_string(k) + "]";
            const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(requirement.type));
            if (!type) {
                return at + " asks for the item type " + Quoted(requirement.type) + ", which the content no longer has";
            }
            if (requirement.level < 0 || requirement.level >= type->TotalLevels()) {
                return at + " asks for level " + std::to_string(requirement.level) + " of " + Quoted(requirement.type) +
                       ", which has levels 0 to " + std::to_string(type->TotalLevels() - 1);
            }
            if (requirement.quantity < 1) {
                return at + " asks for a quantity of " + std::to_string(requirement.quantity);
            }
        }
        for (std::size_t k = 0; k < mission.rewards.size(); ++k) {
            if (!ResourceNamed(mission.rewards[k].resource)) {
                return where + ".rewards[" + std::to_string(k) + "] names the unknown resource " +
                       Quoted(mission.rewards[k].resource);
            }
        }
    }
    std::set<std::int32_t> seen;
    auto checkIds = [&](const std::vector<std::int32_t>& ids, const std::string& name) -> std::string {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] < 0 || ids[i] >= count) {
                return "missions." + name + "[" + std::to_string(i) + "] is the mission " + std::to_string(ids[i]) +
                       ", which was never made (" + std::to_string(count) + " were)";
            }
            if (!seen.insert(ids[i]).second) {
                return "missions." + name + "[" + std::to_string(i) + "] names the mission " + std::to_string(ids[i]) +
                       " a second time";
            }
        }
        return {};
    };
    if (std::string fault = checkIds(saved.offered, "offered"); !fault.empty()) {
        return fault;
    }
    if (std::string fault = checkIds(saved.completed, "completed"); !fault.empty()) {
        return fault;
    }
    if (static_cast<std::int32_t>(saved.offered.size()) > missions->ActiveMissionsAtOneTime()) {
        return "it offers " + std::to_string(saved.offered.size()) + " missions at once, more than the game's " +
               std::to_string(missions->ActiveMissionsAtOneTime());
    }
    return {};
}

void ProgressKeeper::Apply(const PlayerProgress& progress, double awaySeconds) {
    GridManager& grid = *gridManager;
    ItemSpawner& spawner = *itemSpawner;
    // The scene's start placed its own items: the saved board replaces them whole.
    std::vector<MergeItem*> placed;
    for (const auto& entry : playerMergeItemsManager->ActiveMergeItems()) {
        if (MergeItem* item = entry.Get()) {
            placed.push_back(item);
        }
    }
    for (MergeItem* item : placed) {
        item->Destroy();
    }
    for (const auto& tile : grid.Tiles()) {
        if (GridTile* gridTile = tile.Get()) {
            gridTile->Lock(false);
        }
    }
    for (const SavedItem& saved : progress.board.items) {
        const BoardPosition position(saved.x, saved.y);
        MergeItem* item = nullptr;
        if (!spawner.TrySpawnMergeItem(item, MergeItemTypeId(saved.type), saved.level, grid.GetWorldPosition(position),
                                       position, true)) {
            continue;
        }
        if (saved.locked) {
            item->Lock(true);
            grid.GetGridTile(position)->Lock(true);
        }
    }

    PlayerResourcesController& resources = *playerResourcesController;
    for (const SavedResource& saved : progress.resources) {
        resources.SetResource(*ResourceNamed(saved.resource), saved.value);
    }
    // After the totals: a refill while away adds to the Energy total as a refill in play does.
    RestoreCounter(*energyManager->Energy(), progress.energy, awaySeconds);
    const std::vector<Chest*> chests = chestManager->Chests();
    for (std::size_t i = 0; i < chests.size() && i < progress.chests.size(); ++i) {
        if (EnergyComponent* stock = chests[i] ? chests[i]->EnergyComponent() : nullptr) {
            RestoreCounter(*stock, progress.chests[i], awaySeconds);
        }
    }

    std::deque<SellMission> missions;
    for (const SavedMission& saved : progress.missions.all) {
        std::vector<SellMissionRequirement> requirements;
        for (const SavedRequirement& requirement : saved.requirements) {
            requirements.emplace_back(MergeItemTypeId(requirement.type), requirement.level, requirement.quantity);
        }
        SellMissionRewards::RewardMap rewards;
        for (const SavedReward& reward : saved.rewards) {
            rewards.emplace_back(*ResourceNamed(reward.resource), reward.amount);
        }
        missions.emplace_back(saved.id, std::move(requirements), SellMissionRewards(std::move(rewards)));
    }
    sellMissionManager->RestoreMissions(std::move(missions), progress.missions.offered, progress.missions.completed);

    Engine::Random::Seed(progress.randomSeed);
}

void ProgressKeeper::OnFirstFrame() {
    started = true;
    if (GameProgress::Keeps()) {
        Restore();
    }
}

void ProgressKeeper::Restore() {
    const std::filesystem::path file = GameProgress::SaveFile();
    GameProgress::ReadOutcome outcome = GameProgress::Read(file);
    std::string problem = outcome.problem;
    std::optional<Zelk::Helper::DateTime> savedAt;
    if (outcome.progress && problem.empty()) {
        try {
            savedAt = outcome.progress->savedAt.DateTime();
        } catch (const std::out_of_range& error) {
            problem = std::string("its savedAt is not a date: ") + error.what();
        }
    }
    if (outcome.progress && problem.empty()) {
        problem = Check(*outcome.progress);
    }
    const Zelk::Helper::DateTime now = GameProgress::NowUtc();
    if (!problem.empty()) {
        if (!GameProgress::SetAsideUnreadable(file, problem)) {
            savingDisabled = true;
        }
    } else if (outcome.progress) {
        // A clock set back pays nothing, and the moment paid up to stays where it was.
        const double away = std::max((now - *savedAt).TotalSeconds(), 0.0);
        paidUntil = std::max(now, *savedAt);
        Apply(*outcome.progress, away);
        restored = true;
        lastSavedKey = ChangeKey(Capture());
        Engine::Log::Info("The saved game '" + file.string() + "' is restored (" +
                          std::to_string(outcome.progress->board.items.size()) + " items, " +
                          std::to_string(static_cast<long long>(away)) + " s away)");
    }
}

std::string ProgressKeeper::ChangeKey(const PlayerProgress& progress) const {
    PlayerProgress copy = progress;
    copy.randomSeed = 0;
    copy.savedAt = Zelk::Save::SerializableDateTime();
    return GameProgress::ToText(copy);
}

bool ProgressKeeper::SaveNow(bool wait) {
    if (!GameProgress::Keeps() || savingDisabled || !started) {
        return false;
    }
    sinceSave = 0.0f;
    PlayerProgress progress = Capture();
    const Zelk::Helper::DateTime now = GameProgress::NowUtc();
    paidUntil = paidUntil ? std::max(*paidUntil, now) : now;
    progress.savedAt = Zelk::Save::SerializableDateTime(*paidUntil);
    // The generator restarts from a seed drawn from it, so its state is exactly what the save holds.
    progress.randomSeed = DrawSeed();
    Engine::Random::Seed(progress.randomSeed);
    std::string text = GameProgress::ToText(progress);
    lastSavedKey = ChangeKey(progress);
    GameProgress::WriteInBackground(GameProgress::SaveFile(), std::move(text), [] {
        Zelk::Save::CloudAccessorGoogle cloud;
        cloud.SetInt(SavesKey, cloud.GetInt(SavesKey) + 1);
    });
    return !wait || GameProgress::FlushWrites();
}

void ProgressKeeper::OnEveryFrame() {
    if (!started || !GameProgress::Keeps() || savingDisabled) {
        return;
    }
    sinceSave += WorldTime().unscaledDeltaTime;
    if (sinceSave < saveInterval) {
        return;
    }
    sinceSave = 0.0f;
    if (ChangeKey(Capture()) != lastSavedKey) {
        SaveNow();
    }
}

// The app is leaving: these wait until the save is on disk, so nothing is lost if it never comes back.
void ProgressKeeper::OnAppPause(bool paused) {
    if (paused) {
        SaveNow(true);
    }
}

void ProgressKeeper::OnAppQuit() { SaveNow(true); }
