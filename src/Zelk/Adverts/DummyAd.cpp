/*
 * Turns the dummy advert's button presses into callback lists; a press leaves the object alive
 * until Close is called.
 */
#include "Zelk/Adverts/DummyAd.h"

#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"

namespace Zelk::Adverts {

void DummyAd::OnCompletePressed() { completeAction.Raise(); }

void DummyAd::OnCloseEarlyPressed() { closeEarlyAction.Raise(); }

void DummyAd::OnFailedPressed() { failedAction.Raise(); }

void DummyAd::Close() { Owner().Destroy(); }

void DummyAd::OnCreated() { Owner().SetAsLastSibling(); }

void DummyAd::Describe(Engine::ClassBuilder<DummyAd>& c) {
    // The template's buttons are bound to these operations, so a renamed one needs its binding
    // changed too.
    c.Operation("OnCompletePressed", &DummyAd::OnCompletePressed)
        .Operation("OnCloseEarlyPressed", &DummyAd::OnCloseEarlyPressed)
        .Operation("OnFailedPressed", &DummyAd::OnFailedPressed);
}

}  // namespace Zelk::Adverts
