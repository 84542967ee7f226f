#pragma once

#include <memory>

#include "engine/content/AnimationClip.h"
#include "engine/content/Sprite.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

class ShopOfferDataAsset;

/// One row of the shop: shows an offer (its name, text and icon, and its price as the resource's
/// icon and the amount on the price tag, the tag being the button that buys) and whether it can
/// be bought now (the tag in its own look, or greyed). OnPricePressed is bound in the scene to
/// the tag's button; the shop manager hears it through pricePressedAction.
///
/// A greyed tag still takes the tap, so that the shop can say why the offer cannot be bought.
class ShopOfferElement : public Engine::Component {
public:
    /// Raised with the element when its price tag is pressed.
    Engine::CallbackList<ShopOfferElement*> pricePressedAction;

    /// Bound in the scene to the price tag's button.
    void OnPricePressed();

    /// Shows the offer on the row (and the row itself), in the available look.
    void Display(std::shared_ptr<const ShopOfferDataAsset> offer);
    /// Hides the row: no offer is left for it.
    void Hide();
    /// The price tag's look: its own, or greyed while the offer cannot be bought. Changes the
    /// pictures only when the look changes.
    void SetAvailable(bool available);
    bool ShowsAvailable() const { return showsAvailable; }

    /// The row's short confirmation of a purchase, and the price tag's shake of a refusal.
    void PlayBought();
    void PlayRefused();

    /// The offer shown, or none.
    const std::shared_ptr<const ShopOfferDataAsset>& Offer() const { return offer; }
    Engine::Button* PriceButton() const { return priceButton.Get(); }
    Engine::TextLabel* TextName() const { return textName.Get(); }
    Engine::TextLabel* TextDescription() const { return textDescription.Get(); }
    Engine::Image* ImageIcon() const { return imageIcon.Get(); }
    Engine::Image* ImagePriceIcon() const { return imagePriceIcon.Get(); }
    Engine::TextLabel* TextPriceAmount() const { return textPriceAmount.Get(); }
    Engine::AnimationPlayer* AnimationPlayer() const { return animationPlayer.Get(); }
    const std::shared_ptr<Engine::AnimationClip>& ClipBought() const { return clipBought; }
    const std::shared_ptr<Engine::AnimationClip>& ClipRefused() const { return clipRefused; }

    static void Describe(Engine::ClassBuilder<ShopOfferElement>& c);

private:
    void Play(const std::shared_ptr<Engine::AnimationClip>& clip);

    Engine::Ref<Engine::TextLabel> textName;
    Engine::Ref<Engine::TextLabel> textDescription;
    Engine::Ref<Engine::Image> imageIcon;
    /// The price tag: its button buys, its image is the tag.
    Engine::Ref<Engine::Button> priceButton;
    Engine::Ref<Engine::Image> imagePriceIcon;
    Engine::Ref<Engine::TextLabel> textPriceAmount;
    /// The tag's picture while the offer can be bought, and while it cannot.
    std::shared_ptr<Engine::Sprite> spriteAvailable;
    std::shared_ptr<Engine::Sprite> spriteUnavailable;
    /// The tint of the resource's icon on a greyed tag.
    Engine::Color unavailableTint{0.75f, 0.75f, 0.75f, 1.0f};
    /// Plays the clips on the row (paths under the row's object).
    Engine::Ref<Engine::AnimationPlayer> animationPlayer;
    std::shared_ptr<Engine::AnimationClip> clipBought;
    std::shared_ptr<Engine::AnimationClip> clipRefused;

    std::shared_ptr<const ShopOfferDataAsset> offer;
    bool showsAvailable = true;
};
