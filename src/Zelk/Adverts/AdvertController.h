#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Zelk/Adverts/AdType.h"
#include "Zelk/Adverts/AdvertCallbacks.h"
#include "Zelk/Adverts/BannerPosition.h"
#include "Zelk/Adverts/IAdvertPlatform.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"

namespace Zelk::Adverts {

class AdvertSettings;
class DummyAd;

/// The static service through which the game reaches adverts. Its start-up hook loads the dummy
/// advert template and the settings, finds the one IAdvertPlatform by type discovery, initialises
/// it and keeps the auto-cached types loaded from then on: the auto-cache starts at the later of
/// the platform's initialisation and the first valid scene, runs again after every display, and
/// retries a failed request every 10 s.
///
/// Dummy mode (running in the editor, and the platform asks for it) serves requests and displays
/// with the "Canvas(DummyAd)" overlay instead of the network.
///
/// Threads: everything runs on the main thread. The platform may report its initialisation on
/// another thread; the controller hands that completion to the main thread whole, so it never
/// races the first-valid-scene step.
///
/// Without a platform (no or malformed settings, no or several platform classes) queries answer
/// false, requests fail at once and displays end with their error callback.
class AdvertController {
public:
    AdvertController() = delete;

    /// The record of one display: the type, the caller's placement tag, and the provider's name
    /// taken when the display started.
    struct AdDisplayInfo {
        AdDisplayInfo(Zelk::Adverts::AdType adType, OptionalText placementTag, std::string adProvider)
            : AdType(adType), PlacementTag(std::move(placementTag)), AdProvider(std::move(adProvider)) {}
        Zelk::Adverts::AdType AdType;
        OptionalText PlacementTag;
        std::string AdProvider;
    };

    /// Raised once the platform reports initialisation complete (main thread).
    static Engine::CallbackList<> InitializeCompleteAction;
    static Engine::CallbackList<const AdDisplayInfo&> AdDisplayStartAction;
    static Engine::CallbackList<const AdDisplayInfo&> AdDisplayCompleteAction;
    static Engine::CallbackList<const AdDisplayInfo&> AdDisplayCancelledByUserAction;
    static Engine::CallbackList<const AdDisplayInfo&> AdDisplayFailedAction;

    static bool IsInitialized();
    /// The provider's name, "Unknown" when it has none, cut to 32 UTF-16 units (never inside a
    /// character).
    static std::string GetCurrentAdProviderName(AdType adType);
    static void AddTestDevice(const std::string& deviceId);
    static bool IsAdOfTypeRequested(AdType adType, const OptionalText& placementTag = std::nullopt);
    /// The dummy's flag in dummy mode, else the platform's answer.
    static bool HasAdOfType(AdType adType, const OptionalText& placementTag = std::nullopt);
    static bool DisplayingAdOfType(AdType adType);
    static bool HidingAdOfType(AdType adType);
    static void RequestAd(AdType adType, PlainCallback complete, ErrorCallback failed,
                          const OptionalText& placementTag = std::nullopt);
    /// Without a loaded advert only `completionError` hears of it ("No ad cached: <type>").
    static void DisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                          ErrorCallback completionError, RewardCallback rewardGiven,
                          const OptionalText& placementTag = std::nullopt);
    static void HideAd(AdType adType, bool hidden);
    static void CloseAd(AdType adType);
    static ::Zelk::Adverts::BannerPosition BannerPosition();
    static void SetBannerPosition(::Zelk::Adverts::BannerPosition value);
    static void RequestAndDisplayAd(AdType adType, PlainCallback adFullyWatched, PlainCallback userCancelled,
                                    ErrorCallback failed, RewardCallback rewardGiven,
                                    const OptionalText& placementTag = std::nullopt);

    /// Whether the game runs in the editor (the authoring tool, tests); false on a device and in
    /// the runner. Dummy mode needs it.
    static void SetRunningInEditor(bool inEditor);
    static bool RunningInEditor();

    /// Registers the start-up hook "AdvertController" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Back to before start-up (platform, settings, lists, flags), with the start-up step run
    /// again against the current world (tests).
    static void ResetForTests();
    /// Back to before start-up without starting again (tests).
    static void ClearForTests();
    /// The platform, or none (tests, the state dump).
    static IAdvertPlatform* Platform();
    /// The types the platform reports loaded, requested and displayed, in AdType order (the state
    /// dump).
    static std::vector<AdType> LoadedTypes();
    static std::vector<AdType> RequestedTypes();
    static std::vector<AdType> DisplayedTypes();

    /// The world the controller started with has ended: the platform goes with it.
    static void OnWorldEnded();

private:
    static void Initialize();
    static void OnInitializeComplete();
    static void OnLoadedFirstValidScene();
    static void RefreshAutoCache();
    static void AutoCacheRequestAd(AdType adType);
    static void DisplayDummyAd(PlainCallback complete, PlainCallback cancelled, ErrorCallback failed);
    static bool DummyMode();
    static const std::vector<AdType>& AutoCacheAdTypes();
    static bool FailRequestDummyAds();

    static std::unique_ptr<IAdvertPlatform> AdvertPlatform;
    static std::shared_ptr<Zelk::Adverts::AdvertSettings> AdvertSettings;
    /// Every AdType in order, with whether it is auto-cached.
    static std::vector<std::pair<AdType, bool>> AutoCacheAdTypesLookup;
    static Engine::Ref<DummyAd> PrefabDummyAd;
    static bool HasDummyAd;
    static bool HasInitialized;
    static bool runningInEditor;
};

}  // namespace Zelk::Adverts
