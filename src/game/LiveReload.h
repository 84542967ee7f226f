#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentReload.h"
#include "engine/core/Component.h"
#include "engine/core/FolderWatcher.h"
#include "engine/core/Object.h"
#include "engine/core/WatchedFolder.h"
#include "progress/GameParts.h"

namespace Engine {
class TextLabel;
class World;
}  // namespace Engine

/// Live editing: the resources folder read again while the game runs. Lives on an object kept
/// across scene loads, with the banner; Start makes both.
///
/// Each frame it takes what the watcher saw. Once the folder has been quiet for 200 ms
/// (Engine::WatchedFolder) the changed files are read again through the loaders that read them
/// at start (Engine::ContentReload), the catalogues run again, and the game's parts check the
/// folder as `validate` does (texts are not measured): a fault the change brings in fails it, as
/// does a player's game the new content cannot hold (the board, the resources, energy, chests and
/// missions are checked as a saved game is). Then:
///
/// - a data asset (item types, resources, the mission list, the shop offers, the level table), a
///   picture or a clip is taken in place: the parts show it at once (GamePart::ShowContent);
/// - a template or the scene file of the scene playing reads the scene again, and the player's
///   game is handed over to it through the saved game's capture, check and apply
///   (ProgressKeeper::HandOver), with no time away;
/// - a sound is read again by the audio.
///
/// A change that fails changes nothing: the game goes on with the content it had and the banner at
/// the top names the file, the line and what is wrong. The failed files are read again with the
/// next change, and the banner goes once they read well. A file that changed while it was read is
/// read again once the folder is quiet. What the watcher cannot see (the system's watch limit) is
/// said in the log. Main thread; the game never stops for a file.
class LiveReload : public Engine::Component {
public:
    /// What a reload came to.
    enum class Outcome { Nothing, Taken, SceneReloading, Failed, Retry };

    /// Starts live editing in the world's active scene: the kept object "LiveReload" with this
    /// component and its banner (hidden). `watcher` reports the resources folder's changes
    /// (FolderWatcher::Open, or a test's fake), `clock` is steady seconds (a test's fake).
    static LiveReload& Start(Engine::World& world, std::unique_ptr<Engine::FolderWatcher> watcher,
                             Engine::WatchedFolder::Clock clock);

    /// Reads these files (relative to the resources folder, '/' between parts) again now, as a
    /// batch of the watcher is read. Files that failed before are read again with them.
    Outcome Reload(const std::vector<std::string>& files);

    /// The banner's line for a loader's message about one of `files` (relative to the folder):
    /// "FILE, line N: WHAT", the line left out where the message points at none.
    static std::string BannerFor(const std::string& message, const std::vector<std::string>& files);

    /// The banner's text while it shows, else empty.
    const std::string& BannerText() const { return bannerText; }
    bool BannerShown() const;
    /// Reloads taken (in place or with the scene) so far.
    int Reloads() const { return reloads; }
    /// Files that failed and wait to be read again with the next change.
    const std::vector<std::string>& FailedFiles() const { return failed; }

    bool WantsEveryFrame() const override { return true; }
    /// When the batch waiting for a quiet folder is due; never while nothing waits.
    double NextFrameDue() const override;

protected:
    void OnEveryFrame() override;

private:
    void MakeBanner();
    void ShowBanner(const std::string& text);
    void HideBanner();
    Outcome Fail(std::vector<std::string> files, const std::string& text);
    /// The scene read again, the game handed over, and the reload committed (posted work, at the
    /// start of the next frame).
    void ReloadScene(const std::string& sceneName);
    void ReloadSounds(const std::vector<std::string>& files);
    /// The catalogues loaded again from the content as it was (after a change was put back).
    static void RestoreCatalogues();

    std::optional<Engine::WatchedFolder> watched;
    Engine::Ref<Engine::SceneObject> banner;
    Engine::Ref<Engine::TextLabel> bannerLabel;
    std::string bannerText;
    std::vector<std::string> failed;
    /// What the parts' content checks found in the folder as the last change taken left it (at
    /// first, as the game started): a fault not among them is the change's.
    std::vector<ContentFault> knownFaults;
    /// The reload waiting for its scene to be read again, and the faults the folder has with it.
    std::optional<Engine::ContentReload> waiting;
    std::vector<ContentFault> waitingFaults;
    int reloads = 0;
};
