/*
 * Mirrors the ads SDK's display state onto an overlay by polling it. Refresh runs at creation and
 * on every frame, while NextFrameDue tells the loop when the picture next changes; both use the
 * same showing test and rounding, so they must change together. Pressing a button only tells the
 * SDK, and the overlay goes at a later Refresh.
 */
#include "Zelk/Adverts/StandInAdScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "sdk/ads/StandIn.h"

namespace Zelk::Adverts {

void StandInAdScreen::OnClosePressed() { Sdk::Ads::StandIn::UserClose(); }

void StandInAdScreen::OnCreated() { Refresh(); }

void StandInAdScreen::OnEveryFrame() { Refresh(); }

double StandInAdScreen::NextFrameDue() const {
    const Sdk::Ads::DisplayState display = Sdk::Ads::StandIn::CurrentDisplay();
    const bool showing = display.Showing && display.Format != Sdk::Ads::AdFormat::Banner;
    if (const Engine::SceneObject* overlay = screen.Get(); overlay && overlay->IsShownSelf() != showing) {
        // The overlay disagrees with the SDK's state, so a frame is due at once for Refresh to
        // correct it.
        return 0.0;
    }
    if (!showing || display.AwaitingUserClose) {
        return NeverDue;
    }
    // The label shows the seconds left rounded up: it changes as they fall below the next whole one.
    const double left = std::max(display.SecondsToEnd, 0.0);
    const double shown = std::ceil(left - 1e-6);
    // With 4.3 seconds left the label shows 5, and this gives 4.3 - 4 - 0.000001, just under 0.3
    // seconds, when it drops to 4.
    return std::max(left - (shown - 1.0) - 1e-6, 0.0);
}

void StandInAdScreen::Refresh() {
    const Sdk::Ads::DisplayState display = Sdk::Ads::StandIn::CurrentDisplay();
    const bool showing = display.Showing && display.Format != Sdk::Ads::AdFormat::Banner;
    if (screen->IsShownSelf() != showing) {
        screen->SetShown(showing);
    }
    if (!showing) {
        return;
    }
    // Skip is shown exactly while close is hidden, so equality here means the button is in the
    // wrong state.
    if (Engine::SceneObject* skip = skipButton.Get(); skip && skip->IsShownSelf() == display.AwaitingUserClose) {
        skip->SetShown(!display.AwaitingUserClose);
    }
    if (Engine::SceneObject* close = closeButton.Get(); close && close->IsShownSelf() != display.AwaitingUserClose) {
        close->SetShown(display.AwaitingUserClose);
    }
    if (Engine::TextLabel* label = countdownLabel.Get()) {
        label->SetText(display.AwaitingUserClose
                           ? std::string("0")
                           : std::to_string(static_cast<int>(std::ceil(display.SecondsToEnd - 1e-6))));
    }
    if (Engine::TextLabel* title = titleLabel.Get()) {
        title->SetText(display.AwaitingUserClose ? "Thanks for watching" : "Your video is playing");
    }
}

void StandInAdScreen::Describe(Engine::ClassBuilder<StandInAdScreen>& c) {
    // Refresh uses this reference without a null check; the others are tested first and may be
    // absent.
    c.Field("screen", &StandInAdScreen::screen)
        .Required()
        .Field("countdownLabel", &StandInAdScreen::countdownLabel)
        .Field("titleLabel", &StandInAdScreen::titleLabel)
        .Field("skipButton", &StandInAdScreen::skipButton)
        .Field("closeButton", &StandInAdScreen::closeButton)
        .Operation("OnClosePressed", &StandInAdScreen::OnClosePressed);
}

}  // namespace Zelk::Adverts
