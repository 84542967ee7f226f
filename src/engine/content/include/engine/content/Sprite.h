#pragma once

#include <memory>
#include <string>

#include "engine/content/Asset.h"

namespace Engine {

/// A picture from the resources folder (PNG, or SVG). The core knows its file and its texture's
/// pixel size; the front end makes the texture from the file when it first draws it, and sprites
/// of one file share that texture.
class Sprite : public Asset {
public:
    /// The file on disk.
    const std::string& File() const { return file_; }
    int TextureWidth() const { return width_; }
    int TextureHeight() const { return height_; }

    /// Reads the pixel size from the file's header; throws ContentError for a missing, empty or
    /// unreadable picture.
    static std::shared_ptr<Sprite> FromFile(const std::string& file);

    /// Front-end data (the texture), owned by the front end.
    mutable std::shared_ptr<void> frontendData;

private:
    std::string file_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace Engine
