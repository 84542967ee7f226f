#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Zelk/Helper/DateTime.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "progress/GameParts.h"
#include "progress/PlayerProgress.h"

/// Keeps the player's progress in the game scene when the run keeps it (GameProgress::Keeps):
/// restores the saved game on its first frame, and saves on pause, on quit, and every
/// saveInterval seconds of play while something changed.
///
/// What is kept is what the game's parts register (GameParts): each save member is captured from,
/// checked against and put back into the keeper's scene by its own part.
///
/// Created after every component of the game (it is the scene's last), so on its first frame the
/// scene's own start (the starting items, full energy and chests, the first missions) has run and
/// is replaced as a whole. A save is checked against the scene and the content before anything is
/// changed; one that does not fit is set aside with a message and the new game stands.
///
/// Time away (from the save's time to now, universal time) is paid to the parts as play time
/// would run off them (the energy and the chests refill). The moment paid up to only moves
/// forward: a clock set back pays nothing, and the time it then pays again is counted from the
/// latest moment already paid.
class ProgressKeeper : public Engine::Component {
public:
    /// Key in the preference store (through CloudAccessorGoogle) of the number of saves written
    /// with this data directory.
    static constexpr const char* SavesKey = "progress.saves";

    /// The progress as the scene holds it now; `randomSeed` and `savedAt` are left as made.
    PlayerProgress Capture() const;
    /// Why the progress cannot be restored into this scene, or empty.
    std::string Check(const PlayerProgress& progress) const;
    /// Replaces the scene's game with the progress (checked), then pays `awaySeconds` of time away.
    void Apply(const PlayerProgress& progress, double awaySeconds);
    /// Pays time away to the scene's parts as a restart pays it (GameParts::PayTimeAway): the
    /// energy and the chests refill as that much play time would refill them.
    void PayTimeAway(double seconds);

    /// Saves now when the run keeps the progress and the save is not disabled (false otherwise):
    /// the text is made at once and handed to the writer thread; with `wait` this returns once it
    /// is on disk, and false when it could not be written (logged).
    bool SaveNow(bool wait = false);

    bool Restored() const { return restored; }
    float SaveInterval() const { return saveInterval; }

    bool WantsEveryFrame() const override { return true; }
    /// The end of the save interval while something changed since the last save.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<ProgressKeeper>& c);

protected:
    void OnFirstFrame() override;
    void OnEveryFrame() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    void Restore();
    /// The capture's text without the seed and time, to tell whether anything changed.
    std::string ChangeKey(const PlayerProgress& progress) const;

    /// Seconds of play between saves while something changes.
    float saveInterval = 3.0f;

    bool started = false;
    bool restored = false;
    /// Off after a save that could not be set aside: it must not be written over.
    bool savingDisabled = false;
    float sinceSave = 0.0f;
    std::string lastSavedKey;
    /// The latest moment whose time away has been paid.
    std::optional<Zelk::Helper::DateTime> paidUntil;
};

/// The keeper's own part: the state dump's "progress" section ({"kept", "restored", "saves"}:
/// whether the run keeps the player's progress, whether it restored a save, and the saves
/// written with this data directory).
GamePart ProgressPart();
