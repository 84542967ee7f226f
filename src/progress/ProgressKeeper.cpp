#include "progress/ProgressKeeper.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Zelk/Save/CloudAccessorGoogle.h"
#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "progress/GameProgress.h"

void ProgressKeeper::Describe(Engine::ClassBuilder<ProgressKeeper>& c) {
    c.Field("saveInterval", &ProgressKeeper::saveInterval);
}

namespace {

std::uint32_t DrawSeed() {
    const auto high = static_cast<std::uint32_t>(Engine::Random::Range(0, 0x10000));
    const auto low = static_cast<std::uint32_t>(Engine::Random::Range(0, 0x10000));
    return (high << 16) | low;
}

}  // namespace

PlayerProgress ProgressKeeper::Capture() const {
    PlayerProgress progress;
    const Engine::Scene& scene = Owner().OwnerScene();
    for (const SavePart* member : GameParts::SaveParts()) {
        progress.Parts.emplace_back(member->Key, member->Capture(scene));
    }
    return progress;
}

std::string ProgressKeeper::Check(const PlayerProgress& progress) const { return CheckIn(progress, Owner().OwnerScene()); }

std::string ProgressKeeper::CheckIn(const PlayerProgress& progress, const Engine::Scene& scene) {
    for (const SavePart* member : GameParts::SaveParts()) {
        const std::any* record = progress.Find(member->Key);
        if (!record) {
            // A save from before the member existed: that part starts new.
            if (progress.Version < member->SinceVersion) {
                continue;
            }
            return "it has no '" + member->Key + "' (cut short)";
        }
        if (std::string fault = member->Check(*record, scene); !fault.empty()) {
            return fault;
        }
    }
    return {};
}

void ProgressKeeper::Apply(const PlayerProgress& progress, double awaySeconds) {
    Engine::Scene& scene = Owner().OwnerScene();
    for (const SavePart* member : GameParts::SaveParts()) {
        if (const std::any* record = progress.Find(member->Key)) {
            member->Apply(*record, scene);
        }
    }
    // After every part is back: a refill while away adds to the totals as a refill in play does.
    GameParts::PayTimeAway(scene, awaySeconds);
    Engine::Random::Seed(progress.RandomSeed);
}

void ProgressKeeper::PayTimeAway(double seconds) { GameParts::PayTimeAway(Owner().OwnerScene(), seconds); }

GamePart ProgressPart() {
    DumpSection section{"progress", [](const Engine::Scene& scene, nlohmann::json& out) {
                            const ProgressKeeper* keeper = GameParts::FindInScene<ProgressKeeper>(scene);
                            if (!keeper) {
                                return false;
                            }
                            Zelk::Save::CloudAccessorGoogle cloud;
                            out = nlohmann::json{{"kept", GameProgress::Keeps()},
                                                 {"restored", keeper->Restored()},
                                                 {"saves", cloud.GetInt(ProgressKeeper::SavesKey)}};
                            return true;
                        }};
    return GamePart{.Name = "progress", .Dump = {std::move(section)}};
}

struct ProgressKeeper::HandedOver {
    PlayerProgress Progress;
    bool Restored = false;
    bool SavingDisabled = false;
    std::optional<Zelk::Helper::DateTime> PaidUntil;
};

std::optional<ProgressKeeper::HandedOver>& ProgressKeeper::Handed() {
    static std::optional<HandedOver> handed;
    return handed;
}

void ProgressKeeper::HandOver() {
    // Saved first, so that the saved game is the one carried over should the run end meanwhile.
    SaveNow(true);
    HandedOver handed{Capture(), restored, savingDisabled, paidUntil};
    // The generator goes on from a seed drawn from it, as after a save.
    handed.Progress.RandomSeed = DrawSeed();
    Engine::Random::Seed(handed.Progress.RandomSeed);
    Handed() = std::move(handed);
}

void ProgressKeeper::CancelHandOver() { Handed().reset(); }

bool ProgressKeeper::HandOverWaiting() { return Handed().has_value(); }

void ProgressKeeper::TakeOver(HandedOver handed) {
    restored = handed.Restored;
    savingDisabled = handed.SavingDisabled;
    paidUntil = handed.PaidUntil;
    if (const std::string problem = Check(handed.Progress); !problem.empty()) {
        // The new scene's start stands; the saved game (as it was before) is not written over.
        savingDisabled = true;
        Engine::Log::Error("The game cannot be carried over into the scene read again (" + problem + ")" +
                           (GameProgress::Keeps() ? "; the saved game is kept as it was: restart the game to go on from it"
                                                  : ""));
        return;
    }
    Apply(handed.Progress, 0.0);
    lastSavedKey = ChangeKey(Capture());
}

void ProgressKeeper::OnFirstFrame() {
    started = true;
    if (std::optional<HandedOver>& handed = Handed()) {
        HandedOver taken = std::move(*handed);
        handed.reset();
        TakeOver(std::move(taken));
        return;
    }
    if (GameProgress::Keeps()) {
        Restore();
    }
}

void ProgressKeeper::Restore() {
    const std::filesystem::path file = GameProgress::SaveFile();
    GameProgress::ReadOutcome outcome = GameProgress::Read(file);
    std::string problem = outcome.Problem;
    std::optional<Zelk::Helper::DateTime> savedAt;
    if (outcome.Progress && problem.empty()) {
        try {
            savedAt = outcome.Progress->SavedAt.DateTime();
        } catch (const std::out_of_range& error) {
            problem = std::string("its savedAt is not a date: ") + error.what();
        }
    }
    if (outcome.Progress && problem.empty()) {
        problem = Check(*outcome.Progress);
    }
    const Zelk::Helper::DateTime now = GameProgress::NowUtc();
    if (!problem.empty()) {
        if (!GameProgress::SetAsideUnreadable(file, problem)) {
            savingDisabled = true;
        }
    } else if (outcome.Progress) {
        // A clock set back pays nothing, and the moment paid up to stays where it was.
        const double away = std::max((now - *savedAt).TotalSeconds(), 0.0);
        paidUntil = std::max(now, *savedAt);
        Apply(*outcome.Progress, away);
        restored = true;
        lastSavedKey = ChangeKey(Capture());
        Engine::Log::Info("The saved game '" + file.string() + "' is restored (" +
                          std::to_string(static_cast<long long>(away)) + " s away)");
    }
}

std::string ProgressKeeper::ChangeKey(const PlayerProgress& progress) const {
    PlayerProgress copy = progress;
    copy.RandomSeed = 0;
    copy.SavedAt = Zelk::Save::SerializableDateTime();
    return GameProgress::ToText(copy);
}

bool ProgressKeeper::SaveNow(bool wait) {
    if (!GameProgress::Keeps() || savingDisabled || !started) {
        return false;
    }
    sinceSave = 0.0f;
    PlayerProgress progress = Capture();
    const Zelk::Helper::DateTime now = GameProgress::NowUtc();
    paidUntil = paidUntil ? std::max(*paidUntil, now) : now;
    progress.SavedAt = Zelk::Save::SerializableDateTime(*paidUntil);
    // The generator restarts from a seed drawn from it, so its state is exactly what the save holds.
    progress.RandomSeed = DrawSeed();
    Engine::Random::Seed(progress.RandomSeed);
    std::string text = GameProgress::ToText(progress);
    lastSavedKey = ChangeKey(progress);
    GameProgress::WriteInBackground(GameProgress::SaveFile(), std::move(text), [] {
        Zelk::Save::CloudAccessorGoogle cloud;
        cloud.SetInt(SavesKey, cloud.GetInt(SavesKey) + 1);
    });
    return !wait || GameProgress::FlushWrites();
}

double ProgressKeeper::NextFrameDue() const {
    if (!started || !GameProgress::Keeps() || savingDisabled) {
        return NeverDue;
    }
    // A save waits for a change since the last one; a game left still has none to wait for.
    if (ChangeKey(Capture()) == lastSavedKey) {
        return NeverDue;
    }
    return std::max(static_cast<double>(saveInterval - sinceSave), 0.0);
}

void ProgressKeeper::OnEveryFrame() {
    if (!started || !GameProgress::Keeps() || savingDisabled) {
        return;
    }
    sinceSave += WorldTime().UnscaledDeltaTime;
    if (sinceSave < saveInterval) {
        return;
    }
    sinceSave = 0.0f;
    if (ChangeKey(Capture()) != lastSavedKey) {
        SaveNow();
    }
}

// The app is leaving: these wait until the save is on disk, so nothing is lost if it never comes back.
void ProgressKeeper::OnAppPause(bool paused) {
    if (paused) {
        SaveNow(true);
    }
}

void ProgressKeeper::OnAppQuit() { SaveNow(true); }
