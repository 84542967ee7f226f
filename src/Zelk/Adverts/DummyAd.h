#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"

namespace Zelk::Adverts {

/// The dummy advert on the "Canvas(DummyAd)" template: three buttons stand for the three ends of
/// a display. The advert controller listens to the lists and closes the dummy after each.
/// When created it moves its object to the last place among its siblings, so it is drawn above
/// them.
class DummyAd : public Engine::Component {
public:
    Engine::CallbackList<> closeEarlyAction;
    Engine::CallbackList<> completeAction;
    Engine::CallbackList<> failedAction;

    /// Bound in the template to the buttons.
    void OnCompletePressed();
    void OnCloseEarlyPressed();
    void OnFailedPressed();
    /// Destroys the dummy's object (at the end of the frame).
    void Close();

    static void Describe(Engine::ClassBuilder<DummyAd>& c);

protected:
    void OnCreated() override;
};

}  // namespace Zelk::Adverts
