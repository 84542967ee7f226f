#pragma once

// Inside the front end only: this header includes SDL.

#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/frontend/PictureCache.h"

namespace Engine {

class Sprite;

/// Makes the pixels of sprites' pictures: an SVG rasterized at the size it is drawn (through the
/// picture cache, so a warm start reads it back instead), a PNG decoded at its own size.
class PictureLoader {
public:
    /// Uses the cache in `folder` (PictureCache::DefaultFolder() when not given); an empty folder
    /// caches nothing.
    PictureLoader();
    explicit PictureLoader(std::filesystem::path folder);

    /// The texture of the sprite's picture drawn at `width` x `height` pixels (its own size when
    /// they are 0, for a PNG, or for an SVG that cannot be stretched to that size exactly); null
    /// with `error` set when it cannot be read or decoded. Cold and warm starts make the same
    /// pixels: both fill the texture from the bytes the cache holds.
    SDL_Texture* Load(SDL_Renderer* renderer, const Sprite& sprite, int width, int height, std::string& error);
    /// Gives back the memory pictures were read through (kept between the loads of one frame).
    void ReleaseScratch();

    /// What makes the pixels: the program's version and the rasterizer's, so a new one of either
    /// does not read pictures the old one made.
    static std::string Version();

    PictureCache& Cache() { return cache; }

private:
    SDL_Texture* Make(SDL_Renderer* renderer, const PictureCache::Key& key, const std::string& svg, std::string& error);

    PictureCache cache;
    std::vector<std::uint8_t> scratch;
};

}  // namespace Engine
