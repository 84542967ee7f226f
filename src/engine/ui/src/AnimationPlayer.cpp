/*
 * Poses the owner and objects found under it from an animation clip's curves, frame by frame. The
 * Play overloads only set the current clip, start time and playing flag; OnEveryFrame advances the
 * time and hands both to Apply, which writes the curve values. SetTime moves the time without
 * posing, so Sample must follow for the change to show while nothing plays. Apply gets its targets
 * from BindingFor, which looks up objects by path once per clip revision and keeps the result for
 * later frames.
 */
#include "engine/ui/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine {

void AnimationPlayer::Play() { Play(clip); }

// Always starts over, even when the clip is already playing. Nothing is posed here: the first pose
// comes with the next frame's step or a Sample call. A null clip stops playback but leaves the
// current clip and time as they were.
void AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& clipToPlay) {
    if (!clipToPlay) {
        Log::Warning("AnimationPlayer on '" + Owner().Path() + "': no clip to play");
        playing = false;
        return;
    }
    current = clipToPlay;
    // Backward playback starts at the end: with speed -1 and a 2 s clip, time starts at 2 and runs
    // down to 0.
    time = speed < 0.0f ? current->Length() : 0.0f;
    playing = true;
}

// Tries the default clip first, then the list in order, and the first match wins. An unknown name
// returns false and leaves a running clip playing.
bool AnimationPlayer::Play(const std::string& name) {
    auto matches = [&](const std::shared_ptr<AnimationClip>& candidate) {
        if (!candidate) {
            return false;
        }
        const std::string& path = candidate->Path();
        if (path == name) {
            return true;
        }
        // The part after the last slash also counts as the name: "ui/panel/open" answers to "open"
        // or to the full path, but not to "panel/open".
        const auto slash = path.rfind('/');
        return slash != std::string::npos && path.compare(slash + 1, std::string::npos, name) == 0;
    };
    if (matches(clip)) {
        Play(clip);
        return true;
    }
    for (const auto& candidate : clips) {
        if (matches(candidate)) {
            Play(candidate);
            return true;
        }
    }
    Log::Warning("AnimationPlayer on '" + Owner().Path() + "': no clip named \"" + name + "\"");
    return false;
}

void AnimationPlayer::Stop() { playing = false; }

void AnimationPlayer::SetTime(float seconds) {
    const auto& playing = CurrentClip();
    const float length = playing ? std::max(playing->Length(), 0.0f) : 0.0f;
    // Infinities and NaN become 0, since clamp cannot sort out a NaN; other values are held within
    // the clip, so 5 on a 2 s clip gives 2.
    time = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, length);
}

float AnimationPlayer::NormalizedTime() const {
    const auto& playing = CurrentClip();
    return playing && playing->Length() > 0.0f ? time / playing->Length() : 0.0f;
}

void AnimationPlayer::SetNormalizedTime(float fraction) {
    const auto& playing = CurrentClip();
    SetTime(playing ? fraction * playing->Length() : 0.0f);
}

void AnimationPlayer::Sample() {
    if (const std::shared_ptr<AnimationClip> playing = CurrentClip()) {
        Apply(playing, time);
    }
}

void AnimationPlayer::OnShown() {
    // The clip test keeps a player without a default clip from logging a warning on being shown.
    if (playOnShow && clip) {
        Play();
    }
}

void AnimationPlayer::OnEveryFrame() {
    if (!playing || !current) {
        return;
    }
    // Keep a reference: something that reacts to the pose (a shown flag) may play another clip.
    const std::shared_ptr<AnimationClip> posed = current;
    const float length = posed->Length();
    // A clip without length is posed once at time 0 and then ends. The negated test catches a NaN
    // length too.
    if (!(length > 0.0f)) {
        time = 0.0f;
        playing = false;
    } else {
        time += WorldTime().DeltaTime * speed;
        if (posed->Loop()) {
            // fmod keeps the sign of the time, so backward loops need the correction below: with
            // length 2, 2.3 wraps to 0.3, and -0.3 stays -0.3 until adding 2 gives 1.7.
            time = std::fmod(time, length);
            if (time < 0.0f) {
                time += length;
            }
        } else if (time >= length) {
            time = length;
            // Reaching an end stops playback only when moving towards it. A backward run still at
            // its start, after a frame with zero delta time, thus keeps playing.
            playing = speed <= 0.0f;
        } else if (time <= 0.0f) {
            time = 0.0f;
            playing = speed >= 0.0f;
        }
    }
    // Comes after time and playing are settled, so a Play call made in reaction to the pose is not
    // overwritten.
    Apply(posed, time);
}

// Returns an index rather than a reference because the list may grow while the binding is in use.
// An outdated binding is replaced in its slot, so rereading a clip does not lengthen the list.
std::size_t AnimationPlayer::BindingFor(const std::shared_ptr<AnimationClip>& clipToBind) {
    std::size_t stale = bindings.size();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        if (bindings[i].Clip == clipToBind) {
            if (bindings[i].Revision == clipToBind->Revision()) {
                return i;
            }
            stale = i;  // the clip was read again while the game runs: its curves are bound anew
        }
    }
    Binding binding{clipToBind, clipToBind->Revision(), {}};
    const auto& curves = clipToBind->Curves();
    const std::string clipName = clipToBind->Path().empty() ? std::string("a clip") : "clip '" + clipToBind->Path() + "'";
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const AnimationCurve& curve = curves[i];
        SceneObject* object = curve.Path.empty() ? &Owner() : Owner().Find(curve.Path);
        if (!object) {
            Log::Warning("AnimationPlayer on '" + Owner().Path() + "': " + clipName + " animates \"" + curve.Path +
                         "\", which is not an object under it; that curve is ignored");
            continue;
        }
        // Keeps the curve's own index, as skipped curves shift the targets: if curve 1 of 3 has no
        // object, the two targets hold 0 and 2.
        Target target{i, Ref<SceneObject>(object), {}};
        if (curve.Property == AnimatedProperty::Alpha) {
            auto* group = object->GetComponent<CanvasGroup>();
            if (!group) {
                Log::Warning("AnimationPlayer on '" + Owner().Path() + "': " + clipName + " animates the alpha of '" +
                             object->Path() + "', which has no CanvasGroup; that curve is ignored");
                continue;
            }
            target.Group.Reset(group);
        }
        binding.Targets.push_back(std::move(target));
    }
    if (stale < bindings.size()) {
        bindings[stale] = std::move(binding);
        return stale;
    }
    bindings.push_back(std::move(binding));
    return bindings.size() - 1;
}

void AnimationPlayer::Apply(const std::shared_ptr<AnimationClip>& clipToApply, float at) {
    const std::size_t index = BindingFor(clipToApply);
    const auto& curves = clipToApply->Curves();
    // By index: showing an object runs its components, which may pose this player with another
    // clip and so grow the list of bindings.
    for (std::size_t t = 0; t < bindings[index].Targets.size(); ++t) {
        // Valid only until SetShown below, which may cause the bindings to be reallocated; nothing
        // may read it after that call.
        const Target& target = bindings[index].Targets[t];
        SceneObject* object = target.Object.Get();
        if (!object) {
            continue;  // destroyed since the clip was bound
        }
        const AnimationCurve& curve = curves[target.Curve];
        const float value = curve.Evaluate(at);
        switch (curve.Property) {
            case AnimatedProperty::LocalPositionX:
            case AnimatedProperty::LocalPositionY:
            case AnimatedProperty::LocalPositionZ: {
                // Each curve drives one axis, so the vector is read back first to keep the other
                // two.
                Vector3 position = object->LocalPosition();
                (curve.Property == AnimatedProperty::LocalPositionX   ? position.X
                 : curve.Property == AnimatedProperty::LocalPositionY ? position.Y
                                                                      : position.Z) = value;
                object->SetLocalPosition(position);
                break;
            }
            case AnimatedProperty::LocalScaleX:
            case AnimatedProperty::LocalScaleY:
            case AnimatedProperty::LocalScaleZ: {
                Vector3 scale = object->LocalScale();
                (curve.Property == AnimatedProperty::LocalScaleX   ? scale.X
                 : curve.Property == AnimatedProperty::LocalScaleY ? scale.Y
                                                                   : scale.Z) = value;
                object->SetLocalScale(scale);
                break;
            }
            case AnimatedProperty::Rotation:
                object->SetLocalRotation(value);
                break;
            case AnimatedProperty::Alpha:
                if (CanvasGroup* group = target.Group.Get()) {
                    group->SetAlpha(value);
                }
                break;
            case AnimatedProperty::Shown: {
                // On/off is read from a number: above 0.5 is shown, exactly 0.5 is hidden.
                // SetShown is called only on a change, not on every posed frame.
                const bool shown = value > 0.5f;
                if (object->IsShownSelf() != shown) {
                    object->SetShown(shown);
                }
                break;
            }
        }
    }
}

void AnimationPlayer::Describe(ClassBuilder<AnimationPlayer>& c) {
    c.Field("clip", &AnimationPlayer::clip)
            .Field("clips", &AnimationPlayer::clips)
            .Field("playOnShow", &AnimationPlayer::playOnShow)
            .Field("speed", &AnimationPlayer::speed);
}

}  // namespace Engine
