#pragma once

#include <cstdint>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

class EnergyManager;
class ShopManager;
class ShopOfferElement;
class VideoOffer;

/// The panel a tap on a chest opens while the player has no energy ("Out of energy"): the wait
/// for the next unit, the rewarded video while one can be watched, the shop's energy refill with
/// its price, and Close. The chest manager's outOfEnergyEvent is bound in the scene to Open.
///
/// Its three ways out: WatchVideo closes the panel and starts the video offer's video; BuyRefill
/// buys the shop's first offer that fills the energy and closes the panel, or shows why it could
/// not (the shop's own text, "Not enough gems"); Close. A tap on the dim around it closes it too,
/// and so does the back button (after an advert's skip, before the other panels).
/// The video button shows only while the offer can be pressed, the refill button only while the
/// shop has such an offer.
class OutOfEnergyPanel : public Engine::Component {
public:
    static constexpr const char* WaitPrefix = "Next energy in ";
    static constexpr const char* BackText = "Energy is back";

    void Open();
    void Close();
    bool IsShown() const;
    void WatchVideo();
    void BuyRefill();

    Engine::SceneObject* Panel() const { return panelObject.Get(); }
    Engine::Button* VideoButton() const { return videoButton.Get(); }
    Engine::Button* RefillButton() const { return refillButton.Get(); }
    Engine::Button* CloseButton() const { return closeButton.Get(); }
    Engine::TextLabel* WaitLabel() const { return waitLabel.Get(); }
    Engine::TextLabel* MessageLabel() const { return messageLabel.Get(); }
    /// The button's object is shown (the button can be pressed).
    bool IsVideoShown() const;
    bool IsRefillShown() const;
    /// The shop's row of its first energy refill, or none.
    ShopOfferElement* RefillRow() const;

    bool WantsEveryFrame() const override { return true; }
    /// While shown, when the wait's second next changes; never while hidden.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<OutOfEnergyPanel>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    void Refresh(bool force);
    void SetShown(Engine::Button* button, bool shown) const;

    Engine::Ref<Engine::SceneObject> panelObject;
    Engine::Ref<EnergyManager> energyManager;
    Engine::Ref<Engine::TextLabel> waitLabel;
    Engine::Ref<VideoOffer> videoOffer;
    Engine::Ref<Engine::Button> videoButton;
    Engine::Ref<Engine::TextLabel> videoLabel;
    Engine::Ref<ShopManager> shopManager;
    Engine::Ref<Engine::Button> refillButton;
    Engine::Ref<Engine::TextLabel> refillPrice;
    Engine::Ref<Engine::Button> closeButton;
    Engine::Ref<Engine::TextLabel> messageLabel;

    std::int64_t shownWait = -2;

    Engine::Subscription backButton;
};
