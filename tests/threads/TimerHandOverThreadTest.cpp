// Timers taken from several threads while the main thread runs frames. Built as a program of its
// own so the thread-sanitizer pass can run it alone (ctest -L threads).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "Zelk/General/SetTimer.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

using Zelk::General::SetTimer;

namespace {

constexpr float Duration = 0.02f;

TEST(TimerHandOverThreads, EachHandOverRunsOnceOnTheMainThreadAndNoTimerIsTakenTwice) {
    Engine::World world;
    world.AdoptScene(std::make_unique<Engine::Scene>("Game"), Engine::LoadSceneMode::Single);
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<SetTimer*> pool;
    for (int i = 0; i < 5; ++i) {
        SetTimer& timer = SetTimer::CreateTimerInScene(std::string("Pool timer"), true);
        timer.SetTimerDuration(Duration);
        pool.push_back(&timer);
    }
    // Completions of each timer and the completion the last hand-over work ran in, both touched
    // on the main thread only: two works in one completion would mean two takers of one timer.
    std::vector<int> completions(pool.size(), 0);
    std::vector<int> lastWorkAt(pool.size(), -1);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i]->TimerCompleteAction.Add([&completions, i] { ++completions[i]; });
    }

    constexpr int Threads = 4;
    constexpr int HandOversPerThread = 40;
    std::atomic<int> taken{0};
    std::atomic<int> ran{0};
    std::atomic<int> wrongThread{0};
    std::atomic<int> doubleTakes{0};
    std::atomic<int> badStates{0};
    std::atomic<bool> stop{false};
    // Each hand-over wakes a main thread that may be waiting for input.
    std::atomic<int> wakes{0};
    world.SetWakeHook([&] { ++wakes; });

    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&] {
            int mine = 0;
            while (mine < HandOversPerThread && !stop) {
                for (std::size_t i = 0; i < pool.size() && mine < HandOversPerThread; ++i) {
                    const SetTimer::State seen = pool[i]->Snapshot();
                    // Either idle, or active with no more than its full duration.
                    if ((!seen.Active && seen.TimeRemaining != 0.0f) ||
                        (seen.Active && (seen.TimeRemaining <= 0.0f || seen.TimeRemaining > Duration))) {
                        ++badStates;
                    }
                    const bool got = pool[i]->TryHandOver([&, i] {
                        if (std::this_thread::get_id() != mainThread) {
                            ++wrongThread;
                        }
                        if (lastWorkAt[i] == completions[i]) {
                            ++doubleTakes;
                        }
                        lastWorkAt[i] = completions[i];
                        ++ran;
                    });
                    if (got) {
                        ++taken;
                        ++mine;
                    }
                }
                std::this_thread::yield();
            }
        });
    }

    // The main thread runs frames until every hand-over has run. The bound is wall-clock time,
    // not a count of frames: on a loaded machine the workers may get little of the processor
    // while the main thread steps, and a fault must fail rather than hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ran < Threads * HandOversPerThread && std::chrono::steady_clock::now() < deadline) {
        world.Step(0.01f);
        std::this_thread::yield();
    }
    stop = true;
    for (auto& worker : workers) {
        worker.join();
    }
    world.StepFrames(5, 0.01f);

    EXPECT_EQ(taken.load(), Threads * HandOversPerThread);
    EXPECT_EQ(ran.load(), taken.load());
    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_EQ(doubleTakes.load(), 0);
    EXPECT_EQ(badStates.load(), 0);
    EXPECT_EQ(wakes.load(), taken.load());
    world.SetWakeHook({});
    for (SetTimer* timer : pool) {
        EXPECT_FALSE(timer->IsTaken());
        EXPECT_FALSE(timer->TimerIsActive());
    }
}

}  // namespace
