#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/Asset.h"

namespace Engine {

/// What an animation curve drives on its target object.
enum class AnimatedProperty {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    Rotation,  ///< local rotation about z, degrees
    Alpha,     ///< the alpha of the target's CanvasGroup
    Shown,     ///< the target's own shown flag: shown while the value is above 0.5, stepped
};

struct AnimationKey {
    float Time = 0.0f;  ///< seconds from the clip's start
    float Value = 0.0f;
};

/// One animated value: an object addressed by its path of child names under the animation
/// player's object ("" is the player's own object), a property, and keys in time order.
struct AnimationCurve {
    std::string Path;
    AnimatedProperty Property = AnimatedProperty::LocalPositionX;
    std::vector<AnimationKey> Keys;

    /// Linear between keys (stepped for Shown: the value of the last key at or before t), the
    /// first key's value before it and the last key's value after it.
    float Evaluate(float time) const;
};

/// An animation clip from the resources folder, NAME.clip.json:
///
///     {"length": 0.5, "loop": false,
///      "curves": [{"path": "Lid", "property": "localPosition.y", "keys": [[0, 0], [0.5, 120]]}]}
///
/// Properties: localPosition.x/.y/.z, localScale.x/.y/.z, rotation, alpha, shown. "length" (in
/// seconds, above 0) may be left out: the last key's time is taken. "loop" defaults to false.
class AnimationClip : public Asset {
public:
    float Length() const { return length; }
    bool Loop() const { return loop; }
    const std::vector<AnimationCurve>& Curves() const { return curves; }

    AnimationClip() = default;
    AnimationClip(float length, bool loop, std::vector<AnimationCurve> curves);

    /// Reads a clip file; throws ContentError naming the file, the place and what is wrong.
    static std::shared_ptr<AnimationClip> FromFile(const std::string& file);
    /// The same from parsed JSON; `source` names the file in error messages.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& source);

    /// The text of a property as clip files write it, and back (false for an unknown text).
    static const char* PropertyName(AnimatedProperty property);
    static bool ParseProperty(const std::string& name, AnimatedProperty& out);

private:
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationCurve> curves;
};

}  // namespace Engine
