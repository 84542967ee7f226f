/*
 * Forwards the public calls to the one Runtime and keeps no state of its own, so the locking and
 * the moving of work to the worker thread happen there. DefaultDisplayScript is the exception: it
 * only builds data. It must stay free of Runtime::Get(), because Runtime's constructor calls it
 * while that instance is still being made.
 */
#include "sdk/ads/MobileAds.h"

#include "Runtime.h"
#include "sdk/ads/StandIn.h"

namespace Sdk::Ads {

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    Runtime::Get().Initialize(std::move(onComplete));
}

bool MobileAds::IsInitialized() { return Runtime::Get().IsInitialized(); }

void MobileAds::Shutdown() {
    // Noted first, but the entry would outlast the stop either way: Shutdown drops tasks and the
    // display, not the log.
    Runtime::Get().Note("MobileAds.Shutdown()");
    Runtime::Get().Shutdown();
}

void StandIn::SetInitializationLatency(double seconds) { Runtime::Get().SetInitializationLatency(seconds); }
void StandIn::SetDefaultResponse(LoadResponse response) { Runtime::Get().SetDefaultResponse(std::move(response)); }
void StandIn::SetResponse(const std::string& adUnitId, LoadResponse response) {
    Runtime::Get().SetResponse(adUnitId, std::move(response));
}
void StandIn::QueueResponse(const std::string& adUnitId, LoadResponse response) {
    Runtime::Get().QueueResponse(adUnitId, std::move(response));
}
void StandIn::SetDisplayScript(AdFormat format, std::vector<DisplayStep> steps) {
    Runtime::Get().SetDisplayScript(format, std::move(steps));
}

std::vector<DisplayStep> StandIn::DefaultDisplayScript(AdFormat format) {
    using Kind = DisplayEventKind;
    // Each delay counts from the step before: Opening and Started come at 0 s, Rewarded at 5 s,
    // Completed right after it, and then the script waits.
    if (format == AdFormat::RewardedVideo) {
        return {{Kind::Opening, 0.0, {}, 0.0},
                {Kind::Started, 0.0, {}, 0.0},
                {Kind::Rewarded, 5.0, "Reward", 1.0},
                {Kind::Completed, 0.0, {}, 0.0},
                {Kind::AwaitUserClose, 0.0, {}, 0.0}};
    }
    // No Closed step is listed, since UserClose raises that event itself.
    return {{Kind::Opening, 0.0, {}, 0.0}, {Kind::AwaitUserClose, 0.0, {}, 0.0}};
}

void StandIn::UserClose() { Runtime::Get().UserClose(); }
DisplayState StandIn::CurrentDisplay() { return Runtime::Get().CurrentDisplay(); }
std::vector<std::string> StandIn::CallLog() { return Runtime::Get().CallLog(); }
void StandIn::ClearCallLog() { Runtime::Get().ClearCallLog(); }
void StandIn::SetLockStep(bool lockStep) { Runtime::Get().SetLockStep(lockStep); }
bool StandIn::IsLockStep() { return Runtime::Get().IsLockStep(); }
void StandIn::Advance(double seconds) { Runtime::Get().Advance(seconds); }
double StandIn::Now() { return Runtime::Get().Now(); }
bool StandIn::IsSdkThread() { return Runtime::Get().IsWorkerThread(); }
void StandIn::Reset() { Runtime::Get().Reset(); }

}  // namespace Sdk::Ads
