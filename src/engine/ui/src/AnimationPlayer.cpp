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

void AnimationPlayer::Play(const std::shared_ptr<AnimationClip>& clipToPlay) {
    if (!clipToPlay) {
        Log::Warning("AnimationPlayer on '" + Owner().Path() + "': no clip to play");
        playing_ = false;
        return;
    }
    current_ = clipToPlay;
    time_ = speed < 0.0f ? current_->Length() : 0.0f;
    playing_ = true;
}

bool AnimationPlayer::Play(const std::string& name) {
    auto matches = [&](const std::shared_ptr<AnimationClip>& candidate) {
        if (!candidate) {
            return false;
        }
        const std::string& path = candidate->Path();
        if (path == name) {
            return true;
        }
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

void AnimationPlayer::Stop() { playing_ = false; }

void AnimationPlayer::SetTime(float seconds) {
    const auto& playing = CurrentClip();
    const float length = playing ? std::max(playing->Length(), 0.0f) : 0.0f;
    time_ = std::clamp(std::isfinite(seconds) ? seconds : 0.0f, 0.0f, length);
}

float AnimationPlayer::NormalizedTime() const {
    const auto& playing = CurrentClip();
    return playing && playing->Length() > 0.0f ? time_ / playing->Length() : 0.0f;
}

void AnimationPlayer::SetNormalizedTime(float fraction) {
    const auto& playing = CurrentClip();
    SetTime(playing ? fraction * playing->Length() : 0.0f);
}

void AnimationPlayer::Sample() {
    if (const std::shared_ptr<AnimationClip> playing = CurrentClip()) {
        Apply(playing, time_);
    }
}

void AnimationPlayer::OnShown() {
    if (playOnShow && clip) {
        Play();
    }
}

void AnimationPlayer::OnEveryFrame() {
    if (!playing_ || !current_) {
        return;
    }
    // Keep a reference: something that reacts to the pose (a shown flag) may play another clip.
    const std::shared_ptr<AnimationClip> posed = current_;
    const float length = posed->Length();
    if (!(length > 0.0f)) {
        time_ = 0.0f;
        playing_ = false;
    } else {
        time_ += WorldTime().deltaTime * speed;
        if (posed->Loop()) {
            time_ = std::fmod(time_, length);
            if (time_ < 0.0f) {
                time_ += length;
            }
        } else if (time_ >= length) {
            time_ = length;
            playing_ = speed <= 0.0f;
        } else if (time_ <= 0.0f) {
            time_ = 0.0f;
            playing_ = speed >= 0.0f;
        }
    }
    Apply(posed, time_);
}

std::size_t AnimationPlayer::BindingFor(const std::shared_ptr<AnimationClip>& clipToBind) {
    std::size_t stale = bindings_.size();
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].clip == clipToBind) {
            if (bindings_[i].revision == clipToBind->Revision()) {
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
        SceneObject* object = curve.path.empty() ? &Owner() : Owner().Find(curve.path);
        if (!object) {
            Log::Warning("AnimationPlayer on '" + Owner().Path() + "': " + clipName + " animates \"" + curve.path +
                         "\", which is not an object under it; that curve is ignored");
            continue;
        }
        Target target{i, Ref<SceneObject>(object), {}};
        if (curve.property == AnimatedProperty::Alpha) {
            auto* group = object->GetComponent<CanvasGroup>();
            if (!group) {
                Log::Warning("AnimationPlayer on '" + Owner().Path() + "': " + clipName + " animates the alpha of '" +
                             object->Path() + "', which has no CanvasGroup; that curve is ignored");
                continue;
            }
            target.group.Reset(group);
        }
        binding.targets.push_back(std::move(target));
    }
    if (stale < bindings_.size()) {
        bindings_[stale] = std::move(binding);
        return stale;
    }
    bindings_.push_back(std::move(binding));
    return bindings_.size() - 1;
}

void AnimationPlayer::Apply(const std::shared_ptr<AnimationClip>& clipToApply, float at) {
    const std::size_t index = BindingFor(clipToApply);
    const auto& curves = clipToApply->Curves();
    // By index: showing an object runs its components, which may pose this player with another
    // clip and so grow the list of bindings.
    for (std::size_t t = 0; t < bindings_[index].targets.size(); ++t) {
        const Target& target = bindings_[index].targets[t];
        SceneObject* object = target.object.Get();
        if (!object) {
            continue;  // destroyed since the clip was bound
        }
        const AnimationCurve& curve = curves[target.curve];
        const float value = curve.Evaluate(at);
        switch (curve.property) {
            case AnimatedProperty::LocalPositionX:
            case AnimatedProperty::LocalPositionY:
            case AnimatedProperty::LocalPositionZ: {
                Vector3 position = object->LocalPosition();
                (curve.property == AnimatedProperty::LocalPositionX   ? position.x
                 : curve.property == AnimatedProperty::LocalPositionY ? position.y
                                                                      : position.z) = value;
                object->SetLocalPosition(position);
                break;
            }
            case AnimatedProperty::LocalScaleX:
            case AnimatedProperty::LocalScaleY:
            case AnimatedProperty::LocalScaleZ: {
                Vector3 scale = object->LocalScale();
                (curve.property == AnimatedProperty::LocalScaleX   ? scale.x
                 : curve.property == AnimatedProperty::LocalScaleY ? scale.y
                                                                   : scale.z) = value;
                object->SetLocalScale(scale);
                break;
            }
            case AnimatedProperty::Rotation:
                object->SetLocalRotation(value);
                break;
            case AnimatedProperty::Alpha:
                if (CanvasGroup* group = target.group.Get()) {
                    group->SetAlpha(value);
                }
                break;
            case AnimatedProperty::Shown: {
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
