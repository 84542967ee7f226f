#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Zelk/Helper/DateTime.h"
#include "engine/core/Result.h"
#include "progress/PlayerProgress.h"

/// Where and whether the player's progress is kept, and its file: one versioned JSON file,
/// progress.json in the platform's data directory.
///
/// The runner decides the policy before the game scene loads: the window game keeps the progress
/// (restores it at start and saves it); runs for tests and bug reports keep nothing unless asked,
/// so they stay reproducible and never touch a player's game. Without a call nothing is kept.
///
/// A file is never deleted: a save that cannot be read, and the save a new game replaces, are set
/// aside beside it under a name of their own (progress.json.bad-N, progress.json.old-N).
class GameProgress {
public:
    static constexpr const char* FileName = "progress.json";

    /// Whether this run restores and saves the progress.
    static void Configure(bool keep);
    static bool Keeps();

    /// Starts over: the current save, if any, is set aside as progress.json.old-N (logged). False
    /// (with the reason in the log) when it exists and cannot be moved.
    static bool StartNewGame();

    /// progress.json in the current data directory.
    static std::filesystem::path SaveFile();

    /// What reading a save gives: the progress, or nothing; `problem` says what is wrong with a file
    /// that exists but cannot be read (empty when there was simply no file).
    struct ReadOutcome {
        std::optional<PlayerProgress> Progress;
        std::string Problem;
    };
    /// Reads and checks the shape of a save: whole JSON, an object of a version this game reads,
    /// every member present and of its kind. The members are those of the game's registered parts
    /// (GameParts), so the game's classes are registered first. What it holds is checked against
    /// the scene later.
    static ReadOutcome Read(const std::filesystem::path& file);
    /// The same for text already read; `file` names it in messages.
    static ReadOutcome ReadText(const std::string& text);

    /// The save's compact JSON text (through the framework's serializer).
    static std::string ToText(const PlayerProgress& progress);
    /// Writes atomically (Engine::Files::WriteAtomically): a run killed at any moment leaves the
    /// previous save or the new one, whole. Throws std::runtime_error on failure.
    static void Write(const std::filesystem::path& file, const std::string& text);
    /// The same on a writer thread of its own, so the flush to disk never holds up a frame; a text
    /// still waiting is replaced by a later one (the latest save is what counts). `written` runs on
    /// the writer thread after each write that succeeded. A failure is logged as a warning, once
    /// until a write succeeds again.
    static void WriteInBackground(const std::filesystem::path& file, std::string text,
                                  std::function<void()> written = {});
    /// Waits until every text handed to WriteInBackground is on disk (or has failed); true when the
    /// last write succeeded.
    static bool FlushWrites();

    /// Sets a save that cannot be read aside (as .bad-N, Engine::Files::SetAside) and logs a warning naming the file, what is
    /// wrong and where it went; the game then starts new. False when it cannot be moved: then
    /// nothing may be saved over it.
    static bool SetAsideUnreadable(const std::filesystem::path& file, const std::string& problem);

    /// The current date and time in universal time (the system clock); tests set their own.
    static Zelk::Helper::DateTime NowUtc();
    using Clock = std::function<Zelk::Helper::DateTime()>;
    static void SetClockForTests(Clock clock);
    /// Keeps nothing, the system clock (tests); waits for the writes first.
    static void Reset();
};
