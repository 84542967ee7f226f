#include "Zelk/Adverts/AdMobTestSupport.h"

#include "Zelk/SceneLoader.h"
#include "sdk/ads/MobileAds.h"

namespace AdvertTests {

AdMobFixture::AdMobFixture() {
    Sdk::Ads::StandIn::Reset();
    Sdk::Ads::StandIn::SetLockStep(true);
    // No valid scene has come in this world, so the platform has no pool of timers: its outcomes
    // go through the world's queue, at the start of the next frame (the pool has tests of its own).
    Zelk::SceneLoader::ResetForTests();
    Platform = std::make_unique<Zelk::Adverts::AdMobAdvertPlatform>();
    Platform->Initialize(Initialisation.Plain("initialised"), "app", "token", "banner", "interstitial", "video");
}

AdMobFixture::~AdMobFixture() {
    Platform.reset();
    // The SDK's thread stops before the world it posts to goes.
    Sdk::Ads::StandIn::Reset();
}

void AdMobFixture::Frame(float seconds) {
    Sdk::Ads::StandIn::Advance(seconds);
    World.Step(seconds);
}

void AdMobFixture::RunFor(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
        Frame();
    }
}

void AdMobFixture::Load(Zelk::Adverts::AdType type) {
    Platform->RequestAd(type, nullptr, nullptr, std::nullopt);
    RunFor(0.6f);
}

std::vector<std::string> AdMobFixture::CallsStartingWith(const std::string& prefix) {
    std::vector<std::string> calls;
    for (const auto& call : Sdk::Ads::StandIn::CallLog()) {
        if (call.rfind(prefix, 0) == 0) {
            calls.push_back(call);
        }
    }
    return calls;
}

}  // namespace AdvertTests
