#pragma once

#include <cstdint>
#include <string>

namespace Engine {

/// Something loaded from the resources folder by path (a data asset, a sprite, a clip).
/// Assets are owned by the resources cache and live for the whole run; content is read-only,
/// except that live editing puts a new reading of the file into the same object.
class Asset {
public:
    virtual ~Asset() = default;
    /// The path inside the resources folder, without the file ending.
    const std::string& Path() const { return path; }
    void SetPath(std::string path) { this->path = std::move(path); }

    /// 0 as first loaded; a new number each time its file is read again while the game runs
    /// (Resources::Reload). Whoever made something of the asset once (a texture, the targets of a
    /// clip's curves) makes it again when this changes.
    std::uint64_t Revision() const { return revision; }
    /// The object holds a new reading of its file now: gives it a new revision.
    void NoteReloaded();

private:
    std::string path;
    std::uint64_t revision = 0;
};

}  // namespace Engine
