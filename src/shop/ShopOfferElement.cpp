/*
 * Fills one shop row from an offer, switches its price tag between the available and greyed looks,
 * and plays its short clips. Display puts the row into the available look, so a caller greys a row
 * with SetAvailable(false) after Display, not before it. Presses are passed on to listeners and
 * nothing is bought here. Widgets and sprites that are not set are skipped, so a row may lack some
 * of them.
 */
#include "shop/ShopOfferElement.h"

#include <exception>
#include <string>

#include "data/PlayerResourceDataAccessor.h"
#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "resources/ResourcesPart.h"
#include "shop/ShopOfferDataAsset.h"

void ShopOfferElement::Describe(Engine::ClassBuilder<ShopOfferElement>& c) {
    c.Field("textName", &ShopOfferElement::textName)
        .Field("textDescription", &ShopOfferElement::textDescription)
        .Field("imageIcon", &ShopOfferElement::imageIcon)
        .Field("priceButton", &ShopOfferElement::priceButton)
        .Field("imagePriceIcon", &ShopOfferElement::imagePriceIcon)
        .Field("textPriceAmount", &ShopOfferElement::textPriceAmount)
        .Field("spriteAvailable", &ShopOfferElement::spriteAvailable)
        .Field("spriteUnavailable", &ShopOfferElement::spriteUnavailable)
        .Field("unavailableTint", &ShopOfferElement::unavailableTint)
        .Field("animationPlayer", &ShopOfferElement::animationPlayer)
        .Field("clipBought", &ShopOfferElement::clipBought)
        .Field("clipRefused", &ShopOfferElement::clipRefused)
        .Operation("OnPricePressed", &ShopOfferElement::OnPricePressed);
}

// Passes the row itself, so one listener can serve several rows and read the offer from the row it
// gets.
void ShopOfferElement::OnPricePressed() { pricePressedAction.Raise(this); }

void ShopOfferElement::Display(std::shared_ptr<const ShopOfferDataAsset> offer) {
    // The parameter hides the member of the same name and is empty after the move, so the code
    // below has to go through this->offer.
    this->offer = std::move(offer);
    if (!this->offer) {
        Hide();
        return;
    }
    Owner().SetShown(true);
    if (Engine::TextLabel* label = textName.Get()) {
        label->SetText(this->offer->Name());
    }
    if (Engine::TextLabel* label = textDescription.Get()) {
        label->SetText(this->offer->Text());
    }
    if (Engine::Image* image = imageIcon.Get()) {
        image->SetSprite(this->offer->Icon());
    }
    if (Engine::TextLabel* label = textPriceAmount.Get()) {
        label->SetText(std::to_string(this->offer->PriceAmount()));
    }
    if (Engine::Image* image = imagePriceIcon.Get()) {
        // The resource's own icon, as the HUD shows it; a resource without one keeps the authored
        // picture (validate reports it).
        if (const auto resource = ResourceNamed(this->offer->PriceResource())) {
            // An exception from the icon lookup is dropped so that the rest of Display still runs;
            // otherwise the row could keep the greyed look of the offer it showed before.
            try {
                if (const auto& sprite = PlayerResourceDataAccessor::GetResourceSprite(*resource)) {
                    image->SetSprite(sprite);
                }
            } catch (const std::exception&) {
            }
        }
    }
    showsAvailable = false;  // so that the look below is written whatever it was
    SetAvailable(true);
}

void ShopOfferElement::Hide() {
    // Gives up the row's share of the offer, so Offer() returns none while the row is hidden.
    offer.reset();
    Owner().SetShown(false);
}

void ShopOfferElement::SetAvailable(bool available) {
    // Repeated calls with the same value cost nothing, which is also why Display has to reset the
    // flag first.
    if (available == showsAvailable) {
        return;
    }
    showsAvailable = available;
    if (Engine::Button* button = priceButton.Get()) {
        if (Engine::Image* tag = button->Owner().GetComponent<Engine::Image>()) {
            const auto& sprite = available ? spriteAvailable : spriteUnavailable;
            // Without a sprite for this look the tag keeps its current picture; the icon's tint
            // below still changes.
            if (sprite) {
                tag->SetSprite(sprite);
            }
        }
    }
    if (Engine::Image* image = imagePriceIcon.Get()) {
        image->SetTint(available ? Engine::Color{1.0f, 1.0f, 1.0f, 1.0f} : unavailableTint);
    }
}

void ShopOfferElement::PlayBought() { Play(clipBought); }

void ShopOfferElement::PlayRefused() { Play(clipRefused); }

void ShopOfferElement::Play(const std::shared_ptr<Engine::AnimationClip>& clip) {
    Engine::AnimationPlayer* player = animationPlayer.Get();
    if (!player || !clip) {
        return;
    }
    // A clip cut short would leave its objects where it was (a tag half-way through its shake):
    // let it end in its final pose first, which is the row at rest.
    if (player->IsPlaying()) {
        // A clip played backwards ends at its start, so its final pose is at 0 and not at 1.
        // Sample has to follow the time change, and come before Stop, for that pose to reach the
        // objects.
        player->SetNormalizedTime(player->Speed() < 0.0f ? 0.0f : 1.0f);
        player->Sample();
        player->Stop();
    }
    player->Play(clip);
}
