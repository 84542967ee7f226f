/*
 * Checks what RegisterGameClasses puts into the component registry. One test compares the field
 * names of each listed component, in order, with a fixed table; the other looks up chosen
 * operations by name and checks the kind of chosen fields. Both tests call RegisterGameClasses
 * first, so either can run alone, and running both calls it twice in one process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Registry.h"
#include "game/GameRegistration.h"

namespace {

// Keeps the order of info.Fields and does not sort, so comparing the result with a table row fails
// on a swapped field as well as on a missing or extra one.
std::vector<std::string> FieldNames(const Engine::ClassInfo& info) {
    std::vector<std::string> names;
    for (const auto& field : info.Fields) {
        names.push_back(field.Name);
    }
    return names;
}

}  // namespace

TEST(GameRegistration, EveryComponentIsRegisteredWithItsSceneSetFieldsInOrder) {
    RegisterGameClasses();
    struct Case {
        const char* Name;
        std::vector<std::string> Fields;
    };
    // An empty list is a claim too: MoveToTarget must have no registered fields. A component with
    // no row here is not checked by this test.
    const Case cases[] = {
        {"MoveToTarget", {}},
        {"GridRow", {"tileParent"}},
        {"GridTile",
         {"canvasGroup", "moveToTarget", "cachedBoardPosition", "rectTransform", "lockedObject", "notLockedObject",
          "selectedObject"}},
        {"GridManager", {"tileOriginal", "gridRowOriginal", "gridParent", "tiles", "gridRows", "width", "height"}},
        {"ItemRowManager", {"gridManager", "itemRowParent", "itemRowOriginal"}},
        {"BoardInputHandler", {"TouchDownEvent", "SelectedObjectEvent"}},
        {"DraggableItemHandler",
         {"boardInputHandler", "dragMoveSpeed", "snapToSlotSpeed", "gridManager", "itemRowManager", "draggingParent"}},
        {"MergeItem", {"canvasGroup", "moveToTarget", "cachedBoardPosition", "typeId", "level"}},
        {"MergeItemVariant", {"mergeItemVariantDataAsset", "mergeItemVariantLevels"}},
        {"MergeItemVariantLevel", {"yOffset", "rectTransform", "image"}},
        {"MergeHandler",
         {"boardInputHandler", "itemSpawner", "mergeParticlesObject", "mergedNewItemEvent", "mergeRefusedEvent"}},
        {"ItemSpawner", {"mergeItemOriginal", "gridManager", "itemRowManager", "parentDrawOnTop", "spawnEntrySpeed",
                         "itemPoolSize"}},
        {"ItemSpawnerEditorComponent", {"itemSpawner", "mergeItemTypeId", "level", "lockNewItem", "chestManager"}},
        {"PlayerMergeItemsManager", {"itemSpawner", "gridManager", "totalFirstPlayLockedItems"}},
    };
    for (const Case& c : cases) {
        const Engine::ComponentClass* info = Engine::ComponentRegistry::Find(c.Name);
        // Fatal, because the next lines dereference info: a missing class ends the test and later
        // rows go unchecked. The EXPECT lines let the loop carry on, with c.Name telling which row
        // failed.
        ASSERT_NE(info, nullptr) << c.Name;
        EXPECT_TRUE(info->Factory) << c.Name;
        EXPECT_EQ(FieldNames(*info), c.Fields) << c.Name;
    }
}

TEST(GameRegistration, AuthoringOperationsAndSceneEventsAreOffered) {
    RegisterGameClasses();
    EXPECT_NE(Engine::ComponentRegistry::Find("GridManager")->FindOperation("CreateGrid"), nullptr);
    EXPECT_NE(Engine::ComponentRegistry::Find("MergeItem")->FindOperation("PopulateVariants"), nullptr);
    EXPECT_NE(Engine::ComponentRegistry::Find("MergeItemVariant")->FindOperation("PopulateLevelObjects"), nullptr);
    const auto* handler = Engine::ComponentRegistry::Find("BoardInputHandler");
    // The kind is checked here because the name table above cannot tell a scene event, array or
    // record from a plain field.
    EXPECT_EQ(handler->FindField("TouchDownEvent")->Kind, Engine::FieldKind::SceneEvent);
    EXPECT_EQ(Engine::ComponentRegistry::Find("MergeHandler")->FindField("mergedNewItemEvent")->Kind,
              Engine::FieldKind::SceneEvent);
    EXPECT_EQ(Engine::ComponentRegistry::Find("GridManager")->FindField("tiles")->Kind, Engine::FieldKind::Array);
    EXPECT_EQ(Engine::ComponentRegistry::Find("GridTile")->FindField("cachedBoardPosition")->Kind,
              Engine::FieldKind::Record);
}
