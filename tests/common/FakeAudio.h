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
    std::vector<std::filesystem::path> effects;
    /// Starts of each effect, by handle (grown only when an effect is read, so a play allocates
    /// nothing).
    std::vector<std::int64_t> starts;
    std::int64_t totalStarts = 0;
    float lastVolume = 0.0f;
    /// File names (NAME.wav) that fail to read, as a missing or broken file does.
    std::set<std::string> failing;
    std::filesystem::path music;
    int musicStarts = 0;
    bool musicPlaying = false;
    bool paused = false;

    /// Starts of the effect read from this file name (merge_3.wav), 0 for one never read.
    std::int64_t StartsOf(const std::string& fileName) const {
        for (std::size_t i = 0; i < effects.size(); ++i) {
            if (effects[i].filename() == fileName) {
                return starts[i];
            }
        }
        return 0;
    }
};

/// An audio backend that plays nothing and writes everything asked of it into an AudioRecord.
class FakeAudio : public Engine::AudioBackend {
public:
    explicit FakeAudio(std::shared_ptr<AudioRecord> record) : record_(std::move(record)) {}

    /// A backend for Engine::Audio::Open, and the record it writes.
    static std::unique_ptr<Engine::AudioBackend> Backend(const std::shared_ptr<AudioRecord>& record) {
        return std::make_unique<FakeAudio>(record);
    }

    Engine::Result<int> LoadEffect(const std::filesystem::path& file) override {
        if (record_->failing.contains(file.filename().string())) {
            return Engine::Result<int>::Failure(file.string() + ": not a sound the mixer can read (fake)");
        }
        record_->effects.push_back(file);
        record_->starts.push_back(0);
        return static_cast<int>(record_->effects.size() - 1);
    }
    void PlayEffect(int effect, float volume) override {
        ++record_->starts.at(static_cast<std::size_t>(effect));
        ++record_->totalStarts;
        record_->lastVolume = volume;
    }
    Engine::Result<> LoadMusic(const std::filesystem::path& file) override {
        if (record_->failing.contains(file.filename().string())) {
            return Engine::Result<>::Failure(file.string() + ": not music the mixer can read (fake)");
        }
        record_->music = file;
        return Engine::Result<>::Success();
    }
    void PlayMusic(float /*volume*/) override {
        ++record_->musicStarts;
        record_->musicPlaying = true;
    }
    void StopMusic() override { record_->musicPlaying = false; }
    void SetPaused(bool paused) override { record_->paused = paused; }

private:
    std::shared_ptr<AudioRecord> record_;
};

}  // namespace TestSupport
