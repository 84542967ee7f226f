#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace Engine {

/// A picture held as RGBA bytes, top row first: a screenshot read back, or a PNG from disk.
struct PixelImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    /// The colour at a pixel (x to the right, y down from the top row); channels 0..1.
    Color At(int x, int y) const;

    /// Reads a picture file (PNG or any format SDL2_image reads); the error names the file when
    /// it cannot be read.
    static Result<PixelImage> Load(const std::filesystem::path& file);
};

}  // namespace Engine
