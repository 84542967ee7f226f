/*
 * Checks the designer's identifiers for one platform and binds the asset's fields by name. The
 * same test runs over the five identifier collections, and the auto-cache list decides which ad
 * unit ids must have an entry. The texts come back in the order of those checks.
 */
#include "Zelk/Adverts/AdvertSettings.h"

#include <algorithm>

#include "engine/content/Registry.h"

namespace Zelk::Adverts {

AdvertSettings::AdvertSettings() : autoCacheTypes{AdType::VideoReward} {}

std::vector<std::string> AdvertSettings::ProblemsFor(const std::string& platform) const {
    const std::string asset = "advert settings '" + (Path().empty() ? std::string(TypeName) : Path()) + "'";
    std::vector<std::string> problems;
    // A missing entry counts only when `needed`, but an entry with an empty identifier is reported
    // even for an optional field.
    auto check = [&](const char* field, const PlatformAdvertIdCollection& collection, bool needed,
                     const std::string& neededFor) {
        const auto& entries = collection.AdvertIds();
        // Only the first entry for the platform is examined; a later duplicate is ignored here.
        const auto first = std::find_if(entries.begin(), entries.end(),
                                        [&](const PlatformAdvertId& entry) { return entry.RuntimePlatform() == platform; });
        if (first == entries.end()) {
            if (needed) {
                problems.push_back(asset + ": " + field + " has no entry for the platform '" + platform + "'" + neededFor);
            }
            return;
        }
        if (first->Id().empty()) {
            // The index counts all platforms' entries: a match in the third one gives
            // advertIds[2].
            const std::string place = std::string(field) + ".advertIds[" + std::to_string(first - entries.begin()) + "]";
            problems.push_back(asset + ": " + place + " for the platform '" + platform + "' " +
                               (first->UseTest() ? "uses its test id (testId), which is empty"
                                                 : "uses its live id (id), which is empty"));
        }
    };
    auto cached = [&](AdType type) {
        return std::find(autoCacheTypes.begin(), autoCacheTypes.end(), type) != autoCacheTypes.end();
    };
    auto cannotLoad = [](AdType type) { return "; " + AdTypeName(type) + " adverts cannot load"; };
    check("appId", appId, true, "");
    // A platform without a token entry passes; one whose entry gives an empty token does not.
    check("securityToken", securityToken, false, "");
    check("rewardedId", rewardedId, cached(AdType::VideoReward), cannotLoad(AdType::VideoReward));
    check("bannerId", bannerId, cached(AdType::Banner), cannotLoad(AdType::Banner));
    check("interstitialId", interstitialId, cached(AdType::Interstitial), cannotLoad(AdType::Interstitial));
    return problems;
}

void AdvertSettings::Describe(Engine::ClassBuilder<AdvertSettings>& c) {
    // ProblemsFor spells the identifier fields the same way, so a rename must change both.
    c.Field("autoCacheTypes", &AdvertSettings::autoCacheTypes)
        .Field("appId", &AdvertSettings::appId)
        .Field("securityToken", &AdvertSettings::securityToken)
        .Field("rewardedId", &AdvertSettings::rewardedId)
        .Field("bannerId", &AdvertSettings::bannerId)
        .Field("interstitialId", &AdvertSettings::interstitialId)
        .Field("editorFailRequestDummyAds", &AdvertSettings::editorFailRequestDummyAds);
}

}  // namespace Zelk::Adverts
