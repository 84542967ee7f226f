/*
 * Reads, checks and writes the single save file, and holds the run's choice of whether progress is
 * kept. ProgressKeeper calls in here: Read passes the file's text to ReadText, which returns
 * either a PlayerProgress or a sentence saying what is wrong with it. Saving goes the other way,
 * from ToText through WriteInBackground to one Writer thread, which calls Write. Callers that need
 * the result on disk follow with FlushWrites. The keep flag and the test clock are process-wide,
 * so tests put them back with Reset.
 */
#include "progress/GameProgress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Zelk/Serialization/Serializer.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace {

bool keep = false;
GameProgress::Clock clockForTests;

// A save is a few kilobytes; anything far larger is not one of ours.
constexpr std::uintmax_t LargestSave = 16u * 1024u * 1024u;

/// One thread that writes saves, started at the first save. Only the newest waiting text is kept.
class Writer {
public:
    // A text still pending is written before the thread ends, because Run leaves its loop only
    // when nothing waits. The join then keeps the mutex and conditions alive until Run has
    // returned.
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    // A job that is still waiting is dropped whole, its callback included. With A being written
    // and B waiting, posting C leads to the writes A and C, and B's callback never runs.
    void Post(std::filesystem::path file, std::string text, std::function<void()> written) {
        {
            std::lock_guard lock(mutex);
            pending = Job{std::move(file), std::move(text), std::move(written)};
            if (!thread.joinable()) {
                // Started under the lock, so two callers cannot both start a thread. Run takes the
                // same mutex first and so begins once this block releases it.
                thread = std::thread([this] { Run(); });
            }
        }
        wake.notify_all();
    }

    bool Flush() {
        std::unique_lock lock(mutex);
        // Both conditions are needed: Run empties pending before it writes, so busy alone shows a
        // write in progress. A written callback must not flush, since busy stays set until it
        // returns and the wait would never end.
        idle.wait(lock, [this] { return !pending && !busy; });
        return lastSucceeded;
    }

private:
    struct Job {
        std::filesystem::path File;
        std::string Text;
        std::function<void()> Written;
    };

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || pending; });
            // Woken with nothing pending means stopping; a job posted before the stop is still
            // taken below.
            if (!pending) {
                return;
            }
            Job job = std::move(*pending);
            pending.reset();
            busy = true;
            // The write and the callback run unlocked, so Post can replace the waiting text
            // without waiting for the disk.
            lock.unlock();
            bool succeeded = true;
            std::string failure;
            try {
                GameProgress::Write(job.File, job.Text);
            } catch (const std::exception& error) {
                succeeded = false;
                failure = error.what();
            }
            // The callback lies outside the try block, so it must not throw: an exception leaving
            // the thread ends the program.
            if (succeeded && job.Written) {
                job.Written();
            }
            lock.lock();
            // Logged only on the change from success to failure. Fail, fail, succeed, fail gives
            // two warnings, for the first and the last.
            if (!succeeded && lastSucceeded) {
                Engine::Log::Warning("The game cannot be saved: " + failure);
            }
            lastSucceeded = succeeded;
            busy = false;
            if (!pending) {
                idle.notify_all();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Job> pending;
    bool busy = false;
    bool stopping = false;
    // Starts true, so a flush before any save reports success and the very first failure is
    // logged.
    bool lastSucceeded = true;
    std::thread thread;
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

}  // namespace

void GameProgress::Configure(bool keepProgress) { keep = keepProgress; }

bool GameProgress::Keeps() { return keep; }

std::filesystem::path GameProgress::SaveFile() { return Engine::Platform::DataDirectory() / FileName; }

bool GameProgress::StartNewGame() {
    const std::filesystem::path file = SaveFile();
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored)) {
        return true;
    }
    const auto moved = Engine::Files::SetAside(file, "old");
    if (!moved) {
        Engine::Log::Error("A new game: the saved game '" + file.string() + "' cannot be set aside: " +
                           moved.Error().what());
        return false;
    }
    Engine::Log::Info("A new game: the saved game '" + file.string() + "' is set aside as '" + moved->string() + "'");
    return true;
}

GameProgress::ReadOutcome GameProgress::Read(const std::filesystem::path& file) {
    ReadOutcome outcome;
    const auto text = Engine::Files::Read(file, LargestSave);
    if (text) {
        return ReadText(*text);
    }
    switch (text.Error().Problem()) {
        // Leaves both Progress and Problem empty, which is how callers tell a first start from a
        // damaged save.
        case Engine::Files::ReadProblem::Missing: break;
        case Engine::Files::ReadProblem::TooLarge:
            outcome.Problem =
                "it is " + std::to_string(text.Error().Size()) + " bytes long, far more than a save holds";
            break;
        default: outcome.Problem = "it " + text.Error().Detail(); break;
    }
    return outcome;
}

GameProgress::ReadOutcome GameProgress::ReadText(const std::string& text) {
    using Zelk::Serialization::Json;
    ReadOutcome outcome;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        outcome.Problem = "it is empty (cut short)";
        return outcome;
    }
    const auto tree = Zelk::Serialization::JsonSerializer::Parse(text);
    if (tree.Failed()) {
        outcome.Problem = "it is not whole JSON (cut short or corrupt): " + tree.Messages();
        return outcome;
    }
    const Json& root = *tree.Value;
    if (!root.is_object()) {
        outcome.Problem = "it holds " + Zelk::Serialization::DescribeJsonValue(root) + ", not a saved game";
        return outcome;
    }
    const auto version = root.find("version");
    // A version written as 2.0 is a floating-point number in JSON and is refused here too.
    if (version == root.end() || !version->is_number_integer()) {
        outcome.Problem = "it has no version number";
        return outcome;
    }
    // Read as 64 bits so that the range checks see the real value: 4294967298 would turn into 2 in
    // 32 bits. After them the number is at least 1 and at most CurrentVersion, so the narrowing
    // cast below loses nothing.
    const auto number = version->get<std::int64_t>();
    if (number > PlayerProgress::CurrentVersion) {
        outcome.Problem = "it was saved by a newer version of the game (save version " + std::to_string(number) +
                          ", this game reads up to " + std::to_string(PlayerProgress::CurrentVersion) + ")";
        return outcome;
    }
    if (number < 1) {
        outcome.Problem = "its version " + std::to_string(number) + " is not a save version";
        return outcome;
    }
    // FromJson does not report absent members, so they are caught here. A part with SinceVersion 2
    // may be missing from a version 1 save but not from a version 2 save.
    for (const std::string& member : PlayerProgress::RequiredMembers(static_cast<std::int32_t>(number))) {
        if (!root.contains(member)) {
            outcome.Problem = "it has no '" + member + "' (cut short)";
            return outcome;
        }
    }
    try {
        outcome.Progress = PlayerProgress::FromJson(root);
    } catch (const std::exception& failure) {
        outcome.Problem = failure.what();
    }
    return outcome;
}

std::string GameProgress::ToText(const PlayerProgress& progress) {
    return progress.ToText();
}

void GameProgress::Write(const std::filesystem::path& file, const std::string& text) {
    // Turns the failed result into an exception, which Writer::Run catches and logs.
    if (const auto written = Engine::Files::WriteAtomically(file, text); !written) {
        throw std::runtime_error(written.Error().what());
    }
}

void GameProgress::WriteInBackground(const std::filesystem::path& file, std::string text,
                                     std::function<void()> written) {
    TheWriter().Post(file, std::move(text), std::move(written));
}

bool GameProgress::FlushWrites() { return TheWriter().Flush(); }

bool GameProgress::SetAsideUnreadable(const std::filesystem::path& file, const std::string& problem) {
    const auto moved = Engine::Files::SetAside(file, "bad");
    if (!moved) {
        Engine::Log::Warning("The saved game '" + file.string() + "' cannot be restored: " + problem +
                             ". It cannot be set aside (" + moved.Error().what() +
                             "); a new game starts and is not saved.");
        return false;
    }
    Engine::Log::Warning("The saved game '" + file.string() + "' cannot be restored: " + problem +
                         ". It is set aside as '" + moved->string() + "' and a new game starts.");
    return true;
}

Zelk::Helper::DateTime GameProgress::NowUtc() {
    if (clockForTests) {
        return clockForTests();
    }
    using namespace std::chrono;
    // A tick is 100 nanoseconds, hence the division: one second is 1,000,000,000 ns, or 10,000,000
    // ticks, counted on from the Unix epoch.
    const auto sinceEpoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return Zelk::Helper::DateTime::FromTicks(Zelk::Helper::DateTime::UnixEpochTicks + sinceEpoch / 100);
}

void GameProgress::SetClockForTests(Clock clock) { clockForTests = std::move(clock); }

void GameProgress::Reset() {
    // Comes first so that no write or callback from one test is still running when the next
    // begins.
    FlushWrites();
    keep = false;
    clockForTests = nullptr;
}
