/*
 * Loads the game scene into a world, feeds pointer input to it and reads its state back for tests.
 * The constructor looks up the scene's components once and keeps raw pointers to them, which the
 * world owns, so they are of use only while World lives. Input helpers hand an event to Events and
 * then step the world, so a test sees the state after the frame. BoardMismatch compares the tiles,
 * the items in the scene tree and the registry's list with one another.
 */
#include "GameSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "game/GameRegistration.h"
#include "game/RunnerHooks.h"

namespace GameSceneTests {
namespace {

// Roots are searched in index order and the first hit wins, so a second T under a later root is
// never returned. Gives null when no root holds one.
template <class T>
T* FindInScene(const Engine::Scene& scene) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
            return found;
        }
    }
    return nullptr;
}

std::string Name(BoardPosition position) { return "tile " + position.ToString(); }

std::string NameOf(const MergeItem& item) {
    return item.TypeId().ItemId() + " level " + std::to_string(item.Level()) + " at " + item.BoardPosition().ToString();
}

}  // namespace

GameScene::GameScene(std::uint32_t seed, const std::filesystem::path& content) {
    // The order counts: classes are registered before a scene made of them loads, the content root
    // is set before the accessors initialize from it, and the seed is set before LoadScene so that
    // random draws during loading repeat for the same seed.
    RegisterGameClasses();
    // Other tests load catalogues of their own folders: load the real content afresh.
    Engine::Resources::SetRoot(content);
    MergeItemDataAccessor::Initialize();
    PlayerResourceDataAccessor::Initialize();
    Engine::Random::Seed(seed);

    World = std::make_unique<Engine::World>();
    Events = std::make_unique<Engine::UiEventSystem>(*World);
    Engine::SceneFile::InstallSceneReader(*World);
    World->LoadScene("Game");
    const Engine::Scene& scene = World->ActiveScene();
    Grid = FindInScene<GridManager>(scene);
    ItemRows = FindInScene<ItemRowManager>(scene);
    Input = FindInScene<BoardInputHandler>(scene);
    Spawner = FindInScene<ItemSpawner>(scene);
    Registry = FindInScene<PlayerMergeItemsManager>(scene);
    Particles = FindInScene<Engine::ParticleEmitter>(scene);
    Resources = FindInScene<PlayerResourcesController>(scene);
    Energy = FindInScene<EnergyManager>(scene);
    Chests = FindInScene<ChestManager>(scene);
    Selection = FindInScene<ItemSelectedHandler>(scene);
    TileState = FindInScene<GridTileStateManager>(scene);
    Info = FindInScene<InfoWindow>(scene);
    Missions = FindInScene<SellMissionManager>(scene);
    MissionBoard = FindInScene<SellMissionBoardDisplay>(scene);
    Frame();
}

GameScene::~GameScene() {
    // Events was built on a reference to World, so it goes first. The resets are explicit because
    // members would otherwise be destroyed only after this body, and so after ClearCache, while
    // the world should be gone before the cache is emptied.
    Events.reset();
    World.reset();
    // Released now, while the class descriptions it is released through still exist.
    Engine::Resources::ClearCache();
}

Engine::Vector2 GameScene::PointOf(BoardPosition position) const {
    const Engine::Vector3 world = Grid->GetWorldPosition(position);
    return {world.X, world.Y};
}

std::vector<BoardPosition> GameScene::FreeTiles(std::size_t count, const std::vector<BoardPosition>& skip) const {
    std::vector<BoardPosition> free;
    for (const auto& tile : Grid->Tiles()) {
        // Tested before the tile is looked at, so a count of 0 gives an empty list and the walk
        // stops as soon as enough tiles are found.
        if (free.size() == count) {
            break;
        }
        const BoardPosition position = tile->BoardPosition();
        if (tile->CanHoldItem() && std::find(skip.begin(), skip.end(), position) == skip.end()) {
            free.push_back(position);
        }
    }
    // Marks the test as failed but does not stop it: asking for 3 with only 2 free still returns
    // those 2.
    EXPECT_EQ(free.size(), count) << "not enough free tiles";
    return free;
}

// The cast gives null both for an empty tile and for an occupant that is not a MergeItem.
MergeItem* GameScene::ItemAt(BoardPosition position) const {
    return dynamic_cast<MergeItem*>(Tile(position).OccupyingBoardItem());
}

MergeItem* GameScene::AnyLockedItem() const {
    for (const auto& item : Registry->ActiveMergeItems()) {
        if (item && item->IsLocked()) {
            return item.Get();
        }
    }
    return nullptr;
}

MergeItem& GameScene::Spawn(const std::string& type, int level, BoardPosition position, bool locked) {
    Engine::ScriptLine line;
    line.Command = "spawn";
    // The arguments are text in a fixed order: level 2 at x 3, y 4, locked, becomes type, "2",
    // "3", "4", "locked".
    line.Arguments = {type, std::to_string(level), std::to_string(position.XCoord()),
                      std::to_string(position.YCoord())};
    if (locked) {
        line.Arguments.push_back("locked");
    }
    RunnerHooks::RunSpawnLine(line);
    MergeItem* item = ItemAt(position);
    // Success is judged by the tile's occupant, with no frame stepped in between. It throws
    // because the method returns a reference and has nothing to refer to otherwise.
    if (!item) {
        throw std::runtime_error("spawn made no item on " + Name(position));
    }
    return *item;
}

Engine::Vector2 GameScene::PointOf(const Engine::SceneObject& object) {
    const Engine::Vector3 at = object.WorldPosition();
    return {at.X, at.Y};
}

std::string GameScene::HudText(PlayerResourceType type) const {
    const Engine::Scene& scene = World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const HUDResourceElement* element : scene.Root(i).GetComponentsInChildren<HUDResourceElement>(true)) {
            if (element->ResourceType() == type) {
                return element->TextCountUp()->TextComponent()->Text();
            }
        }
    }
    // Throws instead of returning empty text, so a missing element cannot pass for one that shows
    // nothing.
    throw std::runtime_error("no HUD element for " + PlayerResourceTypeName(type));
}

std::string GameScene::InfoText() const { return Info->IsShowingInfo() ? Info->TextInfo()->Text() : std::string(); }

std::vector<BoardPosition> GameScene::HighlightedTiles() const {
    std::vector<BoardPosition> highlighted;
    for (const auto& tile : Grid->Tiles()) {
        if (tile->IsHighlighted()) {
            highlighted.push_back(tile->BoardPosition());
        }
    }
    return highlighted;
}

Engine::SceneObject* GameScene::ButtonFor(const Engine::Component& target, const std::string& operation) const {
    const Engine::Scene& scene = World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const Engine::Button* button : scene.Root(i).GetComponentsInChildren<Engine::Button>(true)) {
            for (const auto& binding : button->onClickEvent.Bindings) {
                // The target is matched by address, so a button bound to another component of the
                // same type does not count. The button's owner is returned, which can go straight
                // to Tap.
                if (binding.Target.Get() == &target && binding.Operation == operation) {
                    return &button->Owner();
                }
            }
        }
    }
    return nullptr;
}

void GameScene::Tap(Engine::Vector2 at) {
    Down(at);
    Up(at);
}

void GameScene::Down(Engine::Vector2 at, int pointerId) {
    Events->PointerDown(pointerId, at);
    Frame();
}

void GameScene::Move(Engine::Vector2 to, int pointerId) {
    Events->PointerMove(pointerId, to);
    Frame();
}

void GameScene::Up(Engine::Vector2 at, int pointerId) {
    Events->PointerUp(pointerId, at);
    Frame();
}

void GameScene::Drag(Engine::Vector2 from, Engine::Vector2 to, int steps) {
    Down(from);
    // Starts at 1 because Down already pressed at the start point. From X 100 to 200 in 10 steps
    // the moves land on 110, 120 and so on up to 200, the release point. With 0 steps the loop and
    // its division are skipped, leaving a press and a release.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Move({from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t});
    }
    Up(to);
    Settle();
}

std::vector<MergeItem*> GameScene::ItemsOnBoard() const {
    std::vector<MergeItem*> items;
    const Engine::Scene& scene = World->ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (MergeItem* item : scene.Root(i).GetComponentsInChildren<MergeItem>(true)) {
            // Items already marked destroyed are left out, even if the tree still returns them, so
            // BoardMismatch treats them as gone.
            if (!item->IsDestroyed()) {
                items.push_back(item);
            }
        }
    }
    return items;
}

// Works in three passes: each tile against its occupant, each live item against the tiles, then
// the registry against the live items. Call it once glides have ended, since an item still moving
// is reported as away from its tile.
std::string GameScene::BoardMismatch() const {
    const std::vector<MergeItem*> items = ItemsOnBoard();
    std::set<const BoardItem*> resting;
    for (const auto& reference : Grid->Tiles()) {
        const GridTile& tile = *reference;
        const BoardPosition position = tile.BoardPosition();
        const BoardItem* occupant = tile.OccupyingBoardItem();
        if (tile.IsOccupied() != (occupant != nullptr)) {
            return Name(position) + " says occupied " + std::to_string(tile.IsOccupied()) + " with " +
                   (occupant ? "an" : "no") + " occupant";
        }
        const bool lockedLook = tile.LockedObject()->IsShownSelf();
        // Exactly one of the two look objects may show. On a locked tile LockedObject must show
        // and NotLockedObject must not; if both show, the second test compares true with true and
        // reports it.
        if (lockedLook != tile.IsLocked() || tile.NotLockedObject()->IsShownSelf() == tile.IsLocked()) {
            return Name(position) + " shows the wrong lock look";
        }
        if (!occupant) {
            if (tile.IsLocked()) {
                return Name(position) + " is free but locked";
            }
            continue;
        }
        const auto* item = dynamic_cast<const MergeItem*>(occupant);
        // Compares pointers with the live list, so an occupant that is destroyed or outside the
        // scene tree is caught before its position, lock and parent are read.
        if (!item || std::find(items.begin(), items.end(), item) == items.end()) {
            return Name(position) + " records an item that is not on the board";
        }
        if (!(item->BoardPosition() == position)) {
            return Name(position) + " records " + NameOf(*item);
        }
        // An item recorded by tiles at different positions already fails the position check above;
        // this catches two tiles that report the same position. The set is also what the next pass
        // reads.
        if (!resting.insert(item).second) {
            return NameOf(*item) + " is on two tiles' books";
        }
        if (tile.IsLocked() != item->IsLocked()) {
            return Name(position) + " lock flag differs from its item's";
        }
        const Engine::Vector3 at = item->Owner().WorldPosition();
        const Engine::Vector3 target = tile.Owner().WorldPosition();
        if (Engine::Vector3::Distance(at, target) > 0.01f) {
            return NameOf(*item) + " rests away from its tile";
        }
        const auto& rows = ItemRows->ItemRows();
        // Item rows are indexed by the tile's y: an item at y 2 must have entry 2 as its parent.
        // at() throws if there is no such row.
        if (item->Owner().Parent() != rows.at(static_cast<std::size_t>(position.YCoord())).Get()) {
            return NameOf(*item) + " is not under its row's item row";
        }
    }
    // The tile pass shows that recorded items are live, not that live items are recorded. With 5
    // live items and 4 occupied tiles, the fifth is found here.
    for (const MergeItem* item : items) {
        if (!resting.count(item)) {
            return NameOf(*item) + " rests on no tile";
        }
    }
    std::vector<const MergeItem*> listed;
    for (const auto& reference : Registry->ActiveMergeItems()) {
        const MergeItem* item = reference.Get();
        if (!item || item->IsDestroyed()) {
            return "the registry lists an item that is gone";
        }
        // Repeats are refused first, so that the size comparison below counts distinct items.
        if (std::find(listed.begin(), listed.end(), item) != listed.end()) {
            return "the registry lists " + NameOf(*item) + " twice";
        }
        listed.push_back(item);
    }
    if (listed.size() != items.size()) {
        return "the registry lists " + std::to_string(listed.size()) + " items, the board holds " +
               std::to_string(items.size());
    }
    // Equal sizes alone do not prove equal sets: a list of A and B against a board of A and C
    // passes the count, and this loop reports C.
    for (const MergeItem* item : items) {
        if (std::find(listed.begin(), listed.end(), item) == listed.end()) {
            return "the registry misses " + NameOf(*item);
        }
    }
    return {};
}

}  // namespace GameSceneTests
