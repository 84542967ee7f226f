// A sound file read again while the game runs (live editing): the new reading plays from then on;
// one that does not read leaves the old one playing and says why; files that are no sound of the
// game are not the audio's.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/FakeAudio.h"
#include "engine/core/Audio.h"

namespace {

using Engine::Audio;
using TestSupport::AudioRecord;
using TestSupport::FakeAudio;

class AudioReload : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Reset();
        Audio::DeclareEffect("pickup");
        Audio::DeclareEffect("merge", 3, 0.5f);
        Audio::DeclareMusic("sounds/music.ogg", 0.3f);
        Audio::Open(FakeAudio::Backend(record), "/content");
    }
    void TearDown() override { Audio::Reset(); }
    std::shared_ptr<AudioRecord> record = std::make_shared<AudioRecord>();
};

TEST_F(AudioReload, AnEffectReadAgainPlaysItsNewReading) {
    const std::size_t before = record->Effects.size();
    const auto reloaded = Audio::ReloadFile("sounds/merge_1.wav");
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(*reloaded);
    ASSERT_EQ(record->Effects.size(), before + 1);
    EXPECT_EQ(record->Effects.back(), "/content/sounds/merge_1.wav");
    Audio::Play("merge", 1);
    EXPECT_EQ(record->Starts.back(), 1) << "the new reading plays";
}

TEST_F(AudioReload, AFileThatDoesNotReadKeepsTheOldSound) {
    record->Failing.insert("pickup.wav");
    const auto reloaded = Audio::ReloadFile("sounds/pickup.wav");
    ASSERT_FALSE(reloaded);
    EXPECT_NE(std::string(reloaded.Error().what()).find("pickup.wav"), std::string::npos);
    Audio::Play("pickup");
    EXPECT_EQ(record->StartsOf("pickup.wav"), 1) << "the old reading still plays";

    record->Failing.insert("music.ogg");
    EXPECT_FALSE(Audio::ReloadFile("sounds/music.ogg"));
    record->Failing.clear();
    const int starts = record->MusicStarts;
    EXPECT_TRUE(Audio::ReloadFile("sounds/music.ogg"));
    EXPECT_GT(record->MusicStarts, starts) << "the new music plays";
    EXPECT_TRUE(record->MusicPlaying);
}

TEST_F(AudioReload, FilesThatAreNoSoundOfTheGameAreNotTheAudios) {
    for (const char* file : {"sounds/unknown.wav", "data/shell.asset.json", "build.json"}) {
        const auto reloaded = Audio::ReloadFile(file);
        ASSERT_TRUE(reloaded) << file;
        EXPECT_FALSE(*reloaded) << file;
    }
}

}  // namespace
