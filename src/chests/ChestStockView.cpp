/*
 * Keeps a chest's labels and lid tint in step with its stock counter. Refresh does the drawing and
 * is called by the counter's change event and by the frame update; it returns early when neither
 * the count nor the shown wait has moved. While the chest is empty, NextFrameDue works out when
 * the displayed second next changes, so that a frame is asked for just then.
 */
#include "chests/ChestStockView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chests/Chest.h"
#include "chests/EnergyComponent.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void ChestStockView::Describe(Engine::ClassBuilder<ChestStockView>& c) {
    c.Field("stockLabel", &ChestStockView::stockLabel)
        .Field("refillLabel", &ChestStockView::refillLabel)
        .Field("refillObject", &ChestStockView::refillObject)
        .Field("lid", &ChestStockView::lid)
        .Field("emptyTint", &ChestStockView::emptyTint);
}

namespace {

/// The whole seconds shown for a wait: rounded up, and at least 1 (a wait of nothing left is the
/// unit itself).
std::int64_t ShownSeconds(double seconds) {
    const double whole = std::ceil(std::max(seconds, 0.0));
    // 41.2 seconds show as 42, and 0 shows as 1. The cap keeps the conversion to an integer in
    // range for a huge or infinite wait.
    return whole < 1.0 ? 1 : static_cast<std::int64_t>(std::min(whole, 1.0e12));
}

}  // namespace

std::string ChestStockView::WaitText(double seconds) {
    // Minutes are not split into hours: 3725 seconds read "62:05".
    const std::int64_t shown = ShownSeconds(seconds);
    char text[32];
    const int written = std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(shown / 60),
                                      static_cast<long long>(shown % 60));
    // A negative result means that formatting failed and gives an empty text. The cap in
    // ShownSeconds limits the minutes to 11 digits, so the text fits the buffer and the returned
    // length stays within it.
    return std::string(text, written > 0 ? static_cast<std::size_t>(written) : 0);
}

double ChestStockView::SecondsToNext(const EnergyComponent& counter) {
    const double perUnit = counter.SingleEnergyRegenTime();
    const double toFull = std::max(static_cast<double>(counter.CurrentTimeToMaxEnergy()), 0.0);
    // Written as a negated comparison so that a NaN unit time is caught along with zero and
    // negative ones, before the division below.
    if (!(perUnit > 0.0) || toFull <= 0.0) {
        return 0.0;
    }
    // The count is max - ceil(T / R): the next unit comes when T reaches the multiple of R below.
    return toFull - (std::ceil(toFull / perUnit) - 1.0) * perUnit;
}

EnergyComponent* ChestStockView::Stock() const {
    // Until creation the chest reference is unset, so the component is looked up directly.
    const Chest* beside = IsCreated() ? chest.Get() : Owner().GetComponent<Chest>();
    return beside ? beside->EnergyComponent() : nullptr;
}

void ChestStockView::OnCreated() {
    const std::string where = "ChestStockView on '" + Owner().Path() + "'";
    chest.Reset(Owner().GetComponent<Chest>());
    if (!chest) {
        Engine::Log::Error(where + ": the object holds no Chest; nothing is shown");
    }
    if (!stockLabel) {
        Engine::Log::Error(where + ": the field stockLabel names no label; the chest shows no stock");
    }
    if (Engine::Image* image = lid.Get()) {
        // The lid's own tint has to be read before the first Refresh, which may already dim the
        // image; read later, the dimmed colour would be taken for the original.
        lidTint = image->Tint();
    }
    if (EnergyComponent* stock = Stock()) {
        stockChanged = stock->EnergyTotalChanged().Subscribe([this](const IntValueChangedEvent&) { Refresh(false); });
    }
    // Forced, so that labels, visibility and tint are set once even where the state matches the
    // initial shown values.
    Refresh(true);
}

void ChestStockView::OnEveryFrame() { Refresh(false); }

double ChestStockView::NextFrameDue() const {
    const EnergyComponent* stock = Stock();
    // Game time does not advance at a scale of 0, so no frame is due then; otherwise the scale
    // turns the wait from game time into real time.
    const float scale = WorldTime().TimeScale;
    // A change of the count raises the stock's event; only the wait of an empty chest runs by itself.
    if (!stock || !refillLabel || stock->GetCurrentEnergyTotal() > 0 || !(scale > 0.0f)) {
        return NeverDue;
    }
    const double seconds = SecondsToNext(*stock);
    // With 41.2 s left the label reads 42 and changes when 41 s are left, so the next frame is due
    // after 0.2 s of game time, or 0.1 s at a time scale of 2.
    const double shownDown = std::max(std::ceil(seconds) - 1.0, 0.0);
    return (seconds - shownDown) / scale;
}

std::string ChestStockView::StockText() const {
    const Engine::TextLabel* label = stockLabel.Get();
    return label ? label->Text() : std::string();
}

std::string ChestStockView::RefillText() const {
    const Engine::TextLabel* label = refillLabel.Get();
    return shownEmpty && label ? label->Text() : std::string();
}

void ChestStockView::Refresh(bool force) {
    const EnergyComponent* stock = Stock();
    if (!stock) {
        return;
    }
    const std::int32_t count = stock->GetCurrentEnergyTotal();
    const bool empty = count <= 0;
    // ShownSeconds gives at least 1, so -1 can stand for "no wait" and a switch between empty and
    // stocked shows up as a change.
    const std::int64_t wait = empty ? ShownSeconds(SecondsToNext(*stock)) : -1;
    if (!force && count == shownCount && wait == shownWait) {
        return;
    }
    if (Engine::TextLabel* label = stockLabel.Get(); label && (force || count != shownCount)) {
        // A short number: within the string's own room, no heap block.
        label->SetText(std::to_string(std::max(count, 0)));
    }
    if (Engine::TextLabel* label = refillLabel.Get()) {
        // Once the chest has stock again the text is left as it was, since the object that shows
        // it is hidden below.
        if (empty && (force || wait != shownWait)) {
            label->SetText(WaitText(static_cast<double>(wait)));
        }
        (refillObject ? *refillObject : label->Owner()).SetShown(empty);
    }
    if (Engine::Image* image = lid.Get(); image && (force || empty != shownEmpty)) {
        // Multiplied channel by channel from the remembered tint, not from the image's current
        // one, so that dimming does not build up: a red of 0.8 under a tint of 0.5 gives 0.4 each
        // time.
        image->SetTint(empty ? Engine::Color{lidTint.R * emptyTint.R, lidTint.G * emptyTint.G, lidTint.B * emptyTint.B,
                                             lidTint.A * emptyTint.A}
                             : lidTint);
    }
    // Stored last, because the comparisons above need the values of the previous drawing.
    shownCount = count;
    shownWait = wait;
    shownEmpty = empty;
}
