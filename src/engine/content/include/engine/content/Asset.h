#pragma once

#include <string>

namespace Engine {

/// Something loaded from the resources folder by path (a data asset, a sprite, a clip).
/// Assets are owned by the resources cache and live for the whole run; content is read-only.
class Asset {
public:
    virtual ~Asset() = default;
    /// The path inside the resources folder, without the file ending.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

}  // namespace Engine
