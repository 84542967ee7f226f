#pragma once

#include <cstdint>

/// The two views of the game scene.
enum class SceneType : std::int32_t {
    MergeBoard = 0,
    Shop = 1,
};
