#include "engine/frontend/SceneRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "engine/content/Limits.h"
#include "engine/content/Sprite.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/TextLabel.h"

#include "PictureLoader.h"

namespace Engine {
namespace {

constexpr const char* DefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::string& FontOverride() {
    static std::string file;
    return file;
}

// Text is rendered at the size it appears on the output; beyond this a label is a mistake and
// would only make one huge surface.
constexpr int MaxFontPixels = 1024;
// Text textures of labels that no longer exist are freed this often.
constexpr std::int64_t TextSweepFrames = 120;

std::atomic<std::uint64_t> nextSerial{1};

Uint8 ToByte(float value) {
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<Uint8>(std::lround(clamped * 255.0f));
}

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

// What a sprite keeps of its texture: which renderer made it, so a sprite drawn by a later
// renderer (tests make many) looks its texture up again instead of using a freed one.
struct SceneRenderer::SpriteLink {
    std::uint64_t serial;
    struct Sized {
        int width;
        int height;
        const Texture* texture;
    };
    std::vector<Sized> sizes;
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer), serial_(nextSerial++) {}

SceneRenderer::~SceneRenderer() {
    for (auto& [file, texture] : textures_) {
        if (texture->texture) {
            SDL_DestroyTexture(texture->texture);
        }
    }
    for (auto& [id, entry] : texts_) {
        if (entry.texture) {
            SDL_DestroyTexture(entry.texture);
        }
    }
    for (auto& [size, font] : fonts_) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

const char* SceneRenderer::FontFile() { return FontOverride().empty() ? DefaultFontFile : FontOverride().c_str(); }

void SceneRenderer::SetFontFile(const std::string& file) { FontOverride() = file; }

void SceneRenderer::Draw(const World& world) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    viewport_ = Canvas::FitToWindow(static_cast<float>(width), static_cast<float>(height));

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (viewport_.scale <= 0.0f) {
        return;
    }
    // Nothing spills onto the letterbox bars.
    const SDL_Rect canvasArea{static_cast<int>(std::lround(viewport_.offsetX)),
                              static_cast<int>(std::lround(viewport_.offsetY)),
                              static_cast<int>(std::lround(Canvas::ReferenceWidth * viewport_.scale)),
                              static_cast<int>(std::lround(Canvas::ReferenceHeight * viewport_.scale))};
    SDL_RenderSetClipRect(renderer_, &canvasArea);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    const Placement top;
    for (Scene* scene : Canvas::ScenesInDrawOrder(world)) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            DrawObject(scene->Root(i), top, 1.0f);
        }
    }

    if (++frame_ % TextSweepFrames == 0) {
        ForgetUnusedText();
    }
    if (pictures_) {
        pictures_->ReleaseScratch();
    }
}

// The same sums and products as SceneObject::WorldPosition, WorldRotation and WorldScale, taken
// one level at a time.
SceneRenderer::Placement SceneRenderer::Placement::Child(const SceneObject& child) const {
    const Vector3 local = child.LocalPosition();
    Placement placement;
    placement.position = {m00 * local.x + m01 * local.y + position.x, m10 * local.x + m11 * local.y + position.y,
                          mz * local.z + position.z};
    const float turn = child.LocalRotation();
    placement.rotation = turn + rotation;
    const Vector3 own = child.LocalScale();
    placement.scale = {own.x * scale.x, own.y * scale.y, own.z * scale.z};
    placement.mz = mz * own.z;
    if (turn == 0.0f) {
        placement.m00 = m00 * own.x;
        placement.m01 = m01 * own.y;
        placement.m10 = m10 * own.x;
        placement.m11 = m11 * own.y;
    } else {
        const float radians = turn * DegreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // This map times the child's turn times its scale.
        placement.m00 = (m00 * c + m01 * s) * own.x;
        placement.m01 = (m01 * c - m00 * s) * own.y;
        placement.m10 = (m10 * c + m11 * s) * own.x;
        placement.m11 = (m11 * c - m10 * s) * own.y;
    }
    return placement;
}

void SceneRenderer::DrawObject(const SceneObject& object, const Placement& parent, float alpha) {
    if (!object.IsShownSelf()) {
        return;
    }
    const std::size_t count = object.ComponentCount();
    // Groups first: a group dims its own object's elements whatever their order.
    bool draws = false;
    for (std::size_t i = 0; i < count; ++i) {
        const Component& component = object.ComponentAt(i);
        const ComponentKind kind = component.Kind();
        if (kind == ComponentKind::Plain || !component.Enabled()) {
            continue;
        }
        if (kind == ComponentKind::CanvasGroup) {
            alpha *= Clamp01(static_cast<const CanvasGroup&>(component).Alpha());
        } else {
            draws = true;
        }
    }
    if (alpha <= 0.0f) {
        return;
    }
    const Placement placement = parent.Child(object);
    if (draws) {
        for (std::size_t i = 0; i < count; ++i) {
            const Component& component = object.ComponentAt(i);
            if (!component.Enabled()) {
                continue;
            }
            switch (component.Kind()) {
                case ComponentKind::Image:
                    DrawImage(static_cast<const Image&>(component), object, placement, alpha);
                    break;
                case ComponentKind::TextLabel:
                    DrawText(static_cast<const TextLabel&>(component), object, placement, alpha);
                    break;
                case ComponentKind::ParticleEmitter:
                    DrawParticles(static_cast<const ParticleEmitter&>(component), alpha);
                    break;
                default:
                    break;
            }
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        DrawObject(object.Child(i), placement, alpha);
    }
}

SceneRenderer::Quad SceneRenderer::QuadFor(const Placement& placement, float width, float height) const {
    const Vector2 center = viewport_.CanvasToWindow({placement.position.x, placement.position.y});
    // The canvas turns counter-clockwise with y up; the output's angles turn clockwise with y down.
    return Quad{center.x, center.y, width * placement.scale.x * viewport_.scale,
                height * placement.scale.y * viewport_.scale, -placement.rotation};
}

void SceneRenderer::DrawImage(const Image& image, const SceneObject& object, const Placement& placement, float alpha) {
    const Quad quad = QuadFor(placement, object.Width(), object.Height());
    if (OffCanvas(quad)) {
        return;  // nothing of it would show (a panel waiting outside): its picture is not even made
    }
    if (const auto& sprite = image.Sprite()) {
        int width = 0;
        int height = 0;
        RasterSize(object, width, height);
        if (const Texture* texture = TextureFor(*sprite, width, height)) {
            DrawTexture(*texture, quad, image.Tint(), alpha);
        }
        return;
    }
    DrawRect(quad, image.Tint(), alpha);
}

void SceneRenderer::DrawTexture(const Texture& texture, const Quad& quad, Color tint, float alpha) {
    if (!texture.texture) {
        return;
    }
    const Uint8 a = ToByte(tint.a * alpha);
    if (a == 0) {
        return;
    }
    SDL_SetTextureColorMod(texture.texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture.texture, a);
    int flip = SDL_FLIP_NONE;
    if (quad.width < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (quad.height < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
    }
    const float w = std::fabs(quad.width);
    const float h = std::fabs(quad.height);
    const SDL_FRect target{quad.centerX - w * 0.5f, quad.centerY - h * 0.5f, w, h};
    if (quad.angle == 0.0f && flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(renderer_, texture.texture, nullptr, &target);
    } else {
        SDL_RenderCopyExF(renderer_, texture.texture, nullptr, &target, quad.angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void SceneRenderer::DrawRect(const Quad& quad, Color tint, float alpha) {
    const SDL_Color color{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a * alpha)};
    if (color.a == 0) {
        return;
    }
    const float w = std::fabs(quad.width);
    const float h = std::fabs(quad.height);
    if (quad.angle == 0.0f) {
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        const SDL_FRect rect{quad.centerX - w * 0.5f, quad.centerY - h * 0.5f, w, h};
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    const float radians = quad.angle * DegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float corners[4][2] = {{-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.5f, h * 0.5f}, {-w * 0.5f, h * 0.5f}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0];
        const float dy = corners[i][1];
        vertices[i].position = SDL_FPoint{quad.centerX + dx * c - dy * s, quad.centerY + dx * s + dy * c};
        vertices[i].color = color;
        vertices[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
    }
    const int indices[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

bool SceneRenderer::OffCanvas(const Quad& quad) const {
    // The circle around the quad, whatever its turn, against the canvas area with a pixel to spare.
    const float reach = 0.5f * std::sqrt(quad.width * quad.width + quad.height * quad.height) + 2.0f;
    const float left = viewport_.offsetX;
    const float top = viewport_.offsetY;
    const float right = left + Canvas::ReferenceWidth * viewport_.scale;
    const float bottom = top + Canvas::ReferenceHeight * viewport_.scale;
    return quad.centerX + reach < left || quad.centerX - reach > right || quad.centerY + reach < top ||
           quad.centerY - reach > bottom;
}

void SceneRenderer::RasterSize(const SceneObject& object, int& width, int& height) const {
    // The output's scale rounded up to a step of 2^(1/8): 1 and 1/2 stay exact, and a window
    // being resized rasterizes at a few scales instead of at every one.
    const float steps = std::ceil(std::log2(viewport_.scale) * 8.0f - 1e-3f);
    const float scale = std::exp2(steps / 8.0f);
    const float w = std::fabs(object.Width()) * scale;
    const float h = std::fabs(object.Height()) * scale;
    if (!(w >= 0.5f && h >= 0.5f) || w > Limits::MaxPictureSide || h > Limits::MaxPictureSide) {
        width = height = 0;  // nothing to see, or too large to rasterize: the picture's own size
        return;
    }
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
}

const SceneRenderer::Texture* SceneRenderer::TextureFor(const Sprite& sprite, int width, int height) {
    auto* link = static_cast<SpriteLink*>(sprite.frontendData.get());
    if (!link || link->serial != serial_) {
        sprite.frontendData = std::make_shared<SpriteLink>(SpriteLink{serial_, {}});
        link = static_cast<SpriteLink*>(sprite.frontendData.get());
    }
    for (const SpriteLink::Sized& sized : link->sizes) {
        if (sized.width == width && sized.height == height) {
            return sized.texture->failed ? nullptr : sized.texture;
        }
    }
    // First draw of this sprite at this size by this renderer: find or make the texture of its
    // file at that size. A picture drawn at many sizes (a rect that grows each frame) takes its
    // own size after the first few.
    constexpr int MostSizesPerPicture = 6;
    constexpr std::size_t MostLinks = 16;
    const int wantedWidth = width;
    const int wantedHeight = height;
    std::string key = sprite.File();
    if (width > 0) {
        std::string sized = key + "@" + std::to_string(width) + "x" + std::to_string(height);
        if (textures_.count(sized) || sizesPerFile_[key] < MostSizesPerPicture) {
            key = std::move(sized);
        } else {
            width = height = 0;
        }
    }
    auto& slot = textures_[key];
    if (!slot) {
        slot = std::make_unique<Texture>();
        ++textureLoads_;
        if (width > 0) {
            ++sizesPerFile_[sprite.File()];
        }
        if (!pictures_) {
            pictures_ = std::make_unique<PictureLoader>();
        }
        std::string error;
        slot->texture = pictures_->Load(renderer_, sprite, width, height, error);
        if (!slot->texture) {
            slot->failed = true;
            // Its header read well at load; a picture that is there but cannot be decoded is broken
            // content and fails the run. One removed since (the folder changed under a running game)
            // draws nothing.
            std::error_code missing;
            if (std::filesystem::exists(sprite.File(), missing)) {
                throw ContentError("Sprite '" + sprite.File() + "' (asset '" + sprite.Path() +
                                   "'): the picture cannot be decoded: " + error);
            }
            Log::Error("Cannot load the picture '" + sprite.File() + "' of sprite '" + sprite.Path() + "': " + error +
                       "; it draws nothing");
        } else {
            SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
            SDL_QueryTexture(slot->texture, nullptr, nullptr, &slot->width, &slot->height);
        }
    }
    if (link->sizes.size() >= MostLinks) {
        link->sizes.clear();
    }
    link->sizes.push_back({wantedWidth, wantedHeight, slot.get()});
    return slot->failed ? nullptr : slot.get();
}

TTF_Font* SceneRenderer::FontFor(int pixelSize) {
    auto found = fonts_.find(pixelSize);
    if (found != fonts_.end()) {
        return found->second;
    }
    if (fontFailed_) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(FontFile(), pixelSize);
    if (!font) {
        // Reported once; every label then draws empty and the game goes on.
        fontFailed_ = true;
        Log::Error(std::string("Cannot load the font '") + FontFile() + "': " + TTF_GetError() +
                   "; text labels draw nothing");
        return nullptr;
    }
    fonts_[pixelSize] = font;
    return font;
}

SceneRenderer::TextEntry& SceneRenderer::TextFor(const TextLabel& label, int pixelSize, int wrapWidth) {
    TextEntry& entry = texts_[label.InstanceId()];
    entry.lastUsedFrame = frame_;
    if (entry.texture && entry.version == label.Version() && entry.pixelSize == pixelSize &&
        entry.wrapWidth == wrapWidth) {
        return entry;
    }
    if (entry.version == label.Version() && entry.pixelSize == pixelSize && entry.wrapWidth == wrapWidth) {
        return entry;  // rendered before and came out empty (or failed): nothing to redo
    }
    if (entry.texture) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    entry.label.Reset(&label);
    entry.version = label.Version();
    entry.pixelSize = pixelSize;
    entry.wrapWidth = wrapWidth;
    entry.width = entry.height = 0;
    if (label.Text().empty()) {
        return entry;
    }
    // Content is refused at load past this; a text set while running never reaches SDL2_ttf either.
    if (label.Text().size() > Limits::MaxTextBytes) {
        Log::Error("Text label on '" + label.Owner().Path() + "': the text is " + std::to_string(label.Text().size()) +
                   " bytes, more than the " + std::to_string(Limits::MaxTextBytes) + " a label may show; it draws nothing");
        return entry;
    }
    TTF_Font* font = FontFor(pixelSize);
    if (!font) {
        return entry;
    }
    // Wrapping keeps the area of one long line, give or take the ends of lines: measured first, so
    // SDL2_ttf is never asked for a surface of hundreds of megabytes.
    int lineWidth = 0;
    int lineHeight = 0;
    if (TTF_SizeUTF8(font, label.Text().c_str(), &lineWidth, &lineHeight) == 0) {
        const double lines = 1.0 + static_cast<double>(std::count(label.Text().begin(), label.Text().end(), '\n'));
        const double area = 1.5 * static_cast<double>(lineWidth) * static_cast<double>(lineHeight) * lines;
        if (area > Limits::MaxTextPixels) {
            Log::Error("Text label on '" + label.Owner().Path() + "': its " + std::to_string(label.Text().size()) +
                       " bytes at " + std::to_string(pixelSize) + " pixels would take about " +
                       std::to_string(static_cast<long long>(area)) + " pixels, more than the " +
                       std::to_string(static_cast<long long>(Limits::MaxTextPixels)) + " a label may; it draws nothing");
            return entry;
        }
    }
    const int align = label.HorizontalAlignment() == HorizontalAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                      : label.HorizontalAlignment() == HorizontalAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                                   : TTF_WRAPPED_ALIGN_CENTER;
    TTF_SetFontWrappedAlign(font, align);
    ++textRenders_;
    // White, so the label's colour can be applied as a colour mod when drawing.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, label.Text().c_str(), SDL_Color{255, 255, 255, 255},
                                       static_cast<Uint32>(wrapWidth));
    if (!surface) {
        Log::Warning("Text label on '" + label.Owner().Path() + "' cannot be rendered: " + TTF_GetError());
        return entry;
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    return entry;
}

void SceneRenderer::DrawText(const TextLabel& label, const SceneObject& object, const Placement& placement,
                             float alpha) {
    const int pixelSize = static_cast<int>(std::lround(label.FontSize() * viewport_.scale));
    if (pixelSize <= 0 || label.Text().empty()) {
        return;
    }
    const int wrapWidth = label.Wrap() ? std::max(1, static_cast<int>(std::lround(object.Width() * viewport_.scale))) : 0;
    const TextEntry& entry = TextFor(label, std::min(pixelSize, MaxFontPixels), wrapWidth);
    if (!entry.texture) {
        return;
    }
    const Quad rect = QuadFor(placement, object.Width(), object.Height());
    const Vector3 scale = placement.scale;
    const float textWidth = static_cast<float>(entry.width) * scale.x;
    const float textHeight = static_cast<float>(entry.height) * scale.y;
    const float rectWidth = std::fabs(rect.width);
    const float rectHeight = std::fabs(rect.height);
    // Offset of the text's centre from the rect's centre before turning.
    float dx = 0.0f;
    float dy = 0.0f;
    switch (label.HorizontalAlignment()) {
        case HorizontalAlignment::Left: dx = (std::fabs(textWidth) - rectWidth) * 0.5f; break;
        case HorizontalAlignment::Right: dx = (rectWidth - std::fabs(textWidth)) * 0.5f; break;
        case HorizontalAlignment::Center: break;
    }
    switch (label.VerticalAlignment()) {
        case VerticalAlignment::Top: dy = (std::fabs(textHeight) - rectHeight) * 0.5f; break;
        case VerticalAlignment::Bottom: dy = (rectHeight - std::fabs(textHeight)) * 0.5f; break;
        case VerticalAlignment::Middle: break;
    }
    const float radians = rect.angle * DegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Quad quad{rect.centerX + dx * c - dy * s, rect.centerY + dx * s + dy * c, textWidth, textHeight, rect.angle};
    Texture texture;
    texture.texture = entry.texture;
    texture.width = entry.width;
    texture.height = entry.height;
    DrawTexture(texture, quad, label.Color(), alpha);
}

void SceneRenderer::DrawParticles(const ParticleEmitter& emitter, float alpha) {
    const auto& particles = emitter.Particles();
    if (particles.empty()) {
        return;
    }
    const Texture* texture = nullptr;
    if (const auto& sprite = emitter.Sprite()) {
        texture = TextureFor(*sprite);
        if (!texture) {
            return;
        }
    }
    Color tint = emitter.Tint();
    tint.a = 1.0f;  // a particle's own alpha already carries the tint's alpha
    for (const auto& particle : particles) {
        const Vector2 center = viewport_.CanvasToWindow({particle.position.x, particle.position.y});
        const float size = particle.size * viewport_.scale;
        const Quad quad{center.x, center.y, size, size, 0.0f};
        if (texture) {
            DrawTexture(*texture, quad, tint, particle.alpha * alpha);
        } else {
            DrawRect(quad, tint, particle.alpha * alpha);
        }
    }
}

void SceneRenderer::ForgetUnusedText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Labels that are gone, or have not been drawn for a while (hidden), give their texture
        // back; a hidden label that shows again renders once more.
        if (!it->second.label || frame_ - it->second.lastUsedFrame > TextSweepFrames) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine
