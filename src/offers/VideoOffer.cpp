/*
 * Runs a button that trades a rewarded video for energy, within a limit of videos per hour. Each
 * frame Refresh drops old watches, then sets the button's text, tint and whether it can be pressed
 * from the energy, the limit and the advert controller. A press opens a Display record and hands
 * the controller three callbacks; the first to end the display clears it, and only the watched one
 * pays energy and records a watch. Watches are timed in unscaled play time, and a new component
 * starts with none.
 */
#include "offers/VideoOffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>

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
constexpr double Hour = 3600.0;

/// The whole seconds shown for a wait: rounded up, at least 1.
std::int64_t ShownSeconds(double seconds) {
    // A wait of 0.2 or even -3 shows as 1, and 12.3 as 13. The cap comes before the cast because
    // converting a double beyond the int64 range is undefined.
    const double whole = std::ceil(std::max(seconds, 0.0));
    return whole < 1.0 ? 1 : static_cast<std::int64_t>(std::min(whole, 1.0e12));
}
}  // namespace

std::string VideoOffer::OfferText(std::int32_t amount) {
    return "Watch a video: +" + std::to_string(amount) + " energy";
}

std::string VideoOffer::WatchToTheEndText(std::int32_t amount) {
    return "Watch to the end for +" + std::to_string(amount) + " energy";
}

std::size_t VideoOffer::FormatNextVideo(double seconds, char* out) {
    const std::int64_t shown = ShownSeconds(seconds);
    // 754 seconds give 754 / 60 = 12 and 754 % 60 = 34, so "12:34". The cap in ShownSeconds keeps
    // the text to 28 characters at most, so 48 bytes never cut it and the result is the length
    // written.
    const int written = std::snprintf(out, 48, "Next video in %lld:%02lld", static_cast<long long>(shown / 60),
                                      static_cast<long long>(shown % 60));
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

std::string VideoOffer::NextVideoText(double seconds) {
    char text[48];
    return std::string(text, FormatNextVideo(seconds, text));
}

std::int32_t VideoOffer::VideosThisHour() const {
    const double now = Now();
    return static_cast<std::int32_t>(
        std::count_if(watchedAt.begin(), watchedAt.end(), [now](double at) { return now - at < Hour; }));
}

double VideoOffer::SecondsToNextVideo() const {
    // With a limit of 0 no wait ever ends, so a fixed positive value keeps IsOfferEnabled false.
    // Refresh and NextFrameDue test videosPerHour themselves and make no countdown of it.
    if (videosPerHour <= 0) {
        return Hour;
    }
    const double now = Now();
    std::vector<double>::const_iterator first =
        std::find_if(watchedAt.begin(), watchedAt.end(), [now](double at) { return now - at < Hour; });
    const auto inHour = static_cast<std::int32_t>(watchedAt.end() - first);
    if (inHour < videosPerHour) {
        return 0.0;
    }
    // The oldest watch of the hour that must age out for one more to be allowed.
    const double at = *(first + (inHour - videosPerHour));
    // With a limit of 6 and 8 watches in the hour, possible after SetVideosPerHour lowers the
    // limit, the index is 2: once that third watch ages out, five remain and one more fits.
    return std::max(at + Hour - now, 0.0);
}

double VideoOffer::Now() const { return WorldTime().UnscaledTime; }

void VideoOffer::DropOldWatches() {
    const double now = Now();
    // A watch exactly 3600 seconds old goes, matching the strict comparison used when counting.
    std::erase_if(watchedAt, [now](double at) { return now - at >= Hour; });
}

IEnergyTarget* VideoOffer::Target() const {
    Engine::Component* target = energyTarget.Get();
    const std::int64_t id = target ? target->InstanceId() : 0;
    // An unset target counts as id 0. A component that does not implement IEnergyTarget casts to
    // null, which is remembered too and keeps the offer off.
    if (id != targetCastFrom) {
        targetCastFrom = id;
        targetCast = dynamic_cast<IEnergyTarget*>(target);
    }
    return target ? targetCast : nullptr;
}

Engine::Button* VideoOffer::OfferButton() const { return button.Get(); }

bool VideoOffer::IsOfferEnabled() const {
    const IEnergyTarget* target = Target();
    // The sum is made in 64 bits so that it cannot overflow. With a maximum of 40 and a reward of
    // 10, 30 energy still qualifies and 31 does not.
    return target && !showing && rewardAmount > 0 &&
           static_cast<std::int64_t>(target->EnergyNow()) + rewardAmount <= target->EnergyMaximum() &&
           SecondsToNextVideo() <= 0.0 && AdvertController::HasAdOfType(AdType::VideoReward);
}

std::string VideoOffer::ButtonText() const {
    const Engine::TextLabel* text = label.Get();
    return text ? text->Text() : std::string();
}

double VideoOffer::NextFrameDue() const {
    double due = messageLeft > 0.0f ? messageLeft : NeverDue;
    // The limit's wait is shown by the second; it ends by itself.
    if (const double wait = SecondsToNextVideo(); wait > 0.0 && videosPerHour > 0) {
        // The next frame is due when the shown second changes: a wait of 12.3 shows 13 and turns
        // to 12 after 12.3 - 12 = 0.3 seconds.
        const double shownDown = std::max(std::ceil(wait) - 1.0, 0.0);
        due = std::min(due, wait - shownDown);
    }
    return due;
}

void VideoOffer::OnCreated() {
    if (videosPerHour < 0) {
        Engine::Log::Error("VideoOffer on '" + Owner().Path() + "': the field videosPerHour is " +
                           std::to_string(videosPerHour) + ", below 0; the usual " +
                           std::to_string(DefaultVideosPerHour) + " a hour stands");
        videosPerHour = DefaultVideosPerHour;
    }
    if (rewardAmount <= 0) {
        Engine::Log::Warning("VideoOffer on '" + Owner().Path() + "': the field rewardAmount is " +
                             std::to_string(rewardAmount) + "; a video would pay nothing");
    }
    if (Engine::TextLabel* message = messageLabel.Get()) {
        message->Owner().SetShown(false);
    }
    Refresh();
}

void VideoOffer::OnEveryFrame() {
    if (messageLeft > 0.0f) {
        messageLeft -= WorldTime().UnscaledDeltaTime;
        if (messageLeft <= 0.0f) {
            messageLeft = 0.0f;
            if (Engine::TextLabel* message = messageLabel.Get()) {
                message->Owner().SetShown(false);
            }
        }
    }
    Refresh();
}

void VideoOffer::OnDestroyed() {
    // A display that ends after the offer has gone pays nobody.
    if (showing) {
        // The callbacks share this Display, so the flag outlives the reset and the offer itself.
        showing->Ended = true;
        showing.reset();
    }
}

void VideoOffer::Refresh() {
    DropOldWatches();
    const bool enabled = IsOfferEnabled();
    // Why the offer is off, where the player can do something about it or wait for it.
    Shown now = Shown::Offer;
    std::int64_t wait = -1;
    // Tested first, so the countdown wins when the energy is almost full too.
    if (const double seconds = SecondsToNextVideo(); seconds > 0.0 && videosPerHour > 0) {
        now = Shown::Limit;
        wait = ShownSeconds(seconds);
    } else if (const IEnergyTarget* target = Target();
               target && !showing &&
               static_cast<std::int64_t>(target->EnergyNow()) + rewardAmount > target->EnergyMaximum()) {
        now = Shown::AlmostFull;
    }
    // shown starts as None, which is never chosen above, so the first call with a label always
    // writes. wait holds whole seconds, so a countdown is rewritten only when its second changes.
    if (Engine::TextLabel* text = label.Get(); text && (now != shown || wait != shownWait)) {
        // The wait changes every second: written in place, it allocates nothing.
        char buffer[48];
        if (now == Shown::Limit) {
            text->AssignText(std::string_view(buffer, FormatNextVideo(static_cast<double>(wait), buffer)));
        } else if (now == Shown::AlmostFull) {
            text->AssignText(AlmostFullText);
        } else {
            text->SetText(OfferText(rewardAmount));
        }
        shown = now;
        shownWait = wait;
    }
    button->SetInteractable(enabled);
    Engine::Image* image = buttonImage.Get();
    // Looked up again when the remembered image is gone or sits on another object than the button.
    if (!image || &image->Owner() != &button->Owner()) {
        image = button->Owner().GetComponent<Engine::Image>();
        buttonImage.Reset(image);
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
    messageLeft = messageSeconds;
}

void VideoOffer::OnOfferPressed() {
    if (showing) {
        return;
    }
    IEnergyTarget* target = Target();
    // Checked again at the press, since the button shows the state of the last Refresh. These
    // refusals are silent; a missing video gets a message.
    if (!target || rewardAmount <= 0 ||
        static_cast<std::int64_t>(target->EnergyNow()) + rewardAmount > target->EnergyMaximum() ||
        SecondsToNextVideo() > 0.0) {
        return;
    }
    if (!AdvertController::HasAdOfType(AdType::VideoReward)) {
        ShowMessage(NoVideoText);
        return;
    }
    auto display = std::make_shared<Display>();
    display->Amount = rewardAmount;
    // Set before DisplayAd, since a callback run within that call would otherwise fail the test in
    // end and be ignored.
    showing = display;
    Engine::Ref<VideoOffer> self(this);
    // Each end counts once, and only for the display it belongs to.
    auto end = [self, display]() -> VideoOffer* {
        VideoOffer* offer = self.Get();
        if (!offer || display->Ended || offer->showing != display) {
            return nullptr;
        }
        display->Ended = true;
        offer->showing.reset();
        return offer;
    };
    const std::int32_t amount = display->Amount;
    auto watched = [end, amount] {
        if (VideoOffer* offer = end()) {
            // The target is looked up when the video ends. If there is none by then, nothing is
            // paid, but the watch still counts towards the hour.
            if (IEnergyTarget* paid = offer->Target()) {
                paid->PayEnergy(amount);
                ++offer->rewardsPaid;
            }
            offer->watchedAt.push_back(offer->Now());
            offer->Refresh();
        }
    };
    // Closing early records no watch, and neither does a failure, so the hour's limit is not used
    // up.
    auto cancelled = [end, amount] {
        if (VideoOffer* offer = end()) {
            offer->ShowMessage(WatchToTheEndText(amount));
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
        // If a callback ended this display before the exception, end returns null and this call
        // does nothing.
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
        .Field("videosPerHour", &VideoOffer::videosPerHour)
        .Field("enabledTint", &VideoOffer::enabledTint)
        .Field("disabledTint", &VideoOffer::disabledTint)
        .Operation("OnOfferPressed", &VideoOffer::OnOfferPressed);
}
