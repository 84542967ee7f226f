#include "engine/frontend/SceneRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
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

// An element's rectangle reaches this far past its edges: rounding in the software renderer's
// turned copies and the filtering of a scaled one stay inside it.
constexpr float BoundsPad = 2.0f;
// Damage beyond this share of the canvas is drawn as a whole frame: as cheap, and no layer copies.
constexpr std::int64_t FullRedrawPercent = 50;
// More damaged rectangles than this are drawn as the one rectangle around them.
constexpr std::size_t MaxDamageRects = 64;
// A layer of unchanged elements is made when the elements it would hold that a frame must draw
// whole cover more than this share of the canvas (1 / BaseWorthFraction)...
constexpr std::int64_t BaseWorthFraction = 8;
// ...and not again for a while when one made lately was given up this soon.
constexpr std::int64_t BaseShortLivedFrames = 10;
constexpr std::int64_t BaseCooldownFrames = 60;

bool Empty(const SDL_Rect& rect) { return rect.w <= 0 || rect.h <= 0; }

std::int64_t Area(const SDL_Rect& rect) {
    return Empty(rect) ? 0 : static_cast<std::int64_t>(rect.w) * static_cast<std::int64_t>(rect.h);
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return !Empty(a) && !Empty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    return SDL_Rect{left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

std::uint64_t HashKey(std::int64_t owner, std::uint32_t part) {
    std::uint64_t h = static_cast<std::uint64_t>(owner) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(part) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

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

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, bool canvasIsOutput)
    : renderer_(renderer), serial_(nextSerial++), canvasIsOutput_(canvasIsOutput) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) {
        software_ = std::strcmp(info.name, "software") == 0;
    }
    // The canvas texture and the layers are render targets; without them every frame is drawn whole.
    canDamage_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

SceneRenderer::~SceneRenderer() {
    DestroyLayers(true);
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

SceneRenderer::Counts SceneRenderer::GetCounts() const {
    Counts counts = counts_;
    counts.textureLoads = textureLoads_;
    counts.textRenders = textRenders_;
    return counts;
}

bool SceneRenderer::Update(const World& world) {
    int width = 0;
    int height = 0;
    SetTarget(nullptr);
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (width != outputWidth_ || height != outputHeight_) {
        outputWidth_ = width;
        outputHeight_ = height;
        viewport_ = Canvas::FitToWindow(static_cast<float>(width), static_cast<float>(height));
        canvasArea_ = SDL_Rect{static_cast<int>(std::lround(viewport_.offsetX)),
                               static_cast<int>(std::lround(viewport_.offsetY)),
                               static_cast<int>(std::lround(Canvas::ReferenceWidth * viewport_.scale)),
                               static_cast<int>(std::lround(Canvas::ReferenceHeight * viewport_.scale))};
        DestroyLayers(true);
        fullPending_ = true;
        canDamage_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    }
    if (width <= 0 || height <= 0) {
        return false;  // a window with no pixels (minimised): drawn when it has some again
    }
    if (!canvasIsOutput_ && !canvas_ && canDamage_) {
        MakeLayer(canvas_);
    }

    BuildList(world);
    samePrefix_ = SamePrefix();
    if (baseValid_ && baseCount_ > samePrefix_) {
        // An element the layer holds changed: give it up, and wait before making another if the
        // last one lived only a few frames.
        baseValid_ = false;
        if (frame_ - baseBuiltFrame_ < BaseShortLivedFrames) {
            baseCooldownUntil_ = frame_ + BaseCooldownFrames;
        }
    }

    bool drew = false;
    if (fullPending_ || !canDamage_) {
        DrawFull();
        drew = true;
    } else {
        FindDamage();
        if (!damage_.empty()) {
            MergeDamage();
            std::int64_t damaged = 0;
            for (const SDL_Rect& rect : damage_) {
                damaged += Area(rect);
            }
            if (damaged * 100 >= Area(canvasArea_) * FullRedrawPercent) {
                DrawFull();
            } else {
                DrawDamage();
            }
            drew = true;
        }
    }
    if (drew) {
        ++counts_.framesDrawn;
    }
    std::swap(previous_, list_);
    SetTarget(nullptr);

    if (++frame_ % TextSweepFrames == 0) {
        ForgetUnusedText();
    }
    if (pictures_) {
        pictures_->ReleaseScratch();
    }
    return drew;
}

void SceneRenderer::BuildList(const World& world) {
    list_.clear();
    if (viewport_.scale <= 0.0f) {
        return;
    }
    const Placement top;
    for (Scene* scene : Canvas::ScenesInDrawOrder(world)) {
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            DrawObject(scene->Root(i), top, 1.0f);
        }
    }
}

bool SceneRenderer::Element::SameAs(const Element& other) const {
    return owner == other.owner && part == other.part && kind == other.kind && flip == other.flip &&
           content == other.content && quad.centerX == other.quad.centerX && quad.centerY == other.quad.centerY &&
           quad.width == other.quad.width && quad.height == other.quad.height && quad.angle == other.quad.angle &&
           color.r == other.color.r && color.g == other.color.g && color.b == other.color.b &&
           color.a == other.color.a;
}

std::size_t SceneRenderer::SamePrefix() const {
    const std::size_t shorter = std::min(list_.size(), previous_.size());
    std::size_t same = 0;
    while (same < shorter && list_[same].SameAs(previous_[same])) {
        ++same;
    }
    return same;
}

SceneRenderer::KeySlot& SceneRenderer::SlotFor(std::int64_t owner, std::uint32_t part) {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t at = HashKey(owner, part) & mask;; at = (at + 1) & mask) {
        KeySlot& slot = keys_[at];
        if (slot.used != keysUse_) {
            slot = KeySlot{owner, part, keysUse_, -1, -1};
            return slot;
        }
        if (slot.owner == owner && slot.part == part) {
            return slot;
        }
    }
}

void SceneRenderer::Damage(const SDL_Rect& rect) {
    if (!Empty(rect)) {
        damage_.push_back(rect);
    }
}

// The two lists after their shared beginning, walked side by side. Elements in both, in the same
// order and the same, stay as they are; every other element damages where it was and where it is.
// An element found out of order counts as moved when it moved further than the one it meets, so
// an object raised above the others (a dragged item) damages only its own rectangles.
void SceneRenderer::FindDamage() {
    damage_.clear();
    const std::size_t n = list_.size();
    const std::size_t m = previous_.size();
    const std::size_t same = samePrefix_;
    if (same == n && same == m) {
        return;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * ((n - same) + (m - same))) {
        capacity *= 2;
    }
    if (keys_.size() < capacity) {
        keys_.assign(capacity, KeySlot{});
        keysUse_ = 0;
    }
    if (++keysUse_ == 0) {
        std::fill(keys_.begin(), keys_.end(), KeySlot{});
        keysUse_ = 1;
    }
    bool repeated = false;
    for (std::size_t j = same; j < m; ++j) {
        KeySlot& slot = SlotFor(previous_[j].owner, previous_[j].part);
        repeated |= slot.previous >= 0;
        slot.previous = static_cast<std::int32_t>(j);
    }
    for (std::size_t i = same; i < n; ++i) {
        KeySlot& slot = SlotFor(list_[i].owner, list_[i].part);
        repeated |= slot.next >= 0;
        slot.next = static_cast<std::int32_t>(i);
    }
    if (repeated) {
        // One component drawn twice in a frame cannot be matched up: draw all of it.
        Damage(canvasArea_);
        return;
    }
    handledPrevious_.assign(m, 0);
    handledNext_.assign(n, 0);
    std::size_t i = same;
    std::size_t j = same;
    while (i < n || j < m) {
        if (i < n && handledNext_[i]) {
            ++i;
            continue;
        }
        if (j < m && handledPrevious_[j]) {
            ++j;
            continue;
        }
        if (i < n && j < m && list_[i].owner == previous_[j].owner && list_[i].part == previous_[j].part) {
            if (!list_[i].SameAs(previous_[j])) {
                Damage(previous_[j].bounds);
                Damage(list_[i].bounds);
            }
            ++i;
            ++j;
            continue;
        }
        const KeySlot* was = j < m ? &SlotFor(previous_[j].owner, previous_[j].part) : nullptr;
        const KeySlot* is = i < n ? &SlotFor(list_[i].owner, list_[i].part) : nullptr;
        if (was && was->next < 0) {
            Damage(previous_[j].bounds);  // gone
            ++j;
            continue;
        }
        if (is && is->previous < 0) {
            Damage(list_[i].bounds);  // new
            ++i;
            continue;
        }
        if (!was || !is) {
            // Unreachable while keys are unique; damage what is left rather than loop.
            if (was) {
                Damage(previous_[j++].bounds);
            } else {
                Damage(list_[i++].bounds);
            }
            continue;
        }
        const std::size_t laterBy = static_cast<std::size_t>(was->next) - i;
        const std::size_t earlierBy = static_cast<std::size_t>(is->previous) - j;
        if (laterBy >= earlierBy) {
            Damage(previous_[j].bounds);
            Damage(list_[static_cast<std::size_t>(was->next)].bounds);
            handledNext_[static_cast<std::size_t>(was->next)] = 1;
            ++j;
        } else {
            Damage(list_[i].bounds);
            Damage(previous_[static_cast<std::size_t>(is->previous)].bounds);
            handledPrevious_[static_cast<std::size_t>(is->previous)] = 1;
            ++i;
        }
    }
}

// Rectangles that overlap, or whose union wastes little, become one, until no two overlap: each
// damaged pixel is then drawn once.
void SceneRenderer::MergeDamage() {
    if (damage_.size() > 4 * MaxDamageRects) {
        SDL_Rect all = damage_.front();
        for (const SDL_Rect& rect : damage_) {
            all = Union(all, rect);
        }
        damage_.assign(1, all);
        return;
    }
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t a = 0; a < damage_.size(); ++a) {
            for (std::size_t b = a + 1; b < damage_.size();) {
                const SDL_Rect both = Union(damage_[a], damage_[b]);
                const std::int64_t apart = Area(damage_[a]) + Area(damage_[b]);
                if (Overlap(damage_[a], damage_[b]) || Area(both) <= apart + apart / 4 + 1024) {
                    damage_[a] = both;
                    damage_[b] = damage_.back();
                    damage_.pop_back();
                    merged = true;
                } else {
                    ++b;
                }
            }
        }
    }
    if (damage_.size() > MaxDamageRects) {
        SDL_Rect all = damage_.front();
        for (const SDL_Rect& rect : damage_) {
            all = Union(all, rect);
        }
        damage_.assign(1, all);
    }
}

void SceneRenderer::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer_, target);
    clipKnown_ = false;
}

void SceneRenderer::SetClip(const SDL_Rect* clip) {
    if (clipKnown_ && (clip ? !clipNone_ && SDL_RectEquals(clip, &clip_) : clipNone_)) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, clip);
    clipKnown_ = true;
    clipNone_ = clip == nullptr;
    if (clip) {
        clip_ = *clip;
    }
}

// The whole frame as it has always been drawn: cleared, then every element clipped to the canvas
// area, so nothing spills onto the letterbox bars.
void SceneRenderer::DrawFull() {
    SetTarget(canvas_);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ++counts_.drawCalls;
    if (viewport_.scale > 0.0f) {
        SetClip(&canvasArea_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        for (const Element& element : list_) {
            if (!Empty(element.bounds)) {
                DrawElement(element);
            }
        }
    }
    ++counts_.fullRedraws;
    fullPending_ = false;
}

// The damaged rectangles cleared, then every element that reaches into one drawn clipped to it.
void SceneRenderer::DrawDamage() {
    if (software_) {
        DrawDamageOnLayers();
        return;
    }
    SetTarget(canvas_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& rect : damage_) {
        SetClip(&rect);
        SDL_RenderFillRect(renderer_, &rect);
        ++counts_.drawCalls;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const Element& element : list_) {
        for (const SDL_Rect& rect : damage_) {
            if (Overlap(element.bounds, rect)) {
                SetClip(&rect);
                DrawElement(element);
            }
        }
    }
}

// The software renderer's way: the damaged rectangles are put together on the scratch layer,
// starting from the layer of unchanged elements when there is one (else cleared). An element that
// may be clipped is drawn once per rectangle it reaches, clipped to it; a stretched one is drawn
// whole, clipped to the canvas area as in a whole frame, and spills onto the scratch layer's
// other pixels, which are never shown. Then the rectangles go to the canvas.
void SceneRenderer::DrawDamageOnLayers() {
    if (!scratch_ && !MakeLayer(scratch_)) {
        DrawFull();
        return;
    }
    bool useBase = baseValid_ && base_ && baseCount_ <= samePrefix_;
    if (!useBase && samePrefix_ > 0 && frame_ >= baseCooldownUntil_) {
        // Worth a layer when the unchanged elements this frame would draw whole cover much.
        std::int64_t whole = 0;
        for (std::size_t i = 0; i < samePrefix_; ++i) {
            const Element& element = list_[i];
            if (!element.exact) {
                for (const SDL_Rect& rect : damage_) {
                    if (Overlap(element.bounds, rect)) {
                        whole += Area(element.bounds);
                        break;
                    }
                }
            }
        }
        if (whole * BaseWorthFraction > Area(canvasArea_)) {
            RebuildBase(samePrefix_);
            useBase = baseValid_;
        }
    }
    const std::size_t first = useBase ? baseCount_ : 0;

    SetTarget(scratch_);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& rect : damage_) {
        if (useBase) {
            SDL_RenderCopy(renderer_, base_, &rect, &rect);
        } else {
            SDL_RenderFillRect(renderer_, &rect);
        }
        ++counts_.drawCalls;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (std::size_t i = first; i < list_.size(); ++i) {
        const Element& element = list_[i];
        if (element.exact) {
            for (const SDL_Rect& rect : damage_) {
                if (Overlap(element.bounds, rect)) {
                    SetClip(&rect);
                    DrawElement(element);
                }
            }
            continue;
        }
        for (const SDL_Rect& rect : damage_) {
            if (Overlap(element.bounds, rect)) {
                SetClip(&canvasArea_);
                DrawElement(element);
                break;
            }
        }
    }

    SetTarget(canvas_);
    SetClip(nullptr);
    for (const SDL_Rect& rect : damage_) {
        SDL_RenderCopy(renderer_, scratch_, &rect, &rect);
        ++counts_.drawCalls;
    }
}

void SceneRenderer::RebuildBase(std::size_t count) {
    baseValid_ = false;
    if (!base_ && !MakeLayer(base_)) {
        return;
    }
    SetTarget(base_);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ++counts_.drawCalls;
    SetClip(&canvasArea_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (std::size_t i = 0; i < count; ++i) {
        if (!Empty(list_[i].bounds)) {
            DrawElement(list_[i]);
        }
    }
    baseValid_ = true;
    baseCount_ = count;
    baseBuiltFrame_ = frame_;
}

bool SceneRenderer::MakeLayer(SDL_Texture*& layer) {
    layer = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputWidth_,
                              outputHeight_);
    if (!layer) {
        // Whole frames from now on (into the output when the canvas itself is missing), until the
        // output's size changes or the device is made anew.
        canDamage_ = false;
        Log::Warning(std::string("Cannot make a canvas layer of ") + std::to_string(outputWidth_) + " x " +
                     std::to_string(outputHeight_) + " pixels: " + SDL_GetError() + "; frames are drawn whole");
        return false;
    }
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
    return true;
}

void SceneRenderer::DestroyLayers(bool canvasToo) {
    for (SDL_Texture** layer : {&scratch_, &base_}) {
        if (*layer) {
            SDL_DestroyTexture(*layer);
            *layer = nullptr;
        }
    }
    baseValid_ = false;
    if (canvasToo && canvas_) {
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
        fullPending_ = true;
    }
}

void SceneRenderer::Present() {
    SetTarget(nullptr);
    if (canvas_) {
        SetClip(nullptr);
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
        ++counts_.drawCalls;
    }
    SDL_RenderPresent(renderer_);
}

bool SceneRenderer::ReadCanvas(int width, void* rgba) {
    SetTarget(canvas_);
    const int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba, width * 4);
    SetTarget(nullptr);
    return result == 0;
}

void SceneRenderer::TargetsLost() {
    baseValid_ = false;
    fullPending_ = true;
}

void SceneRenderer::DeviceLost() {
    ForgetTextures();
    DestroyLayers(true);
    fullPending_ = true;
    canDamage_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

void SceneRenderer::DropCaches() {
    // The last frame's list keeps naming the forgotten pictures, so what a later frame draws again
    // with the textures made anew counts as changed and is drawn.
    ForgetTextures();
    DestroyLayers(false);
}

void SceneRenderer::ForgetTextures() {
    for (auto& [file, texture] : textures_) {
        if (texture->texture) {
            SDL_DestroyTexture(texture->texture);
        }
    }
    textures_.clear();
    sizesPerFile_.clear();
    for (auto& [id, entry] : texts_) {
        if (entry.texture) {
            SDL_DestroyTexture(entry.texture);
        }
    }
    texts_.clear();
    // Sprites still link to the forgotten textures; under a new serial they look theirs up again.
    serial_ = nextSerial++;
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
            if (texture->content == 0) {
                texture->content = ++nextContent_;
            }
            DrawTexture(image.InstanceId(), 0, *texture, texture->content, quad, image.Tint(), alpha);
        }
        return;
    }
    DrawRect(image.InstanceId(), 0, quad, image.Tint(), alpha);
}

void SceneRenderer::DrawTexture(std::int64_t owner, std::uint32_t part, const Texture& texture,
                                std::uint64_t content, const Quad& quad, Color tint, float alpha) {
    if (!texture.texture) {
        return;
    }
    const Uint8 a = ToByte(tint.a * alpha);
    if (a == 0) {
        return;
    }
    Element element;
    element.owner = owner;
    element.part = part;
    element.texture = texture.texture;
    element.content = content;
    element.quad = quad;
    element.color = SDL_Color{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), a};
    int flip = SDL_FLIP_NONE;
    if (quad.width < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (quad.height < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
    }
    element.flip = static_cast<std::uint8_t>(flip);
    element.kind = quad.angle == 0.0f && flip == SDL_FLIP_NONE ? ElementKind::Copy : ElementKind::TurnedCopy;
    element.bounds = BoundsOf(quad);
    // The software renderer copies a picture at its own size, or a turned one (stretched onto a
    // surface of its own first), the same when clipped; a stretched copy is sampled from another
    // start once clipped. It takes the copy's size in whole pixels, cut down.
    const float w = std::fabs(quad.width);
    const float h = std::fabs(quad.height);
    element.exact = !software_ || element.kind == ElementKind::TurnedCopy ||
                    (w < 1.0e6f && h < 1.0e6f && static_cast<int>(w) == texture.width &&
                     static_cast<int>(h) == texture.height);
    list_.push_back(element);
}

void SceneRenderer::DrawRect(std::int64_t owner, std::uint32_t part, const Quad& quad, Color tint, float alpha) {
    const SDL_Color color{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a * alpha)};
    if (color.a == 0) {
        return;
    }
    Element element;
    element.owner = owner;
    element.part = part;
    element.kind = quad.angle == 0.0f ? ElementKind::Rect : ElementKind::TurnedRect;
    element.quad = quad;
    element.color = color;
    element.bounds = BoundsOf(quad);
    list_.push_back(element);
}

SDL_Rect SceneRenderer::BoundsOf(const Quad& quad) const {
    const float halfWidth = std::fabs(quad.width) * 0.5f;
    const float halfHeight = std::fabs(quad.height) * 0.5f;
    float extentX = halfWidth;
    float extentY = halfHeight;
    if (quad.angle != 0.0f) {
        const float radians = quad.angle * DegreesToRadians;
        const float c = std::fabs(std::cos(radians));
        const float s = std::fabs(std::sin(radians));
        extentX = halfWidth * c + halfHeight * s;
        extentY = halfWidth * s + halfHeight * c;
    }
    const float left = std::floor(quad.centerX - extentX) - BoundsPad;
    const float right = std::ceil(quad.centerX + extentX) + BoundsPad;
    const float top = std::floor(quad.centerY - extentY) - BoundsPad;
    const float bottom = std::ceil(quad.centerY + extentY) + BoundsPad;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) {
        return canvasArea_;  // whatever SDL makes of it, it stays inside the canvas area
    }
    // Within the canvas area, where every element is clipped.
    const float areaRight = static_cast<float>(canvasArea_.x + canvasArea_.w);
    const float areaBottom = static_cast<float>(canvasArea_.y + canvasArea_.h);
    const int x0 = static_cast<int>(std::max(left, static_cast<float>(canvasArea_.x)));
    const int y0 = static_cast<int>(std::max(top, static_cast<float>(canvasArea_.y)));
    const int x1 = static_cast<int>(std::min(right, areaRight));
    const int y1 = static_cast<int>(std::min(bottom, areaBottom));
    if (x1 <= x0 || y1 <= y0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The draw calls the whole frame has always made for the element.
void SceneRenderer::DrawElement(const Element& element) {
    const Quad& quad = element.quad;
    const float w = std::fabs(quad.width);
    const float h = std::fabs(quad.height);
    switch (element.kind) {
        case ElementKind::Copy:
        case ElementKind::TurnedCopy: {
            SDL_SetTextureColorMod(element.texture, element.color.r, element.color.g, element.color.b);
            SDL_SetTextureAlphaMod(element.texture, element.color.a);
            const SDL_FRect target{quad.centerX - w * 0.5f, quad.centerY - h * 0.5f, w, h};
            if (element.kind == ElementKind::Copy) {
                SDL_RenderCopyF(renderer_, element.texture, nullptr, &target);
            } else {
                SDL_RenderCopyExF(renderer_, element.texture, nullptr, &target, quad.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(element.flip));
            }
            break;
        }
        case ElementKind::Rect: {
            SDL_SetRenderDrawColor(renderer_, element.color.r, element.color.g, element.color.b, element.color.a);
            const SDL_FRect rect{quad.centerX - w * 0.5f, quad.centerY - h * 0.5f, w, h};
            SDL_RenderFillRectF(renderer_, &rect);
            break;
        }
        case ElementKind::TurnedRect: {
            const float radians = quad.angle * DegreesToRadians;
            const float c = std::cos(radians);
            const float s = std::sin(radians);
            const float corners[4][2] = {{-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.5f, h * 0.5f}, {-w * 0.5f, h * 0.5f}};
            SDL_Vertex vertices[4];
            for (int i = 0; i < 4; ++i) {
                const float dx = corners[i][0];
                const float dy = corners[i][1];
                vertices[i].position = SDL_FPoint{quad.centerX + dx * c - dy * s, quad.centerY + dx * s + dy * c};
                vertices[i].color = element.color;
                vertices[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
            }
            const int indices[6] = {0, 1, 2, 2, 3, 0};
            SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
            break;
        }
    }
    ++counts_.elementsDrawn;
    ++counts_.drawCalls;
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
    entry.content = ++nextContent_;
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
    DrawTexture(label.InstanceId(), 0, texture, entry.content, quad, label.Color(), alpha);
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
    if (texture && texture->content == 0) {
        texture->content = ++nextContent_;
    }
    std::uint32_t part = 0;
    for (const auto& particle : particles) {
        const Vector2 center = viewport_.CanvasToWindow({particle.position.x, particle.position.y});
        const float size = particle.size * viewport_.scale;
        const Quad quad{center.x, center.y, size, size, 0.0f};
        ++part;
        if (texture) {
            DrawTexture(emitter.InstanceId(), part, *texture, texture->content, quad, tint, particle.alpha * alpha);
        } else {
            DrawRect(emitter.InstanceId(), part, quad, tint, particle.alpha * alpha);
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
