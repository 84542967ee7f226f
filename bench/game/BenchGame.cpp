/*
 * Brings up the real game scene for the benches and offers the few board operations they share.
 * The constructor goes in a fixed order: classes, content root, item and resource data and the
 * random seed come before the scene loads, and the manager pointers are looked up after it. Those
 * pointers belong to the scene, so they are valid only while World lives.
 */
#include "BenchGame.h"

#include <cstdlib>

#include "board/GridTile.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Random.h"
#include "game/GameRegistration.h"

namespace Bench {

BenchGame::BenchGame() {
    RegisterGameClasses();
    const char* root = std::getenv("MB_CONTENT_DIR");
    // An unset or empty variable falls back to the path compiled in under the same name.
    Engine::Resources::SetRoot(root && *root ? root : MB_CONTENT_DIR);
    MergeItemDataAccessor::Initialize();
    PlayerResourceDataAccessor::Initialize();
    Engine::Random::Seed(5);
    World = std::make_unique<Engine::World>();
    Events = std::make_unique<Engine::UiEventSystem>(*World);
    Engine::SceneFile::InstallSceneReader(*World);
    World->LoadScene("Game");
    Grid = Find<GridManager>();
    Spawner = Find<ItemSpawner>();
    World->StepFrames(2, FrameTime);
}

BenchGame::~BenchGame() {
    // Events was built on *World, so it goes first. Both are reset by hand because members would
    // otherwise outlive this body, and the cache would be cleared under a living scene.
    Events.reset();
    World.reset();
    Engine::Resources::ClearCache();
}

std::vector<BoardPosition> BenchGame::FreeTiles() const {
    std::vector<BoardPosition> free;
    for (const auto& tile : Grid->Tiles()) {
        if (tile->CanHoldItem()) {
            free.push_back(tile->BoardPosition());
        }
    }
    return free;
}

MergeItem* BenchGame::Spawn(const MergeItemTypeId& type, int level, const BoardPosition& at) {
    MergeItem* item = nullptr;
    if (!Spawner->TrySpawnMergeItem(item, type, level, Grid->GetWorldPosition(at), at, true)) {
        throw std::runtime_error("spawn failed at " + at.ToString());
    }
    return item;
}

void BenchGame::FillBoard(int levels, int settleFrames) {
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    std::size_t i = 0;
    // FreeTiles returns a list of its own, so spawning does not disturb the loop.
    for (const BoardPosition& at : FreeTiles()) {
        // Type and level step together: with `levels` 4, item 6 gets level 2. `levels` must be at
        // least 1, as it is a divisor.
        Spawn(types[i % types.size()], static_cast<int>(i % static_cast<std::size_t>(levels)), at);
        ++i;
    }
    World->StepFrames(settleFrames, FrameTime);
}

Engine::Vector2 BenchGame::PointOf(const BoardPosition& at) const {
    const Engine::Vector3 position = Grid->GetWorldPosition(at);
    return {position.X, position.Y};
}

}  // namespace Bench
