#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/Asset.h"

namespace Engine {

/// A picture from the resources folder (PNG, or SVG). The core knows its file and its texture's
/// pixel size; the front end makes the texture from the file when it first draws it, and sprites
/// of one file share that texture.
class Sprite : public Asset {
public:
    /// The file on disk.
    const std::string& File() const { return file; }
    int TextureWidth() const { return width; }
    int TextureHeight() const { return height; }

    /// Reads the pixel size from the file's header; throws ContentError for a missing, empty or
    /// unreadable picture.
    static std::shared_ptr<Sprite> FromFile(const std::string& file);

    /// Whether the file is an SVG (by its header, as FromFile read it).
    bool IsVector() const { return vector; }

    /// The SVG text `svg` made to draw into a viewport of `width` x `height` pixels, stretched as a
    /// picture of its own size would be when drawn at that size: the root element's width and
    /// height replaced, its viewBox added from them when it has none, and preserveAspectRatio set
    /// to none. Nothing when that would not be the same picture (no usable root element, or one
    /// that letterboxes its viewBox: a preserveAspectRatio of its own, or a viewBox of another
    /// shape than the picture), so the caller draws the picture at its own size instead.
    static std::optional<std::string> SvgForSize(std::string_view svg, int width, int height);

    /// Front-end data (the texture), owned by the front end.
    mutable std::shared_ptr<void> FrontendData;

private:
    std::string file;
    int width = 0;
    int height = 0;
    bool vector = false;
};

}  // namespace Engine
