/*
 * Keeps one shared reference to a loading screen; Display reaches the screen through it, and
 * OfferLoadingScreen fills it.
 */
#include "Zelk/LoadingScreenController.h"

#include "Zelk/UI/LoadingScreen.h"

Engine::Ref<Zelk::UI::LoadingScreen> LoadingScreenController::LoadingScreen;

void LoadingScreenController::Display(bool display) {
    if (Zelk::UI::LoadingScreen* screen = LoadingScreen.Get()) {
        screen->Display(display);
    }
}

void LoadingScreenController::OfferLoadingScreen(Zelk::UI::LoadingScreen& screen) {
    // A second screen offered while the first lives is ignored.
    if (LoadingScreen.Get() == nullptr) {
        LoadingScreen.Reset(&screen);
    }
}
