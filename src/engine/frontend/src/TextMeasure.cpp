/*
 * Measures the pixels a text takes up in one font file, using SDL_ttf. Open starts the library and
 * proves that the font loads. Measure then takes a font of the wanted size from the cache in Impl,
 * gets an unwrapped size first, and replaces it with the size of a wrapped rendering. The cache
 * grows with each new pixel size and lives as long as the object.
 */
#include "engine/frontend/TextMeasure.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/content/Limits.h"

namespace Engine {

struct TextMeasure::Impl {
    std::string File;
    std::map<int, TTF_Font*> Fonts;

    // Fonts must close before TTF_Quit, since the last quit shuts down the library they depend on.
    ~Impl() {
        for (auto& [size, font] : Fonts) {
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }

    TTF_Font* FontFor(int pixelSize) {
        if (auto found = Fonts.find(pixelSize); found != Fonts.end()) {
            return found->second;
        }
        TTF_Font* font = TTF_OpenFont(File.c_str(), pixelSize);
        // A failed open is not stored, so the next request for that size tries the file again.
        if (font) {
            Fonts[pixelSize] = font;
        }
        return font;
    }
};

TextMeasure::TextMeasure(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

TextMeasure::~TextMeasure() = default;

Result<std::unique_ptr<TextMeasure>> TextMeasure::Open(const std::string& fontFile) {
    // SDL2_ttf counts its starts: each measure starts and stops it once.
    if (TTF_Init() != 0) {
        return Result<std::unique_ptr<TextMeasure>>::Failure(std::string("the text renderer cannot start: ") +
                                                             TTF_GetError());
    }
    // Created only once TTF_Init has succeeded, because its destructor calls TTF_Quit, even on the
    // failure return below.
    auto impl = std::make_unique<Impl>();
    impl->File = fontFile;
    if (!impl->FontFor(12)) {
        return Result<std::unique_ptr<TextMeasure>>::Failure("the font '" + fontFile + "' cannot be loaded: " +
                                                             TTF_GetError());
    }
    return std::unique_ptr<TextMeasure>(new TextMeasure(std::move(impl)));
}

TextMeasure::Size TextMeasure::Measure(const std::string& text, int pixelSize, int wrapWidth) {
    Size size;
    TTF_Font* font = text.empty() ? nullptr : impl->FontFor(std::max(pixelSize, 1));
    if (!font || TTF_SizeUTF8(font, text.c_str(), &size.Width, &size.Height) != 0) {
        return size;
    }
    // The renderer's own bound: what it would not draw is not laid out here either.
    const double lines = 1.0 + static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    // A 200 by 20 size with one newline counts as 1.5 * 200 * 20 * 2 = 12000 pixels. Past either
    // bound the unwrapped size is returned.
    if (text.size() > Limits::MaxTextBytes ||
        1.5 * static_cast<double>(size.Width) * static_cast<double>(size.Height) * lines > Limits::MaxTextPixels) {
        return size;
    }
    // Laid out by the very call the renderer draws with, so lines break where they break on screen.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(std::max(wrapWidth, 0)));
    // If rendering fails, the unwrapped size stands.
    if (surface) {
        size = {surface->w, surface->h};
        SDL_FreeSurface(surface);
    }
    return size;
}

}  // namespace Engine
