#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Zelk/Adverts/AdMobAdvertPlatform.h"
#include "common/TestSupport.h"
#include "engine/core/World.h"
#include "sdk/ads/StandIn.h"

namespace AdvertTests {

/// What the platform's callbacks did, in order, each marked when it ran off the main thread.
class Outcomes {
public:
    Outcomes() : mainThread(std::this_thread::get_id()) {}
    void Add(std::string entry) {
        std::lock_guard lock(mutex);
        if (std::this_thread::get_id() != mainThread) {
            entry += " (off the main thread)";
        }
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() {
        std::lock_guard lock(mutex);
        return entries;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }
    Zelk::Adverts::PlainCallback Plain(const std::string& name) {
        return [this, name] { Add(name); };
    }
    Zelk::Adverts::ErrorCallback Error(const std::string& name) {
        return [this, name](const std::string& message) { Add(name + ": " + message); };
    }
    Zelk::Adverts::RewardCallback Reward(const std::string& name) {
        return [this, name](const std::string& type, double amount) {
            Add(name + ": " + type + " " + std::to_string(static_cast<int>(amount)));
        };
    }

private:
    std::mutex mutex;
    std::thread::id mainThread;
    std::vector<std::string> entries;
};

/// A running world and an initialised AdMob platform over the stand-in SDK in lock-step; every
/// frame moves the SDK's clock and the world's together. Ad unit ids: "banner", "interstitial",
/// "video". Loads take 0.5 s unless scripted otherwise.
class AdMobFixture {
public:
    AdMobFixture();
    ~AdMobFixture();
    AdMobFixture(const AdMobFixture&) = delete;
    AdMobFixture& operator=(const AdMobFixture&) = delete;

    /// One frame: the SDK raises what is due, then the world runs (the posted callbacks first).
    void Frame(float seconds = 1.0f / 60.0f);
    /// Frames until this much time has passed.
    void RunFor(float seconds);
    /// Requests the type and runs until its load has been answered.
    void Load(Zelk::Adverts::AdType type);
    /// SDK calls in the call log that start with this text.
    static std::vector<std::string> CallsStartingWith(const std::string& prefix);

    TestSupport::LogCapture Log;
    Engine::World World;
    AdvertTests::Outcomes Outcomes;
    /// The platform's initialisation completion, kept apart.
    AdvertTests::Outcomes Initialisation;
    std::unique_ptr<Zelk::Adverts::AdMobAdvertPlatform> Platform;
};

}  // namespace AdvertTests
