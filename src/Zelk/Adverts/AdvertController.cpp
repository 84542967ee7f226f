#include "Zelk/Adverts/AdvertController.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

#include "Zelk/Adverts/AdvertSettings.h"
#include "Zelk/Adverts/DummyAd.h"
#include "Zelk/Adverts/StandInAdScreen.h"
#include "Zelk/General/SetTimer.h"
#include "Zelk/Helper/AssemblyHelper.h"
#include "Zelk/SceneLoader.h"
#include "Zelk/ZelkResourcesHelper.h"
#include "engine/content/Resources.h"
#include "engine/content/StartupHooks.h"
#include "engine/content/Templates.h"
#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/ads/StandIn.h"

namespace Zelk::Adverts {

using Engine::Log;
using General::SetTimer;

Engine::CallbackList<> AdvertController::InitializeCompleteAction;
Engine::CallbackList<const AdvertController::AdDisplayInfo&> AdvertController::AdDisplayStartAction;
Engine::CallbackList<const AdvertController::AdDisplayInfo&> AdvertController::AdDisplayCompleteAction;
Engine::CallbackList<const AdvertController::AdDisplayInfo&> AdvertController::AdDisplayCancelledByUserAction;
Engine::CallbackList<const AdvertController::AdDisplayInfo&> AdvertController::AdDisplayFailedAction;
std::unique_ptr<IAdvertPlatform> AdvertController::AdvertPlatform;
std::shared_ptr<AdvertSettings> AdvertController::AdvertSettings;
std::vector<std::pair<AdType, bool>> AdvertController::AutoCacheAdTypesLookup;
Engine::Ref<DummyAd> AdvertController::PrefabDummyAd;
bool AdvertController::HasDummyAd = false;
bool AdvertController::HasInitialized = false;
bool AdvertController::runningInEditor = false;

namespace {

constexpr const char* DummyAdPath = "Canvas(DummyAd)";
constexpr std::size_t ProviderNameCap = 32;

/// The world the controller hands work to, for the SDK's thread. One per start-up, so work of an
/// earlier start-up (tests) finds itself out of date; cleared when that world ends.
struct WorldLink {
    std::mutex Mutex;
    Engine::World* World = nullptr;
};

std::shared_ptr<WorldLink>& CurrentLink() {
    static std::shared_ptr<WorldLink> link = std::make_shared<WorldLink>();
    return link;
}

/// On an object kept across loads: shuts the ads SDK's thread down before the world it hands work
/// to goes (quit, or the world's end without a quit).
class AdvertSdkLifetime : public Engine::Component {
public:
    explicit AdvertSdkLifetime(std::shared_ptr<WorldLink> link) : link(std::move(link)) {}

protected:
    void OnDestroyed() override {
        {
            std::lock_guard lock(link->Mutex);
            link->World = nullptr;
        }
        if (link == CurrentLink()) {
            Sdk::Ads::MobileAds::Shutdown();
            AdvertController::OnWorldEnded();
        }
    }

private:
    std::shared_ptr<WorldLink> link;
};

/// Work for the main thread that is dropped when a later start-up (tests) has replaced this one.
std::function<void()> IfStillCurrent(std::function<void()> work) {
    return [link = std::weak_ptr<WorldLink>(CurrentLink()), work = std::move(work)] {
        if (auto live = link.lock(); live && live == CurrentLink()) {
            work();
        }
    };
}

/// The first `cap` UTF-16 units of a UTF-8 text, never cutting a character in two.
std::string FirstUtf16Units(const std::string& text, std::size_t cap) {
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t bytes = 1;
        std::size_t width = 1;
        if (lead >= 0xF0) {
            bytes = 4;
            width = 2;
        } else if (lead >= 0xE0) {
            bytes = 3;
        } else if (lead >= 0xC0) {
            bytes = 2;
        }
        if (units + width > cap) {
            break;
        }
        units += width;
        at = std::min(text.size(), at + bytes);
    }
    return text.substr(0, at);
}

/// A new link for this start-up, to the world that runs (if any): an object kept across loads
/// shuts the SDK down with that world, and a lock-step run moves the stand-in SDK's clock with
/// the frames.
std::shared_ptr<WorldLink> LinkToWorld() {
    auto link = std::make_shared<WorldLink>();
    CurrentLink() = link;
    if (Engine::World::Exists()) {
        Engine::World& world = Engine::World::Current();
        link->World = &world;
        Engine::SceneObject& keeper = world.CreateObject("AdvertController");
        keeper.KeepAcrossLoads();
        keeper.AddComponent<AdvertSdkLifetime>(link);
        if (Sdk::Ads::StandIn::IsLockStep()) {
            world.BeforeFrameAction.Add(IfStillCurrent([&world] {
                Sdk::Ads::StandIn::Advance(world.Time().UnscaledDeltaTime);
            }));
        }
    }
    return link;
}

/// `prefab` is left as it was when the template is missing or cannot be read.
void LoadDummyAdTemplate(Engine::Ref<DummyAd>& prefab) {
    try {
        if (Engine::SceneObject* root = Engine::Resources::LoadTemplate(DummyAdPath)) {
            prefab = root->GetComponent<DummyAd>();
            if (!prefab) {
                Log::Error(std::string("AdvertController: the dummy advert template '") + DummyAdPath +
                           "' has no DummyAd component on its root; dummy adverts fail");
            }
        } else {
            Log::Warning(std::string("AdvertController: no dummy advert template at '") + DummyAdPath +
                         "'; dummy adverts fail");
        }
    } catch (const std::exception& error) {
        Log::Error(std::string("AdvertController: the dummy advert template '") + DummyAdPath +
                   "' cannot be used: " + error.what());
    }
}

/// False when there are no usable settings (then adverts are off); `settings` is left as it was
/// when they cannot be read.
bool LoadSettings(std::shared_ptr<AdvertSettings>& settings) {
    const std::string settingsPath = ZelkResourcesHelper::ResourcePath(typeid(AdvertSettings));
    try {
        settings = ZelkResourcesHelper::LoadObject<AdvertSettings>();
    } catch (const std::exception& error) {
        Log::Error("AdvertController: the advert settings '" + settingsPath +
                   "' cannot be read, so adverts are off: " + error.what());
        return false;
    }
    if (!settings) {
        Log::Warning("AdvertController: no advert settings were found at '" + settingsPath +
                     "', so adverts are off. Create them with the framework's editor menu "
                     "(Zelk > Adverts > Create Advert Settings).");
        return false;
    }
    for (const std::string& problem : settings->ProblemsFor(Engine::Platform::Identifier())) {
        Log::Warning("AdvertController: " + problem);
    }
    return true;
}

/// The one advert platform class's instance, or none (logged) when there is no such class or
/// more than one.
std::unique_ptr<IAdvertPlatform> CreateOnePlatform() {
    std::vector<std::unique_ptr<IAdvertPlatform>> platforms;
    try {
        platforms = Helper::AssemblyHelper::CreateInstancesOf<IAdvertPlatform>();
    } catch (const std::exception& error) {
        Log::Error(std::string("AdvertController: no advert platform can be made: ") + error.what());
        return nullptr;
    }
    if (platforms.size() > 1) {
        Log::Error("More than one advert platform detected in assembly. Ensure only one is available");
        return nullptr;
    }
    if (platforms.empty()) {
        Log::Error("No IAdvertPlatform implementations found in assembly. Required for ad system");
        return nullptr;
    }
    return std::move(platforms.front());
}

/// The stand-in SDK draws nothing itself: this screen shows its full-screen adverts.
void ShowStandInAdScreen() {
    if (!Engine::World::Exists()) {
        return;
    }
    const std::string screenPath = ZelkResourcesHelper::ResourcePath(typeid(StandInAdScreen));
    try {
        if (Engine::SceneObject* screen = Engine::Resources::LoadTemplate(screenPath)) {
            Engine::Instantiate(*screen, nullptr).KeepAcrossLoads();
        } else {
            Log::Warning("AdvertController: no advert screen template at '" + screenPath +
                         "'; full-screen adverts play unseen");
        }
    } catch (const std::exception& error) {
        Log::Error("AdvertController: the advert screen template '" + screenPath + "' cannot be used: " + error.what());
    }
}

}  // namespace

// ---- start-up ----

void AdvertController::RegisterStartupHook() { Engine::StartupHooks::Register("AdvertController", &Initialize); }

void AdvertController::Initialize() {
    const std::shared_ptr<WorldLink> link = LinkToWorld();
    // 1. The dummy template comes first, whatever follows.
    LoadDummyAdTemplate(PrefabDummyAd);
    // 2. The settings; without them the advert system stays off and the game goes on.
    if (!LoadSettings(AdvertSettings)) {
        return;
    }
    // 3. The one platform.
    std::unique_ptr<IAdvertPlatform> platform = CreateOnePlatform();
    if (!platform) {
        return;
    }

    // 4. Every type, in order, with whether it is kept loaded.
    AutoCacheAdTypesLookup.clear();
    for (AdType type : AllAdTypes) {
        const auto& cached = AutoCacheAdTypes();
        AutoCacheAdTypesLookup.emplace_back(type, std::find(cached.begin(), cached.end(), type) != cached.end());
    }
    ShowStandInAdScreen();

    // 5, 6. The platform may report completion on the SDK's thread: the completion step is handed
    // to the main thread whole, so it cannot race the first-valid-scene step below.
    AdvertPlatform = std::move(platform);
    auto completion = [link] {
        // Without a world there is no main thread to run it on, and no game to start.
        std::lock_guard lock(link->Mutex);
        if (link->World) {
            link->World->PostToMainThread([weak = std::weak_ptr<WorldLink>(link)] {
                if (auto live = weak.lock(); live && live == CurrentLink()) {
                    OnInitializeComplete();
                }
            });
        }
    };
    AdvertPlatform->Initialize(completion, AdvertSettings->AppId().GetCurrentPlatformId(),
                               AdvertSettings->SecurityToken().GetCurrentPlatformId(),
                               AdvertSettings->BannerId().GetCurrentPlatformId(),
                               AdvertSettings->InterstitialId().GetCurrentPlatformId(),
                               AdvertSettings->RewardedId().GetCurrentPlatformId());

    // 7. After the platform's own first-scene work, so its hand-over pool exists first.
    SceneLoader::LoadedFirstValidSceneAction.Add(IfStillCurrent(&AdvertController::OnLoadedFirstValidScene));
}

void AdvertController::OnWorldEnded() {
    // The app ends with its world: the platform goes now, while the SDK it holds handlers on is
    // still there, rather than among the program's last destructors.
    AdvertPlatform.reset();
}

void AdvertController::OnInitializeComplete() {
    if (SceneLoader::HasLoadedValidScene()) {
        RefreshAutoCache();
    }
    HasInitialized = true;
    InitializeCompleteAction.Raise();
}

void AdvertController::OnLoadedFirstValidScene() {
    if (!HasInitialized) {
        // The completion step refreshes when it comes: a valid scene is loaded by then.
        return;
    }
    SetTimer::StartTimer(0.1f, IfStillCurrent(&AdvertController::RefreshAutoCache),
                         std::string("Advert_Start_Auto_Cache_Delay_Timer"), true);
}

void AdvertController::RefreshAutoCache() {
    if (!AdvertPlatform) {
        return;
    }
    for (const auto& [type, cached] : AutoCacheAdTypesLookup) {
        if (cached && !HasAdOfType(type) && !IsAdOfTypeRequested(type)) {
            AutoCacheRequestAd(type);
        }
    }
}

void AdvertController::AutoCacheRequestAd(AdType adType) {
    // The retry survives a scene load, or a load during the wait would stop the auto-cache for good.
    RequestAd(adType, nullptr, [](const std::string&) {
        SetTimer::StartTimer(10.0f, IfStillCurrent(&AdvertController::RefreshAutoCache), std::nullopt, true);
    });
}

// ---- state ----

const std::vector<AdType>& AdvertController::AutoCacheAdTypes() { return AdvertSettings->AutoCacheTypes(); }

bool AdvertController::FailRequestDummyAds() { return AdvertSettings && AdvertSettings->EditorFailRequestDummyAds(); }

bool AdvertController::DummyMode() { return runningInEditor && AdvertPlatform && AdvertPlatform->RequiresDummyAdInEditor(); }

void AdvertController::SetRunningInEditor(bool inEditor) { runningInEditor = inEditor; }

bool AdvertController::RunningInEditor() { return runningInEditor; }

IAdvertPlatform* AdvertController::Platform() { return AdvertPlatform.get(); }

namespace {

/// The advert types, in their order, for which `holds` answers true.
template <class Holds>
std::vector<AdType> TypesWhere(Holds holds) {
    std::vector<AdType> types;
    for (AdType type : AllAdTypes) {
        if (holds(type)) {
            types.push_back(type);
        }
    }
    return types;
}

}  // namespace

std::vector<AdType> AdvertController::LoadedTypes() {
    return TypesWhere([](AdType type) { return HasAdOfType(type); });
}

std::vector<AdType> AdvertController::RequestedTypes() {
    return TypesWhere([](AdType type) { return IsAdOfTypeRequested(type); });
}

std::vector<AdType> AdvertController::DisplayedTypes() {
    return TypesWhere([](AdType type) { return DisplayingAdOfType(type); });
}

void AdvertController::ResetForTests() {
    ClearForTests();
    Initialize();
}

void AdvertController::ClearForTests() {
    CurrentLink() = std::make_shared<WorldLink>();
    AdvertPlatform.reset();
    AdvertSettings.reset();
    AutoCacheAdTypesLookup.clear();
    PrefabDummyAd = nullptr;
    HasDummyAd = false;
    HasInitialized = false;
    InitializeCompleteAction.Clear();
    AdDisplayStartAction.Clear();
    AdDisplayCompleteAction.Clear();
    AdDisplayCancelledByUserAction.Clear();
    AdDisplayFailedAction.Clear();
}

// ---- forwarded operations ----

bool AdvertController::IsInitialized() { return AdvertPlatform && AdvertPlatform->IsInitialized(); }

std::string AdvertController::GetCurrentAdProviderName(AdType adType) {
    const OptionalText name = AdvertPlatform ? AdvertPlatform->GetCurrentAdProviderName(adType) : std::nullopt;
    if (!name) {
        return "Unknown";
    }
    return FirstUtf16Units(*name, ProviderNameCap);
}

void AdvertController::AddTestDevice(const std::string& deviceId) {
    if (AdvertPlatform) {
        AdvertPlatform->AddTestDevice(deviceId);
    }
}

bool AdvertController::IsAdOfTypeRequested(AdType adType, const OptionalText& placementTag) {
    return AdvertPlatform && AdvertPlatform->IsAdOfTypeRequested(adType, placementTag);
}

bool AdvertController::HasAdOfType(AdType adType, const OptionalText& placementTag) {
    if (DummyMode()) {
        return HasDummyAd;
    }
    return AdvertPlatform && AdvertPlatform->HasAdOfType(adType, placementTag);
}

bool AdvertController::DisplayingAdOfType(AdType adType) {
    return AdvertPlatform && AdvertPlatform->DisplayingAdOfType(adType);
}

bool AdvertController::HidingAdOfType(AdType adType) { return AdvertPlatform && AdvertPlatform->HidingAdOfType(adType); }

void AdvertController::HideAd(AdType adType, bool hidden) {
    if (AdvertPlatform) {
        AdvertPlatform->HideAd(adType, hidden);
    }
}

void AdvertController::CloseAd(AdType adType) {
    if (AdvertPlatform) {
        AdvertPlatform->CloseAd(adType);
    }
}

BannerPosition AdvertController::BannerPosition() {
    return AdvertPlatform ? AdvertPlatform->BannerPosition() : BannerPosition::Bottom;
}

void AdvertController::SetBannerPosition(::Zelk::Adverts::BannerPosition value) {
    if (AdvertPlatform) {
        AdvertPlatform->SetBannerPosition(value);
    }
}

// ---- requests and displays ----

namespace {
const std::string NoPlatform = "No advert platform is available";
}  // namespace

void AdvertController::RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed,
                                 const OptionalText& placementTag) {
    if (!AdvertPlatform) {
        if (failed) {
            failed(NoPlatform);
        }
        return;
    }
    if (DummyMode()) {
        if (FailRequestDummyAds()) {
            if (failed) {
                failed("Forced Dummy Ad Fail");
            }
            return;
        }
        HasDummyAd = true;
        if (complete) {
            complete();
        }
        return;
    }
    AdvertPlatform->RequestAd(
        adType,
        [complete] {
            if (complete) {
                complete();
            }
        },
        [failed](const std::string& message) {
            if (failed) {
                failed(message);
            }
        },
        placementTag);
}

void AdvertController::DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                 ErrorCallback completionError, RewardCallback rewardGiven,
                                 const OptionalText& placementTag) {
    if (!HasAdOfType(adType)) {
        if (completionError) {
            completionError("No ad cached: " + AdTypeName(adType));
        }
        return;
    }
    const AdDisplayInfo info(adType, placementTag, GetCurrentAdProviderName(adType));
    AdDisplayStartAction.Raise(info);

    // The first end counts; the end step drops the wrappers, so a stray second one does nothing.
    auto ended = std::make_shared<bool>(false);
    auto endStep = [ended] {
        *ended = true;
        RefreshAutoCache();
    };
    PlainCallback watched = [ended, endStep, adFullyWatched, info] {
        if (*ended) {
            return;
        }
        if (adFullyWatched) {
            adFullyWatched();
        }
        AdDisplayCompleteAction.Raise(info);
        endStep();
    };
    PlainCallback cancelled = [ended, endStep, userCancelled, info] {
        if (*ended) {
            return;
        }
        if (userCancelled) {
            userCancelled();
        }
        AdDisplayCancelledByUserAction.Raise(info);
        endStep();
    };
    ErrorCallback error = [ended, endStep, completionError, info](const std::string& message) {
        if (*ended) {
            return;
        }
        if (completionError) {
            completionError(message);
        }
        AdDisplayFailedAction.Raise(info);
        endStep();
    };
    if (DummyMode()) {
        DisplayDummyAd(std::move(watched), std::move(cancelled), std::move(error));
        return;
    }
    AdvertPlatform->DisplayAd(adType, std::move(watched), std::move(cancelled), std::move(error),
                              std::move(rewardGiven), placementTag);
}

void AdvertController::DisplayDummyAd(PlainCallback complete, PlainCallback cancelled, ErrorCallback failed) {
    HasDummyAd = false;
    const DummyAd* prefab = PrefabDummyAd.Get();
    if (!prefab || !Engine::World::Exists()) {
        Log::Error(std::string("AdvertController: no dummy advert to show (template '") + DummyAdPath + "')");
        if (failed) {
            failed("Dummy Ad Failed");
        }
        return;
    }
    DummyAd& dummy = Engine::Instantiate(*prefab, nullptr);
    Engine::Ref<DummyAd> shown(&dummy);
    auto close = [shown] {
        if (DummyAd* live = shown.Get()) {
            live->Close();
        }
    };
    dummy.completeAction.Add([complete, close] {
        if (complete) {
            complete();
        }
        close();
    });
    dummy.closeEarlyAction.Add([cancelled, close] {
        if (cancelled) {
            cancelled();
        }
        close();
    });
    dummy.failedAction.Add([failed, close] {
        if (failed) {
            failed("Dummy Ad Failed");
        }
        close();
    });
}

void AdvertController::RequestAndDisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                           ErrorCallback failed, RewardCallback rewardGiven,
                                           const OptionalText& placementTag) {
    if (!AdvertPlatform) {
        if (failed) {
            failed(NoPlatform);
        }
        return;
    }
    if (DummyMode()) {
        DisplayDummyAd(std::move(adFullyWatched), std::move(userCancelled), std::move(failed));
        RefreshAutoCache();
        return;
    }
    AdvertPlatform->RequestAndDisplayAd(
        adType,
        [adFullyWatched] {
            if (adFullyWatched) {
                adFullyWatched();
            }
            RefreshAutoCache();
        },
        [userCancelled] {
            if (userCancelled) {
                userCancelled();
            }
            RefreshAutoCache();
        },
        [failed](const std::string& message) {
            if (failed) {
                failed(message);
            }
            RefreshAutoCache();
        },
        std::move(rewardGiven), placementTag);
}

}  // namespace Zelk::Adverts
