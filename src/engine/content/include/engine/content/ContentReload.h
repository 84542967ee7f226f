#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Files of the resources folder read again while the game runs (live editing), as one change
/// that is taken whole (Commit) or put back whole (Revert, or the end of an uncommitted reload).
///
/// Begin reads each file of the batch that the game has loaded, through the loader that read it
/// at first. An asset's new reading goes into the object the cache holds, so everyone who holds
/// it sees it at once, and its Revision changes. A template's new root takes the old one's place
/// in the cache; the old root stays alive until Commit (a scene made with it may still refer to
/// it), and what was copied from it is not touched. A file that no load has read yet is left to
/// whoever reads it next (a catalogue, a check); a scene file to the scene's reader. A file that
/// is no longer there keeps the reading the game has.
///
/// Revert puts the old readings back into the same objects, gives the cache its old template
/// roots, forgets everything the cache took in since Begin, and holds back the batch's files the
/// game had not loaded before: until a later reload of them is committed, loads treat them as
/// missing, so a catalogue run again finds what it found before. Main thread only, one reload at
/// a time; implemented beside the cache (Resources.cpp).
class ContentReload {
public:
    /// The batch's files (relative to the folder, with their endings) by what the game had of them.
    struct Sorted {
        std::vector<std::string> Assets;     ///< loaded assets, read again in place
        std::vector<std::string> Templates;  ///< loaded templates, read again
        std::vector<std::string> Unloaded;   ///< asset and template files no load has read yet
        std::vector<std::string> Scenes;     ///< scene files (scenes/NAME.scene.json)
        std::vector<std::string> Gone;       ///< loaded files that are no longer there
        std::vector<std::string> Others;     ///< anything else: sounds, build.json, scripts, folders
    };

    /// Reads the batch again. A file that does not load throws the loader's ContentError (naming
    /// the file and what is wrong) after everything Begin changed is put back.
    static ContentReload Begin(const std::vector<std::string>& files);

    ContentReload(ContentReload&& other) noexcept;
    ContentReload& operator=(ContentReload&& other) noexcept;
    ContentReload(const ContentReload&) = delete;
    ContentReload& operator=(const ContentReload&) = delete;
    /// Reverts unless committed or reverted.
    ~ContentReload();

    const Sorted& Files() const;
    /// The new content stays: the old readings and the old template roots are let go, and the
    /// batch's files are no longer held back.
    void Commit();
    /// Everything as it was before Begin (see above).
    void Revert();

    struct State;

private:
    explicit ContentReload(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

}  // namespace Engine
