#pragma once

#include <string>
#include <vector>

#include "Zelk/Adverts/AdType.h"
#include "Zelk/Adverts/PlatformAdvertIdCollection.h"
#include "engine/content/Asset.h"
#include "engine/core/ClassRegistry.h"

namespace Zelk::Adverts {

/// The designer's advert settings: which types stay loaded, and the identifiers per platform.
/// Loaded once by the advert controller from "Zelk/" followed by TypeName. The security token is
/// a secret: nothing here writes an identifier's value to the log.
class AdvertSettings : public Engine::Asset {
public:
    static constexpr const char* TypeName = "AdvertSettings";

    /// Only the auto-cache list has a default (VideoReward); the asset's values replace it.
    AdvertSettings();

    const std::vector<AdType>& AutoCacheTypes() const { return autoCacheTypes; }
    const PlatformAdvertIdCollection& AppId() const { return appId; }
    const PlatformAdvertIdCollection& SecurityToken() const { return securityToken; }
    const PlatformAdvertIdCollection& RewardedId() const { return rewardedId; }
    const PlatformAdvertIdCollection& BannerId() const { return bannerId; }
    const PlatformAdvertIdCollection& InterstitialId() const { return interstitialId; }
    /// In the editor, dummy advert requests fail instead of succeeding.
    bool EditorFailRequestDummyAds() const { return editorFailRequestDummyAds; }

    /// What keeps these settings from working on the platform, one text per fault naming the asset
    /// and the field (never a value): no app id entry, no ad unit entry for an auto-cached type,
    /// and an entry whose chosen identifier is empty. Empty when all is well.
    std::vector<std::string> ProblemsFor(const std::string& platform) const;

    static void Describe(Engine::ClassBuilder<AdvertSettings>& c);

private:
    std::vector<AdType> autoCacheTypes;
    PlatformAdvertIdCollection appId;
    PlatformAdvertIdCollection securityToken;
    PlatformAdvertIdCollection rewardedId;
    PlatformAdvertIdCollection bannerId;
    PlatformAdvertIdCollection interstitialId;
    bool editorFailRequestDummyAds = false;
};

}  // namespace Zelk::Adverts
