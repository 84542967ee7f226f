#include "resources/ItemSeller.h"

#include <cstdio>
#include <exception>

#include "board/BoardInputHandler.h"
#include "board/DragBoardItemInfo.h"
#include "board/GridManager.h"
#include "board/GridTile.h"
#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/Audio.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "merge/ItemSelectedHandler.h"
#include "merge/ItemSpawner.h"
#include "merge/MergeItem.h"
#include "resources/IEnergyWallet.h"
#include "resources/InfoWindow.h"
#include "resources/PlayerLevel.h"
#include "resources/PlayerResourcesController.h"
#include "sound/GameSounds.h"

void ItemSeller::Describe(Engine::ClassBuilder<ItemSeller>& c) {
    c.Field("itemSelectedHandler", &ItemSeller::itemSelectedHandler)
        .Required()
        .Field("boardInputHandler", &ItemSeller::boardInputHandler)
        .Required()
        .Field("itemSpawner", &ItemSeller::itemSpawner)
        .Required()
        .Field("gridManager", &ItemSeller::gridManager)
        .Required()
        .Field("playerResourcesController", &ItemSeller::playerResourcesController)
        .Required()
        .Field("energyManager", &ItemSeller::energyManager)
        .Field("playerLevel", &ItemSeller::playerLevel)
        .Field("infoWindow", &ItemSeller::infoWindow)
        .Required()
        .Field("sellButton", &ItemSeller::sellButton)
        .Required()
        .Field("sellIcon", &ItemSeller::sellIcon)
        .Field("sellLabel", &ItemSeller::sellLabel)
        .Required()
        .Field("undoButton", &ItemSeller::undoButton)
        .Required()
        .Field("undoLabel", &ItemSeller::undoLabel)
        .Field("undoSeconds", &ItemSeller::undoSeconds)
        .Field("undoShowDelay", &ItemSeller::undoShowDelay)
        .Operation("Sell", &ItemSeller::OnSellPressed)
        .Operation("Undo", &ItemSeller::OnUndoPressed);
}

void ItemSeller::OnSellPressed() { Sell(); }

void ItemSeller::OnUndoPressed() { Undo(); }

std::string ItemSeller::SellText(std::int32_t value) { return "Sell for " + std::to_string(value); }

std::string ItemSeller::SoldText(const std::string& name, PlayerResourceType type, std::int32_t paid) {
    std::string what;
    switch (type) {
        case PlayerResourceType::XP: what = "XP"; break;
        case PlayerResourceType::Gold: what = "gold"; break;
        case PlayerResourceType::Gems: what = paid == 1 ? "gem" : "gems"; break;
        case PlayerResourceType::Energy: what = "energy"; break;
    }
    return "Sold " + name + "\nfor " + std::to_string(paid) + " " + what;
}

std::string ItemSeller::SecondsText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

std::string ItemSeller::NameOf(const MergeItemInfo& info) {
    return info.Description.empty() ? info.ItemType.ItemId() : info.Description;
}

bool ItemSeller::IsSellable(const MergeItemInfo& info) {
    return info.SellValue > 0 && !(info.IsLocked && info.IsLocked());
}

std::string ItemSeller::Where() const { return "ItemSeller on '" + Owner().Path() + "'"; }

IEnergyWallet* ItemSeller::Wallet() const { return dynamic_cast<IEnergyWallet*>(energyManager.Get()); }

void ItemSeller::OnCreated() {
    if (energyManager && !Wallet()) {
        throw Engine::ContentError(Where() + ": the field energyManager names a " + energyManager->ClassName() +
                                   ", not the component that keeps the energy");
    }
    // A time below 0 is a slip of the designer's: the usual one stands in (validate reports it too).
    if (undoSeconds < 0.0f) {
        Engine::Log::Error(Where() + ": undoSeconds is " + SecondsText(undoSeconds) +
                           "; it cannot be below 0 (0 is no undo), so " + SecondsText(DefaultUndoSeconds) + " is used");
        undoSeconds = DefaultUndoSeconds;
    }
    if (undoShowDelay < 0.0f) {
        Engine::Log::Error(Where() + ": undoShowDelay is " + SecondsText(undoShowDelay) +
                           "; it cannot be below 0, so " + SecondsText(DefaultUndoShowDelay) + " is used");
        undoShowDelay = DefaultUndoShowDelay;
    }
    selectedSubscription =
        itemSelectedHandler->itemSelectedAction.Subscribe(Engine::WeakCallback(this, &ItemSeller::OnItemSelected));
    infoSubscription =
        infoWindow->InfoDisplayedAction.Subscribe(Engine::WeakCallback(this, &ItemSeller::OnInfoDisplayed));
    dragSubscription = boardInputHandler->DragItemAction.Subscribe(Engine::WeakCallback(this, &ItemSeller::OnDragStep));
    dragEndSubscription =
        boardInputHandler->DragItemEndAction.Subscribe(Engine::WeakCallback(this, &ItemSeller::OnDragEnd));
    if (Engine::TextLabel* label = undoLabel.Get()) {
        label->SetText(UndoText);
    }
    RefreshButtons();
}

// ---- what the buttons follow ----

void ItemSeller::OnItemSelected(MergeItem* item) {
    // A selection moves the player on from the last sale.
    CloseUndo();
    Offer(item);
}

void ItemSeller::OnInfoDisplayed(const std::string& /*text*/) {
    if (showingOwnText) {
        return;
    }
    // Another text in the panel (a chest's message, or the next item's text before its selection
    // is announced): what was offered or sold is no longer what the panel shows.
    CloseUndo();
    Offer(nullptr);
}

void ItemSeller::OnOfferedGone(BoardItem* /*item*/) { Offer(nullptr); }

void ItemSeller::OnDragStep(BoardItem* /*item*/, Engine::Vector3 /*pointerPosition*/) { RefreshButtons(); }

void ItemSeller::OnDragEnd(DragBoardItemInfo& /*info*/) { RefreshButtons(); }

void ItemSeller::Offer(MergeItem* item) {
    const MergeItemInfo* info = item && !item->IsDestroyed() ? item->ItemInfo() : nullptr;
    if (!info || !IsSellable(*info)) {
        item = nullptr;
    }
    if (item != offered.Get()) {
        offeredSubscription.Reset();
        offered.Reset(item);
        if (item) {
            // Merged away, taken by a mission, sold: the button goes with the item.
            offeredSubscription =
                item->destroyedAction.Subscribe(Engine::WeakCallback(this, &ItemSeller::OnOfferedGone));
        }
    }
    if (item) {
        offeredType = info->SellType;
        offeredValue = info->SellValue;
        if (offeredValue != shownValue || offeredType != shownType) {
            shownValue = offeredValue;
            shownType = offeredType;
            sellLabel->SetText(SellText(offeredValue));
            if (Engine::Image* icon = sellIcon.Get()) {
                // The resource's own icon, as the HUD shows it; without one the authored picture
                // stays (validate reports it).
                try {
                    if (const auto& sprite = PlayerResourceDataAccessor::GetResourceSprite(offeredType)) {
                        icon->SetSprite(sprite);
                    }
                } catch (const std::exception&) {
                }
            }
        }
    }
    RefreshButtons();
}

void ItemSeller::CloseUndo() {
    sale.reset();
    undoSecondsLeft = 0.0f;
    RefreshButtons();
}

bool ItemSeller::Dragging() const {
    const BoardInputHandler* input = boardInputHandler.Get();
    return input && input->IsDraggingItem();
}

MergeItem* ItemSeller::OfferedItem() const {
    MergeItem* item = offered.Get();
    return item && !item->IsDestroyed() ? item : nullptr;
}

bool ItemSeller::IsSellShown() const {
    const Engine::Button* button = sellButton.Get();
    return button && button->Owner().IsShown() && OfferedItem();
}

bool ItemSeller::IsUndoShown() const {
    const Engine::Button* button = undoButton.Get();
    return button && button->Owner().IsShown() && sale;
}

void ItemSeller::RefreshButtons() {
    const bool dragging = Dragging();
    if (Engine::Button* button = sellButton.Get()) {
        button->Owner().SetShown(!dragging && !sale && OfferedItem());
    }
    if (Engine::Button* button = undoButton.Get()) {
        const bool due = sale && undoSeconds - undoSecondsLeft >= undoShowDelay;
        button->Owner().SetShown(!dragging && due && CanUndoNow());
    }
}

double ItemSeller::NextFrameDue() const {
    const float scale = WorldTime().TimeScale;
    if (!sale || !(scale > 0.0f)) {
        return NeverDue;
    }
    // The undo shows once its delay has passed, and goes when its time is up.
    const float untilShown = undoSecondsLeft - (undoSeconds - undoShowDelay);
    const float next = untilShown > 0.0f ? untilShown : undoSecondsLeft;
    return next > 0.0f ? static_cast<double>(next) / scale : 0.0;
}

void ItemSeller::OnEveryFrame() {
    if (!sale) {
        return;
    }
    undoSecondsLeft -= WorldTime().DeltaTime;
    if (undoSecondsLeft <= 0.0f) {
        CloseUndo();
        return;
    }
    // The resource and the board change as the game goes on: the undo shows while it can be done.
    RefreshButtons();
}

// ---- paying ----

std::int32_t ItemSeller::Held(PlayerResourceType type) const {
    if (type == PlayerResourceType::Energy) {
        if (const IEnergyWallet* energy = Wallet(); energy && energy->HasEnergyCounter()) {
            return energy->CurrentEnergy();
        }
    }
    return playerResourcesController->GetResourceValue(type);
}

bool ItemSeller::EnergyIsFull() const {
    const IEnergyWallet* energy = Wallet();
    return energy && energy->HasEnergyCounter() && energy->EnergyIsFull();
}

std::int32_t ItemSeller::Pay(PlayerResourceType type, std::int32_t amount) {
    if (type == PlayerResourceType::Energy) {
        if (IEnergyWallet* energy = Wallet(); energy && energy->HasEnergyCounter()) {
            // Through the counter, which the Energy total mirrors; it holds no more than its
            // maximum, so the sale pays what it takes.
            const std::int32_t before = energy->CurrentEnergy();
            energy->PayEnergy(amount);
            return energy->CurrentEnergy() - before;
        }
    }
    playerResourcesController->IncrementResource(type, amount);
    return amount;
}

void ItemSeller::TakeBack(PlayerResourceType type, std::int32_t amount) {
    if (type == PlayerResourceType::Energy) {
        if (IEnergyWallet* energy = Wallet(); energy && energy->HasEnergyCounter()) {
            energy->SpendEnergy(amount);
            return;
        }
    }
    playerResourcesController->IncrementResource(type, -amount);
}

// ---- selling ----

bool ItemSeller::Sell() {
    MergeItem* item = OfferedItem();
    // Hidden buttons take no taps; a caller in code is held to the same drag rule.
    if (!item || Dragging()) {
        return false;
    }
    const MergeItemInfo* info = item->ItemInfo();
    if (!info || !IsSellable(*info)) {
        Offer(nullptr);
        return false;
    }
    const MergeItemInfo sold = *info;
    if (sold.SellType == PlayerResourceType::Energy && EnergyIsFull()) {
        // It would pay nothing: the item stays, offered, and the panel says why.
        ShowOwnText(EnergyFullText);
        return false;
    }
    Sale made{item->TypeId(), item->Level(), BoardPosition(item->BoardPosition()), sold.SellType, 0};
    const std::int32_t levelBefore = playerLevel ? playerLevel->HighestLevelPaid() : 0;

    // The board's own removal: the tile frees itself, the registry forgets the item and its object
    // goes back to the spawner's pool at the end of the frame. The button goes with the offer.
    item->Destroy();
    made.Paid = Pay(sold.SellType, sold.SellValue);
    Engine::Audio::Play(GameSounds::Sale);
    ShowOwnText(SoldText(NameOf(sold), sold.SellType, made.Paid));

    const bool levelReached = playerLevel && playerLevel->HighestLevelPaid() > levelBefore;
    if (made.Paid > 0 && !levelReached && undoSeconds > 0.0f) {
        sale = made;
        undoSecondsLeft = undoSeconds;
    }
    RefreshButtons();
    ItemSoldAction.Raise(sold);
    return true;
}

GridTile* ItemSeller::TileForUndo() const {
    if (!sale) {
        return nullptr;
    }
    const GridManager& grid = *gridManager;
    if (grid.Contains(sale->Position)) {
        if (GridTile* own = grid.GetGridTile(sale->Position); own && own->CanHoldItem()) {
            return own;
        }
    }
    for (const Engine::Ref<GridTile>& tile : grid.Tiles()) {
        if (GridTile* free = tile.Get(); free && free->CanHoldItem()) {
            return free;
        }
    }
    return nullptr;
}

bool ItemSeller::CanUndoNow() const { return sale && Held(sale->Type) >= sale->Paid && TileForUndo() != nullptr; }

bool ItemSeller::Undo() {
    if (!sale || Dragging() || !CanUndoNow()) {
        return false;
    }
    const Sale undone = *sale;
    GridTile* tile = TileForUndo();
    const BoardPosition position(tile->BoardPosition());
    TakeBack(undone.Type, undone.Paid);
    // From the undo button to its tile, as a chest's item comes in.
    const Engine::Vector3 from = undoButton->Owner().WorldPosition();
    MergeItem* item = nullptr;
    if (!itemSpawner->TrySpawnMergeItem(item, undone.TypeId, undone.Level, from, position, false) || !item) {
        // The spawner has said why in the log; the payment stands.
        Pay(undone.Type, undone.Paid);
        Engine::Log::Error(Where() + ": the sold " + undone.TypeId.ItemId() + " (level " +
                           std::to_string(undone.Level) + ") could not be put back; the sale stands");
        CloseUndo();
        return false;
    }
    CloseUndo();
    SaleUndoneAction.Raise(item);
    // Back and selected: the panel shows it and offers it for sale again.
    itemSelectedHandler->OnSelectedMergeItem(item);
    return true;
}

void ItemSeller::ShowOwnText(const std::string& text) {
    showingOwnText = true;
    infoWindow->DisplayInfo(text);
    showingOwnText = false;
}
