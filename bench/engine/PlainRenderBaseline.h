#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// The front end's frame drawn again with nothing but plain SDL2 calls, so a benchmark can put
/// the engine's cost beside the bare cost of the same pixels: an offscreen 1080 x 1920 software
/// renderer, one texture per picture file, text rendered into textures once up front, and one
/// copy call per sprite and per text each frame (the turning copy for a turned sprite).
class PlainRenderBaseline {
public:
    /// Positions and sizes in canvas pixels (origin bottom-left, y up), as objects have them.
    /// `angle` turns counter-clockwise in degrees and `alpha` dims, as an object's world rotation
    /// and its canvas groups would.
    struct Sprite {
        std::string File;
        float X, Y, Width, Height;
        float Angle = 0.0f;
        float Alpha = 1.0f;
    };
    struct Text {
        std::string Text;
        float FontSize;
        float X, Y;
    };

    PlainRenderBaseline(const std::vector<Sprite>& sprites, const std::vector<Text>& texts);
    ~PlainRenderBaseline();
    PlainRenderBaseline(const PlainRenderBaseline&) = delete;
    PlainRenderBaseline& operator=(const PlainRenderBaseline&) = delete;

    /// False when the renderer, a picture or the font could not be made.
    bool Ready() const;
    void DrawFrame();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
