#pragma once

#include <string>

/// Names under which the game finds things in the resources folder.
class ResourcesConstants {
public:
    /// The template of one level's visual (a MergeItemVariantLevel on its root).
    static const std::string MergeItemVariantLevelName;
};
