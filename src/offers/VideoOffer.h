#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class Button;
class Image;
class TextLabel;
}  // namespace Engine

class IEnergyTarget;

/// A button the player may press for a rewarded video: "Watch a video: +N energy", N being the
/// scene-set `rewardAmount`. It is enabled while the energy named by `energyTarget` (a component
/// that implements IEnergyTarget) is below its maximum and a rewarded video is loaded, and no
/// video of its own is showing. A video watched to the end pays the amount once into the target;
/// one closed early pays nothing; one that cannot show tells the player "No video available right
/// now" on `messageLabel` for `messageSeconds`.
///
/// `energyTarget` and `button` must be set (the scene is refused otherwise). Calls: when created it
/// writes the button's text; every frame it updates the button and the message. Main thread.
class VideoOffer : public Engine::Component {
public:
    static constexpr const char* NoVideoText = "No video available right now";

    /// Bound in the template to the button.
    void OnOfferPressed();

    /// Binds the energy from code (the same as the scene-set field).
    void SetEnergyTarget(Engine::Component* target) { energyTarget = target; }

    bool IsOfferEnabled() const;
    /// Rewards paid into the energy since the component was created.
    std::int32_t RewardsPaid() const { return rewardsPaid_; }
    bool IsShowingVideo() const { return showing_ != nullptr; }
    /// The button's object, or none.
    Engine::Button* OfferButton() const;
    /// "Watch a video: +10 energy" for an amount of 10.
    static std::string OfferText(std::int32_t amount);

    bool WantsEveryFrame() const override { return true; }
    /// The button follows the energy and the adverts, which change only in frames or with a
    /// hand-over from the ads SDK (which wakes the loop); by itself only the message times out.
    double NextFrameDue() const override { return messageLeft_ > 0.0f ? messageLeft_ : NeverDue; }

    static void Describe(Engine::ClassBuilder<VideoOffer>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;
    void OnDestroyed() override;

private:
    IEnergyTarget* Target() const;
    void ShowMessage(const std::string& text);
    void Refresh();

    Engine::Ref<Engine::Component> energyTarget;
    std::int32_t rewardAmount = 10;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::TextLabel> label;
    Engine::Ref<Engine::TextLabel> messageLabel;
    float messageSeconds = 3.0f;
    /// The button's image while it can and cannot be pressed.
    Engine::Color enabledTint{0.2f, 0.65f, 0.3f, 1.0f};
    Engine::Color disabledTint{0.45f, 0.45f, 0.5f, 1.0f};

    /// The display under way: shared with its callbacks, which pay only while it is current.
    struct Display {
        bool ended = false;
    };
    std::shared_ptr<Display> showing_;
    std::int32_t rewardsPaid_ = 0;
    float messageLeft_ = 0.0f;
    /// The button's image, found once rather than every frame.
    Engine::Ref<Engine::Image> buttonImage_;
};
