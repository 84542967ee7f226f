/*
 * Checks the advert settings from the enum names and the choice of a platform's id up to loaded
 * assets and the report of their problems. Some tests set the fields of an AdvertSettings directly
 * through Settings(), while others write an asset with SettingsContent and load it through
 * Resources, which also exercises the parse errors. In both helpers the advert classes are
 * registered first. The resource root is shared by the whole process, so the code that sets it
 * also sets it back to empty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Zelk/Adverts/AdType.h"
#include "Zelk/Adverts/AdvertClasses.h"
#include "Zelk/Adverts/AdvertSettings.h"
#include "Zelk/Adverts/BannerPosition.h"
#include "Zelk/Adverts/PlatformAdvertIdCollection.h"
#include "common/Fields.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Platform.h"

using namespace Zelk::Adverts;

namespace {

/// Builds settings in code through their fields, as the designer's asset would give them.
AdvertSettings Settings(const std::vector<AdType>& autoCache, const PlatformAdvertIdCollection& app,
                        const PlatformAdvertIdCollection& token, const PlatformAdvertIdCollection& rewarded,
                        const PlatformAdvertIdCollection& banner = {},
                        const PlatformAdvertIdCollection& interstitial = {}) {
    // One test calls this helper many times, so registering the same classes again has to be
    // harmless.
    RegisterAdvertClasses();
    AdvertSettings settings;
    // Names and values alternate. The five id collections share one type, so a swapped pair would
    // still compile and would only show up as a wrong field name in the problem texts.
    TestSupport::SetFields(settings, "autoCacheTypes", autoCache, "appId", app, "securityToken", token, "rewardedId",
                           rewarded, "bannerId", banner, "interstitialId", interstitial);
    return settings;
}

/// A resources folder of its own, with the advert classes registered.
class SettingsContent {
public:
    SettingsContent() {
        RegisterAdvertClasses();
        Engine::Resources::SetRoot(dir.Path());
    }
    // Runs before `dir` is destroyed, so the root never names a deleted folder.
    ~SettingsContent() { Engine::Resources::SetRoot({}); }
    // `fields` has to be the text of a whole JSON object, since it is pasted unchecked into the
    // asset's wrapper; this is also how the tests get malformed fields into an asset.
    void Write(const std::string& fields) const {
        dir.Write("Zelk/AdvertSettings.asset.json", R"({"kind": "AdvertSettings", "fields": )" + fields + "}");
    }
    // Gives the message of a ContentError, or a fixed text if the load succeeds, so that a missing
    // error shows readably in the failed search. Other exception types pass through and fail the
    // test.
    std::string LoadError() const {
        try {
            Engine::Resources::Load<AdvertSettings>("Zelk/AdvertSettings");
        } catch (const Engine::ContentError& error) {
            return error.what();
        }
        return "(no error)";
    }

private:
    TestSupport::TempDir dir;
};

PlatformAdvertIdCollection Ids(std::vector<PlatformAdvertId> ids) { return PlatformAdvertIdCollection(std::move(ids)); }

}  // namespace

TEST(AdvertEnums, NamesFollowTheirValuesAndUnknownValuesGiveTheirNumber) {
    EXPECT_EQ(AdTypeName(AdType::Interstitial), "Interstitial");
    EXPECT_EQ(AdTypeName(AdType::VideoReward), "VideoReward");
    EXPECT_EQ(AdTypeName(AdType::Banner), "Banner");
    // A value outside the enum must give its number as text rather than fail.
    EXPECT_EQ(AdTypeName(static_cast<AdType>(7)), "7");
    EXPECT_EQ(static_cast<int>(AdType::Banner), 2);
    EXPECT_EQ(AllAdTypes, (std::array<AdType, 3>{AdType::Interstitial, AdType::VideoReward, AdType::Banner}));

    const std::vector<std::pair<BannerPosition, std::string>> positions = {
        {BannerPosition::Bottom, "Bottom"},         {BannerPosition::Top, "Top"},
        {BannerPosition::BottomLeft, "BottomLeft"}, {BannerPosition::BottomRight, "BottomRight"},
        {BannerPosition::TopLeft, "TopLeft"},       {BannerPosition::TopRight, "TopRight"},
        {BannerPosition::Center, "Center"}};
    // The index is also the expected enum value, Bottom being 0 and Center 6, so the rows above
    // must stay in the order of the enum.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(positions[i].first), i);
        EXPECT_EQ(BannerPositionName(positions[i].first), positions[i].second);
    }
    EXPECT_EQ(BannerPositionName(static_cast<BannerPosition>(9)), "9");
}

TEST(PlatformAdvertIdCollection, TheFirstEntryOfThePlatformGivesItsChosenId) {
    struct Case {
        const char* Name;
        std::vector<PlatformAdvertId> Ids;
        // No value means that the platform has no entry, while an empty string means that its
        // entry was found and the chosen id is empty. The two must not be merged.
        std::optional<std::string> Expected;
    };
    // Each entry gives the platform, the live id, the test id and whether to use the test id. With
    // true, {"Android", "live", "test"} gives "test", and an empty test id does not fall back to
    // the live one.
    const std::vector<Case> cases = {
        {"live id", {{"Android", "live", "test", false}}, "live"},
        {"test id", {{"Android", "live", "test", true}}, "test"},
        {"an empty test id is still the test id", {{"Android", "live", "", true}}, ""},
        {"the first of two entries wins",
         {{"Linux", "other", "", false}, {"Android", "first", "", false}, {"Android", "second", "", false}},
         "first"},
        {"no entry for the platform", {{"Linux", "live", "test", false}}, std::nullopt},
        {"the names are compared exactly", {{"android", "live", "test", false}}, std::nullopt},
        {"an empty collection", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Ids(c.Ids).GetPlatformId("Android"), c.Expected);
    }
    const auto current = Ids({{Engine::Platform::Identifier(), "here", "", false}});
    EXPECT_EQ(current.GetCurrentPlatformId(), "here");
}

TEST(AdvertSettings, FreshSettingsAutoCacheTheRewardedVideoOnly) {
    // Built without the helper or an asset, so these are the class's own defaults.
    const AdvertSettings settings;
    EXPECT_EQ(settings.AutoCacheTypes(), std::vector<AdType>{AdType::VideoReward});
    EXPECT_TRUE(settings.AppId().AdvertIds().empty());
    EXPECT_TRUE(settings.SecurityToken().AdvertIds().empty());
    EXPECT_TRUE(settings.RewardedId().AdvertIds().empty());
    EXPECT_TRUE(settings.BannerId().AdvertIds().empty());
    EXPECT_TRUE(settings.InterstitialId().AdvertIds().empty());
    EXPECT_FALSE(settings.EditorFailRequestDummyAds());
}

TEST(AdvertSettings, TheGamesSettingsUseTestIdsAndKeepTheVideoLoaded) {
    RegisterAdvertClasses();
    Engine::Resources::SetRoot(MB_CONTENT_DIR);
    const auto settings = Engine::Resources::Load<AdvertSettings>("Zelk/AdvertSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->AutoCacheTypes(), std::vector<AdType>{AdType::VideoReward});
    EXPECT_FALSE(settings->EditorFailRequestDummyAds());
    for (const std::string platform : {"Android", "Linux"}) {
        SCOPED_TRACE(platform);
        // The streamed front() is evaluated only when the check fails, and then the list has at
        // least one problem, so it is never called on an empty list.
        EXPECT_TRUE(settings->ProblemsFor(platform).empty()) << settings->ProblemsFor(platform).front();
        for (const auto* collection : {&settings->AppId(), &settings->SecurityToken(), &settings->RewardedId(),
                                       &settings->BannerId(), &settings->InterstitialId()}) {
            for (const auto& entry : collection->AdvertIds()) {
                // Covers every entry of the collection, not just the one for the current platform,
                // so a live id switched on for another platform fails too.
                EXPECT_TRUE(entry.UseTest()) << entry.RuntimePlatform();
            }
        }
        EXPECT_EQ(settings->RewardedId().GetPlatformId(platform), "mb-test-rewarded");
    }
    Engine::Resources::SetRoot({});
}

TEST(AdvertSettings, TheAssetsValuesReplaceTheDefaults) {
    SettingsContent content;
    content.Write(R"({"autoCacheTypes": ["Banner", "Interstitial"], "editorFailRequestDummyAds": true,
                      "bannerId": {"advertIds": [{"runtimePlatform": "Linux", "id": "b", "testId": "", "useTest": false}]}})");
    const auto settings = Engine::Resources::Load<AdvertSettings>("Zelk/AdvertSettings");
    ASSERT_NE(settings, nullptr);
    // The two listed types stand alone: the asset's list replaces the default VideoReward instead
    // of adding to it.
    EXPECT_EQ(settings->AutoCacheTypes(), (std::vector<AdType>{AdType::Banner, AdType::Interstitial}));
    EXPECT_TRUE(settings->EditorFailRequestDummyAds());
    EXPECT_EQ(settings->BannerId().GetPlatformId("Linux"), "b");

    // The second folder takes over the root, so the next load reads this asset. Its empty list
    // must be kept as empty and not be read as "use the default".
    SettingsContent empty;
    empty.Write(R"({"autoCacheTypes": []})");
    EXPECT_TRUE(Engine::Resources::Load<AdvertSettings>("Zelk/AdvertSettings")->AutoCacheTypes().empty());
}

TEST(AdvertSettings, AMalformedAssetIsRefusedNamingTheFileAndField) {
    struct Case {
        const char* Name;
        std::string Fields;
        // Fragments that must all appear in the error: the path to the field, with its index
        // inside a list, and for an unknown type also a valid name.
        std::vector<std::string> Mentions;
    };
    const std::vector<Case> cases = {
        {"unknown advert type", R"({"autoCacheTypes": ["Popup"]})", {"autoCacheTypes[0]", "Popup", "VideoReward"}},
        {"not an array", R"({"autoCacheTypes": "VideoReward"})", {"autoCacheTypes", "expected an array"}},
        {"a flag of the wrong kind",
         R"({"appId": {"advertIds": [{"runtimePlatform": "Linux", "useTest": "yes"}]}})",
         {"appId.advertIds[0].useTest"}},
        {"an unknown field", R"({"rewardedId": {"ids": []}})", {"rewardedId", "ids"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SettingsContent content;
        content.Write(c.Fields);
        const std::string error = content.LoadError();
        EXPECT_NE(error.find("AdvertSettings.asset.json"), std::string::npos) << error;
        for (const auto& mention : c.Mentions) {
            EXPECT_NE(error.find(mention), std::string::npos) << error;
        }
    }
}

TEST(AdvertSettings, ProblemsForAPlatformNameTheFieldButNeverAValue) {
    // The planted ids contain "value" or "SECRET", which the search at the end of the loop looks
    // for, so no expected message may use those words.
    const PlatformAdvertIdCollection linuxApp = Ids({{"Linux", "app-live-value", "app-test-value", true}});
    const PlatformAdvertIdCollection secretToken = Ids({{"Linux", "SECRET-TOKEN-VALUE", "", false}});
    struct Case {
        const char* Name;
        AdvertSettings Settings;
        std::vector<std::string> Expected;
    };
    // An entry for the app id is required, but a missing security token is accepted, and a missing
    // unit id is reported only for an auto-cached type. An entry that exists with an empty chosen
    // id is reported even when its type is not auto-cached. In the empty test id case the Android
    // entry is just as empty but is ignored for Linux, and the Linux one is named [1] after its
    // place in the whole list.
    const std::vector<Case> cases = {
        {"all well", Settings({AdType::VideoReward}, linuxApp, secretToken,
                                                Ids({{"Linux", "video-value", "", false}})),
         {}},
        {"no app id", Settings({}, Ids({{"Android", "a", "b", false}}), {}, {}),
         {"advert settings 'AdvertSettings': appId has no entry for the platform 'Linux'"}},
        {"no unit for an auto-cached type",
         Settings({AdType::VideoReward, AdType::Banner}, linuxApp, {}, {}),
         {"advert settings 'AdvertSettings': rewardedId has no entry for the platform 'Linux'; VideoReward adverts "
          "cannot load",
          "advert settings 'AdvertSettings': bannerId has no entry for the platform 'Linux'; Banner adverts cannot "
          "load"}},
        {"types not auto-cached may go without", Settings({}, linuxApp, {}, {}), {}},
        {"an empty test id",
         Settings({}, linuxApp, Ids({{"Android", "x", "", true}, {"Linux", "x", "", true}}), {}),
         {"advert settings 'AdvertSettings': securityToken.advertIds[1] for the platform 'Linux' uses its test id "
          "(testId), which is empty"}},
        {"an empty live id",
         Settings({}, linuxApp, {}, {}, {}, Ids({{"Linux", "", "test", false}})),
         {"advert settings 'AdvertSettings': interstitialId.advertIds[0] for the platform 'Linux' uses its live id "
          "(id), which is empty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto problems = c.Settings.ProblemsFor("Linux");
        EXPECT_EQ(problems, c.Expected);
        for (const auto& problem : problems) {
            EXPECT_EQ(problem.find("value"), std::string::npos) << problem;
            EXPECT_EQ(problem.find("SECRET"), std::string::npos) << problem;
        }
    }
}
