#include "offers/VideoOffer.h"

#include <exception>

#include "Zelk/Adverts/AdvertController.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "offers/IEnergyTarget.h"

using Zelk::Adverts::AdType;
using Zelk::Adverts::AdvertController;

namespace {
const std::string PlacementTag = "energy_offer";
}  // namespace

std::string VideoOffer::OfferText(std::int32_t amount) {
    return "Watch a video: +" + std::to_string(amount) + " energy";
}

IEnergyTarget* VideoOffer::Target() const { return dynamic_cast<IEnergyTarget*>(energyTarget.Get()); }

Engine::Button* VideoOffer::OfferButton() const { return button.Get(); }

bool VideoOffer::IsOfferEnabled() const {
    const IEnergyTarget* target = Target();
    return target && !showing_ && target->EnergyNow() < target->EnergyMaximum() &&
           AdvertController::HasAdOfType(AdType::VideoReward);
}

void VideoOffer::OnCreated() {
    if (rewardAmount <= 0) {
        Engine::Log::Warning("VideoOffer on '" + Owner().Path() + "': the field rewardAmount is " +
                             std::to_string(rewardAmount) + "; a video would pay nothing");
    }
    if (Engine::TextLabel* text = label.Get()) {
        text->SetText(OfferText(rewardAmount));
    }
    if (Engine::TextLabel* message = messageLabel.Get()) {
        message->Owner().SetShown(false);
    }
    Refresh();
}

void VideoOffer::OnEveryFrame() {
    if (messageLeft_ > 0.0f) {
        messageLeft_ -= WorldTime().unscaledDeltaTime;
        if (messageLeft_ <= 0.0f) {
            messageLeft_ = 0.0f;
            if (Engine::TextLabel* message = messageLabel.Get()) {
                message->Owner().SetShown(false);
            }
        }
    }
    Refresh();
}

void VideoOffer::OnDestroyed() {
    // A display that ends after the offer has gone pays nobody.
    if (showing_) {
        showing_->ended = true;
        showing_.reset();
    }
}

void VideoOffer::Refresh() {
    const bool enabled = IsOfferEnabled();
    button->SetInteractable(enabled);
    Engine::Image* image = buttonImage_.Get();
    if (!image || &image->Owner() != &button->Owner()) {
        image = button->Owner().GetComponent<Engine::Image>();
        buttonImage_.Reset(image);
    }
    if (image) {
        image->SetTint(enabled ? enabledTint : disabledTint);
    }
}

void VideoOffer::ShowMessage(const std::string& text) {
    Engine::TextLabel* message = messageLabel.Get();
    if (!message) {
        return;
    }
    message->SetText(text);
    message->Owner().SetShown(true);
    messageLeft_ = messageSeconds;
}

void VideoOffer::OnOfferPressed() {
    if (showing_) {
        return;
    }
    IEnergyTarget* target = Target();
    if (!target || target->EnergyNow() >= target->EnergyMaximum()) {
        return;
    }
    if (!AdvertController::HasAdOfType(AdType::VideoReward)) {
        ShowMessage(NoVideoText);
        return;
    }
    auto display = std::make_shared<Display>();
    showing_ = display;
    Engine::Ref<VideoOffer> self(this);
    // Each end counts once, and only for the display it belongs to.
    auto end = [self, display]() -> VideoOffer* {
        VideoOffer* offer = self.Get();
        if (!offer || display->ended || offer->showing_ != display) {
            return nullptr;
        }
        display->ended = true;
        offer->showing_.reset();
        return offer;
    };
    auto watched = [end] {
        if (VideoOffer* offer = end()) {
            if (IEnergyTarget* paid = offer->Target()) {
                paid->PayEnergy(offer->rewardAmount);
                ++offer->rewardsPaid_;
            }
            offer->Refresh();
        }
    };
    auto cancelled = [end] {
        if (VideoOffer* offer = end()) {
            offer->Refresh();
        }
    };
    auto failed = [end](const std::string& message) {
        if (VideoOffer* offer = end()) {
            Engine::Log::Warning("VideoOffer: the rewarded video did not show: " + message);
            offer->ShowMessage(NoVideoText);
            offer->Refresh();
        }
    };
    try {
        // The amount paid is the offer's own; the network's reward record is not used.
        AdvertController::DisplayAd(AdType::VideoReward, watched, cancelled, failed, nullptr, PlacementTag);
    } catch (const std::exception& error) {
        failed(error.what());
    }
    Refresh();
}

void VideoOffer::Describe(Engine::ClassBuilder<VideoOffer>& c) {
    c.Field("energyTarget", &VideoOffer::energyTarget)
        .RequiredAs<IEnergyTarget>()
        .Field("rewardAmount", &VideoOffer::rewardAmount)
        .Field("button", &VideoOffer::button)
        .Required()
        .Field("label", &VideoOffer::label)
        .Field("messageLabel", &VideoOffer::messageLabel)
        .Field("messageSeconds", &VideoOffer::messageSeconds)
        .Field("enabledTint", &VideoOffer::enabledTint)
        .Field("disabledTint", &VideoOffer::disabledTint)
        .Operation("OnOfferPressed", &VideoOffer::OnOfferPressed);
}
