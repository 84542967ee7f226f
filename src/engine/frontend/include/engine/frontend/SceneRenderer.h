#pragma once

// Inside the front end only: this header includes SDL.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace Engine {

class World;
class SceneObject;
class Image;
class TextLabel;
class ParticleEmitter;
class PictureLoader;
class Sprite;

/// Draws the shown objects of a world's scenes onto an SDL renderer: roots in order, parents
/// before children, later siblings over earlier ones, with each object's world rotation and scale,
/// its tint and the combined alpha of the canvas groups above it. The reference canvas is mapped
/// onto the output with Canvas::FitToWindow (letterboxed).
///
/// The picture is kept between frames on a canvas (the offscreen surface itself, or a texture at
/// the window's size) and only what changed is drawn again. Each frame the tree walk makes a list
/// of what it would draw (one element per sprite, rectangle, text or particle, with everything its
/// pixels depend on and the output rectangle it can touch); the list is compared with the last
/// frame's, and the rectangles of every element added, removed, changed or reordered are drawn
/// again: cleared, then every element that reaches into them drawn in order. The result is the
/// same, pixel for pixel, as drawing everything.
///
/// SDL's software renderer samples a stretched picture differently when the copy is clipped, so
/// there a stretched element that reaches into a damaged rectangle is drawn whole onto a scratch
/// layer and only the rectangle is copied to the canvas; a layer holding the elements below the
/// first one that changes lately (the background, the board's frame and tiles while an item is
/// dragged) saves drawing them again.
///
/// Sprite textures are made from their file the first time a sprite is drawn; sprites of one file
/// drawn at one size share one texture. An SVG is rasterized at the size its image is laid out on
/// the output (the object's rect at the output's scale, the scale rounded up to a step of 2^(1/8)
/// so a resize does not rasterize at every size), through the picture cache; a PNG, and a picture
/// drawn at more sizes than a few, at its own size. An image wholly outside the canvas is not
/// drawn, so its picture is made only once it shows. A text label is rendered into a texture again
/// only when its Version(), its rendered font size or its wrapping width changes. A picture or font that cannot be loaded is
/// reported once as an error naming the file, and its element draws nothing.
class SceneRenderer {
public:
    /// Borrows the renderer, which must outlive this object. `canvasIsOutput`: the renderer draws
    /// into a surface that keeps its pixels (offscreen), so that is the canvas; otherwise the
    /// canvas is a texture of the output's size, copied to the output by Present.
    SceneRenderer(SDL_Renderer* renderer, bool canvasIsOutput);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Brings the canvas up to date with the world, drawing only what changed since the last call
    /// (everything on the first call, after RedrawAll, a reset or a change of the output's size).
    /// Returns whether a pixel may have changed. Leaves the output the renderer's target.
    bool Update(const World& world);
    /// Shows the canvas on the output and presents it (a window).
    void Present();
    /// Reads the canvas's pixels as RGBA rows of `width`, top row first, into `rgba`, which holds
    /// the output's size.
    bool ReadCanvas(int width, void* rgba);
    const Canvas::Viewport& Viewport() const { return viewport; }

    /// The next Update draws every pixel (a window exposed, a benchmark of the whole frame).
    void RedrawAll() { fullPending = true; }
    bool RedrawPending() const { return fullPending; }
    /// The render targets lost their pixels (SDL_RENDER_TARGETS_RESET): everything is drawn again.
    void TargetsLost();
    /// Every texture was lost with the device (SDL_RENDER_DEVICE_RESET): pictures are read and
    /// texts rendered again as they are drawn, and everything is drawn again.
    void DeviceLost();
    /// Frees what can be made again (SDL_APP_LOWMEMORY): the pictures' and texts' textures and the
    /// layers behind the canvas. The canvas keeps showing; what a later frame draws is made again.
    void DropCaches();

    /// What drawing has cost since this renderer began.
    struct Counts {
        std::uint64_t TextureLoads = 0;   ///< pictures read into textures
        std::uint64_t TextRenders = 0;    ///< texts rendered into textures
        std::uint64_t FramesDrawn = 0;    ///< Updates that drew anything
        std::uint64_t FullRedraws = 0;    ///< of those, the ones that drew every pixel
        std::uint64_t ElementsDrawn = 0;  ///< sprites, rectangles, texts and particles drawn
        std::uint64_t DrawCalls = 0;      ///< every draw call: elements, clears and layer copies
    };
    Counts GetCounts() const;

    /// The font file text labels use.
    static const char* FontFile();
    /// Overrides the font file; empty goes back to the default.
    static void SetFontFile(const std::string& file);

private:
    struct Texture {
        SDL_Texture* Texture = nullptr;
        int Width = 0;
        int Height = 0;
        bool Failed = false;
        /// Names the pixels in draw lists; given the first time the texture is drawn.
        mutable std::uint64_t Content = 0;
    };
    struct SpriteLink;
    struct TextEntry {
        Ref<const TextLabel> Label;
        std::uint64_t Version = 0;
        int PixelSize = 0;
        int WrapWidth = 0;
        SDL_Texture* Texture = nullptr;
        int Width = 0;
        int Height = 0;
        std::uint64_t Content = 0;
        std::int64_t LastUsedFrame = 0;
    };
    struct Quad {
        float CenterX, CenterY;  // output pixels
        float Width, Height;     // output pixels, may be negative (mirrored)
        float Angle;             // degrees clockwise on the output
    };

    // One thing drawn in a frame, with everything its pixels depend on. Lives in the frame's draw
    // list; the previous frame's list is kept to compare with, and its texture pointers are never
    // followed (the textures may be gone), only its contents compared.
    enum class ElementKind : std::uint8_t { Copy, TurnedCopy, Rect, TurnedRect };
    struct Element {
        std::int64_t Owner = 0;   // the drawing component's instance id
        std::uint32_t Part = 0;   // a particle's index + 1, else 0
        ElementKind Kind = ElementKind::Rect;
        std::uint8_t Flip = 0;
        bool Exact = true;        // may be clipped to a rectangle without changing its pixels
        SDL_Texture* Texture = nullptr;
        std::uint64_t Content = 0;
        Engine::SceneRenderer::Quad Quad{};
        SDL_Color Color{};
        SDL_Rect Bounds{};        // output pixels it can touch, within the canvas area
        bool SameAs(const Element& other) const;
    };
    // Where a draw list element's key sits in the last and this frame's lists (an open-addressed
    // table reused from frame to frame).
    struct KeySlot {
        std::int64_t Owner = 0;
        std::uint32_t Part = 0;
        std::uint32_t Used = 0;  // the comparison that filled the slot; others are free
        std::int32_t Previous = -1;
        std::int32_t Next = -1;
    };

    // Where an object lands in the world, carried down the tree so no object's transform is
    // walked up to its root: the map of its local space to world space (a 2 x 2 part, z apart,
    // and its world position), and its world rotation and scale as SceneObject defines them.
    struct Placement {
        float M00 = 1.0f, M01 = 0.0f, M10 = 0.0f, M11 = 1.0f, Mz = 1.0f;
        Vector3 Position{};
        float Rotation = 0.0f;
        Vector3 Scale{1.0f, 1.0f, 1.0f};
        Placement Child(const SceneObject& child) const;
    };

    void DrawObject(const SceneObject& object, const Placement& parent, float alpha);
    Quad QuadFor(const Placement& placement, float width, float height) const;
    void DrawImage(const Image& image, const SceneObject& object, const Placement& placement, float alpha);
    void DrawText(const TextLabel& label, const SceneObject& object, const Placement& placement, float alpha);
    void DrawParticles(const ParticleEmitter& emitter, float alpha);
    // These add to the frame's draw list; DrawElement draws one.
    void DrawTexture(std::int64_t owner, std::uint32_t part, const Texture& texture, std::uint64_t content,
                     const Quad& quad, Color tint, float alpha);
    void DrawRect(std::int64_t owner, std::uint32_t part, const Quad& quad, Color tint, float alpha);
    SDL_Rect BoundsOf(const Quad& quad) const;
    void DrawElement(const Element& element);
    void SetClip(const SDL_Rect* clip);
    void SetTarget(SDL_Texture* target);
    std::size_t SamePrefix() const;
    KeySlot& SlotFor(std::int64_t owner, std::uint32_t part);

    void BuildList(const World& world);
    void FindDamage();
    void Damage(const SDL_Rect& rect);
    void MergeDamage();
    void DrawFull();
    void DrawDamage();
    void DrawDamageOnLayers();
    void RebuildBase(std::size_t count);
    bool MakeLayer(SDL_Texture*& layer);
    void DestroyLayers(bool canvasToo);
    void ForgetTextures();
    /// Drops the textures made of a picture file (read again while the game runs).
    void ForgetPicture(const std::string& file);
    // width x height: the output pixels the texture is made for; 0 x 0 for the picture's own size.
    const Texture* TextureFor(const Sprite& sprite, int width = 0, int height = 0);
    void RasterSize(const SceneObject& object, int& width, int& height) const;
    bool OffCanvas(const Quad& quad) const;
    TTF_Font* FontFor(int pixelSize);
    TextEntry& TextFor(const TextLabel& label, int pixelSize, int wrapWidth);
    void ForgetUnusedText();

    SDL_Renderer* renderer;
    std::uint64_t serial;
    Canvas::Viewport viewport;
    std::int64_t frame = 0;
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures;
    std::unordered_map<std::string, int> sizesPerFile;
    // The revision of each picture file read again while the game runs, as last drawn.
    std::unordered_map<std::string, std::uint64_t> fileRevisions;
    std::unique_ptr<PictureLoader> pictures;
    std::unordered_map<int, TTF_Font*> fonts;
    bool fontFailed = false;
    std::unordered_map<std::int64_t, TextEntry> texts;
    std::uint64_t textureLoads = 0;
    std::uint64_t textRenders = 0;
    std::uint64_t nextContent = 0;

    // The canvas and the layers behind it. `canvas` is null when the output is the canvas
    // (offscreen) or no texture can be made (then every frame is drawn whole).
    bool canvasIsOutput;
    bool software = false;  // clipping a stretched copy changes its pixels
    bool canDamage = true;
    int outputWidth = -1;
    int outputHeight = -1;
    SDL_Rect canvasArea{};
    SDL_Texture* canvas = nullptr;
    SDL_Texture* scratch = nullptr;  // software: where damaged rectangles are put together
    SDL_Texture* base = nullptr;     // software: the first baseCount elements, drawn alone
    bool baseValid = false;
    std::size_t baseCount = 0;
    std::int64_t baseBuiltFrame = 0;
    std::int64_t baseCooldownUntil = 0;
    bool fullPending = true;

    // This frame's and the last frame's draw lists, and what comparing them found. Reused from
    // frame to frame, so a frame allocates nothing once they have grown.
    std::vector<Element> list;
    std::vector<Element> previous;
    std::vector<KeySlot> keys;
    std::uint32_t keysUse = 0;
    std::vector<std::uint8_t> handledPrevious;
    std::vector<std::uint8_t> handledNext;
    std::vector<SDL_Rect> damage;
    std::size_t samePrefix = 0;  // leading elements the two lists share exactly
    SDL_Rect clip{};
    bool clipKnown = false;  // clip is the target's clip rect (none when clipNone)
    bool clipNone = false;
    Counts counts;
};

}  // namespace Engine
