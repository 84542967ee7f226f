/*
 * Turns the JSON of an animation clip into checked curves, and works out the value of a curve at a
 * given time. FromFile reads the text and hands the parsed JSON to FromJson, which builds the clip
 * step by step and returns it only once everything has passed. Faults found there go through Fail,
 * so the error names the source and the place inside it. Evaluate searches by halving and so
 * depends on the key order that FromJson enforces. One table of names serves the lookups in both
 * directions and the list of known names in an error.
 */
#include "engine/content/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Limits.h"
#include "engine/core/JsonReader.h"
#include "engine/core/ContentError.h"

namespace Engine {

namespace {

// Pairs a property with the spelling that clip files use for it, so changing a Name here makes
// files with the old spelling fail to load.
struct PropertyEntry {
    AnimatedProperty Property;
    const char* Name;
};

// A property missing from this table cannot be loaded from a file, and PropertyName answers "?"
// for it.
constexpr PropertyEntry PropertyNames[] = {
    {AnimatedProperty::LocalPositionX, "localPosition.x"},
    {AnimatedProperty::LocalPositionY, "localPosition.y"},
    {AnimatedProperty::LocalPositionZ, "localPosition.z"},
    {AnimatedProperty::LocalScaleX, "localScale.x"},
    {AnimatedProperty::LocalScaleY, "localScale.y"},
    {AnimatedProperty::LocalScaleZ, "localScale.z"},
    {AnimatedProperty::Rotation, "rotation"},
    {AnimatedProperty::Alpha, "alpha"},
    {AnimatedProperty::Shown, "shown"},
};

// Builds messages such as "a.clip.json: curves[0].keys[2]: keys must be in time order"; an empty
// place drops the middle part. Callers go on to use the value they have just checked, so this must
// never return.
[[noreturn]] void Fail(const std::string& source, const std::string& place, const std::string& what) {
    throw ContentError(source + ": " + (place.empty() ? "" : place + ": ") + what);
}

float ReadNumber(const nlohmann::json& value, const std::string& source, const std::string& place) {
    if (!value.is_number()) {
        Fail(source, place, "expected a number, found " + JsonReader::Brief(value));
    }
    // Read as a double first, because 1e39 is still finite here but would become infinity as a
    // float. Negative numbers pass; callers that need a sign or a minimum test for it themselves.
    const double number = value.get<double>();
    // Checked as a double: beyond the float range the narrowing would make an infinite key.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        Fail(source, place, "expected a finite number within the range of a float");
    }
    return static_cast<float>(number);
}

}  // namespace

// Holds the first value before the first key and the last value after the last one, and blends
// linearly between neighbours. With keys (1, 10) and (3, 20), time 1.5 gives f = 0.25 and the
// value 12.5. Keys sharing a time make a jump: with (0, 0), (1, 5), (1, 9), (2, 9) the value
// climbs towards 5 and is 9 at time 1 exactly, as the search passes both keys at 1.
float AnimationCurve::Evaluate(float time) const {
    if (Keys.empty()) {
        return 0.0f;
    }
    if (time <= Keys.front().Time) {
        return Keys.front().Value;
    }
    if (time >= Keys.back().Time) {
        return Keys.back().Value;
    }
    // The first key after `time`; the one before it starts the segment.
    auto after = std::upper_bound(Keys.begin(), Keys.end(), time,
                                  [](float t, const AnimationKey& key) { return t < key.Time; });
    // Neither end of the list can be hit here: the two returns above leave only times strictly
    // between the first and the last key, so a key exists on both sides.
    const AnimationKey& b = *after;
    const AnimationKey& a = *(after - 1);
    // Shown is a switch, so it keeps the earlier key's value until the next key instead of passing
    // through fractions. The time test keeps the division below from a zero or negative span if a
    // curve was filled with keys out of order.
    if (Property == AnimatedProperty::Shown || b.Time <= a.Time) {
        return a.Value;
    }
    // In double: the difference of two large floats of opposite sign overflows a float, while
    // the value between them always fits.
    const double f = (static_cast<double>(time) - a.Time) / (static_cast<double>(b.Time) - a.Time);
    return static_cast<float>(a.Value + (static_cast<double>(b.Value) - a.Value) * f);
}

AnimationClip::AnimationClip(float length, bool loop, std::vector<AnimationCurve> curves)
    : length(length), loop(loop), curves(std::move(curves)) {}

const char* AnimationClip::PropertyName(AnimatedProperty property) {
    for (const auto& entry : PropertyNames) {
        if (entry.Property == property) {
            return entry.Name;
        }
    }
    return "?";
}

// Matches the exact spelling, case included. On failure `out` is left as it was, so the result
// must be tested before `out` is used.
bool AnimationClip::ParseProperty(const std::string& name, AnimatedProperty& out) {
    for (const auto& entry : PropertyNames) {
        if (name == entry.Name) {
            out = entry.Property;
            return true;
        }
    }
    return false;
}

std::shared_ptr<AnimationClip> AnimationClip::FromFile(const std::string& file) {
    // The content reader: bounded size and nesting, and every failure of the parse a ContentError.
    return FromJson(JsonReader::ReadFile(file, Limits::MaxJsonFileBytes), file);
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, const std::string& source) {
    if (!json.is_object()) {
        Fail(source, "", "a clip must be a JSON object");
    }
    // Unknown keys are refused rather than skipped, so a misspelt "lenght" is reported instead of
    // quietly giving the clip a derived length.
    for (const auto& [key, value] : json.items()) {
        if (key != "length" && key != "loop" && key != "curves") {
            Fail(source, "", "unknown key \"" + key + "\" (expected length, loop, curves)");
        }
    }
    auto clip = std::make_shared<AnimationClip>();
    if (json.contains("loop")) {
        if (!json["loop"].is_boolean()) {
            Fail(source, "loop", "expected true or false, found " + JsonReader::Brief(json["loop"]));
        }
        clip->loop = json["loop"].get<bool>();
    }
    if (!json.contains("curves") || !json["curves"].is_array()) {
        Fail(source, "curves", "expected an array of curves");
    }
    // Latest key time over all the curves, which becomes the clip's length when the file gives
    // none.
    float lastKey = 0.0f;
    const nlohmann::json& curves = json["curves"];
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const std::string place = "curves[" + std::to_string(c) + "]";
        const nlohmann::json& entry = curves[c];
        if (!entry.is_object()) {
            Fail(source, place, "expected an object with path, property and keys");
        }
        AnimationCurve curve;
        if (entry.contains("path")) {
            if (!entry["path"].is_string()) {
                Fail(source, place + ".path", "expected a text, found " + JsonReader::Brief(entry["path"]));
            }
            curve.Path = entry["path"].get<std::string>();
        }
        if (!entry.contains("property") || !entry["property"].is_string()) {
            Fail(source, place + ".property", "expected a property name");
        }
        const std::string property = entry["property"].get<std::string>();
        if (!ParseProperty(property, curve.Property)) {
            std::string known;
            for (const auto& name : PropertyNames) {
                known += (known.empty() ? "" : ", ") + std::string(name.Name);
            }
            Fail(source, place + ".property", "unknown property \"" + property + "\" (expected one of " + known + ")");
        }
        if (!entry.contains("keys") || !entry["keys"].is_array() || entry["keys"].empty()) {
            Fail(source, place + ".keys", "expected a non-empty array of [time, value] pairs");
        }
        const nlohmann::json& keys = entry["keys"];
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string keyPlace = place + ".keys[" + std::to_string(k) + "]";
            if (!keys[k].is_array() || keys[k].size() != 2) {
                Fail(source, keyPlace, "expected [time, value], found " + JsonReader::Brief(keys[k]));
            }
            AnimationKey key{ReadNumber(keys[k][0], source, keyPlace + "[0]"), ReadNumber(keys[k][1], source, keyPlace + "[1]")};
            if (key.Time < 0.0f) {
                Fail(source, keyPlace, "a key's time cannot be negative");
            }
            // Equal times are allowed, since two keys at one time make a jump; only a step back in
            // time is refused. Evaluate's search relies on this order.
            if (!curve.Keys.empty() && key.Time < curve.Keys.back().Time) {
                Fail(source, keyPlace, "keys must be in time order");
            }
            curve.Keys.push_back(key);
        }
        for (const auto& other : entry.items()) {
            if (other.key() != "path" && other.key() != "property" && other.key() != "keys") {
                Fail(source, place, "unknown key \"" + other.key() + "\" (expected path, property, keys)");
            }
        }
        // The key list was checked to be non-empty above, so back() is valid here.
        lastKey = std::max(lastKey, curve.Keys.back().Time);
        clip->curves.push_back(std::move(curve));
    }
    // A given length wins even when keys lie beyond it. Without one, curves ending at 1.5 and 2
    // seconds give a length of 2.
    clip->length = json.contains("length") ? ReadNumber(json["length"], source, "length") : lastKey;
    // Also catches a derived length of 0: a clip with no curves, or with keys only at time 0, must
    // state its length.
    if (!(clip->length > 0.0f)) {
        Fail(source, "length", "the clip's length must be greater than 0 seconds");
    }
    return clip;
}

}  // namespace Engine
