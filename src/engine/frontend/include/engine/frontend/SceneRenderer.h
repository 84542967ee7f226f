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
    /// Borrows the renderer, which must outlive this object.
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Clears the output and draws the world.
    void Draw(const World& world);
    const Canvas::Viewport& Viewport() const { return viewport_; }

    /// Pictures read into textures, and texts rendered into textures, since this renderer began.
    std::uint64_t TextureLoads() const { return textureLoads_; }
    std::uint64_t TextRenders() const { return textRenders_; }

    /// The font file text labels use.
    static const char* FontFile();
    /// Overrides the font file; empty goes back to the default.
    static void SetFontFile(const std::string& file);

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool failed = false;
    };
    struct SpriteLink;
    struct TextEntry {
        Ref<const TextLabel> label;
        std::uint64_t version = 0;
        int pixelSize = 0;
        int wrapWidth = 0;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::int64_t lastUsedFrame = 0;
    };
    struct Quad {
        float centerX, centerY;  // output pixels
        float width, height;     // output pixels, may be negative (mirrored)
        float angle;             // degrees clockwise on the output
    };

    // Where an object lands in the world, carried down the tree so no object's transform is
    // walked up to its root: the map of its local space to world space (a 2 x 2 part, z apart,
    // and its world position), and its world rotation and scale as SceneObject defines them.
    struct Placement {
        float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f, mz = 1.0f;
        Vector3 position{};
        float rotation = 0.0f;
        Vector3 scale{1.0f, 1.0f, 1.0f};
        Placement Child(const SceneObject& child) const;
    };

    void DrawObject(const SceneObject& object, const Placement& parent, float alpha);
    Quad QuadFor(const Placement& placement, float width, float height) const;
    void DrawImage(const Image& image, const SceneObject& object, const Placement& placement, float alpha);
    void DrawText(const TextLabel& label, const SceneObject& object, const Placement& placement, float alpha);
    void DrawParticles(const ParticleEmitter& emitter, float alpha);
    void DrawTexture(const Texture& texture, const Quad& quad, Color tint, float alpha);
    void DrawRect(const Quad& quad, Color tint, float alpha);
    // width x height: the output pixels the texture is made for; 0 x 0 for the picture's own size.
    const Texture* TextureFor(const Sprite& sprite, int width = 0, int height = 0);
    void RasterSize(const SceneObject& object, int& width, int& height) const;
    bool OffCanvas(const Quad& quad) const;
    TTF_Font* FontFor(int pixelSize);
    TextEntry& TextFor(const TextLabel& label, int pixelSize, int wrapWidth);
    void ForgetUnusedText();

    SDL_Renderer* renderer_;
    std::uint64_t serial_;
    Canvas::Viewport viewport_;
    std::int64_t frame_ = 0;
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;
    std::unordered_map<std::string, int> sizesPerFile_;
    std::unique_ptr<PictureLoader> pictures_;
    std::unordered_map<int, TTF_Font*> fonts_;
    bool fontFailed_ = false;
    std::unordered_map<std::int64_t, TextEntry> texts_;
    std::uint64_t textureLoads_ = 0;
    std::uint64_t textRenders_ = 0;
};

}  // namespace Engine
