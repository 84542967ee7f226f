#pragma once

namespace Engine {
class AnimationPlayer;
}

namespace Zelk::Helper {

/// Poses an animation player's objects at a point of its default clip at once, without waiting
/// for frames, and optionally stops the player so the pose stays.
class AnimationHelper {
public:
    /// Plays the default clip, moves to `normalizedSampleTime` (0 = start, 1 = end), applies that
    /// pose now, and stops the player when `stopAnimationAfterSample` (else it plays on from there).
    static void SampleAnimationNormalized(Engine::AnimationPlayer& animation, float normalizedSampleTime,
                                          bool stopAnimationAfterSample);
    /// The same with the time in seconds from the clip's start.
    static void SampleAnimation(Engine::AnimationPlayer& animation, float sampleTime, bool stopAnimationAfterSample);
};

}  // namespace Zelk::Helper
