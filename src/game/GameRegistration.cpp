#include "game/GameRegistration.h"

#include "Zelk/Adverts/AdvertClasses.h"
#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/Data/DataObjectIds.h"
#include "Zelk/FrameworkRegistration.h"
#include "board/BoardInputHandler.h"
#include "board/DraggableItemHandler.h"
#include "board/GridManager.h"
#include "board/GridRow.h"
#include "board/GridTile.h"
#include "board/ItemRowManager.h"
#include "board/MoveToTarget.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemVariantDataAsset.h"
#include "data/PlayerResourceDataAccessor.h"
#include "data/PlayerResourceDataAsset.h"
#include "engine/content/Registry.h"
#include "engine/content/StartupHooks.h"
#include "engine/ui/EngineClasses.h"
#include "game/RunnerHooks.h"
#include "merge/ItemSpawner.h"
#include "merge/ItemSpawnerEditorComponent.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"
#include "merge/PlayerMergeItemsManager.h"
#include "offers/SimpleEnergyTarget.h"
#include "offers/VideoOffer.h"

void RegisterGameClasses() {
    Engine::RegisterEngineClasses();
    Zelk::RegisterFrameworkClasses();

    using Engine::ComponentRegistry;
    ComponentRegistry::Register<MoveToTarget>("MoveToTarget");
    ComponentRegistry::Register<GridRow>("GridRow");
    ComponentRegistry::Register<GridTile>("GridTile");
    ComponentRegistry::Register<GridManager>("GridManager");
    ComponentRegistry::Register<ItemRowManager>("ItemRowManager");
    ComponentRegistry::Register<BoardInputHandler>("BoardInputHandler");
    ComponentRegistry::Register<DraggableItemHandler>("DraggableItemHandler");
    ComponentRegistry::Register<MergeItemVariantLevel>("MergeItemVariantLevel");
    ComponentRegistry::Register<MergeItemVariant>("MergeItemVariant");
    ComponentRegistry::Register<MergeItem>("MergeItem");
    ComponentRegistry::Register<MergeHandler>("MergeHandler");
    ComponentRegistry::Register<ItemSpawner>("ItemSpawner");
    ComponentRegistry::Register<ItemSpawnerEditorComponent>("ItemSpawnerEditorComponent");
    ComponentRegistry::Register<PlayerMergeItemsManager>("PlayerMergeItemsManager");
    ComponentRegistry::Register<VideoOffer>("VideoOffer");
    ComponentRegistry::Register<SimpleEnergyTarget>("SimpleEnergyTarget");

    using Engine::AssetRegistry;
    AssetRegistry::Register<MergeItemVariantDataAsset>("MergeItemVariantDataAsset");
    AssetRegistry::Register<PlayerResourceDataAsset>("PlayerResourceDataAsset");
    AssetRegistry::Register<Zelk::Data::DataObjectIds>("DataObjectIds");
    Zelk::Adverts::RegisterAdvertClasses();
    Zelk::Adverts::AdvertController::RegisterStartupHook();

    Engine::StartupHooks::Register("MergeItemDataAccessor", &MergeItemDataAccessor::Initialize);
    Engine::StartupHooks::Register("PlayerResourceDataAccessor", &PlayerResourceDataAccessor::Initialize);

    // The runner's `spawn` line and the "board" and "registry" sections of its state dump.
    RunnerHooks::Register();
}
