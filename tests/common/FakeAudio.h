#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Audio.h"

namespace TestSupport {

/// What a FakeAudio backend was asked to do. Shared with the test, since Engine::Audio owns the
/// backend itself.
struct AudioRecord {
    /// The effects' files read, by handle.
    std::vector<std::filesystem::path> Effects;
    /// Starts of each effect, by handle (grown only when an effect is read, so a play allocates
    /// nothing).
    std::vector<std::int64_t> Starts;
    std::int64_t TotalStarts = 0;
    float LastVolume = 0.0f;
    /// File names (NAME.wav) that fail to read, as a missing or broken file does.
    std::set<std::string> Failing;
    std::filesystem::path Music;
    int MusicStarts = 0;
    bool MusicPlaying = false;
    bool Paused = false;

    /// Starts of the effect read from this file name (merge_3.wav), 0 for one never read.
    std::int64_t StartsOf(const std::string& fileName) const {
        for (std::size_t i = 0; i < Effects.size(); ++i) {
            if (Effects[i].filename() == fileName) {
                return Starts[i];
            }
        }
        return 0;
    }
};

/// An audio backend that plays nothing and writes everything asked of it into an AudioRecord.
class FakeAudio : public Engine::AudioBackend {
public:
    explicit FakeAudio(std::shared_ptr<AudioRecord> record) : record(std::move(record)) {}

    /// A backend for Engine::Audio::Open, and the record it writes.
    static std::unique_ptr<Engine::AudioBackend> Backend(const std::shared_ptr<AudioRecord>& record) {
        return std::make_unique<FakeAudio>(record);
    }

    Engine::Result<int> LoadEffect(const std::filesystem::path& file) override {
        if (record->Failing.contains(file.filename().string())) {
            return Engine::Result<int>::Failure(file.string() + ": not a sound the mixer can read (fake)");
        }
        record->Effects.push_back(file);
        record->Starts.push_back(0);
        return static_cast<int>(record->Effects.size() - 1);
    }
    void PlayEffect(int effect, float volume) override {
        ++record->Starts.at(static_cast<std::size_t>(effect));
        ++record->TotalStarts;
        record->LastVolume = volume;
    }
    Engine::Result<> LoadMusic(const std::filesystem::path& file) override {
        if (record->Failing.contains(file.filename().string())) {
            return Engine::Result<>::Failure(file.string() + ": not music the mixer can read (fake)");
        }
        record->Music = file;
        return Engine::Result<>::Success();
    }
    void PlayMusic(float /*volume*/) override {
        ++record->MusicStarts;
        record->MusicPlaying = true;
    }
    void StopMusic() override { record->MusicPlaying = false; }
    void SetPaused(bool paused) override { record->Paused = paused; }

private:
    std::shared_ptr<AudioRecord> record;
};

}  // namespace TestSupport
