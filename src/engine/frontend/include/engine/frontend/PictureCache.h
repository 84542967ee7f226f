#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

/// Pictures rasterized once, kept on disk between runs: an SVG drawn at a size is read back from
/// here instead of being rasterized again at the next start.
///
/// The folder is $XDG_CACHE_HOME/merge-board (an absolute value only, as the XDG rules say), else
/// ~/.cache/merge-board; it is made (0700) when missing. An entry is one file per picture file and
/// size, named by both, holding a header (magic, format revision, size, the picture file's content
/// hash, the version of the program and rasterizer that made it, checksums of the header and the
/// pixels) and the RGBA pixels, top row first. It is written to a temporary file and renamed over
/// the entry, so a reader never sees half of one and concurrent runs do not mix theirs.
///
/// Nothing in the folder is trusted: an entry that is missing, made from other content or by
/// another version (stale), cut short, or not an entry at all (foreign) is a miss, and the caller
/// rasterizes the picture again and stores it over the old entry. Entries are opened without
/// following links, and only regular files in the folder itself are read; the folder must belong
/// to the user. A folder that cannot be used (not made, not writable, full, not the user's) or that
/// holds garbage is reported once, as a warning naming it, and the run goes on: pictures are then
/// rasterized in memory and nothing is lost. Main thread only.
class PictureCache {
public:
    struct Key {
        std::string Source;          ///< the picture's file, which names the entry
        std::uint64_t ContentLow = 0;  ///< the 128-bit hash of the file's bytes
        std::uint64_t ContentHigh = 0;
        int Width = 0;
        int Height = 0;
    };

    /// The default folder, from the environment; empty when neither XDG_CACHE_HOME nor HOME gives one.
    static std::filesystem::path DefaultFolder();

    /// A cache in `folder` for pictures made by `version` (the program's and the rasterizer's,
    /// anything that changes the pixels). An empty folder keeps nothing.
    PictureCache(std::filesystem::path folder, std::string version);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /// The key of a picture file's bytes drawn at a size.
    static Key KeyFor(const std::string& source, const void* bytes, std::size_t size, int width, int height);

    /// Reads the entry for `key` into `pixels` (width * height * 4 bytes); false for a miss, after
    /// which `pixels` holds anything.
    bool Read(const Key& key, std::uint8_t* pixels);
    /// Stores the pixels (width * height * 4 bytes) as the entry for `key`; false when the folder
    /// cannot take it (reported once).
    bool Write(const Key& key, const std::uint8_t* pixels);

    const std::filesystem::path& Folder() const { return folder; }
    /// The entry file for a key (which need not exist).
    std::filesystem::path EntryFile(const Key& key) const;
    /// Whether the folder is in use (opened, the user's); false after it failed.
    bool Usable();

    /// Size of an entry's header in bytes.
    static constexpr std::size_t HeaderBytes = 128;

private:
    bool OpenFolder();
    void Warn(const std::string& what);
    void RemoveLeftovers();

    std::filesystem::path folder;
    std::string version;
    std::uint64_t versionHash = 0;
    int folderFd = -1;
    bool opened = false;
    bool readable = false;
    bool writable = true;
    bool warned = false;
    bool leftoversChecked = false;
};

}  // namespace Engine
