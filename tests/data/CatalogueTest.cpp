/*
 * Loads the item and resource catalogues from small content folders written for each test, then
 * checks lookups, rejected assets and the game's registration. GameContent supplies the folder,
 * and tests that query straight after building it rely on it having loaded both accessors. The
 * accessors are static, so a test that changes a file calls Initialize again, clearing the
 * resource cache first where it replaces or removes a file. A failed Initialize is examined twice:
 * by the text of its ContentError and by what the catalogue holds afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "board/GameTestSupport.h"
#include "common/TestSupport.h"
#include "data/MergeItemDataAccessor.h"
#include "data/PlayerResourceDataAccessor.h"
#include "data/ResourcesConstants.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/ContentError.h"
#include "game/GameRegistration.h"

using GameTests::GameContent;
using GameTests::Svg;

namespace {

// Takes Initialize as a plain function pointer, so both accessors can share it. Another exception
// type passes through and fails the test by itself. The text for a run without error matches none
// of the expected fragments, so a missing error fails the caller's check and is readable in its
// output.
std::string ContentErrorOf(void (*initialize)()) {
    try {
        initialize();
    } catch (const Engine::ContentError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

TEST(ItemCatalogue, LoadsEveryItemTypeInLoadingOrderWithItsLevels) {
    // One number per item type gives its count of levels. Shell takes the first, 5, yet is listed
    // last, so the order checked below cannot come from the order of these numbers.
    GameContent content({5, 6, 4});
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    // The resources folder yields assets in path order: gem, leaf, shell.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].ItemId(), "gem");
    EXPECT_EQ(types[1].ItemId(), "leaf");
    EXPECT_EQ(types[2].ItemId(), "shell");
    // Looks each listed id up again, so the list and the lookup have to agree on which asset
    // belongs to which id.
    for (const auto& type : types) {
        EXPECT_TRUE(MergeItemDataAccessor::GetMergeItemData(type).MergeItemTypeId() == type);
    }

    const MergeItemTypeId shell("shell");
    const auto& asset = MergeItemDataAccessor::GetMergeItemData(shell);
    EXPECT_EQ(asset.TotalLevels(), 5);
    EXPECT_EQ(asset.ItemPlayerResourceType(), PlayerResourceType::Gold);
    // Comparing addresses shows that the accessor hands out the asset's own record and not a copy.
    // Levels count from 0, so the five records are levels 0 to 4.
    EXPECT_EQ(&MergeItemDataAccessor::GetVariantData(shell, 0), &asset.MergeItemVariantDatas().front());
    EXPECT_EQ(&MergeItemDataAccessor::GetVariantData(shell, 4), &asset.MergeItemVariantDatas().back());
    EXPECT_EQ(MergeItemDataAccessor::GetVariantData(shell, 4).Description(), "shell 4");
    EXPECT_EQ(MergeItemDataAccessor::GetVariantData(shell, 2).Value(), 21);
    EXPECT_FLOAT_EQ(MergeItemDataAccessor::GetVariantData(shell, 2).DisplayAngle(), 10.0f);
    // Asserted and not just expected, because the next line dereferences the sprite.
    ASSERT_TRUE(MergeItemDataAccessor::GetVariantData(shell, 1).Sprite());
    EXPECT_EQ(MergeItemDataAccessor::GetVariantData(shell, 1).Sprite()->TextureWidth(), 64);
}

TEST(ItemCatalogue, LookupsWithAnUnknownIdOrLevelFailNamingThem) {
    GameContent content({5});
    const MergeItemTypeId shell("shell");
    try {
        // The first level past the end: five levels are numbered 0 to 4. FAIL returns from the
        // test without throwing, so the handler sees just what the lookup throws.
        MergeItemDataAccessor::GetVariantData(shell, 5);
        FAIL() << "level 5 of a five-level type was found";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("'shell'"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("level 5"), std::string::npos) << error.what();
    }
    // A negative level must be refused as well, not turned into a huge index or read before the
    // first record.
    EXPECT_THROW(MergeItemDataAccessor::GetVariantData(shell, -1), std::out_of_range);
    try {
        // Ids are matched by exact case: 'shell' is loaded, 'Shell' is not. The message has to
        // quote the id as it was asked for.
        MergeItemDataAccessor::GetMergeItemData(MergeItemTypeId("Shell"));
        FAIL() << "an id differing in case was found";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("'Shell'"), std::string::npos) << error.what();
    }
    EXPECT_THROW(MergeItemDataAccessor::GetVariantData(MergeItemTypeId("cloud"), 0), std::out_of_range);
    // The Find form answers a missing id with null where the Get forms throw, so callers can test
    // for an item type without handling an exception.
    EXPECT_EQ(MergeItemDataAccessor::FindMergeItemData(MergeItemTypeId(std::nullopt)), nullptr);
}

TEST(ItemCatalogue, AnIdReadFromAnotherRecordFindsTheAsset) {
    GameContent content({4});
    // Joining the text at run time gives a string that is not the literal used elsewhere, so the
    // lookup can succeed only by comparing contents.
    const MergeItemTypeId fromSceneField(std::string("sh") + "ell");
    EXPECT_EQ(MergeItemDataAccessor::GetMergeItemData(fromSceneField).Path(), "data/shell");
}

TEST(ItemCatalogue, ASecondAssetWithATakenIdIsAContentErrorNamingBothFilesAndLeftOutWithoutAGap) {
    GameContent content({4, 4});
    // A copy of the shell asset under another folder. In path order 'data/shell' comes before
    // 'more/another_shell', so the copy is the one refused.
    content.Write("more/another_shell.asset.json",
                  TestSupport::ReadFile(content.Path() / "data/shell.asset.json"));
    try {
        MergeItemDataAccessor::Initialize();
        FAIL() << "a second asset of one id was taken";
    } catch (const Engine::ContentError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("'more/another_shell.asset.json': its type id 'shell' is already used by "
                               "'data/shell.asset.json'"),
                  std::string::npos)
            << message;
    }
    // The error is thrown, yet the catalogue stays usable: one entry for each of the two ids, with
    // no empty place where the duplicate was dropped.
    const auto& types = MergeItemDataAccessor::MergeItemTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].ItemId(), "leaf");
    EXPECT_EQ(types[1].ItemId(), "shell");
    // The path tells the two shell assets apart, since their contents are the same; the first one
    // read keeps the id.
    EXPECT_EQ(MergeItemDataAccessor::GetMergeItemData(MergeItemTypeId("shell")).Path(), "data/shell");
}

TEST(ItemCatalogue, BadItemTypeAssetsAreContentErrorsNamingTheFile) {
    struct Case {
        const char* Name;
        const char* Fields;
        const char* Expected;
    };
    // Each case holds the inside of the "fields" object and a fragment of the expected message.
    // Four usable records are the least a type may have, so the last two cases list four and break
    // just one other rule. Record indexes in messages count from 0: the null sprite in the second
    // record is reported as mergeItemVariantDatas[1].
    const Case cases[] = {
        {"no records", R"("mergeItemTypeId": {"itemId": "bad"}, "mergeItemVariantDatas": [])", "no level records"},
        {"three records",
         R"("mergeItemTypeId": {"itemId": "bad"}, "mergeItemVariantDatas": [
             {"sprite": {"asset": "items/shell_0"}}, {"sprite": {"asset": "items/shell_0"}},
             {"sprite": {"asset": "items/shell_0"}}])",
         "fewer than the 4"},
        {"missing sprite",
         R"("mergeItemTypeId": {"itemId": "bad"}, "mergeItemVariantDatas": [
             {"sprite": {"asset": "items/shell_0"}}, {"sprite": null},
             {"sprite": {"asset": "items/shell_0"}}, {"sprite": {"asset": "items/shell_0"}}])",
         "mergeItemVariantDatas[1].sprite is missing"},
        {"no id",
         R"("mergeItemTypeId": {"itemId": ""}, "mergeItemVariantDatas": [
             {"sprite": {"asset": "items/shell_0"}}, {"sprite": {"asset": "items/shell_0"}},
             {"sprite": {"asset": "items/shell_0"}}, {"sprite": {"asset": "items/shell_0"}}])",
         "no id text"},
    };
    for (const Case& c : cases) {
        // Fresh content for each case, with one good type of exactly the minimum four levels
        // beside the bad asset.
        GameContent content({4});
        // The prefix opens the asset object and its "fields" object; the two closing braces at the
        // end complete them.
        content.Write("data/bad.asset.json",
                      std::string(R"({"kind": "MergeItemVariantDataAsset", "fields": {)") + c.Fields + "}}");
        const std::string error = ContentErrorOf(&MergeItemDataAccessor::Initialize);
        EXPECT_NE(error.find("data/bad.asset.json"), std::string::npos) << c.Name << ": " << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Name << ": " << error;
        // The good asset stays loaded.
        EXPECT_EQ(MergeItemDataAccessor::MergeItemTypes().size(), 1u) << c.Name;
    }
}

TEST(ItemCatalogue, AnEmptySpriteFileIsAContentErrorNamingIt) {
    GameContent content({4});
    content.Write("items/shell_2.svg", "");
    // The good picture may already be cached from loading the content; clearing makes Initialize
    // read the emptied file.
    Engine::Resources::ClearCache();
    const std::string error = ContentErrorOf(&MergeItemDataAccessor::Initialize);
    EXPECT_NE(error.find("shell_2"), std::string::npos) << error;
}

TEST(ItemCatalogue, NoItemTypeAtAllIsAContentError) {
    // An empty list of level counts produces content without an item type asset.
    GameContent content(std::vector<int>{});
    const std::string error = ContentErrorOf(&MergeItemDataAccessor::Initialize);
    EXPECT_NE(error.find("No item type"), std::string::npos) << error;
    EXPECT_NE(error.find("MergeItemVariantDataAsset"), std::string::npos) << error;
    // After the failure the list is empty, so types from an earlier load do not linger.
    EXPECT_TRUE(MergeItemDataAccessor::MergeItemTypes().empty());
}

TEST(ResourceCatalogue, FindsEachRecordByTypeWhereverItStands) {
    GameContent content({4});
    // Sprite paths are relative to the resources folder and carry no file extension.
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Gold)->Path(), "icons/gold");
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Gems)->Path(), "icons/gems");
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceData(PlayerResourceType::XP).PlayerResourceType(),
              PlayerResourceType::XP);
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Energy)->Path(), "icons/energy");
}

TEST(ResourceCatalogue, ASecondRecordOfOneTypeIsLoggedAndTheFirstKept) {
    GameContent content({4});
    // Replaces the whole asset: Gold twice with different sprites, then XP, and no Energy record.
    // The differing sprites show which Gold record was kept.
    content.Write("PlayerResourceDataAsset.asset.json", R"({"kind": "PlayerResourceDataAsset", "fields": {
        "playerResourceDatas": [
            {"playerResourceType": "Gold", "sprite": {"asset": "icons/gold"}},
            {"playerResourceType": "Gold", "sprite": {"asset": "icons/gems"}},
            {"playerResourceType": "XP", "sprite": {"asset": "icons/xp"}}]}})");
    Engine::Resources::ClearCache();
    // Has to exist before Initialize runs, since it captures just what is logged during its
    // lifetime.
    TestSupport::LogCapture log;
    // Unlike a duplicate item id, a duplicate resource type does not throw; it is logged once and
    // loading goes on.
    PlayerResourceDataAccessor::Initialize();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Gold"), 1u) << log.All();
    EXPECT_TRUE(log.Contains("PlayerResourceDataAsset")) << log.All();
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::Gold)->Path(), "icons/gold");
    // The records after the duplicate are still loaded.
    EXPECT_EQ(PlayerResourceDataAccessor::GetResourceSprite(PlayerResourceType::XP)->Path(), "icons/xp");
    try {
        // A type without a record does not stop the load; it surfaces as out_of_range at the
        // lookup, naming the type.
        PlayerResourceDataAccessor::GetResourceData(PlayerResourceType::Energy);
        FAIL() << "a type without a record was found";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("Energy"), std::string::npos) << error.what();
    }
}

TEST(ResourceCatalogue, AMissingResourceAssetIsAContentErrorNamingThePath) {
    GameContent content({4});
    std::filesystem::remove(content.Path() / "PlayerResourceDataAsset.asset.json");
    Engine::Resources::ClearCache();
    const std::string error = ContentErrorOf(&PlayerResourceDataAccessor::Initialize);
    EXPECT_NE(error.find("PlayerResourceDataAsset"), std::string::npos) << error;
    // Gold is in the standard content, so this also shows that a failed load leaves no earlier
    // record to be found.
    EXPECT_THROW(PlayerResourceDataAccessor::GetResourceData(PlayerResourceType::Gold), std::out_of_range);
}

TEST(GameRegistration, RegistersBothCataloguesAsStartUpHooks) {
    // Called in each registration test so that either can run alone, and repeated calls in one
    // process have to be harmless.
    RegisterGameClasses();
    const auto names = Engine::StartupHooks::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "MergeItemDataAccessor"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "PlayerResourceDataAccessor"), names.end());
}

TEST(GameRegistration, AssetKindsReadTheirFieldsUnderTheirNames) {
    RegisterGameClasses();
    const Engine::AssetClass* items = Engine::AssetRegistry::Find("MergeItemVariantDataAsset");
    ASSERT_NE(items, nullptr);
    // The size is asserted before the fields are indexed. The names are the JSON keys that asset
    // files use, so renaming one here means changing the content too.
    ASSERT_EQ(items->Fields.size(), 3u);
    EXPECT_EQ(items->Fields[0].Name, "mergeItemTypeId");
    EXPECT_EQ(items->Fields[1].Name, "itemPlayerResourceType");
    EXPECT_EQ(items->Fields[2].Name, "mergeItemVariantDatas");
    ASSERT_NE(Engine::AssetRegistry::Find("PlayerResourceDataAsset"), nullptr);
    const Engine::AssetClass* ids = Engine::AssetRegistry::Find("DataObjectIds");
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->Fields.size(), 1u);
    EXPECT_EQ(ids->Fields[0].Name, "objectIds");
    EXPECT_EQ(ResourcesConstants::MergeItemVariantLevelName, "prefab_merge_item_variant_level");
}

TEST(PlayerResourceType, ValuesAndNamesInOrder) {
    const auto& values = Engine::EnumNames<PlayerResourceType>::Values();
    ASSERT_EQ(values.size(), 4u);
    const char* names[] = {"XP", "Gold", "Gems", "Energy"};
    for (int i = 0; i < 4; ++i) {
        // Each entry pairs a value with its name, and its position equals the enum's number: XP is
        // 0 and Energy is 3. Reordering the enum or its names breaks this.
        EXPECT_EQ(static_cast<int>(values[static_cast<std::size_t>(i)].first), i);
        EXPECT_EQ(values[static_cast<std::size_t>(i)].second, names[i]);
    }
}
