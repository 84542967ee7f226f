#pragma once

#include "engine/core/Object.h"

namespace Zelk::UI {
class LoadingScreen;
}

/// A static shortcut to show or hide the loading screen. The screen it holds is the first
/// LoadingScreen created (normally the one UiController::GetUiCanvas<LoadingScreen>() makes from
/// the template); once that is destroyed the next one created takes its place. Until it holds a
/// live screen, Display does nothing.
class LoadingScreenController {
public:
    LoadingScreenController() = delete;

    static void Display(bool display);

    /// Called by a LoadingScreen when it is created: kept unless a live screen is held already.
    static void OfferLoadingScreen(Zelk::UI::LoadingScreen& screen);
    /// The held screen, or none.
    static Zelk::UI::LoadingScreen* HeldLoadingScreen() { return LoadingScreen.Get(); }
    /// Forgets the held screen (tests).
    static void ResetForTests() { LoadingScreen.Reset(); }

private:
    static Engine::Ref<Zelk::UI::LoadingScreen> LoadingScreen;
};
