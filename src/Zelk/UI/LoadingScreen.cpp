/*
 * Shows or hides the object that makes up the loading screen. Display only forwards to the virtual
 * OnDisplay, so a subclass can change how that happens without touching callers.
 */
#include "Zelk/UI/LoadingScreen.h"

#include "Zelk/LoadingScreenController.h"
#include "engine/content/Registry.h"

namespace Zelk::UI {

void LoadingScreen::Display(bool display) { OnDisplay(display); }

void LoadingScreen::OnDisplay(bool display) { screenObject->SetShown(display); }

void LoadingScreen::OnCreated() { LoadingScreenController::OfferLoadingScreen(*this); }

void LoadingScreen::Describe(Engine::ClassBuilder<LoadingScreen>& c) {
    c.Field("screenObject", &LoadingScreen::screenObject).Required();
}

}  // namespace Zelk::UI
