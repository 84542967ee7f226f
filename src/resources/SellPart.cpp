/*
 * Supplies the selling entry of the game's parts: a state dump section and a content check.
 * SellSection reads the seller of a live scene, while CheckContent gathers the item types once and
 * runs CheckSeller on the sellers found in the content. CheckSeller appends to one shared fault
 * list, first for wiring and times, then for texts measured against their labels and against the
 * width RoomBeside finds. Nothing is kept between calls.
 */
#include "resources/SellPart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/MergeItemVariantDataAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "merge/BoardPart.h"
#include "merge/MergeItemInfo.h"
#include "resources/InfoWindow.h"
#include "resources/ItemSeller.h"

namespace {

using Json = nlohmann::json;

/// {"sellPos": [X, Y], "price": {RESOURCE: N}, "undoPos": [X, Y]}, each null while not shown.
bool SellSection(const Engine::Scene& scene, Json& out) {
    const ItemSeller* seller = GameParts::FindInScene<ItemSeller>(scene);
    // Without a seller in the scene there is nothing to report, and `out` is left as the caller
    // passed it.
    if (!seller) {
        return false;
    }
    const bool sell = seller->IsSellShown();
    // A braced list of pairs that start with a string becomes a JSON object, so the price is keyed
    // by the resource's name, and a default Json() is null. The offer is read only while the sell
    // button shows.
    out = Json{{"sellPos", sell ? GameParts::ButtonPosition(scene, seller, "Sell") : Json()},
               {"price", sell ? Json{{PlayerResourceTypeName(seller->OfferedType()), seller->OfferedValue()}} : Json()},
               {"undoPos", seller->IsUndoShown() ? GameParts::ButtonPosition(scene, seller, "Undo") : Json()}};
    return true;
}

// ---- the content ----

/// "text" with its line breaks as \n, so that a fault stays one line.
std::string Shown(const std::string& text) {
    std::string shown = "\"";
    for (const char c : text) {
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return shown + "\"";
}

// True when at least one click binding has both this very seller as its target and the given
// operation. A button bound to another ItemSeller's Sell does not count, and a button without
// bindings gives false.
bool RunsOperation(const Engine::Button& button, const ItemSeller& seller, const std::string& operation) {
    return std::any_of(button.onClickEvent.Bindings.begin(), button.onClickEvent.Bindings.end(),
                       [&](const Engine::SceneEventBinding& binding) {
                           return binding.Target.Get() == &seller && binding.Operation == operation;
                       });
}

/// The width of the info panel's label left free by the buttons beside it: from the label's left
/// edge to the nearest button's, for a button that lies within the label's rect.
float RoomBeside(const Engine::TextLabel& label, const std::vector<const Engine::Button*>& buttons) {
    const Engine::SceneObject& object = label.Owner();
    // The position is taken as the centre, so each edge is half a width away. A label centred at
    // 300 and 400 wide spans 100 to 500; a button centred at 450 and 80 wide starts at 410, which
    // leaves 310.
    const float left = object.WorldPosition().X - object.Size().X * 0.5f;
    const float right = object.WorldPosition().X + object.Size().X * 0.5f;
    float room = object.Size().X;
    for (const Engine::Button* button : buttons) {
        // The seller's buttons are passed in unchecked, so a null one is skipped here and takes no
        // room.
        if (!button) {
            continue;
        }
        const float buttonLeft = button->Owner().WorldPosition().X - button->Owner().Size().X * 0.5f;
        // The strict comparison with the left edge keeps a narrowed room above 0. A button that
        // starts beyond the right edge leaves the full width.
        if (buttonLeft > left && buttonLeft < right) {
            room = std::min(room, buttonLeft - left);
        }
    }
    return room;
}

void CheckSeller(const ContentView& content, const ContentItemTypes& types, const std::string& file,
                 const ItemSeller& seller, std::vector<ContentFault>& faults) {
    // Takes the optional result of a text check and stores it only when there is a fault.
    auto add = [&](std::optional<ContentFault> fault) {
        if (fault) {
            faults.push_back(std::move(*fault));
        }
    };
    const auto where = [&](const char* field) { return ContentView::Where(seller, "ItemSeller", field); };
    // Only a button that exists but is wired wrongly is reported here; a null one passes without a
    // fault.
    if (const Engine::Button* button = seller.SellButton(); button && !RunsOperation(*button, seller, "Sell")) {
        faults.push_back({file, where("sellButton"),
                          "the button on '" + button->Owner().Path() + "' does not run this ItemSeller's Sell"});
    }
    if (const Engine::Button* button = seller.UndoButton(); button && !RunsOperation(*button, seller, "Undo")) {
        faults.push_back({file, where("undoButton"),
                          "the button on '" + button->Owner().Path() + "' does not run this ItemSeller's Undo"});
    }
    // Exactly 0 passes, as it stands for having no undo.
    if (seller.UndoSeconds() < 0.0f) {
        faults.push_back(
            {file, where("undoSeconds"),
             "is " + ItemSeller::SecondsText(seller.UndoSeconds()) + "; it cannot be below 0 (0 is no undo)"});
    }
    // One fault at most comes from the delay: a negative one is not compared with undoSeconds as
    // well. With undoSeconds 5, a delay of 5 is reported and 4.9 passes; with undoSeconds 0 the
    // comparison is skipped.
    if (seller.UndoShowDelay() < 0.0f) {
        faults.push_back({file, where("undoShowDelay"),
                          "is " + ItemSeller::SecondsText(seller.UndoShowDelay()) + "; it cannot be below 0"});
    } else if (seller.UndoSeconds() > 0.0f && seller.UndoShowDelay() >= seller.UndoSeconds()) {
        faults.push_back({file, where("undoShowDelay"),
                          "is " + ItemSeller::SecondsText(seller.UndoShowDelay()) + ", not below undoSeconds (" +
                              ItemSeller::SecondsText(seller.UndoSeconds()) + "): the undo would never show"});
    }
    if (const Engine::TextLabel* label = seller.UndoLabel()) {
        add(content.TextFault(file, *label, ContentView::Where(*label, "TextLabel", "text") + " (the undo button)",
                              ItemSeller::UndoText));
    }
    const InfoWindow* panel = seller.InfoPanel();
    // The panel and its label may each be null. The room is then 0, but checkBeside returns before
    // using it, so no false faults arise.
    const Engine::TextLabel* info = panel ? panel->TextInfo() : nullptr;
    const float room = info ? RoomBeside(*info, {seller.SellButton(), seller.UndoButton()}) : 0.0f;
    // A text of the panel that shows beside the buttons: within the label (an item's own text is
    // checked against the whole label by the resources' part already), and clear of them.
    auto checkBeside = [&](const std::string& assetFile, const std::string& field, const std::string& text,
                           bool checkLabel) {
        if (!info) {
            return;
        }
        // A text that already fails the label check is not measured against the room too, so it
        // gives one fault at most. With checkLabel false even that fault is dropped, because
        // another part reports it.
        if (auto fault = content.TextFault(assetFile, *info, field, text)) {
            if (checkLabel) {
                faults.push_back(std::move(*fault));
            }
            return;
        }
        // Line by line as written: a line that fits the room is not wrapped, one that does not
        // fit it runs under the buttons.
        const TextSize size = content.MeasureText(text, info->FontSize(), 0.0f);
        // Compared unrounded, while the message rounds both numbers: a width of 310.4 in a room of
        // 310 is a fault, although both are printed as 310.
        if (size.Width > room) {
            faults.push_back({assetFile, field,
                              "the text " + Shown(text) + " needs about " + std::to_string(std::lround(size.Width)) +
                                  " pixels of width, but the sell and undo buttons leave its label '" +
                                  info->Owner().Path() + "' " + std::to_string(std::lround(room))});
        }
    };
    if (info) {
        checkBeside(file, ContentView::Where(*info, "TextLabel", "text") + " (the info panel beside the sell button)",
                    ItemSeller::EnergyFullText, true);
    }
    // Collects each distinct price once, so items that share a price do not repeat the same sell
    // button fault.
    std::set<std::int32_t> values;
    for (const auto& [id, asset] : types.Loaded) {
        const auto& levels = asset->MergeItemVariantDatas();
        for (std::size_t level = 0; level < levels.size(); ++level) {
            // A temporary item is built for each level, so the texts come from the same ItemSeller
            // and InfoWindow functions that take an item. The level is the index in the list,
            // counted from 0, and also appears in the fault's field name.
            const MergeItemInfo item(asset->MergeItemTypeId(), static_cast<std::int32_t>(level),
                                     asset->ItemPlayerResourceType(), levels[level].Value(),
                                     levels[level].Description(), [] { return false; });
            if (!ItemSeller::IsSellable(item)) {
                continue;
            }
            values.insert(item.SellValue);
            // The "?" only keeps the string valid without an info label; checkBeside then drops
            // the text, so it reaches no fault.
            const std::string field = "mergeItemVariantDatas[" + std::to_string(level) + "].description (shown by '" +
                                      (info ? info->Owner().Path() : std::string("?")) +
                                      "' beside the sell button in " + file + ")";
            const std::string assetFile = asset->Path() + ".asset.json";
            // The item's own text is checked only for clearing the buttons, whereas the sold text
            // is checked against the whole label as well.
            checkBeside(assetFile, field, InfoWindow::TextFor(item), false);
            checkBeside(assetFile, field, ItemSeller::SoldText(ItemSeller::NameOf(item), item.SellType, item.SellValue),
                        true);
        }
    }
    // Runs after the loop because it needs the complete set of prices. The set is sorted, so
    // faults come in ascending order of price.
    if (const Engine::TextLabel* label = seller.SellLabel()) {
        for (const std::int32_t value : values) {
            add(content.TextFault(file, *label, ContentView::Where(*label, "TextLabel", "text") + " (the sell button)",
                                  ItemSeller::SellText(value)));
        }
    }
}

std::vector<ContentFault> CheckContent(const ContentView& content) {
    std::vector<ContentFault> faults;
    // Gathered once and shared, since every seller is checked against the same item types.
    const ContentItemTypes types = ItemTypesOf(content);
    for (const auto& [file, seller] : content.ComponentsOf<ItemSeller>(true, true)) {
        CheckSeller(content, types, file, *seller, faults);
    }
    return faults;
}

}  // namespace

GamePart SellPart() {
    return GamePart{
        .Name = "selling",
        .Dump = {{"sell", &SellSection}},
        .CheckContent = &CheckContent,
    };
}
