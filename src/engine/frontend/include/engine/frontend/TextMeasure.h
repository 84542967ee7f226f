#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace Engine {

/// The sizes texts take as the front end draws them: a font file through SDL2_ttf, laid out as
/// the renderer lays out a text label, without a window or a renderer (for the authoring tool's
/// checks of the content).
class TextMeasure {
public:
    /// Opens the font file; the error names the file and what is wrong.
    static Result<std::unique_ptr<TextMeasure>> Open(const std::string& fontFile);
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    struct Size {
        int Width = 0;
        int Height = 0;
    };
    /// The size in pixels of what a label draws of `text` at `pixelSize`, wrapped at `wrapWidth`
    /// pixels when that is above 0 (else at its line breaks only). A text larger than a label may
    /// draw is answered as one line, unwrapped.
    Size Measure(const std::string& text, int pixelSize, int wrapWidth);

private:
    struct Impl;
    explicit TextMeasure(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
