#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/BoardPosition.h"
#include "data/MergeItemTypeId.h"
#include "data/PlayerResourceType.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "merge/MergeItemInfo.h"

class BoardInputHandler;
class BoardItem;
class DragBoardItemInfo;
class GridManager;
class GridTile;
class IEnergyWallet;
class InfoWindow;
class ItemSelectedHandler;
class ItemSpawner;
class MergeItem;
class PlayerLevel;
class PlayerResourcesController;

/// The info panel's sell button and its undo.
///
/// With an unlocked item of a sell value above 0 selected, the panel shows "Sell for N" with the
/// icon of the item's sell resource (its SellValue in its SellType). Sell (bound to that button)
/// takes the item off the board through BoardItem::Destroy, so its tile, the item registry and the
/// spawner's pool follow as for any item that leaves; pays N through the resources controller
/// (energy through the energy counter, which the Energy total mirrors and which holds no more than
/// its maximum: a sale pays what it takes and the undo takes back what was paid; with the energy
/// full an item valued in energy is not sold and the panel says so), plays the sale's sound and
/// says "Sold NAME" and "for N ..." in the panel. For undoSeconds of frame time after that it
/// offers "Undo", which takes the payment back and puts an unlocked item of the same type and
/// level on the tile the item left (or the first free one in board order), selected.
///
/// What keeps a sale whole:
/// - Neither button can be reached during a drag: both are hidden from the drag's first step to
///   its end, and Sell and Undo refuse while the board input reports a drag (a second finger's
///   tap goes to the buttons independently of the board's press).
/// - A sale needs the offered item alive on the board; the item leaves at once, so a second tap
///   (or a tap while its object waits for the end of the frame) finds nothing to sell. The undo
///   shows only undoShowDelay after the sale, so the second tap of a double tap on the sell button
///   does not land on the undo in its place.
/// - The undo shows only while it can be carried out whole: the sold resource is still held to the
///   amount paid (a player who spent it meanwhile sees no undo) and a tile is free. Each tap
///   checks again.
/// - A sale that reached a player level not reached before is final (no undo): the level's reward
///   is paid once and its banner shown.
/// - The undo goes when its time is up, when an item is selected, or when the panel shows any other
///   text. It is not kept in the saved game: a sale is final once the game is closed.
class ItemSeller : public Engine::Component {
public:
    static constexpr const char* UndoText = "Undo";
    static constexpr float DefaultUndoSeconds = 5.0f;
    static constexpr float DefaultUndoShowDelay = 0.35f;
    /// What the panel says when an item valued in energy is offered while the energy is full (the
    /// counter holds no more, so the sale would pay nothing).
    static constexpr const char* EnergyFullText = "Energy is already full";
    /// "Sell for 5".
    static std::string SellText(std::int32_t value);
    /// "Sold Sprout\nfor 1 XP", "Sold Cut Gem\nfor 3 gems": what the panel says after a sale (two
    /// lines, as an item's name and level, to leave room for the undo button).
    static std::string SoldText(const std::string& name, PlayerResourceType type, std::int32_t paid);
    /// The name the panel gives the item: its description, else its type's id.
    static std::string NameOf(const MergeItemInfo& info);
    /// A time in seconds as messages write it ("5", "0.35").
    static std::string SecondsText(float seconds);
    /// Whether the sell button offers an item with this record (unlocked, a sell value above 0).
    static bool IsSellable(const MergeItemInfo& info);

    /// Raised with the record of each item sold, after the payment.
    Engine::CallbackList<const MergeItemInfo&> ItemSoldAction;
    /// Raised with each item an undo put back, after the payment was taken back.
    Engine::CallbackList<MergeItem*> SaleUndoneAction;

    /// Sells the offered item, as a tap on the sell button does; false when nothing was sold.
    bool Sell();
    /// Undoes the last sale, as a tap on the undo button does; false when nothing was undone.
    bool Undo();
    /// Bound in the scene to the buttons' clicks (as the operations "Sell" and "Undo").
    void OnSellPressed();
    void OnUndoPressed();

    /// The sell button shows (an item is offered).
    bool IsSellShown() const;
    /// The undo button shows.
    bool IsUndoShown() const;
    /// The item the sell button offers now, or none.
    MergeItem* OfferedItem() const;
    /// What the sell button asks for the offered item (with IsSellShown).
    PlayerResourceType OfferedType() const { return offeredType; }
    std::int32_t OfferedValue() const { return offeredValue; }
    /// The last sale can still be undone: its time is not up.
    bool UndoOpen() const { return sale.has_value(); }
    /// Frame time left for the undo (0 without one).
    float UndoSecondsLeft() const { return sale ? undoSecondsLeft : 0.0f; }
    float UndoSeconds() const { return undoSeconds; }
    float UndoShowDelay() const { return undoShowDelay; }

    Engine::Button* SellButton() const { return sellButton.Get(); }
    Engine::Button* UndoButton() const { return undoButton.Get(); }
    Engine::TextLabel* SellLabel() const { return sellLabel.Get(); }
    Engine::TextLabel* UndoLabel() const { return undoLabel.Get(); }
    Engine::Image* SellIcon() const { return sellIcon.Get(); }
    InfoWindow* InfoPanel() const { return infoWindow.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// While an undo is open, the moment its button shows or its time is up; never otherwise.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<ItemSeller>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    /// What an undo puts back and takes back.
    struct Sale {
        MergeItemTypeId TypeId;
        std::int32_t Level = 0;
        BoardPosition Position;
        PlayerResourceType Type = PlayerResourceType::Gold;
        std::int32_t Paid = 0;
    };

    std::string Where() const;
    void OnItemSelected(MergeItem* item);
    void OnInfoDisplayed(const std::string& text);
    void OnOfferedGone(BoardItem* item);
    void OnDragStep(BoardItem* item, Engine::Vector3 pointerPosition);
    void OnDragEnd(DragBoardItemInfo& info);

    /// Offers this item for sale (or none); writes the button's price when it changes.
    void Offer(MergeItem* item);
    void CloseUndo();
    bool Dragging() const;
    /// The energy counter is at its maximum (false without one).
    bool EnergyIsFull() const;
    /// The component energyManager names, as the keeper of the energy (none when unset).
    IEnergyWallet* Wallet() const;
    /// Held now of the resource, as the sale paid it.
    std::int32_t Held(PlayerResourceType type) const;
    /// Pays the amount; returns what the total actually grew by.
    std::int32_t Pay(PlayerResourceType type, std::int32_t amount);
    void TakeBack(PlayerResourceType type, std::int32_t amount);
    /// The tile the last sale's item goes back to: its own while free, else the first free one in
    /// board order; none on a full board.
    GridTile* TileForUndo() const;
    bool CanUndoNow() const;
    /// Shows the text in the panel without it counting as the panel moving on.
    void ShowOwnText(const std::string& text);
    /// Each button shown exactly while it can be used.
    void RefreshButtons();

    Engine::Ref<ItemSelectedHandler> itemSelectedHandler;
    Engine::Ref<BoardInputHandler> boardInputHandler;
    Engine::Ref<ItemSpawner> itemSpawner;
    Engine::Ref<GridManager> gridManager;
    Engine::Ref<PlayerResourcesController> playerResourcesController;
    /// Items valued in energy pay into the energy counter (the Energy total mirrors it): a component
    /// that implements IEnergyWallet (the chests' EnergyManager), or none.
    Engine::Ref<Engine::Component> energyManager;
    /// A sale that reaches a new level is final; without it every sale can be undone.
    Engine::Ref<PlayerLevel> playerLevel;
    Engine::Ref<InfoWindow> infoWindow;
    Engine::Ref<Engine::Button> sellButton;
    /// The sell resource's icon and the price on the sell button.
    Engine::Ref<Engine::Image> sellIcon;
    Engine::Ref<Engine::TextLabel> sellLabel;
    Engine::Ref<Engine::Button> undoButton;
    Engine::Ref<Engine::TextLabel> undoLabel;
    /// How long a sale can be undone, in seconds of frame time.
    float undoSeconds = DefaultUndoSeconds;
    /// How long after a sale the undo button shows (longer than the gap of a double tap).
    float undoShowDelay = DefaultUndoShowDelay;

    Engine::Ref<MergeItem> offered;
    PlayerResourceType offeredType = PlayerResourceType::Gold;
    std::int32_t offeredValue = 0;
    /// What the sell button's icon and text show now (-1 before the first price).
    PlayerResourceType shownType = PlayerResourceType::Gold;
    std::int32_t shownValue = -1;
    std::optional<Sale> sale;
    float undoSecondsLeft = 0.0f;
    bool showingOwnText = false;

    Engine::Subscription selectedSubscription;
    Engine::Subscription infoSubscription;
    Engine::Subscription dragSubscription;
    Engine::Subscription dragEndSubscription;
    Engine::Subscription offeredSubscription;
};
