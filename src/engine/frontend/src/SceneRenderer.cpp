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
    std::uint64_t Serial;
    std::uint64_t Revision;
    struct Sized {
        int Width;
        int Height;
        const Engine::SceneRenderer::Texture* Texture;
    };
    std::vector<Sized> Sizes;
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, bool canvasIsOutput)
    : renderer(renderer), serial(nextSerial++), canvasIsOutput(canvasIsOutput) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(this->renderer, &info) == 0 && info.name) {
        software = std::strcmp(info.name, "software") == 0;
    }
    // The canvas texture and the layers are render targets; without them every frame is drawn whole.
    canDamage = SDL_RenderTargetSupported(this->renderer) == SDL_TRUE;
}

SceneRenderer::~SceneRenderer() {
    DestroyLayers(true);
    for (auto& [file, texture] : textures) {
        if (texture->Texture) {
            SDL_DestroyTexture(texture->Texture);
        }
    }
    for (auto& [id, entry] : texts) {
        if (entry.Texture) {
            SDL_DestroyTexture(entry.Texture);
        }
    }
    for (auto& [size, font] : fonts) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
}

const char* SceneRenderer::FontFile() { return FontOverride().empty() ? DefaultFontFile : FontOverride().c_str(); }

void SceneRenderer::SetFontFile(const std::string& file) { FontOverride() = file; }

SceneRenderer::Counts SceneRenderer::GetCounts() const {
    Counts counts = this->counts;
    counts.TextureLoads = textureLoads;
    counts.TextRenders = textRenders;
    return counts;
}

bool SceneRenderer::Update(const World& world) {
    int width = 0;
    int height = 0;
    SetTarget(nullptr);
    SDL_GetRendererOutputSize(renderer, &width, &height);
    if (width != outputWidth || height != outputHeight) {
        outputWidth = width;
        outputHeight = height;
        viewport = Canvas::FitToWindow(static_cast<float>(width), static_cast<float>(height));
        canvasArea = SDL_Rect{static_cast<int>(std::lround(viewport.OffsetX)),
                               static_cast<int>(std::lround(viewport.OffsetY)),
                               static_cast<int>(std::lround(Canvas::ReferenceWidth * viewport.Scale)),
                               static_cast<int>(std::lround(Canvas::ReferenceHeight * viewport.Scale))};
        DestroyLayers(true);
        fullPending = true;
        canDamage = SDL_RenderTargetSupported(renderer) == SDL_TRUE;
    }
    if (width <= 0 || height <= 0) {
        return false;  // a window with no pixels (minimised): drawn when it has some again
    }
    if (!canvasIsOutput && !canvas && canDamage) {
        MakeLayer(canvas);
    }

    BuildList(world);
    samePrefix = SamePrefix();
    if (baseValid && baseCount > samePrefix) {
        // An element the layer holds changed: give it up, and wait before making another if the
        // last one lived only a few frames.
        baseValid = false;
        if (frame - baseBuiltFrame < BaseShortLivedFrames) {
            baseCooldownUntil = frame + BaseCooldownFrames;
        }
    }

    bool drew = false;
    if (fullPending || !canDamage) {
        DrawFull();
        drew = true;
    } else {
        FindDamage();
        if (!damage.empty()) {
            MergeDamage();
            std::int64_t damaged = 0;
            for (const SDL_Rect& rect : damage) {
                damaged += Area(rect);
            }
            if (damaged * 100 >= Area(canvasArea) * FullRedrawPercent) {
                DrawFull();
            } else {
                DrawDamage();
            }
            drew = true;
        }
    }
    if (drew) {
        ++counts.FramesDrawn;
    }
    std::swap(previous, list);
    SetTarget(nullptr);

    if (++frame % TextSweepFrames == 0) {
        ForgetUnusedText();
    }
    if (pictures) {
        pictures->ReleaseScratch();
    }
    return drew;
}

void SceneRenderer::BuildList(const World& world) {
    list.clear();
    if (viewport.Scale <= 0.0f) {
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
    return Owner == other.Owner && Part == other.Part && Kind == other.Kind && Flip == other.Flip &&
           Content == other.Content && Quad.CenterX == other.Quad.CenterX && Quad.CenterY == other.Quad.CenterY &&
           Quad.Width == other.Quad.Width && Quad.Height == other.Quad.Height && Quad.Angle == other.Quad.Angle &&
           Color.r == other.Color.r && Color.g == other.Color.g && Color.b == other.Color.b &&
           Color.a == other.Color.a;
}

std::size_t SceneRenderer::SamePrefix() const {
    const std::size_t shorter = std::min(list.size(), previous.size());
    std::size_t same = 0;
    while (same < shorter && list[same].SameAs(previous[same])) {
        ++same;
    }
    return same;
}

SceneRenderer::KeySlot& SceneRenderer::SlotFor(std::int64_t owner, std::uint32_t part) {
    const std::size_t mask = keys.size() - 1;
    for (std::size_t at = HashKey(owner, part) & mask;; at = (at + 1) & mask) {
        KeySlot& slot = keys[at];
        if (slot.Used != keysUse) {
            slot = KeySlot{owner, part, keysUse, -1, -1};
            return slot;
        }
        if (slot.Owner == owner && slot.Part == part) {
            return slot;
        }
    }
}

void SceneRenderer::Damage(const SDL_Rect& rect) {
    if (!Empty(rect)) {
        damage.push_back(rect);
    }
}

// The two lists after their shared beginning, walked side by side. Elements in both, in the same
// order and the same, stay as they are; every other element damages where it was and where it is.
// An element found out of order counts as moved when it moved further than the one it meets, so
// an object raised above the others (a dragged item) damages only its own rectangles.
void SceneRenderer::FindDamage() {
    damage.clear();
    const std::size_t n = list.size();
    const std::size_t m = previous.size();
    const std::size_t same = samePrefix;
    if (same == n && same == m) {
        return;
    }
    std::size_t capacity = 16;
    while (capacity < 2 * ((n - same) + (m - same))) {
        capacity *= 2;
    }
    if (keys.size() < capacity) {
        keys.assign(capacity, KeySlot{});
        keysUse = 0;
    }
    if (++keysUse == 0) {
        std::fill(keys.begin(), keys.end(), KeySlot{});
        keysUse = 1;
    }
    bool repeated = false;
    for (std::size_t j = same; j < m; ++j) {
        KeySlot& slot = SlotFor(previous[j].Owner, previous[j].Part);
        repeated |= slot.Previous >= 0;
        slot.Previous = static_cast<std::int32_t>(j);
    }
    for (std::size_t i = same; i < n; ++i) {
        KeySlot& slot = SlotFor(list[i].Owner, list[i].Part);
        repeated |= slot.Next >= 0;
        slot.Next = static_cast<std::int32_t>(i);
    }
    if (repeated) {
        // One component drawn twice in a frame cannot be matched up: draw all of it.
        Damage(canvasArea);
        return;
    }
    handledPrevious.assign(m, 0);
    handledNext.assign(n, 0);
    std::size_t i = same;
    std::size_t j = same;
    while (i < n || j < m) {
        if (i < n && handledNext[i]) {
            ++i;
            continue;
        }
        if (j < m && handledPrevious[j]) {
            ++j;
            continue;
        }
        if (i < n && j < m && list[i].Owner == previous[j].Owner && list[i].Part == previous[j].Part) {
            if (!list[i].SameAs(previous[j])) {
                Damage(previous[j].Bounds);
                Damage(list[i].Bounds);
            }
            ++i;
            ++j;
            continue;
        }
        const KeySlot* was = j < m ? &SlotFor(previous[j].Owner, previous[j].Part) : nullptr;
        const KeySlot* is = i < n ? &SlotFor(list[i].Owner, list[i].Part) : nullptr;
        if (was && was->Next < 0) {
            Damage(previous[j].Bounds);  // gone
            ++j;
            continue;
        }
        if (is && is->Previous < 0) {
            Damage(list[i].Bounds);  // new
            ++i;
            continue;
        }
        if (!was || !is) {
            // Unreachable while keys are unique; damage what is left rather than loop.
            if (was) {
                Damage(previous[j++].Bounds);
            } else {
                Damage(list[i++].Bounds);
            }
            continue;
        }
        const std::size_t laterBy = static_cast<std::size_t>(was->Next) - i;
        const std::size_t earlierBy = static_cast<std::size_t>(is->Previous) - j;
        if (laterBy >= earlierBy) {
            Damage(previous[j].Bounds);
            Damage(list[static_cast<std::size_t>(was->Next)].Bounds);
            handledNext[static_cast<std::size_t>(was->Next)] = 1;
            ++j;
        } else {
            Damage(list[i].Bounds);
            Damage(previous[static_cast<std::size_t>(is->Previous)].Bounds);
            handledPrevious[static_cast<std::size_t>(is->Previous)] = 1;
            ++i;
        }
    }
}

// Rectangles that overlap, or whose union wastes little, become one, until no two overlap: each
// damaged pixel is then drawn once.
void SceneRenderer::MergeDamage() {
    if (damage.size() > 4 * MaxDamageRects) {
        SDL_Rect all = damage.front();
        for (const SDL_Rect& rect : damage) {
            all = Union(all, rect);
        }
        damage.assign(1, all);
        return;
    }
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t a = 0; a < damage.size(); ++a) {
            for (std::size_t b = a + 1; b < damage.size();) {
                const SDL_Rect both = Union(damage[a], damage[b]);
                const std::int64_t apart = Area(damage[a]) + Area(damage[b]);
                if (Overlap(damage[a], damage[b]) || Area(both) <= apart + apart / 4 + 1024) {
                    damage[a] = both;
                    damage[b] = damage.back();
                    damage.pop_back();
                    merged = true;
                } else {
                    ++b;
                }
            }
        }
    }
    if (damage.size() > MaxDamageRects) {
        SDL_Rect all = damage.front();
        for (const SDL_Rect& rect : damage) {
            all = Union(all, rect);
        }
        damage.assign(1, all);
    }
}

void SceneRenderer::SetTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer, target);
    clipKnown = false;
}

void SceneRenderer::SetClip(const SDL_Rect* clip) {
    if (clipKnown && (clip ? !clipNone && SDL_RectEquals(clip, &this->clip) : clipNone)) {
        return;
    }
    SDL_RenderSetClipRect(renderer, clip);
    clipKnown = true;
    clipNone = clip == nullptr;
    if (clip) {
        this->clip = *clip;
    }
}

// The whole frame as it has always been drawn: cleared, then every element clipped to the canvas
// area, so nothing spills onto the letterbox bars.
void SceneRenderer::DrawFull() {
    SetTarget(canvas);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ++counts.DrawCalls;
    if (viewport.Scale > 0.0f) {
        SetClip(&canvasArea);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (const Element& element : list) {
            if (!Empty(element.Bounds)) {
                DrawElement(element);
            }
        }
    }
    ++counts.FullRedraws;
    fullPending = false;
}

// The damaged rectangles cleared, then every element that reaches into one drawn clipped to it.
void SceneRenderer::DrawDamage() {
    if (software) {
        DrawDamageOnLayers();
        return;
    }
    SetTarget(canvas);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    for (const SDL_Rect& rect : damage) {
        SetClip(&rect);
        SDL_RenderFillRect(renderer, &rect);
        ++counts.DrawCalls;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (const Element& element : list) {
        for (const SDL_Rect& rect : damage) {
            if (Overlap(element.Bounds, rect)) {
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
    if (!scratch && !MakeLayer(scratch)) {
        DrawFull();
        return;
    }
    bool useBase = baseValid && base && baseCount <= samePrefix;
    if (!useBase && samePrefix > 0 && frame >= baseCooldownUntil) {
        // Worth a layer when the unchanged elements this frame would draw whole cover much.
        std::int64_t whole = 0;
        for (std::size_t i = 0; i < samePrefix; ++i) {
            const Element& element = list[i];
            if (!element.Exact) {
                for (const SDL_Rect& rect : damage) {
                    if (Overlap(element.Bounds, rect)) {
                        whole += Area(element.Bounds);
                        break;
                    }
                }
            }
        }
        if (whole * BaseWorthFraction > Area(canvasArea)) {
            RebuildBase(samePrefix);
            useBase = baseValid;
        }
    }
    const std::size_t first = useBase ? baseCount : 0;

    SetTarget(scratch);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    for (const SDL_Rect& rect : damage) {
        if (useBase) {
            SDL_RenderCopy(renderer, base, &rect, &rect);
        } else {
            SDL_RenderFillRect(renderer, &rect);
        }
        ++counts.DrawCalls;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (std::size_t i = first; i < list.size(); ++i) {
        const Element& element = list[i];
        if (element.Exact) {
            for (const SDL_Rect& rect : damage) {
                if (Overlap(element.Bounds, rect)) {
                    SetClip(&rect);
                    DrawElement(element);
                }
            }
            continue;
        }
        for (const SDL_Rect& rect : damage) {
            if (Overlap(element.Bounds, rect)) {
                SetClip(&canvasArea);
                DrawElement(element);
                break;
            }
        }
    }

    SetTarget(canvas);
    SetClip(nullptr);
    for (const SDL_Rect& rect : damage) {
        SDL_RenderCopy(renderer, scratch, &rect, &rect);
        ++counts.DrawCalls;
    }
}

void SceneRenderer::RebuildBase(std::size_t count) {
    baseValid = false;
    if (!base && !MakeLayer(base)) {
        return;
    }
    SetTarget(base);
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    ++counts.DrawCalls;
    SetClip(&canvasArea);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (std::size_t i = 0; i < count; ++i) {
        if (!Empty(list[i].Bounds)) {
            DrawElement(list[i]);
        }
    }
    baseValid = true;
    baseCount = count;
    baseBuiltFrame = frame;
}

bool SceneRenderer::MakeLayer(SDL_Texture*& layer) {
    layer = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outputWidth,
                              outputHeight);
    if (!layer) {
        // Whole frames from now on (into the output when the canvas itself is missing), until the
        // output's size changes or the device is made anew.
        canDamage = false;
        Log::Warning(std::string("Cannot make a canvas layer of ") + std::to_string(outputWidth) + " x " +
                     std::to_string(outputHeight) + " pixels: " + SDL_GetError() + "; frames are drawn whole");
        return false;
    }
    SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
    return true;
}

void SceneRenderer::DestroyLayers(bool canvasToo) {
    for (SDL_Texture** layer : {&scratch, &base}) {
        if (*layer) {
            SDL_DestroyTexture(*layer);
            *layer = nullptr;
        }
    }
    baseValid = false;
    if (canvasToo && canvas) {
        SDL_DestroyTexture(canvas);
        canvas = nullptr;
        fullPending = true;
    }
}

void SceneRenderer::Present() {
    SetTarget(nullptr);
    if (canvas) {
        SetClip(nullptr);
        SDL_RenderCopy(renderer, canvas, nullptr, nullptr);
        ++counts.DrawCalls;
    }
    SDL_RenderPresent(renderer);
}

bool SceneRenderer::ReadCanvas(int width, void* rgba) {
    SetTarget(canvas);
    const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba, width * 4);
    SetTarget(nullptr);
    return result == 0;
}

void SceneRenderer::TargetsLost() {
    baseValid = false;
    fullPending = true;
}

void SceneRenderer::DeviceLost() {
    ForgetTextures();
    DestroyLayers(true);
    fullPending = true;
    canDamage = SDL_RenderTargetSupported(renderer) == SDL_TRUE;
}

void SceneRenderer::DropCaches() {
    // The last frame's list keeps naming the forgotten pictures, so what a later frame draws again
    // with the textures made anew counts as changed and is drawn.
    ForgetTextures();
    DestroyLayers(false);
}

void SceneRenderer::ForgetPicture(const std::string& file) {
    const std::string sized = file + "@";
    bool forgot = false;
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->first == file || it->first.rfind(sized, 0) == 0) {
            if (it->second->Texture) {
                SDL_DestroyTexture(it->second->Texture);
            }
            it = textures.erase(it);
            forgot = true;
        } else {
            ++it;
        }
    }
    sizesPerFile.erase(file);
    if (forgot) {
        // Other sprites of the file may link to the forgotten textures: under a new serial every
        // sprite looks its texture up again.
        serial = nextSerial++;
    }
}

void SceneRenderer::ForgetTextures() {
    for (auto& [file, texture] : textures) {
        if (texture->Texture) {
            SDL_DestroyTexture(texture->Texture);
        }
    }
    textures.clear();
    sizesPerFile.clear();
    fileRevisions.clear();
    for (auto& [id, entry] : texts) {
        if (entry.Texture) {
            SDL_DestroyTexture(entry.Texture);
        }
    }
    texts.clear();
    // Sprites still link to the forgotten textures; under a new serial they look theirs up again.
    serial = nextSerial++;
}

// The same sums and products as SceneObject::WorldPosition, WorldRotation and WorldScale, taken
// one level at a time.
SceneRenderer::Placement SceneRenderer::Placement::Child(const SceneObject& child) const {
    const Vector3 local = child.LocalPosition();
    Placement placement;
    placement.Position = {M00 * local.X + M01 * local.Y + Position.X, M10 * local.X + M11 * local.Y + Position.Y,
                          Mz * local.Z + Position.Z};
    const float turn = child.LocalRotation();
    placement.Rotation = turn + Rotation;
    const Vector3 own = child.LocalScale();
    placement.Scale = {own.X * Scale.X, own.Y * Scale.Y, own.Z * Scale.Z};
    placement.Mz = Mz * own.Z;
    if (turn == 0.0f) {
        placement.M00 = M00 * own.X;
        placement.M01 = M01 * own.Y;
        placement.M10 = M10 * own.X;
        placement.M11 = M11 * own.Y;
    } else {
        const float radians = turn * DegreesToRadians;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // This map times the child's turn times its scale.
        placement.M00 = (M00 * c + M01 * s) * own.X;
        placement.M01 = (M01 * c - M00 * s) * own.Y;
        placement.M10 = (M10 * c + M11 * s) * own.X;
        placement.M11 = (M11 * c - M10 * s) * own.Y;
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
    const Vector2 center = viewport.CanvasToWindow({placement.Position.X, placement.Position.Y});
    // The canvas turns counter-clockwise with y up; the output's angles turn clockwise with y down.
    return Quad{center.X, center.Y, width * placement.Scale.X * viewport.Scale,
                height * placement.Scale.Y * viewport.Scale, -placement.Rotation};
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
            if (texture->Content == 0) {
                texture->Content = ++nextContent;
            }
            DrawTexture(image.InstanceId(), 0, *texture, texture->Content, quad, image.Tint(), alpha);
        }
        return;
    }
    DrawRect(image.InstanceId(), 0, quad, image.Tint(), alpha);
}

void SceneRenderer::DrawTexture(std::int64_t owner, std::uint32_t part, const Texture& texture,
                                std::uint64_t content, const Quad& quad, Color tint, float alpha) {
    if (!texture.Texture) {
        return;
    }
    const Uint8 a = ToByte(tint.A * alpha);
    if (a == 0) {
        return;
    }
    Element element;
    element.Owner = owner;
    element.Part = part;
    element.Texture = texture.Texture;
    element.Content = content;
    element.Quad = quad;
    element.Color = SDL_Color{ToByte(tint.R), ToByte(tint.G), ToByte(tint.B), a};
    int flip = SDL_FLIP_NONE;
    if (quad.Width < 0.0f) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (quad.Height < 0.0f) {
        flip |= SDL_FLIP_VERTICAL;
    }
    element.Flip = static_cast<std::uint8_t>(flip);
    element.Kind = quad.Angle == 0.0f && flip == SDL_FLIP_NONE ? ElementKind::Copy : ElementKind::TurnedCopy;
    element.Bounds = BoundsOf(quad);
    // The software renderer copies a picture at its own size, or a turned one (stretched onto a
    // surface of its own first), the same when clipped; a stretched copy is sampled from another
    // start once clipped. It takes the copy's size in whole pixels, cut down.
    const float w = std::fabs(quad.Width);
    const float h = std::fabs(quad.Height);
    element.Exact = !software || element.Kind == ElementKind::TurnedCopy ||
                    (w < 1.0e6f && h < 1.0e6f && static_cast<int>(w) == texture.Width &&
                     static_cast<int>(h) == texture.Height);
    list.push_back(element);
}

void SceneRenderer::DrawRect(std::int64_t owner, std::uint32_t part, const Quad& quad, Color tint, float alpha) {
    const SDL_Color color{ToByte(tint.R), ToByte(tint.G), ToByte(tint.B), ToByte(tint.A * alpha)};
    if (color.a == 0) {
        return;
    }
    Element element;
    element.Owner = owner;
    element.Part = part;
    element.Kind = quad.Angle == 0.0f ? ElementKind::Rect : ElementKind::TurnedRect;
    element.Quad = quad;
    element.Color = color;
    element.Bounds = BoundsOf(quad);
    list.push_back(element);
}

SDL_Rect SceneRenderer::BoundsOf(const Quad& quad) const {
    const float halfWidth = std::fabs(quad.Width) * 0.5f;
    const float halfHeight = std::fabs(quad.Height) * 0.5f;
    float extentX = halfWidth;
    float extentY = halfHeight;
    if (quad.Angle != 0.0f) {
        const float radians = quad.Angle * DegreesToRadians;
        const float c = std::fabs(std::cos(radians));
        const float s = std::fabs(std::sin(radians));
        extentX = halfWidth * c + halfHeight * s;
        extentY = halfWidth * s + halfHeight * c;
    }
    const float left = std::floor(quad.CenterX - extentX) - BoundsPad;
    const float right = std::ceil(quad.CenterX + extentX) + BoundsPad;
    const float top = std::floor(quad.CenterY - extentY) - BoundsPad;
    const float bottom = std::ceil(quad.CenterY + extentY) + BoundsPad;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) {
        return canvasArea;  // whatever SDL makes of it, it stays inside the canvas area
    }
    // Within the canvas area, where every element is clipped.
    const float areaRight = static_cast<float>(canvasArea.x + canvasArea.w);
    const float areaBottom = static_cast<float>(canvasArea.y + canvasArea.h);
    const int x0 = static_cast<int>(std::max(left, static_cast<float>(canvasArea.x)));
    const int y0 = static_cast<int>(std::max(top, static_cast<float>(canvasArea.y)));
    const int x1 = static_cast<int>(std::min(right, areaRight));
    const int y1 = static_cast<int>(std::min(bottom, areaBottom));
    if (x1 <= x0 || y1 <= y0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// The draw calls the whole frame has always made for the element.
void SceneRenderer::DrawElement(const Element& element) {
    const Quad& quad = element.Quad;
    const float w = std::fabs(quad.Width);
    const float h = std::fabs(quad.Height);
    switch (element.Kind) {
        case ElementKind::Copy:
        case ElementKind::TurnedCopy: {
            SDL_SetTextureColorMod(element.Texture, element.Color.r, element.Color.g, element.Color.b);
            SDL_SetTextureAlphaMod(element.Texture, element.Color.a);
            const SDL_FRect target{quad.CenterX - w * 0.5f, quad.CenterY - h * 0.5f, w, h};
            if (element.Kind == ElementKind::Copy) {
                SDL_RenderCopyF(renderer, element.Texture, nullptr, &target);
            } else {
                SDL_RenderCopyExF(renderer, element.Texture, nullptr, &target, quad.Angle, nullptr,
                                  static_cast<SDL_RendererFlip>(element.Flip));
            }
            break;
        }
        case ElementKind::Rect: {
            SDL_SetRenderDrawColor(renderer, element.Color.r, element.Color.g, element.Color.b, element.Color.a);
            const SDL_FRect rect{quad.CenterX - w * 0.5f, quad.CenterY - h * 0.5f, w, h};
            SDL_RenderFillRectF(renderer, &rect);
            break;
        }
        case ElementKind::TurnedRect: {
            const float radians = quad.Angle * DegreesToRadians;
            const float c = std::cos(radians);
            const float s = std::sin(radians);
            const float corners[4][2] = {{-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.5f, h * 0.5f}, {-w * 0.5f, h * 0.5f}};
            SDL_Vertex vertices[4];
            for (int i = 0; i < 4; ++i) {
                const float dx = corners[i][0];
                const float dy = corners[i][1];
                vertices[i].position = SDL_FPoint{quad.CenterX + dx * c - dy * s, quad.CenterY + dx * s + dy * c};
                vertices[i].color = element.Color;
                vertices[i].tex_coord = SDL_FPoint{0.0f, 0.0f};
            }
            const int indices[6] = {0, 1, 2, 2, 3, 0};
            SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
            break;
        }
    }
    ++counts.ElementsDrawn;
    ++counts.DrawCalls;
}

bool SceneRenderer::OffCanvas(const Quad& quad) const {
    // The circle around the quad, whatever its turn, against the canvas area with a pixel to spare.
    const float reach = 0.5f * std::sqrt(quad.Width * quad.Width + quad.Height * quad.Height) + 2.0f;
    const float left = viewport.OffsetX;
    const float top = viewport.OffsetY;
    const float right = left + Canvas::ReferenceWidth * viewport.Scale;
    const float bottom = top + Canvas::ReferenceHeight * viewport.Scale;
    return quad.CenterX + reach < left || quad.CenterX - reach > right || quad.CenterY + reach < top ||
           quad.CenterY - reach > bottom;
}

void SceneRenderer::RasterSize(const SceneObject& object, int& width, int& height) const {
    // The output's scale rounded up to a step of 2^(1/8): 1 and 1/2 stay exact, and a window
    // being resized rasterizes at a few scales instead of at every one.
    const float steps = std::ceil(std::log2(viewport.Scale) * 8.0f - 1e-3f);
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
    auto* link = static_cast<SpriteLink*>(sprite.FrontendData.get());
    if (!link || link->Serial != serial || link->Revision != sprite.Revision()) {
        if (sprite.Revision() != 0) {
            // The picture was read again while the game runs: its textures are made anew.
            auto [known, first] = fileRevisions.try_emplace(sprite.File(), sprite.Revision());
            if (first || known->second != sprite.Revision()) {
                known->second = sprite.Revision();
                ForgetPicture(sprite.File());
            }
        }
        sprite.FrontendData = std::make_shared<SpriteLink>(SpriteLink{serial, sprite.Revision(), {}});
        link = static_cast<SpriteLink*>(sprite.FrontendData.get());
    }
    for (const SpriteLink::Sized& sized : link->Sizes) {
        if (sized.Width == width && sized.Height == height) {
            return sized.Texture->Failed ? nullptr : sized.Texture;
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
        if (textures.count(sized) || sizesPerFile[key] < MostSizesPerPicture) {
            key = std::move(sized);
        } else {
            width = height = 0;
        }
    }
    auto& slot = textures[key];
    if (!slot) {
        slot = std::make_unique<Texture>();
        ++textureLoads;
        if (width > 0) {
            ++sizesPerFile[sprite.File()];
        }
        if (!pictures) {
            pictures = std::make_unique<PictureLoader>();
        }
        std::string error;
        slot->Texture = pictures->Load(renderer, sprite, width, height, error);
        if (!slot->Texture) {
            slot->Failed = true;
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
            SDL_SetTextureBlendMode(slot->Texture, SDL_BLENDMODE_BLEND);
            SDL_QueryTexture(slot->Texture, nullptr, nullptr, &slot->Width, &slot->Height);
        }
    }
    if (link->Sizes.size() >= MostLinks) {
        link->Sizes.clear();
    }
    link->Sizes.push_back({wantedWidth, wantedHeight, slot.get()});
    return slot->Failed ? nullptr : slot.get();
}

TTF_Font* SceneRenderer::FontFor(int pixelSize) {
    auto found = fonts.find(pixelSize);
    if (found != fonts.end()) {
        return found->second;
    }
    if (fontFailed) {
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(FontFile(), pixelSize);
    if (!font) {
        // Reported once; every label then draws empty and the game goes on.
        fontFailed = true;
        Log::Error(std::string("Cannot load the font '") + FontFile() + "': " + TTF_GetError() +
                   "; text labels draw nothing");
        return nullptr;
    }
    fonts[pixelSize] = font;
    return font;
}

SceneRenderer::TextEntry& SceneRenderer::TextFor(const TextLabel& label, int pixelSize, int wrapWidth) {
    TextEntry& entry = texts[label.InstanceId()];
    entry.LastUsedFrame = frame;
    if (entry.Texture && entry.Version == label.Version() && entry.PixelSize == pixelSize &&
        entry.WrapWidth == wrapWidth) {
        return entry;
    }
    if (entry.Version == label.Version() && entry.PixelSize == pixelSize && entry.WrapWidth == wrapWidth) {
        return entry;  // rendered before and came out empty (or failed): nothing to redo
    }
    if (entry.Texture) {
        SDL_DestroyTexture(entry.Texture);
        entry.Texture = nullptr;
    }
    entry.Label.Reset(&label);
    entry.Version = label.Version();
    entry.PixelSize = pixelSize;
    entry.WrapWidth = wrapWidth;
    entry.Width = entry.Height = 0;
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
    ++textRenders;
    // White, so the label's colour can be applied as a colour mod when drawing.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, label.Text().c_str(), SDL_Color{255, 255, 255, 255},
                                       static_cast<Uint32>(wrapWidth));
    if (!surface) {
        Log::Warning("Text label on '" + label.Owner().Path() + "' cannot be rendered: " + TTF_GetError());
        return entry;
    }
    entry.Texture = SDL_CreateTextureFromSurface(renderer, surface);
    entry.Content = ++nextContent;
    entry.Width = surface->w;
    entry.Height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.Texture) {
        SDL_SetTextureBlendMode(entry.Texture, SDL_BLENDMODE_BLEND);
    }
    return entry;
}

void SceneRenderer::DrawText(const TextLabel& label, const SceneObject& object, const Placement& placement,
                             float alpha) {
    const int pixelSize = static_cast<int>(std::lround(label.FontSize() * viewport.Scale));
    if (pixelSize <= 0 || label.Text().empty()) {
        return;
    }
    const int wrapWidth =
        label.Wrap() ? std::max(1, static_cast<int>(std::lround(object.Width() * viewport.Scale))) : 0;
    const TextEntry& entry = TextFor(label, std::min(pixelSize, MaxFontPixels), wrapWidth);
    if (!entry.Texture) {
        return;
    }
    const Quad rect = QuadFor(placement, object.Width(), object.Height());
    const Vector3 scale = placement.Scale;
    const float textWidth = static_cast<float>(entry.Width) * scale.X;
    const float textHeight = static_cast<float>(entry.Height) * scale.Y;
    const float rectWidth = std::fabs(rect.Width);
    const float rectHeight = std::fabs(rect.Height);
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
    const float radians = rect.Angle * DegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Quad quad{rect.CenterX + dx * c - dy * s, rect.CenterY + dx * s + dy * c, textWidth, textHeight, rect.Angle};
    Texture texture;
    texture.Texture = entry.Texture;
    texture.Width = entry.Width;
    texture.Height = entry.Height;
    DrawTexture(label.InstanceId(), 0, texture, entry.Content, quad, label.Color(), alpha);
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
    tint.A = 1.0f;  // a particle's own alpha already carries the tint's alpha
    if (texture && texture->Content == 0) {
        texture->Content = ++nextContent;
    }
    std::uint32_t part = 0;
    for (const auto& particle : particles) {
        const Vector2 center = viewport.CanvasToWindow({particle.Position.X, particle.Position.Y});
        const float size = particle.Size * viewport.Scale;
        const Quad quad{center.X, center.Y, size, size, 0.0f};
        ++part;
        if (texture) {
            DrawTexture(emitter.InstanceId(), part, *texture, texture->Content, quad, tint, particle.Alpha * alpha);
        } else {
            DrawRect(emitter.InstanceId(), part, quad, tint, particle.Alpha * alpha);
        }
    }
}

void SceneRenderer::ForgetUnusedText() {
    for (auto it = texts.begin(); it != texts.end();) {
        // Labels that are gone, or have not been drawn for a while (hidden), give their texture
        // back; a hidden label that shows again renders once more.
        if (!it->second.Label || frame - it->second.LastUsedFrame > TextSweepFrames) {
            if (it->second.Texture) {
                SDL_DestroyTexture(it->second.Texture);
            }
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace Engine
