#pragma once

#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

// One simulated play of the game scene for `merge-board-tool balance`: the real scene from the
// resources folder, headless, driven by a greedy player whose every move is pointer input through
// the UI event system at the place the game draws what it touches. Time that the player spends
// waiting is stepped over in large frames (as far as the world says nothing is due), so half an
// hour of play takes a fraction of a second; animations still get their frames.
namespace Balance {

struct PlaySettings {
    /// The shared random generator's seed.
    std::uint32_t Seed = 0;
    /// Game time the play lasts.
    double Minutes = 30.0;
    /// Whether the player watches the rewarded video when it is out of energy and the offer is
    /// enabled.
    bool WatchVideos = false;
    /// Game time between two points of the time series.
    double SampleSeconds = 30.0;
    /// The process ends right after the play (the tool's play processes): the scene is left as it
    /// is instead of being taken down object by object, which would cost as much as a minute of play.
    bool ProcessEndsAfter = false;
};

/// Plays once in this process and answers the play's record: its figures (named for what they
/// are) and its time series. The process must be fresh: the scene, the ads stand-in and the
/// start-up hooks keep process-wide state, so the tool runs every play in a process of its own.
/// The game's classes are registered and the resources folder set by the caller. Throws
/// Engine::ContentError (or another std::exception) when the game scene cannot be loaded or lacks
/// what the player needs.
nlohmann::json Play(const PlaySettings& settings);

}  // namespace Balance
