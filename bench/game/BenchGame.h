#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "board/BoardPosition.h"
#include "board/GridManager.h"
#include "data/MergeItemTypeId.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/UiEventSystem.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"

namespace Bench {

constexpr float FrameTime = 1.0f / 60.0f;

/// The game scene as the runner opens it (seed 5), with the UI event system, after its first two
/// frames. MB_CONTENT_DIR in the environment measures other content, as the runner would play it.
struct BenchGame {
    BenchGame();
    ~BenchGame();
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    /// The scene's first component of this class, shown or not; a bench without it cannot run.
    template <class T>
    T* Find() const {
        const Engine::Scene& scene = World->ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i) {
            if (T* found = scene.Root(i).GetComponentInChildren<T>(true)) {
                return found;
            }
        }
        throw std::runtime_error("the game scene has no such component");
    }

    std::vector<BoardPosition> FreeTiles() const;
    MergeItem* Spawn(const MergeItemTypeId& type, int level, const BoardPosition& at);
    /// Every free tile gets an item, of every type in turn and levels 0 to `levels` - 1; then
    /// `settleFrames` frames let everything come to rest.
    void FillBoard(int levels, int settleFrames);
    Engine::Vector2 PointOf(const BoardPosition& at) const;

    std::unique_ptr<Engine::World> World;
    std::unique_ptr<Engine::UiEventSystem> Events;
    GridManager* Grid = nullptr;
    ItemSpawner* Spawner = nullptr;
};

}  // namespace Bench
