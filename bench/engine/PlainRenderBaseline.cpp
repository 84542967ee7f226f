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
        SDL_Texture* texture;
        SDL_FRect target;
        double angle;  // clockwise on the output
        Uint8 alpha;
    };
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<std::string, SDL_Texture*> textures;
    std::vector<SDL_Texture*> texts;
    std::vector<Draw> draws;
    bool ready = false;
    bool ttf = false;
};

PlainRenderBaseline::PlainRenderBaseline(const std::vector<Sprite>& sprites, const std::vector<Text>& texts)
    : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    impl.surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    impl.renderer = impl.surface ? SDL_CreateSoftwareRenderer(impl.surface) : nullptr;
    impl.ttf = TTF_Init() == 0;
    if (!impl.renderer || !impl.ttf) {
        return;
    }
    impl.ready = true;
    for (const auto& sprite : sprites) {
        SDL_Texture*& texture = impl.textures[sprite.file];
        if (!texture) {
            texture = IMG_LoadTexture(impl.renderer, sprite.file.c_str());
            if (!texture) {
                impl.ready = false;
                continue;
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        const float alpha = sprite.alpha < 0.0f ? 0.0f : (sprite.alpha > 1.0f ? 1.0f : sprite.alpha);
        impl.draws.push_back({texture,
                              {sprite.x - sprite.width * 0.5f, 1920.0f - sprite.y - sprite.height * 0.5f,
                               sprite.width, sprite.height},
                              -static_cast<double>(sprite.angle), static_cast<Uint8>(std::lround(alpha * 255.0f))});
    }
    std::map<int, TTF_Font*> fonts;
    for (const auto& text : texts) {
        TTF_Font*& font = fonts[static_cast<int>(text.fontSize)];
        if (!font) {
            font = TTF_OpenFont(Frontend::FontFile().c_str(), static_cast<int>(text.fontSize));
        }
        SDL_Surface* rendered =
            font ? TTF_RenderUTF8_Blended_Wrapped(font, text.text.c_str(), SDL_Color{255, 255, 255, 255}, 0) : nullptr;
        SDL_Texture* texture = rendered ? SDL_CreateTextureFromSurface(impl.renderer, rendered) : nullptr;
        if (!texture) {
            impl.ready = false;
        } else {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            impl.texts.push_back(texture);
            const float w = static_cast<float>(rendered->w);
            const float h = static_cast<float>(rendered->h);
            impl.draws.push_back({texture, {text.x - w * 0.5f, 1920.0f - text.y - h * 0.5f, w, h}, 0.0, 255});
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
    Impl& impl = *impl_;
    for (auto& [file, texture] : impl.textures) {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
    }
    for (SDL_Texture* texture : impl.texts) {
        SDL_DestroyTexture(texture);
    }
    if (impl.renderer) {
        SDL_DestroyRenderer(impl.renderer);
    }
    if (impl.surface) {
        SDL_FreeSurface(impl.surface);
    }
    if (impl.ttf) {
        TTF_Quit();
    }
}

bool PlainRenderBaseline::Ready() const { return impl_->ready; }

void PlainRenderBaseline::DrawFrame() {
    Impl& impl = *impl_;
    SDL_SetRenderDrawColor(impl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl.renderer);
    for (const auto& draw : impl.draws) {
        SDL_SetTextureColorMod(draw.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(draw.texture, draw.alpha);
        if (draw.angle == 0.0) {
            SDL_RenderCopyF(impl.renderer, draw.texture, nullptr, &draw.target);
        } else {
            SDL_RenderCopyExF(impl.renderer, draw.texture, nullptr, &draw.target, draw.angle, nullptr, SDL_FLIP_NONE);
        }
    }
}

}  // namespace Engine
