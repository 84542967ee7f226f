/*
 * Turns a line of text into an item on the board and publishes the game's state for the dump.
 * Register hands the script engine two functions for `spawn`: a check that needs no running game,
 * and a run that repeats the check before it touches the active scene. Both parse through
 * ReadSpawn, so they accept the same wording, and both report a fault by throwing
 * Engine::ScriptError. The dump sections are collected from the registered game parts, which
 * therefore have to be in place before Register walks them.
 */
#include "game/RunnerHooks.h"

#include <charconv>
#include <cstdint>

#include "board/BoardPosition.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemTypeId.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "progress/GameParts.h"
#include "sdk/ads/StandIn.h"

namespace RunnerHooks {
namespace {

using Json = nlohmann::json;

struct SpawnRequest {
    MergeItemTypeId TypeId;
    std::int32_t Level = 0;
    BoardPosition Position;
    bool Locked = false;
};

std::int32_t ReadWhole(const std::string& word, const char* what) {
    std::int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // The whole word has to be used up: from_chars stops at the first character it cannot read, so
    // for '3x' stop lies before end and the word is refused. A leading minus is read, a leading
    // plus or space is not, and a number too large for 32 bits comes back as an error. '-1' passes
    // here; the range is for the later checks.
    if (word.empty() || error != std::errc() || stop != end) {
        throw Engine::ScriptError(std::string(what) + " must be a whole number, found '" + word + "'");
    }
    return value;
}

SpawnRequest ReadSpawn(const Engine::ScriptLine& line) {
    const auto& words = line.Arguments;
    if (words.size() < 4 || words.size() > 5) {
        throw Engine::ScriptError("expected spawn TYPE LEVEL X Y [locked], found " + std::to_string(words.size()) +
                                  " word(s) after spawn");
    }
    SpawnRequest request;
    request.TypeId = MergeItemTypeId(words[0]);
    request.Level = ReadWhole(words[1], "LEVEL");
    request.Position = BoardPosition(ReadWhole(words[2], "X"), ReadWhole(words[3], "Y"));
    if (words.size() == 5) {
        if (words[4] != "locked") {
            throw Engine::ScriptError("the last word may only be 'locked', found '" + words[4] + "'");
        }
        request.Locked = true;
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
    const MergeItemVariantDataAsset* type = MergeItemDataAccessor::FindMergeItemData(request.TypeId);
    if (!type) {
        throw Engine::ScriptError("unknown item type '" + request.TypeId.ItemId() + "' (known: " + KnownTypes() + ")");
    }
    // Levels count from 0: a type with 5 levels takes 0 to 4, and 5 is refused.
    if (request.Level < 0 || request.Level >= type->TotalLevels()) {
        throw Engine::ScriptError("item type '" + request.TypeId.ItemId() + "' has no level " +
                                  std::to_string(request.Level) + " (levels 0 to " +
                                  std::to_string(type->TotalLevels() - 1) + ")");
    }
}

}  // namespace

void CheckSpawnLine(const Engine::ScriptLine& line) { CheckAgainstCatalogue(ReadSpawn(line)); }

void RunSpawnLine(const Engine::ScriptLine& line) {
    const SpawnRequest request = ReadSpawn(line);
    // Repeated even if the line was checked before, since that check lets an unknown type or level
    // pass while the catalogue is empty.
    CheckAgainstCatalogue(request);
    if (!Engine::World::Exists()) {
        throw Engine::ScriptError("no game is running");
    }
    const Engine::Scene& scene = Engine::World::Current().ActiveScene();
    ItemSpawner* spawner = GameParts::FindInScene<ItemSpawner>(scene);
    GridManager* grid = GameParts::FindInScene<GridManager>(scene);
    if (!spawner || !grid) {
        throw Engine::ScriptError("the scene '" + scene.Name() + "' has no board (no " +
                                  (spawner ? "GridManager" : "ItemSpawner") + ")");
    }
    if (!grid->Contains(request.Position)) {
        throw Engine::ScriptError("tile " + request.Position.ToString() + " is off the board (" +
                                  std::to_string(grid->Width()) + " x " + std::to_string(grid->Height()) + ")");
    }
    // The bounds check above has to come first: the tile is used at once, without a test for null.
    GridTile* tile = grid->GetGridTile(request.Position);
    if (!tile->CanHoldItem()) {
        // Null when there is no occupant or it is not a MergeItem; the message then ends at 'is
        // occupied'.
        const auto* occupant = dynamic_cast<const MergeItem*>(tile->OccupyingBoardItem());
        throw Engine::ScriptError("tile " + request.Position.ToString() + " is occupied" +
                                  (occupant ? " by " + occupant->TypeId().ItemId() + " level " +
                                                  std::to_string(occupant->Level())
                                            : std::string()));
    }
    if (const std::string reason = spawner->CheckSpawnable(request.TypeId, request.Level); !reason.empty()) {
        throw Engine::ScriptError(reason);
    }
    MergeItem* item = nullptr;
    // The world position is taken from the grid for the same tile the item is given, so the two
    // agree. A null item counts as a failure even if the call reports success, because the locking
    // below uses the pointer.
    if (!spawner->TrySpawnMergeItem(item, request.TypeId, request.Level, grid->GetWorldPosition(request.Position),
                                    request.Position, true) ||
        !item) {
        throw Engine::ScriptError("the item spawner made no " + request.TypeId.ItemId() + " level " +
                                  std::to_string(request.Level) + " on tile " + request.Position.ToString() +
                                  " (see the log)");
    }
    if (request.Locked) {
        // As the starting items: the item and the tile under it.
        item->Lock(true);
        tile->Lock(true);
    }
}

void UseLockStepAdverts() { Sdk::Ads::StandIn::SetLockStep(true); }

void Register() {
    Engine::ScriptCommands::Register({"spawn", "TYPE LEVEL X Y [locked]", &CheckSpawnLine, &RunSpawnLine});
    for (const GamePart& part : GameParts::All()) {
        for (const DumpSection& section : part.Dump) {
            // Fill is copied into the callback, so it does not refer back to the loop's section.
            // The active scene is asked for at each dump, so the section follows a scene change.
            // When fill returns false the value is dropped, whatever was written to it.
            Engine::StateDump::Register(section.Key,
                                        [fill = section.Fill](Engine::World& world) -> std::optional<Json> {
                                            Json value;
                                            if (!fill(world.ActiveScene(), value)) {
                                                return std::nullopt;
                                            }
                                            return value;
                                        });
        }
    }
}

}  // namespace RunnerHooks
