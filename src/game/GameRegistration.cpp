/*
 * Fills the tables through which content files and the game's subsystems are later reached by name
 * or by role. Components and data assets are entered under text names, catalogue loaders are
 * handed over as function pointers, and each subsystem supplies a part for saving, state dumps and
 * content checks. Engine and framework registrations run before the game's own. No state is kept
 * here: everything goes to the registries being called, and live reloading uses the catalogues and
 * the parts again when content files change.
 */
#include "game/GameRegistration.h"

#include "Zelk/Adverts/AdvertClasses.h"
#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/Data/DataObjectIds.h"
#include "Zelk/FrameworkRegistration.h"
#include "Zelk/Tenjin/AttributionDump.h"
#include "board/BoardInputHandler.h"
#include "board/DraggableItemHandler.h"
#include "board/GridManager.h"
#include "board/GridRow.h"
#include "board/GridTile.h"
#include "chests/Chest.h"
#include "chests/ChestsPart.h"
#include "chests/ChestManager.h"
#include "chests/ChestStockView.h"
#include "chests/EnergyComponent.h"
#include "chests/EnergyManager.h"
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
#include "merge/BoardPart.h"
#include "merge/GridTileStateManager.h"
#include "merge/ItemSelectedHandler.h"
#include "merge/ItemSpawner.h"
#include "merge/ItemSpawnerEditorComponent.h"
#include "merge/MergeHandler.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"
#include "merge/MergeItemVariantLevel.h"
#include "merge/PlayerMergeItemsManager.h"
#include "missions/MissionRewardFlights.h"
#include "missions/MissionsPart.h"
#include "missions/OrderStrip.h"
#include "missions/SellMissionBoardDisplay.h"
#include "missions/SellMissionDataAsset.h"
#include "missions/SellMissionElements.h"
#include "missions/SellMissionManager.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "resources/CopyTextToClipboard.h"
#include "resources/HUDEnergyCountdown.h"
#include "resources/HUDLevelElement.h"
#include "resources/HUDResourceElement.h"
#include "resources/InfoWindow.h"
#include "resources/ItemSeller.h"
#include "resources/LevelBanner.h"
#include "resources/PlayerLevel.h"
#include "resources/PlayerLevelDataAsset.h"
#include "resources/PlayerLevelPart.h"
#include "resources/PlayerResourcesController.h"
#include "resources/ResourcesPart.h"
#include "resources/SellPart.h"
#include "resources/UiTextCountUp.h"
#include "offers/AdvertsPart.h"
#include "offers/SimpleEnergyTarget.h"
#include "offers/VideoOffer.h"
#include "progress/GameParts.h"
#include "progress/ProgressKeeper.h"
#include "shop/DebugController.h"
#include "shop/SceneSwitcher.h"
#include "shop/OutOfEnergyPanel.h"
#include "shop/ShopManager.h"
#include "shop/ShopOfferDataAsset.h"
#include "shop/ShopOfferElement.h"
#include "shop/ShopViewPart.h"
#include "sound/GameSounds.h"
#include "sound/SettingsPanel.h"
#include "sound/SoundPart.h"

// There is no "already done" flag in this function, so a second call passes every name, hook and
// part on again. The promise that repeating it does nothing more therefore rests on each
// registration called here accepting an entry it already has; a new line must keep to that too.
void RegisterGameClasses() {
    Engine::RegisterEngineClasses();
    Zelk::RegisterFrameworkClasses();

    using Engine::ComponentRegistry;
    // The string is the name content files use, and it is separate from the C++ type in the angle
    // brackets. Renaming a class needs only the template argument changed; changing the string as
    // well would leave existing scene and template files naming something that is no longer
    // registered.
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
    ComponentRegistry::Register<ItemSelectedHandler>("ItemSelectedHandler");
    ComponentRegistry::Register<GridTileStateManager>("GridTileStateManager");
    ComponentRegistry::Register<PlayerResourcesController>("PlayerResourcesController");
    ComponentRegistry::Register<UiTextCountUp>("UiTextCountUp");
    ComponentRegistry::Register<HUDResourceElement>("HUDResourceElement");
    ComponentRegistry::Register<InfoWindow>("InfoWindow");
    ComponentRegistry::Register<CopyTextToClipboard>("CopyTextToClipboard");
    ComponentRegistry::Register<EnergyComponent>("EnergyComponent");
    ComponentRegistry::Register<EnergyManager>("EnergyManager");
    ComponentRegistry::Register<Chest>("Chest");
    ComponentRegistry::Register<ChestManager>("ChestManager");
    ComponentRegistry::Register<ChestStockView>("ChestStockView");
    ComponentRegistry::Register<SellMissionRewardsCalculator>("SellMissionRewardsCalculator");
    ComponentRegistry::Register<SellMissionManager>("SellMissionManager");
    ComponentRegistry::Register<SellMissionRewardElement>("SellMissionRewardElement");
    ComponentRegistry::Register<SellMissionCollectElement>("SellMissionCollectElement");
    ComponentRegistry::Register<SellMissionRequirementElement>("SellMissionRequirementElement");
    ComponentRegistry::Register<SellMissionElement>("SellMissionElement");
    ComponentRegistry::Register<SellMissionBoardDisplay>("SellMissionBoardDisplay");
    ComponentRegistry::Register<OrderStripRequirementCell>("OrderStripRequirementCell");
    ComponentRegistry::Register<OrderStripEntry>("OrderStripEntry");
    ComponentRegistry::Register<OrderStrip>("OrderStrip");
    ComponentRegistry::Register<MissionRewardFlights>("MissionRewardFlights");
    ComponentRegistry::Register<VideoOffer>("VideoOffer");
    ComponentRegistry::Register<SimpleEnergyTarget>("SimpleEnergyTarget");
    ComponentRegistry::Register<SceneSwitcher>("SceneSwitcher");
    ComponentRegistry::Register<DebugController>("DebugController");
    ComponentRegistry::Register<ShopOfferElement>("ShopOfferElement");
    ComponentRegistry::Register<ShopManager>("ShopManager");
    ComponentRegistry::Register<OutOfEnergyPanel>("OutOfEnergyPanel");
    // Live reloading looks this component up in the active scene to check that the player's
    // captured game fits changed content, and to hand the game over before a scene is replaced. A
    // scene without one is accepted: both steps are then skipped.
    ComponentRegistry::Register<ProgressKeeper>("ProgressKeeper");
    ComponentRegistry::Register<SettingsPanel>("SettingsPanel");
    ComponentRegistry::Register<PlayerLevel>("PlayerLevel");
    ComponentRegistry::Register<HUDLevelElement>("HUDLevelElement");
    ComponentRegistry::Register<LevelBanner>("LevelBanner");
    ComponentRegistry::Register<HUDEnergyCountdown>("HUDEnergyCountdown");
    ComponentRegistry::Register<ItemSeller>("ItemSeller");

    using Engine::AssetRegistry;
    // The live content view requests every ".asset.json" file as a plain Engine::Asset, with the
    // ending cut off ("a/b.asset.json" is asked for as "a/b"), so that call does not say which of
    // these kinds a file holds.
    AssetRegistry::Register<MergeItemVariantDataAsset>("MergeItemVariantDataAsset");
    AssetRegistry::Register<PlayerResourceDataAsset>("PlayerResourceDataAsset");
    // The registered name leaves out the namespace, so it shares one set of plain names with the
    // game's own asset kinds.
    AssetRegistry::Register<Zelk::Data::DataObjectIds>("DataObjectIds");
    AssetRegistry::Register<SellMissionDataAsset>("SellMissionDataAsset");
    AssetRegistry::Register<ShopOfferDataAsset>("ShopOfferDataAsset");
    AssetRegistry::Register<PlayerLevelDataAsset>("PlayerLevelDataAsset");
    Zelk::Adverts::RegisterAdvertClasses();
    Zelk::Adverts::AdvertController::RegisterStartupHook();

    // Only the function's address is passed here; Initialize is not called on this line. It has to
    // bear being run repeatedly in one process: a live change runs the catalogues on the new
    // content, and if that change is refused they run again to load the old content back. An
    // exception thrown from a catalogue during the first of those runs refuses the change.
    Engine::StartupHooks::RegisterCatalogue("MergeItemDataAccessor", &MergeItemDataAccessor::Initialize);
    Engine::StartupHooks::RegisterCatalogue("PlayerResourceDataAccessor", &PlayerResourceDataAccessor::Initialize);

    // The effects and the music Engine::Audio reads when a device opens.
    GameSounds::Declare();

    // Each subsystem's seams: its members of the saved game (in the save's order: keep the order
    // of these lines), its state dump sections and its content checks.
    GameParts::Register(BoardPart());
    // A part's content check runs at the start of live editing and again for each change. Faults
    // from the first run are remembered, and a later fault that does not compare equal to a
    // remembered one refuses the change. A check should therefore describe an unchanged fault the
    // same way every time.
    GameParts::Register(ResourcesPart());
    GameParts::Register(EnergyAndChestsPart());
    // During live editing a check gets a null FileJson for a file that is absent or does not
    // parse, and an empty size from MeasureText, so it must cope with both.
    GameParts::Register(MissionsPart());
    GameParts::Register(PlayerLevelPart());
    GameParts::Register(ShopViewPart());
    GameParts::Register(SellPart());
    GameParts::Register(AdvertsPart());
    // Built in place because it brings only a dump section. Members left out of the braces keep
    // their defaults, and the live content check passes over a part whose CheckContent is empty.
    GameParts::Register({.Name = "attribution", .Dump = {{"attribution", &Zelk::Tenjin::AttributionSection}}});
    GameParts::Register(SoundPart());
    GameParts::Register(ProgressPart());

    // The runner's `spawn` line, and the parts' sections of its state dump.
    RunnerHooks::Register();
}
