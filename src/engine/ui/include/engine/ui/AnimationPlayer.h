#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AnimationClip.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class CanvasGroup;

/// Plays animation clips on its object and the objects beneath it, one clip at a time.
///
/// Play() starts the default clip from its start, or from its end when the speed is negative
/// (speed -1 plays it backwards). Each frame the position advances by the scaled frame time times
/// the speed and the pose of the new position is applied. A looping clip wraps around; any other
/// stops at its end (or at its start when playing backwards) after applying that pose. Stop()
/// stops playback where it is and leaves the objects in their current pose. The position can be
/// read and set while playing or stopped; Sample() applies the pose of the current position now.
///
/// Curve paths are looked up once per clip, the first time the clip is posed; a path that names
/// no object (or an alpha curve on an object without a CanvasGroup) is reported once as a warning
/// and that curve is left out.
class AnimationPlayer : public Component {
public:
    /// The default clip, which Play() plays.
    const std::shared_ptr<AnimationClip>& Clip() const { return clip; }
    void SetClip(std::shared_ptr<AnimationClip> value) { clip = std::move(value); }
    /// Further clips that Play(name) can find.
    const std::vector<std::shared_ptr<AnimationClip>>& Clips() const { return clips; }

    /// Plays the default clip from its start (from its end when the speed is negative).
    void Play();
    /// Plays this clip the same way; the default clip stays as it is.
    void Play(const std::shared_ptr<AnimationClip>& clipToPlay);
    /// Plays the default clip or one of the further clips by its resources path, or by the last
    /// part of that path; returns false (and logs a warning) when there is none of that name.
    bool Play(const std::string& name);
    /// Stops everything this player plays; the objects keep their pose.
    void Stop();
    bool IsPlaying() const { return playing; }

    /// The clip that plays, or played last, or else the default clip.
    const std::shared_ptr<AnimationClip>& CurrentClip() const { return current ? current : clip; }

    /// Play() the default clip each time the object is shown (also when first created shown).
    bool PlayOnShow() const { return playOnShow; }
    void SetPlayOnShow(bool value) { playOnShow = value; }

    /// Playback speed: 1 is normal, negative plays backwards.
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }

    /// The playback position in seconds from the start of the current clip.
    float Time() const { return time; }
    void SetTime(float seconds);
    /// The position as a fraction of the clip's length (0 = start, 1 = end).
    float NormalizedTime() const;
    void SetNormalizedTime(float fraction);

    /// Applies the pose of the current position to the animated objects now.
    void Sample();

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while playing; the poses it applies mark what they change.
    double NextFrameDue() const override { return playing && current ? 0.0 : NeverDue; }

    static void Describe(ClassBuilder<AnimationPlayer>&);

protected:
    void OnShown() override;
    void OnEveryFrame() override;

private:
    struct Target {
        std::size_t Curve;
        Ref<SceneObject> Object;
        Ref<CanvasGroup> Group;
    };
    // The targets of one clip's curves, found once; holds the clip so its address stays its own.
    struct Binding {
        std::shared_ptr<AnimationClip> Clip;
        std::uint64_t Revision;
        std::vector<Target> Targets;
    };
    std::size_t BindingFor(const std::shared_ptr<AnimationClip>& clipToBind);
    void Apply(const std::shared_ptr<AnimationClip>& clipToApply, float at);

    std::shared_ptr<AnimationClip> clip;
    std::vector<std::shared_ptr<AnimationClip>> clips;
    bool playOnShow = false;
    float speed = 1.0f;

    std::shared_ptr<AnimationClip> current;
    float time = 0.0f;
    bool playing = false;
    std::vector<Binding> bindings;
};

}  // namespace Engine
