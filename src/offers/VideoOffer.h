#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
/// scene-set `rewardAmount`. It is enabled while the whole reward fits under the maximum of the
/// energy named by `energyTarget` (a component that implements IEnergyTarget), a rewarded video is
/// loaded, no video of its own is showing and fewer than `videosPerHour` videos were watched in the
/// last hour of play. Otherwise the button says why: "Energy almost full" while the reward would not
/// fit, "Next video in M:SS" once the hour's videos are used. A video watched to the end pays the
/// amount its button said at the press, once, into the target; one closed early pays nothing and
/// says "Watch to the end for +N energy"; one that cannot show tells the player "No video available
/// right now". Messages show on `messageLabel` for `messageSeconds`. A `videosPerHour` below 0 is
/// an error at load naming the field, and the usual limit stands; 0 turns the offer off.
///
/// `energyTarget` and `button` must be set (the scene is refused otherwise). Calls: when created it
/// writes the button's text; every frame it updates the button and the message. Main thread.
class VideoOffer : public Engine::Component {
public:
    static constexpr const char* NoVideoText = "No video available right now";
    static constexpr const char* AlmostFullText = "Energy almost full";
    static constexpr std::int32_t DefaultVideosPerHour = 6;

    /// Bound in the template to the button.
    void OnOfferPressed();

    /// Binds the energy from code (the same as the scene-set field).
    void SetEnergyTarget(Engine::Component* target) { energyTarget = target; }

    bool IsOfferEnabled() const;
    /// Rewards paid into the energy since the component was created.
    std::int32_t RewardsPaid() const { return rewardsPaid; }
    bool IsShowingVideo() const { return showing != nullptr; }
    /// The button's object, or none.
    Engine::Button* OfferButton() const;
    /// "Watch a video: +10 energy" for an amount of 10.
    static std::string OfferText(std::int32_t amount);
    /// "Watch to the end for +10 energy": what a video closed early says.
    static std::string WatchToTheEndText(std::int32_t amount);
    /// "Next video in 12:34" for the wait until the hour's limit lets another video show.
    static std::string NextVideoText(double seconds);
    /// Writes NextVideoText into `out` (room for 48 bytes) and returns its length.
    static std::size_t FormatNextVideo(double seconds, char* out);

    std::int32_t RewardAmount() const { return rewardAmount; }
    std::int32_t VideosPerHour() const { return videosPerHour; }
    void SetVideosPerHour(std::int32_t count) { videosPerHour = count; }
    /// Videos watched to the end within the last hour of play.
    std::int32_t VideosThisHour() const;
    /// Seconds until the hour's limit lets another video show (0 while it does).
    double SecondsToNextVideo() const;
    /// The text the button shows now.
    std::string ButtonText() const;

    bool WantsEveryFrame() const override { return true; }
    /// The button follows the energy and the adverts, which change only in frames or with a
    /// hand-over from the ads SDK (which wakes the loop); by itself only the message times out.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<VideoOffer>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;
    void OnDestroyed() override;

private:
    IEnergyTarget* Target() const;
    void ShowMessage(const std::string& text);
    void Refresh();
    /// Forgets the watches older than an hour.
    void DropOldWatches();
    double Now() const;

    Engine::Ref<Engine::Component> energyTarget;
    std::int32_t rewardAmount = 10;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::TextLabel> label;
    Engine::Ref<Engine::TextLabel> messageLabel;
    float messageSeconds = 3.0f;
    std::int32_t videosPerHour = DefaultVideosPerHour;
    /// The button's image while it can and cannot be pressed.
    Engine::Color enabledTint{0.2f, 0.65f, 0.3f, 1.0f};
    Engine::Color disabledTint{0.45f, 0.45f, 0.5f, 1.0f};

    /// The display under way: shared with its callbacks, which pay only while it is current.
    struct Display {
        bool Ended = false;
        /// What the button said when it was pressed: what the video pays.
        std::int32_t Amount = 0;
    };
    std::shared_ptr<Display> showing;
    std::int32_t rewardsPaid = 0;
    float messageLeft = 0.0f;
    /// When (unscaled play time) each video of the last hour was watched to the end, oldest first.
    std::vector<double> watchedAt;
    /// What the button shows: the offer, or why it is off (set only on a change: no text is built
    /// in an idle frame).
    enum class Shown : std::uint8_t { None, Offer, AlmostFull, Limit };
    Shown shown = Shown::None;
    std::int64_t shownWait = -1;
    /// The button's image, found once rather than every frame.
    Engine::Ref<Engine::Image> buttonImage;
    /// energyTarget as the interface, cast again only when the field names another component
    /// (told apart by its instance id, which no other object shares).
    mutable std::int64_t targetCastFrom = 0;
    mutable IEnergyTarget* targetCast = nullptr;
};
