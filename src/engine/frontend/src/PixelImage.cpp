/*
 * Decodes a picture file into plain bytes in main memory, with no renderer involved, and reads
 * single pixels from them as float colours. Load converts whatever SDL_image decoded to four bytes
 * per pixel and packs the rows without gaps, which is the layout At's index arithmetic depends on.
 */
#include "engine/frontend/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace Engine {

Color PixelImage::At(int x, int y) const {
    // Outside the picture the answer is transparent black, so callers may probe past the edges.
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return Color{0.0f, 0.0f, 0.0f, 0.0f};
    }
    // With a Width of 10, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92.
    const std::size_t index =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
    return Color{Rgba[index] / 255.0f, Rgba[index + 1] / 255.0f, Rgba[index + 2] / 255.0f, Rgba[index + 3] / 255.0f};
}

Result<PixelImage> PixelImage::Load(const std::filesystem::path& file) {
    PixelImage image;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        return Result<PixelImage>::Failure(file.string() + ": " + IMG_GetError());
    }
    // RGBA32 names the byte order in memory (R, G, B, A) on any machine.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        return Result<PixelImage>::Failure(file.string() + ": " + SDL_GetError());
    }
    image.Width = converted->w;
    image.Height = converted->h;
    image.Rgba.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4);
    SDL_LockSurface(converted);
    for (int row = 0; row < image.Height; ++row) {
        // Copied row by row because SDL may pad its rows: the source advances by pitch, the target
        // by Width * 4.
        std::memcpy(image.Rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) * 4,
                    static_cast<const std::uint8_t*>(converted->pixels) + static_cast<std::size_t>(row) * static_cast<std::size_t>(converted->pitch),
                    static_cast<std::size_t>(image.Width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return image;
}

}  // namespace Engine
