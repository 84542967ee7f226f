/*
 * Shows the wait for the next energy unit and offers two ways to get energy, while keeping neither
 * the video's nor the shop's state itself: it asks VideoOffer and ShopManager at each refresh and
 * hands the action over to them. Refresh does the painting; a forced call also rewrites the reward
 * and price texts, which the per-frame call leaves alone. NextFrameDue says when the countdown
 * next turns, and OnEveryFrame then repaints. shownWait carries the last wait from one refresh to
 * the next, so an unchanged label is not rewritten.
 */
#include "shop/OutOfEnergyPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Zelk/Adverts/AdvertController.h"
#include "Zelk/UI/BackOrder.h"
#include "chests/EnergyManager.h"
#include "engine/content/Registry.h"
#include "engine/core/World.h"
#include "offers/VideoOffer.h"
#include "shop/ShopManager.h"
#include "shop/ShopOfferElement.h"

void OutOfEnergyPanel::Describe(Engine::ClassBuilder<OutOfEnergyPanel>& c) {
    c.Field("panelObject", &OutOfEnergyPanel::panelObject)
        .Required()
        .Field("energyManager", &OutOfEnergyPanel::energyManager)
        .Required()
        .Field("waitLabel", &OutOfEnergyPanel::waitLabel)
        .Field("videoOffer", &OutOfEnergyPanel::videoOffer)
        .Field("videoButton", &OutOfEnergyPanel::videoButton)
        .Field("videoLabel", &OutOfEnergyPanel::videoLabel)
        .Field("shopManager", &OutOfEnergyPanel::shopManager)
        .Field("refillButton", &OutOfEnergyPanel::refillButton)
        .Field("refillPrice", &OutOfEnergyPanel::refillPrice)
        .Field("closeButton", &OutOfEnergyPanel::closeButton)
        .Field("messageLabel", &OutOfEnergyPanel::messageLabel)
        .Operation("Open", &OutOfEnergyPanel::Open)
        .Operation("Close", &OutOfEnergyPanel::Close)
        .Operation("WatchVideo", &OutOfEnergyPanel::WatchVideo)
        .Operation("BuyRefill", &OutOfEnergyPanel::BuyRefill);
}

void OutOfEnergyPanel::OnCreated() {
    panelObject->SetShown(false);
    Refresh(true);
    // The first callback tells the back button whether there is anything to close, the second
    // closes it. Both capture this, so the subscription is held as a member of the panel.
    backButton = Zelk::UI::JoinBackButton(
        *this, Zelk::UI::BackOrder::OutOfEnergyPanel, [this] { return IsShown(); }, [this] { Close(); });
}

bool OutOfEnergyPanel::IsShown() const { return panelObject && panelObject->IsShown(); }

void OutOfEnergyPanel::Open() {
    // A refusal left from an earlier visit is hidden, so the panel does not open with an old
    // reason.
    if (Engine::TextLabel* message = messageLabel.Get()) {
        message->Owner().SetShown(false);
    }
    panelObject->SetShown(true);
    Refresh(true);
}

void OutOfEnergyPanel::Close() { panelObject->SetShown(false); }

bool OutOfEnergyPanel::IsVideoShown() const {
    const Engine::Button* button = videoButton.Get();
    return button && button->Owner().IsShownSelf();
}

bool OutOfEnergyPanel::IsRefillShown() const {
    const Engine::Button* button = refillButton.Get();
    return button && button->Owner().IsShownSelf();
}

ShopOfferElement* OutOfEnergyPanel::RefillRow() const {
    const ShopManager* shop = shopManager.Get();
    if (!shop) {
        return nullptr;
    }
    // The rows come in the shop's order, so the first match wins when several offers fill the
    // energy. Dead references and rows without an offer are skipped, which lets callers
    // dereference Offer() on the result.
    for (const Engine::Ref<ShopOfferElement>& row : shop->OfferRows()) {
        ShopOfferElement* live = row.Get();
        if (live && live->Offer() && live->Offer()->Effect().Kind() == ShopOfferEffectKind::FillEnergy) {
            return live;
        }
    }
    return nullptr;
}

void OutOfEnergyPanel::WatchVideo() {
    VideoOffer* offer = videoOffer.Get();
    // The offer may have been disabled since the button was last painted. The refresh then hides
    // the button and the panel stays open.
    if (!offer || !offer->IsOfferEnabled()) {
        Refresh(true);
        return;
    }
    Close();
    offer->OnOfferPressed();
}

void OutOfEnergyPanel::BuyRefill() {
    ShopOfferElement* row = RefillRow();
    if (!row) {
        Refresh(true);
        return;
    }
    // RefillRow finds a row only through a set shopManager, so the reference needs no check here.
    // When Buy refuses, it stores its reason before it returns, so Message() below belongs to this
    // attempt.
    if (shopManager->Buy(*row)) {
        Close();
        return;
    }
    if (Engine::TextLabel* message = messageLabel.Get()) {
        message->SetText(shopManager->Message().value_or(std::string()));
        message->Owner().SetShown(true);
    }
}

void OutOfEnergyPanel::SetShown(Engine::Button* button, bool shown) const {
    if (button) {
        button->Owner().SetShown(shown);
    }
}

double OutOfEnergyPanel::NextFrameDue() const {
    const EnergyManager* energy = energyManager.Get();
    const float scale = WorldTime().TimeScale;
    // Nothing counts down in these cases. The negated comparison also catches a NaN scale, and a
    // zero scale would divide by zero below.
    if (!IsShown() || !energy || energy->EnergyIsFull() || !(scale > 0.0f)) {
        return NeverDue;
    }
    // The label shows the seconds rounded up, so it turns when the remainder reaches one less than
    // that. With 12.4 seconds left it reads 0:13 and turns at 12, in 0.4 seconds; at a TimeScale
    // of 2 that is 0.2.
    const double seconds = std::max(energy->SecondsToNextEnergy(), 0.0);
    const double shownDown = std::max(std::ceil(seconds) - 1.0, 0.0);
    return (seconds - shownDown) / scale;
}

void OutOfEnergyPanel::OnEveryFrame() {
    if (IsShown()) {
        Refresh(false);
    }
}

void OutOfEnergyPanel::Refresh(bool force) {
    const EnergyManager* energy = energyManager.Get();
    // A missing energy manager counts as full. Full is kept as a wait of -1, which cannot be
    // mistaken for a real wait, as those start at 1.
    const bool full = !energy || energy->EnergyIsFull();
    // Rounded up and at least 1: it never reads 0:00 before the unit comes.
    const std::int64_t wait =
        full ? -1 : std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(energy->SecondsToNextEnergy())));
    if (Engine::TextLabel* label = waitLabel.Get(); label && (force || wait != shownWait)) {
        // Written in place: the wait changes every second and allocates nothing.
        char text[64];
        // A wait of 75 is written as 1:15. A negative result from snprintf means an error and
        // becomes an empty text below.
        const int written = full ? std::snprintf(text, sizeof text, "%s", BackText)
                                 : std::snprintf(text, sizeof text, "%s%lld:%02lld", WaitPrefix,
                                                 static_cast<long long>(wait / 60), static_cast<long long>(wait % 60));
        label->AssignText(std::string_view(text, written > 0 ? static_cast<std::size_t>(written) : 0));
    }
    shownWait = wait;
    // The video follows the offer (a video that loads or is used up), the refill the shop.
    const VideoOffer* offer = videoOffer.Get();
    SetShown(videoButton.Get(), offer && offer->IsOfferEnabled());
    if (force && offer && videoLabel) {
        videoLabel->SetText(VideoOffer::OfferText(offer->RewardAmount()));
    }
    ShopOfferElement* row = RefillRow();
    SetShown(refillButton.Get(), row != nullptr);
    if (force && row && refillPrice) {
        refillPrice->SetText(std::to_string(row->Offer()->PriceAmount()));
    }
}
