/*
 * Drives an animation player through play, seek, sample and an optional stop within one call. The
 * two functions differ only in whether the seek takes a normalized position or a time. The seek
 * has to come before the sample.
 */
#include "Zelk/Helper/AnimationHelper.h"

#include "engine/ui/AnimationPlayer.h"

namespace Zelk::Helper {

void AnimationHelper::SampleAnimationNormalized(Engine::AnimationPlayer& animation, float normalizedSampleTime,
                                                bool stopAnimationAfterSample) {
    animation.Play();
    animation.SetNormalizedTime(normalizedSampleTime);
    animation.Sample();
    if (stopAnimationAfterSample) {
        animation.Stop();
    }
}

void AnimationHelper::SampleAnimation(Engine::AnimationPlayer& animation, float sampleTime,
                                      bool stopAnimationAfterSample) {
    animation.Play();
    animation.SetTime(sampleTime);
    animation.Sample();
    if (stopAnimationAfterSample) {
        animation.Stop();
    }
}

}  // namespace Zelk::Helper
