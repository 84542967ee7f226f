/*
 * Draws a fixed list of sprites and texts with bare SDL calls into a 1080 x 1920 surface in
 * memory. The constructor does the loading, text rendering and placement once, leaving a flat list
 * of draws; DrawFrame only clears and copies that list, sprites first and texts over them. Ready
 * must be true before DrawFrame is called, since a failed setup can leave no renderer.
 */
#include "PlainRenderBaseline.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>

#include "engine/frontend/Frontend.h"

namespace Engine {

struct PlainRenderBaseline::Impl {
    struct Draw {
        // Borrowed: Textures or Texts owns it, and sprites of one file share it.
        SDL_Texture* Texture;
        SDL_FRect Target;
        double Angle;  // clockwise on the output
        Uint8 Alpha;
    };
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::map<std::string, SDL_Texture*> Textures;
    std::vector<SDL_Texture*> Texts;
    std::vector<Draw> Draws;
    bool Ready = false;
    // Set when TTF_Init succeeded, so the destructor calls TTF_Quit only to match it.
    bool Ttf = false;
};

PlainRenderBaseline::PlainRenderBaseline(const std::vector<Sprite>& sprites, const std::vector<Text>& texts)
    : impl(std::make_unique<Impl>()) {
    Impl& impl = *this->impl;
    impl.Surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    impl.Renderer = impl.Surface ? SDL_CreateSoftwareRenderer(impl.Surface) : nullptr;
    impl.Ttf = TTF_Init() == 0;
    // Ready stays false, and the destructor releases whatever was created.
    if (!impl.Renderer || !impl.Ttf) {
        return;
    }
    impl.Ready = true;
    for (const auto& sprite : sprites) {
        // A reference into the map, so the load below fills the entry; a failed file leaves null
        // there and is tried again for its next sprite.
        SDL_Texture*& texture = impl.Textures[sprite.File];
        if (!texture) {
            texture = IMG_LoadTexture(impl.Renderer, sprite.File.c_str());
            if (!texture) {
                impl.Ready = false;
                continue;
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        // The clamp keeps the scaled value within a byte: 0.5 gives 128, 1.7 gives 255.
        const float alpha = sprite.Alpha < 0.0f ? 0.0f : (sprite.Alpha > 1.0f ? 1.0f : sprite.Alpha);
        // From a centre with y up to a top-left corner with y down: Y 1800 with height 100 gives
        // 1920 - 1800 - 50 = 70. The angle changes sign for the same reason.
        impl.Draws.push_back({texture,
                              {sprite.X - sprite.Width * 0.5f, 1920.0f - sprite.Y - sprite.Height * 0.5f,
                               sprite.Width, sprite.Height},
                              -static_cast<double>(sprite.Angle), static_cast<Uint8>(std::lround(alpha * 255.0f))});
    }
    std::map<int, TTF_Font*> fonts;
    for (const auto& text : texts) {
        // Keyed by the size cut to a whole number, so 24.0 and 24.7 share one font.
        TTF_Font*& font = fonts[static_cast<int>(text.FontSize)];
        if (!font) {
            font = TTF_OpenFont(Frontend::FontFile().c_str(), static_cast<int>(text.FontSize));
        }
        // A wrap width of 0 breaks lines only at newlines.
        SDL_Surface* rendered =
            font ? TTF_RenderUTF8_Blended_Wrapped(font, text.Text.c_str(), SDL_Color{255, 255, 255, 255}, 0) : nullptr;
        SDL_Texture* texture = rendered ? SDL_CreateTextureFromSurface(impl.Renderer, rendered) : nullptr;
        if (!texture) {
            impl.Ready = false;
        } else {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            impl.Texts.push_back(texture);
            // Read before the surface is freed below; the texture has its own copy of the pixels.
            const float w = static_cast<float>(rendered->w);
            const float h = static_cast<float>(rendered->h);
            impl.Draws.push_back({texture, {text.X - w * 0.5f, 1920.0f - text.Y - h * 0.5f, w, h}, 0.0, 255});
        }
        if (rendered) {
            SDL_FreeSurface(rendered);
        }
    }
    for (auto& [size, font] : fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

PlainRenderBaseline::~PlainRenderBaseline() {
    // Textures go before their renderer, which would free them itself, and the surface goes after
    // the renderer that draws into it.
    Impl& impl = *this->impl;
    for (auto& [file, texture] : impl.Textures) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
    for (SDL_Texture* texture : impl.Texts) {
        SDL_DestroyTexture(texture);
    }
    if (impl.Renderer) {
        SDL_DestroyRenderer(impl.Renderer);
    }
    if (impl.Surface) {
        SDL_FreeSurface(impl.Surface);
    }
    if (impl.Ttf) {
        TTF_Quit();
    }
}

bool PlainRenderBaseline::Ready() const { return impl->Ready; }

void PlainRenderBaseline::DrawFrame() {
    Impl& impl = *this->impl;
    SDL_SetRenderDrawColor(impl.Renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl.Renderer);
    for (const auto& draw : impl.Draws) {
        // Colour and alpha belong to the texture, so a shared one must be set again for each draw.
        SDL_SetTextureColorMod(draw.Texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(draw.Texture, draw.Alpha);
        if (draw.Angle == 0.0) {
            SDL_RenderCopyF(impl.Renderer, draw.Texture, nullptr, &draw.Target);
        } else {
            // The null centre turns the picture about the middle of its target.
            SDL_RenderCopyExF(impl.Renderer, draw.Texture, nullptr, &draw.Target, draw.Angle, nullptr, SDL_FLIP_NONE);
        }
    }
}

}  // namespace Engine
