// The AdMob platform's hand-over of SDK outcomes to the main thread through its pool of timers,
// with the stand-in SDK's thread running. Built as a program of its own so the thread-sanitizer
// pass can run it alone (ctest -L threads).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Zelk/Adverts/AdMobAdvertPlatform.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "sdk/ads/StandIn.h"

using Zelk::Adverts::AdMobAdvertPlatform;
using Zelk::Adverts::AdType;
using Zelk::General::SetTimer;

namespace {

constexpr float Frame = 1.0f / 60.0f;

/// Callbacks that ran, each with the frame it ran in and whether it ran on the main thread.
struct Ran {
    struct Entry {
        std::string Name;
        std::int64_t Frame;
        bool OnMainThread;
    };
    std::mutex Mutex;
    std::vector<Entry> Entries;
    std::thread::id MainThread = std::this_thread::get_id();

    Zelk::Adverts::PlainCallback Plain(Engine::World& world, std::string name) {
        return [this, &world, name] {
            std::lock_guard lock(Mutex);
            Entries.push_back({name, world.Time().FrameCount, std::this_thread::get_id() == MainThread});
        };
    }
    Zelk::Adverts::ErrorCallback Error(Engine::World& world, std::string name) {
        return [plain = Plain(world, std::move(name))](const std::string&) { plain(); };
    }
    std::vector<Entry> Copy() {
        std::lock_guard lock(Mutex);
        return Entries;
    }
};

/// A world whose first valid scene has come (so the platform makes its pool at Initialize), over
/// the stand-in SDK. The SDK's thread stops before the world goes.
class HandOverWorld {
public:
    explicit HandOverWorld(bool lockStep) {
        Engine::Log::SetEchoToStandardError(false);
        Sdk::Ads::StandIn::Reset();
        Sdk::Ads::StandIn::SetLockStep(lockStep);
        Sdk::Ads::StandIn::SetInitializationLatency(0.0);
        Zelk::SceneLoader::ResetForTests();
        World->AdoptScene(std::make_unique<Engine::Scene>("Game"), Engine::LoadSceneMode::Single);
        Platform = std::make_unique<AdMobAdvertPlatform>();
        Platform->Initialize(nullptr, "app", "token", "banner", "interstitial", "video");
    }
    ~HandOverWorld() {
        Platform.reset();
        Sdk::Ads::StandIn::Reset();
        World.reset();
        Engine::Log::SetEchoToStandardError(true);
    }

    std::vector<SetTimer*> Pool() const {
        std::vector<SetTimer*> timers;
        for (int index = 0; index < 5; ++index) {
            const std::string name = "Timer_AdMob_Thread_Sync (" + std::to_string(index) + ")";
            Engine::Scene& kept = World->KeptScene();
            for (std::size_t i = 0; i < kept.RootCount(); ++i) {
                if (kept.Root(i).Name() == name) {
                    timers.push_back(kept.Root(i).GetComponent<SetTimer>());
                }
            }
        }
        return timers;
    }

    std::unique_ptr<Engine::World> World = std::make_unique<Engine::World>();
    std::unique_ptr<AdMobAdvertPlatform> Platform;
};

TEST(AdMobHandOverThreads, SixOutcomesInOneFrameAllReachTheMainThreadFiveThroughThePool) {
    HandOverWorld run(true);
    ASSERT_EQ(run.Pool().size(), 5u);
    Ran ran;
    // Six requests share the one video load, so its answer hands six callbacks over in one SDK step.
    for (int i = 0; i < 6; ++i) {
        run.Platform->RequestAd(AdType::VideoReward, ran.Plain(*run.World, "loaded " + std::to_string(i)),
                                nullptr, std::nullopt);
    }
    // The load answers 0.5 s later; the frame whose SDK step crosses that time is the handing-over one.
    std::int64_t handOverFrame = -1;
    for (int frame = 0; frame < 60 && handOverFrame < 0; ++frame) {
        Sdk::Ads::StandIn::Advance(Frame);
        if (run.Platform->HasAdOfType(AdType::VideoReward, std::nullopt)) {
            handOverFrame = run.World->Time().FrameCount;
            int taken = 0;
            for (SetTimer* timer : run.Pool()) {
                taken += timer->IsTaken() ? 1 : 0;
            }
            EXPECT_EQ(taken, 5) << "every pool timer holds one callback";
        }
        run.World->Step(Frame);
    }
    ASSERT_GE(handOverFrame, 0);
    for (int frame = 0; frame < 4; ++frame) {
        run.World->Step(Frame);
    }

    const auto entries = ran.Copy();
    ASSERT_EQ(entries.size(), 6u);
    int throughQueue = 0;
    int throughPool = 0;
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.OnMainThread) << entry.Name;
        // The queue runs at the start of the very next frame; a pool timer after 0.02 s, a frame later.
        if (entry.Frame == handOverFrame) {
            ++throughQueue;
        } else if (entry.Frame == handOverFrame + 1) {
            ++throughPool;
        }
    }
    EXPECT_EQ(throughQueue, 1);
    EXPECT_EQ(throughPool, 5);
    for (SetTimer* timer : run.Pool()) {
        EXPECT_FALSE(timer->IsTaken());
    }
}

TEST(AdMobHandOverThreads, OutcomesFromTheSdksRealThreadEachRunOnceOnTheMainThread) {
    HandOverWorld run(false);
    Sdk::Ads::LoadResponse quick;
    quick.LatencySeconds = 0.001;
    for (const char* unit : {"banner", "interstitial", "video"}) {
        Sdk::Ads::StandIn::SetResponse(unit, quick);
    }
    Ran ran;
    constexpr int Requests = 120;
    int made = 0;
    // The main thread keeps requesting and running frames while the SDK's thread answers: the
    // hand-overs race the timers' countdowns and the pool is often full.
    for (int frame = 0; frame < 20000 && static_cast<int>(ran.Copy().size()) < Requests; ++frame) {
        if (made < Requests) {
            const AdType type = made % 3 == 0 ? AdType::Interstitial : made % 3 == 1 ? AdType::VideoReward
                                                                                     : AdType::Banner;
            run.Platform->RequestAd(type, ran.Plain(*run.World, "loaded " + std::to_string(made)),
                                    ran.Error(*run.World, "failed " + std::to_string(made)), std::nullopt);
            ++made;
        }
        run.World->Step(0.005f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.World->StepFrames(5, 0.01f);

    const auto entries = ran.Copy();
    EXPECT_EQ(static_cast<int>(entries.size()), Requests);
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.OnMainThread) << entry.Name;
    }
    for (SetTimer* timer : run.Pool()) {
        EXPECT_FALSE(timer->IsTaken());
        EXPECT_FALSE(timer->TimerIsActive());
    }
}

TEST(AdMobHandOverThreads, APoolTimerDestroyedWhileTheSdkAnswersIsNeverClaimed) {
    HandOverWorld run(false);
    Sdk::Ads::LoadResponse quick;
    quick.LatencySeconds = 0.0005;
    Sdk::Ads::StandIn::SetResponse("video", quick);
    Ran ran;
    int made = 0;
    for (int frame = 0; frame < 200; ++frame) {
        run.Platform->RequestAd(AdType::VideoReward, ran.Plain(*run.World, "loaded"), nullptr, std::nullopt);
        ++made;
        if (frame == 20) {
            // Two of the five go; what is handed over afterwards uses the other three or the queue.
            auto pool = run.Pool();
            pool[0]->Owner().Destroy();
            pool[3]->Owner().Destroy();
        }
        run.World->Step(0.005f);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (int frame = 0; frame < 2000 && static_cast<int>(ran.Copy().size()) < made; ++frame) {
        run.World->Step(0.005f);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_EQ(run.Pool().size(), 3u);
    // A callback waiting on a destroyed timer is lost with it; every other one ran on the main thread.
    const auto entries = ran.Copy();
    EXPECT_GE(static_cast<int>(entries.size()), made - 2);
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.OnMainThread);
    }
}

}  // namespace

TEST(AdMobHandOverThreads, RewardedDisplaysAnsweredOnTheSdksRealThreadEndEachWithItsOwnOutcomes) {
    HandOverWorld run(false);
    Sdk::Ads::LoadResponse quick;
    quick.LatencySeconds = 0.001;
    Sdk::Ads::StandIn::SetResponse("video", quick);
    using Kind = Sdk::Ads::DisplayEventKind;
    const std::vector<Sdk::Ads::DisplayStep> watched = {
        {Kind::Rewarded, 0.001, "coins", 1.0}, {Kind::Completed, 0.001}, {Kind::Closed, 0.001}};
    const std::vector<Sdk::Ads::DisplayStep> closedEarly = {{Kind::Rewarded, 0.001, "coins", 1.0},
                                                            {Kind::Closed, 0.001}};
    Ran ran;
    constexpr int Displays = 40;
    for (int i = 0; i < Displays; ++i) {
        Sdk::Ads::StandIn::SetDisplayScript(Sdk::Ads::AdFormat::RewardedVideo, i % 2 == 0 ? watched : closedEarly);
        run.Platform->RequestAd(AdType::VideoReward, nullptr, nullptr, std::nullopt);
        for (int frame = 0; frame < 2000 && !run.Platform->HasAdOfType(AdType::VideoReward, std::nullopt); ++frame) {
            run.World->Step(0.005f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(run.Platform->HasAdOfType(AdType::VideoReward, std::nullopt)) << "display " << i;
        const std::string n = std::to_string(i);
        run.Platform->DisplayAd(
            AdType::VideoReward, ran.Plain(*run.World, "watched " + n), ran.Plain(*run.World, "cancelled " + n),
            ran.Error(*run.World, "failed " + n),
            [&ran, &run, n](const std::string&, double) { ran.Plain(*run.World, "reward " + n)(); }, std::nullopt);
        // Both outcomes of this display, whatever order the pool hands them over in.
        for (int frame = 0; frame < 2000 && static_cast<int>(ran.Copy().size()) < 2 * (i + 1); ++frame) {
            run.World->Step(0.005f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        run.World->StepFrames(3, 0.01f);
        ASSERT_FALSE(run.Platform->DisplayingAdOfType(AdType::VideoReward)) << "display " << i;
    }
    const auto entries = ran.Copy();
    ASSERT_EQ(static_cast<int>(entries.size()), 2 * Displays);
    for (int i = 0; i < Displays; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> names = {entries[2 * i].Name, entries[2 * i + 1].Name};
        std::sort(names.begin(), names.end());
        // In name order: a full watch pays and is watched, an early close is cancelled and pays.
        const std::vector<std::string> expected = i % 2 == 0
                                                      ? std::vector<std::string>{"reward " + n, "watched " + n}
                                                      : std::vector<std::string>{"cancelled " + n, "reward " + n};
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(entries[2 * i].OnMainThread && entries[2 * i + 1].OnMainThread) << n;
    }
}
