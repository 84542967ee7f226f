#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/BoardInputHandler.h"
#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "chests/EnergyManager.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionManager.h"
#include "resources/HUDResourceElement.h"
#include "resources/InfoWindow.h"
#include "resources/PlayerResourcesController.h"
#include "board/BoardPosition.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/UiEventSystem.h"
#include "merge/GridTileStateManager.h"
#include "merge/ItemSelectedHandler.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "merge/PlayerMergeItemsManager.h"

namespace GameSceneTests {

/// The real game scene from the resources folder, running in a world with the UI event system, so
/// tests press, drag and release as a player's finger would (canvas pixels).
class GameScene {
public:
    /// `content`: the resources folder (a test's copy it changes, for one).
    explicit GameScene(std::uint32_t seed = 7, const std::filesystem::path& content = MB_CONTENT_DIR);
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    std::unique_ptr<Engine::World> World;
    std::unique_ptr<Engine::UiEventSystem> Events;
    GridManager* Grid = nullptr;
    ItemRowManager* ItemRows = nullptr;
    BoardInputHandler* Input = nullptr;
    ItemSpawner* Spawner = nullptr;
    PlayerMergeItemsManager* Registry = nullptr;
    Engine::ParticleEmitter* Particles = nullptr;
    PlayerResourcesController* Resources = nullptr;
    EnergyManager* Energy = nullptr;
    ChestManager* Chests = nullptr;
    ItemSelectedHandler* Selection = nullptr;
    GridTileStateManager* TileState = nullptr;
    InfoWindow* Info = nullptr;
    SellMissionManager* Missions = nullptr;
    SellMissionBoardDisplay* MissionBoard = nullptr;

    /// The chest at this index of the chest manager's list.
    Chest& ChestAt(std::size_t index) const { return *Chests->Chests().at(index); }
    /// Where to put a finger to touch the object.
    static Engine::Vector2 PointOf(const Engine::SceneObject& object);
    /// The HUD's number for the resource, as shown now.
    std::string HudText(PlayerResourceType type) const;
    /// The info panel's text, or empty while its default view shows.
    std::string InfoText() const;
    /// The tiles whose highlight shows.
    std::vector<BoardPosition> HighlightedTiles() const;
    /// The button whose click runs `operation` on `target` (hidden ones included), or none.
    Engine::SceneObject* ButtonFor(const Engine::Component& target, const std::string& operation) const;
    /// Down, one frame, up, one frame.
    void Tap(Engine::Vector2 at);
    void Tap(const Engine::SceneObject& object) { Tap(PointOf(object)); }
    /// Frames of 1/60 s for this many seconds.
    void Seconds(float seconds) { World->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f), 1.0f / 60.0f); }

    GridTile& Tile(BoardPosition position) const { return *Grid->GetGridTile(position); }
    /// Where to put a finger to touch the tile (and the item resting on it).
    Engine::Vector2 PointOf(BoardPosition position) const;

    /// Free tiles in array order, leaving out `skip`.
    std::vector<BoardPosition> FreeTiles(std::size_t count, const std::vector<BoardPosition>& skip = {}) const;
    /// The item resting on the tile, or none.
    MergeItem* ItemAt(BoardPosition position) const;
    /// A locked starting item, or none.
    MergeItem* AnyLockedItem() const;

    /// The runner's `spawn` line, carried out in this world.
    MergeItem& Spawn(const std::string& type, int level, BoardPosition position, bool locked = false);

    /// One frame of 1/60 s.
    void Frame() { World->Step(1.0f / 60.0f); }
    /// Let glides end (half a second).
    void Settle() { World->StepFrames(30, 1.0f / 60.0f); }

    void Down(Engine::Vector2 at, int pointerId = 0);
    void Move(Engine::Vector2 to, int pointerId = 0);
    void Up(Engine::Vector2 at, int pointerId = 0);
    /// Down at `from`, `steps` moves along the line to `to` (one frame each), up at `to`, then the
    /// glides end.
    void Drag(Engine::Vector2 from, Engine::Vector2 to, int steps = 10);
    void Drag(BoardPosition from, BoardPosition to, int steps = 10) { Drag(PointOf(from), PointOf(to), steps); }

    /// The live merge items of the scene.
    std::vector<MergeItem*> ItemsOnBoard() const;
    /// Empty when every tile records exactly the item resting on it (its position, parent row and
    /// lock flag, and the look that goes with it) and the registry lists exactly the items on the
    /// board; otherwise the first mismatch.
    std::string BoardMismatch() const;
};

}  // namespace GameSceneTests
