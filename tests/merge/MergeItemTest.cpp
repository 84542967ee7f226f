/*
 * Covers the item record, the fitting of pictures, the variants and the merge item that joins
 * them. An item has one variant per catalogue type; setting its type and level shows the matching
 * variant, which in turn shows one child per level, and publishes a record that listeners may
 * keep. The record does not store the lock but asks for it on each call, which is why several
 * tests hold on to a record while the item changes. The last tests work in an Engine::Scene
 * instead of a running board, where populating builds the level objects from a data asset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "board/GameTestSupport.h"
#include "common/Fields.h"
#include "data/MergeItemDataAccessor.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/Scene.h"
#include "game/GameRegistration.h"
#include "merge/MergeItemDisplayHelper.h"

using GameTests::GameBoard;
using GameTests::GameContent;

namespace {

// Builds a record with no item behind it. The level counts from zero, the value also forms the
// description (10 gives "d10"), and the lock is passed as a function because the record asks for
// it instead of storing it.
MergeItemInfo Info(const std::string& type, int level, int value = 0, bool locked = false) {
    return MergeItemInfo(MergeItemTypeId(type), level, PlayerResourceType::Gold, value, "d" + std::to_string(value),
                         [locked] { return locked; });
}

// Takes the path from the catalogue, so a GameContent must be alive and its catalogue must already
// hold the type.
std::shared_ptr<MergeItemVariantDataAsset> AssetOf(const std::string& type) {
    return Engine::Resources::Load<MergeItemVariantDataAsset>(
        MergeItemDataAccessor::GetMergeItemData(MergeItemTypeId(type)).Path());
}

}  // namespace

TEST(MergeItemInfo, LevelReadableCountsFromOne) {
    EXPECT_EQ(Info("shell", 0).LevelReadable(), "1");
    EXPECT_EQ(Info("shell", 4).LevelReadable(), "5");
}

TEST(MergeItemInfo, RecordsAreEqualByTypeAndLevelAlone) {
    const MergeItemInfo a = Info("shell", 2, 10, false);
    // Value, description and lock all differ from the first record, so equality here can rest on
    // type and level only.
    const MergeItemInfo b = Info("shell", 2, 99, true);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_TRUE(b.Equals(&a));
    const MergeItemInfo otherLevel = Info("shell", 3);
    const MergeItemInfo otherType = Info("leaf", 2);
    EXPECT_FALSE(a.Equals(&otherLevel));
    EXPECT_FALSE(a.Equals(&otherType));
    // Comparing with no record is a plain false, so callers need no null check of their own.
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(MergeItemDisplayHelper, FitsTheLargerSideToTheContainersWidth) {
    RegisterGameClasses();
    Engine::World world;
    Engine::SceneObject& container = world.CreateObject("Frame");
    Engine::SceneObject& picture = world.CreateObject("Picture", &container);
    auto* image = picture.AddComponent<Engine::Image>();
    GameTests::GameContent content;
    content.Write("wide.svg", GameTests::Svg(200, 100));
    content.Write("tall.svg", GameTests::Svg(50, 100));
    struct Case {
        const char* Sprite;
        Engine::Vector2 ContainerSize;
        Engine::Vector2 Expected;
    };
    // The larger side is scaled to the container's width. The 200 x 100 picture is scaled by 100 /
    // 200 and becomes 100 x 50; for the 50 x 100 one the height is the larger side and already
    // 100, so it keeps its size.
    const Case cases[] = {
        {"wide", {100, 100}, {100, 50}},
        {"tall", {100, 100}, {50, 100}},
        {"wide", {100, 9999}, {100, 50}},  // the container's height never matters
        {"tall", {100, 1}, {50, 100}},
    };
    for (const Case& c : cases) {
        container.SetSize(c.ContainerSize);
        auto sprite = Engine::Resources::Load<Engine::Sprite>(c.Sprite);
        ASSERT_TRUE(sprite);
        // The same image serves all the cases, so each call has to overwrite the sprite and size
        // left by the one before.
        MergeItemDisplayHelper::PrepareDisplayedSprite(&container, image, sprite, -30.0f);
        EXPECT_EQ(image->Sprite(), sprite);
        EXPECT_EQ(picture.Size(), c.Expected) << c.Sprite;
        EXPECT_EQ(picture.LocalRotation(), -30.0f);
    }
}

TEST(MergeItemVariant, SetLevelShowsOnlyThatChild) {
    GameContent content;
    GameBoard board;
    MergeItemVariant* variant = nullptr;
    for (MergeItemVariant* candidate : board.ItemTemplate->MergeItemVariants()) {
        if (candidate->ItemTypeId().ItemId() == "gem") {  // four levels
            variant = candidate;
        }
    }
    ASSERT_NE(variant, nullptr);
    ASSERT_EQ(variant->Owner().ChildCount(), 4u);
    // Writes each child's own shown flag as a digit, so "0010" means that the third child alone,
    // level 2, is shown.
    auto shown = [&] {
        std::string pattern;
        for (std::size_t i = 0; i < variant->Owner().ChildCount(); ++i) {
            pattern += variant->Owner().Child(i).IsShownSelf() ? "1" : "0";
        }
        return pattern;
    };
    variant->SetLevel(2);
    EXPECT_EQ(shown(), "0010");
    EXPECT_EQ(variant->CurrentLevel(), 2);
    // Levels outside 0 to 3 are accepted and hide every child; -1 is how an item switches off the
    // variants it does not use.
    variant->SetLevel(-1);
    EXPECT_EQ(shown(), "0000");
    variant->SetLevel(4);
    EXPECT_EQ(shown(), "0000");
    // Level 4 is still set and is one past gem's last record, so there is no data to return.
    // Callers must have a valid level before asking for it.
    EXPECT_THROW(variant->CurrentData(), std::out_of_range);
}

TEST(MergeItem, SetTypeAndLevelShowsTheMatchingVariantAndPublishesItsRecord) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("leaf", 3, 1, 1);
    ASSERT_NE(item.ItemInfo(), nullptr);
    EXPECT_EQ(item.ItemInfo()->ItemType.ItemId(), "leaf");
    EXPECT_EQ(item.ItemInfo()->Level, 3);
    EXPECT_EQ(item.ItemInfo()->SellType, PlayerResourceType::Gold);
    EXPECT_EQ(item.ItemInfo()->SellValue, 31);
    EXPECT_EQ(item.ItemInfo()->Description, "leaf 3");
    EXPECT_EQ(item.TypeId().ItemId(), "leaf");
    EXPECT_EQ(item.Level(), 3);
    for (MergeItemVariant* variant : item.MergeItemVariants()) {
        const bool leaf = variant->ItemTypeId().ItemId() == "leaf";
        EXPECT_EQ(variant->Owner().IsShownSelf(), leaf) << variant->Owner().Name();
        // Variants of the other types are not just hidden but also put at level -1, so that no
        // stale level stays behind in them.
        EXPECT_EQ(variant->CurrentLevel(), leaf ? 3 : -1) << variant->Owner().Name();
    }
    EXPECT_EQ(item.CurrentMergeItemVariant()->ItemTypeId().ItemId(), "leaf");
    EXPECT_TRUE(item.CurrentMergeItemVariant()->Owner().Child(3).IsShownSelf());
    // Addresses are compared: the variant hands out the catalogue's own record, not a copy of it.
    EXPECT_EQ(&item.CurrentMergeItemVariant()->CurrentData(),
              &MergeItemDataAccessor::GetVariantData(MergeItemTypeId("leaf"), 3));
}

TEST(MergeItem, AnUnknownTypeOrLevelIsRefusedBeforeAnythingChanges) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 1, 0, 0);
    struct Case {
        const char* Type;
        int Level;
        const char* Expected;
    };
    // Shell ends at level 5 and gem starts at level 0, so the last two cases are each one step
    // outside the range.
    for (const Case& c : {Case{"cloud", 0, "'cloud'"}, Case{"shell", 6, "no level 6"}, Case{"gem", -1, "no level -1"}}) {
        try {
            item.SetTypeAndLevel(MergeItemTypeId(c.Type), c.Level);
            FAIL() << c.Type << " " << c.Level << " was accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.Expected), std::string::npos) << error.what();
        }
        // Type, record and variant are checked after each refusal. SetTypeAndLevel must finish its
        // validation before it touches any of them, or a bad call would leave the item half
        // changed.
        EXPECT_EQ(item.TypeId().ItemId(), "shell");
        EXPECT_EQ(item.ItemInfo()->Level, 1);
        EXPECT_EQ(item.CurrentMergeItemVariant()->ItemTypeId().ItemId(), "shell");
    }
}

TEST(MergeItem, LockingLaterChangesWhatTheRecordAnswersAndTheOpacity) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("gem", 0, 2, 2);
    const MergeItemInfo* info = item.ItemInfo();
    EXPECT_FALSE(info->IsLocked());
    EXPECT_TRUE(item.IsDraggable());
    item.Lock(true);
    // Locking does not replace the record: a pointer taken earlier stays good and gives the new
    // answer.
    EXPECT_EQ(item.ItemInfo(), info);
    EXPECT_TRUE(info->IsLocked());
    EXPECT_FALSE(item.IsDraggable());
    // A locked item can still be selected; the lock only takes away dragging, and half opacity
    // shows it.
    EXPECT_TRUE(item.IsSelectable());
    EXPECT_FALSE(item.CanHoldItem());
    EXPECT_FLOAT_EQ(item.CanvasGroup()->Alpha(), 0.5f);
    item.Lock(false);
    EXPECT_FALSE(info->IsLocked());
    EXPECT_FLOAT_EQ(item.CanvasGroup()->Alpha(), 1.0f);

    // A copy of the record asks the item; once the item is gone it answers unlocked.
    const MergeItemInfo copy = *info;
    item.Lock(true);
    EXPECT_TRUE(copy.IsLocked());
    item.Destroy();
    // The step lets the destruction finish, after which the copy has no item left to ask and falls
    // back to unlocked.
    board.World.Step(1.0f / 60.0f);
    EXPECT_FALSE(copy.IsLocked());
}

TEST(MergeItem, VariantsAreFoundOnceWhileRunningAndAfreshWhileAuthoring) {
    GameContent content;
    GameBoard board;
    MergeItem& item = board.Spawn("shell", 0, 0, 0);
    const std::size_t found = item.MergeItemVariants().size();
    EXPECT_EQ(found, MergeItemDataAccessor::MergeItemTypes().size());
    Engine::SceneObject& late = board.World.CreateObject("Late", &item.Owner());
    late.SetShown(false);
    late.AddComponent<MergeItemVariant>();
    // The list was filled by the first call, so a variant added to a running item later is not
    // picked up.
    EXPECT_EQ(item.MergeItemVariants().size(), found);

    Engine::Scene scene("authoring");
    Engine::SceneObject& root = scene.CreateObject("Item");
    auto* authored = root.AddComponent<MergeItem>();
    scene.CreateObject("V1", &root).AddComponent<MergeItemVariant>();
    EXPECT_EQ(authored->MergeItemVariants().size(), 1u);
    Engine::SceneObject& hidden = scene.CreateObject("V2", &root);
    hidden.SetShown(false);
    hidden.AddComponent<MergeItemVariant>();
    // In a scene that is being authored, the search is repeated on each call and includes hidden
    // variants, so edits show up at once.
    EXPECT_EQ(authored->MergeItemVariants().size(), 2u);
}

TEST(MergeItemVariant, PopulatingWhileAuthoringLeavesOneNamedLevelObjectPerRecord) {
    GameContent content;
    // Written after the catalogue was loaded, which would refuse three levels.
    content.WriteItemType("small", 3);
    // Loaded by its path, because the catalogue does not hold this type and could not supply it.
    auto asset = Engine::Resources::Load<MergeItemVariantDataAsset>("data/small");
    ASSERT_TRUE(asset);
    Engine::Scene scene("authoring");
    Engine::SceneObject& variantObject = scene.CreateObject("Variant");
    auto* variant = variantObject.AddComponent<MergeItemVariant>();
    TestSupport::SetField(*variant, "mergeItemVariantDataAsset", asset);
    // Five leftovers against three records: populating must replace the children it finds and also
    // drop the surplus.
    for (const char* name : {"old0", "old1", "old2", "old3", "old4"}) {
        scene.CreateObject(name, &variantObject);
    }
    variant->PopulateLevelObjects();
    ASSERT_EQ(variantObject.ChildCount(), 3u);
    ASSERT_EQ(variant->MergeItemVariantLevels().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        Engine::SceneObject& level = variantObject.Child(i);
        EXPECT_EQ(level.Name(), "lvl(" + std::to_string(i) + ")");
        // The list and the children must stay in the same order, since the index stands for the
        // level in both.
        MergeItemVariantLevel* component = variant->MergeItemVariantLevels()[i].Get();
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(&component->Owner(), &level);
        // The 64 x 32 picture fitted to the 80-wide frame, turned, and raised by the offset.
        Engine::SceneObject& picture = component->Image()->Owner();
        EXPECT_EQ(component->Image()->Sprite(), asset->MergeItemVariantDatas()[i].Sprite());
        // The width is the larger side, so both sides are scaled by 80 / 64 = 1.25 and the height
        // goes from 32 to 40.
        EXPECT_EQ(picture.Size(), (Engine::Vector2{80.0f, 40.0f}));
        EXPECT_EQ(picture.LocalRotation(), static_cast<float>(i * 5));
        EXPECT_EQ(picture.WorldPosition(), (Engine::Vector3{0.0f, 4.0f, 0.0f}));
    }
    // Again: the same result, not more objects.
    variant->PopulateLevelObjects();
    EXPECT_EQ(variantObject.ChildCount(), 3u);
    // The height is still 4 and not 8: a second run starts from fresh objects and does not add the
    // offset twice.
    EXPECT_EQ(variantObject.Child(0).Child(0).WorldPosition(), (Engine::Vector3{0.0f, 4.0f, 0.0f}));
}

TEST(MergeItemVariant, PopulatingWithoutTheLevelTemplateOrAssetIsAContentError) {
    GameContent content;
    Engine::Scene scene("authoring");
    auto* variant = scene.CreateObject("Variant").AddComponent<MergeItemVariant>();
    EXPECT_THROW(variant->PopulateLevelObjects(), Engine::ContentError);
    // With the asset in place, the level template is the only thing missing in the second half.
    TestSupport::SetField(*variant, "mergeItemVariantDataAsset", AssetOf("shell"));
    std::filesystem::remove(content.Path() / "prefab_merge_item_variant_level.template.json");
    // Removing the file is not enough, because a template loaded earlier could still be served
    // from the cache.
    Engine::Resources::ClearCache();
    try {
        variant->PopulateLevelObjects();
        FAIL() << "populated without a level template";
    } catch (const Engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("prefab_merge_item_variant_level"), std::string::npos) << error.what();
    }
}

TEST(MergeItem, PopulateVariantsRebuildsEveryVariant) {
    GameContent content;
    Engine::Scene scene("authoring");
    Engine::SceneObject& root = scene.CreateObject("Item");
    auto* item = root.AddComponent<MergeItem>();
    for (const char* type : {"shell", "gem"}) {
        auto* variant = scene.CreateObject(type, &root).AddComponent<MergeItemVariant>();
        TestSupport::SetField(*variant, "mergeItemVariantDataAsset", AssetOf(type));
    }
    item->PopulateVariants();
    // Shell has six records and gem four, so one call on the item has filled both variants, each
    // from its own asset.
    EXPECT_EQ(root.Child(0).ChildCount(), 6u);
    EXPECT_EQ(root.Child(1).ChildCount(), 4u);
}
