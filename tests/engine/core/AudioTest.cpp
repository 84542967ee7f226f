/*
 * Drives the static Audio class through a fake backend that records what was read and started, so
 * no sound device is needed. Effects and music are declared first, then Open reads their files and
 * starts the music, and Play picks a file by effect name and pitch step. Two tallies are compared
 * throughout: the record holds what reached the device, while Audio::Played counts plays by effect
 * name, even with no device or with a broken file. Audio's state outlives a test, so the fixture
 * resets it before and after each one.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "common/FakeAudio.h"
#include "common/TestSupport.h"
#include "engine/core/Audio.h"
#include "engine/core/World.h"

namespace {

using Engine::Audio;
using TestSupport::AudioRecord;
using TestSupport::FakeAudio;

// Copies the counts into a sorted map, so a comparison does not depend on the order in which Audio
// lists them.
std::map<std::string, std::int64_t> Played() {
    std::map<std::string, std::int64_t> played;
    for (const auto& [name, count] : Audio::Played()) {
        played[name] = count;
    }
    return played;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::Reset();
        Audio::DeclareEffect("pickup");
        // Three pitch steps at half volume: read as merge_0.wav to merge_2.wav, whereas pickup,
        // declared without steps, is a single pickup.wav.
        Audio::DeclareEffect("merge", 3, 0.5f);
        Audio::DeclareMusic("sounds/music.ogg", 0.3f);
    }
    void TearDown() override { Audio::Reset(); }

    // Kept apart from SetUp so that a test can first declare more effects, mark files as failing
    // or open without a device.
    void Open() { Audio::Open(FakeAudio::Backend(record), "/content"); }

    // Shared with the backend, so it can still be read after Audio has closed the device.
    std::shared_ptr<AudioRecord> record = std::make_shared<AudioRecord>();
};

TEST_F(AudioTest, OpeningReadsEveryDeclaredFileOnceAndStartsTheMusic) {
    Open();
    EXPECT_TRUE(Audio::DeviceOpen());
    // One file for pickup and three for merge, read in the order they were declared; the music is
    // recorded separately.
    ASSERT_EQ(record->Effects.size(), 4u);
    EXPECT_EQ(record->Effects[0], "/content/sounds/pickup.wav");
    EXPECT_EQ(record->Effects[1], "/content/sounds/merge_0.wav");
    EXPECT_EQ(record->Effects[3], "/content/sounds/merge_2.wav");
    EXPECT_EQ(record->Music, "/content/sounds/music.ogg");
    EXPECT_TRUE(record->MusicPlaying);

    Audio::Close();
    EXPECT_FALSE(Audio::DeviceOpen());
    EXPECT_FALSE(record->MusicPlaying);
}

TEST_F(AudioTest, AnEffectPlaysItsPitchStepAtItsVolumeClampedToTheStepsItHas) {
    Open();
    const struct {
        int Step;
        const char* File;
    } cases[] = {{0, "merge_0.wav"}, {1, "merge_1.wav"}, {2, "merge_2.wav"}, {7, "merge_2.wav"}, {-3, "merge_0.wav"}};
    // Steps outside the range go to the nearest end: 7 plays step 2 and -3 plays step 0. No World
    // is made here, and all five plays start, though they come one after another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        const std::int64_t before = record->StartsOf(c.File);
        Audio::Play("merge", c.Step);
        EXPECT_EQ(record->StartsOf(c.File), before + 1);
        EXPECT_FLOAT_EQ(record->LastVolume, 0.5f);
    }
    Audio::Play("pickup");
    EXPECT_EQ(record->StartsOf("pickup.wav"), 1);
    // Counted by effect name and not by file, so the five merge plays add up whatever their step.
    EXPECT_EQ(Played(), (std::map<std::string, std::int64_t>{{"pickup", 1}, {"merge", 5}}));
}

TEST_F(AudioTest, WithoutADeviceNothingIsReadYetEveryPlayIsCounted) {
    // A null backend means no device. Plays are still counted, so the tally does not depend on the
    // machine having sound.
    Audio::Open(nullptr, "/content");
    EXPECT_FALSE(Audio::DeviceOpen());
    Audio::Play("merge", 1);
    Audio::Play("pickup");
    Audio::Play("pickup");
    EXPECT_EQ(Played(), (std::map<std::string, std::int64_t>{{"pickup", 2}, {"merge", 1}}));
}

TEST_F(AudioTest, ABurstInOneFrameIsCappedAndEachEffectStartsOnceAFrame) {
    Engine::World world;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        // Declared before Open, which is when the files are read.
        Audio::DeclareEffect(name);
    }
    Open();
    for (int round = 0; round < 3; ++round) {
        for (const char* name : {"a", "a", "b", "c", "d", "e", "pickup"}) {
            Audio::Play(name);
        }
    }
    // Four effects fill the frame's share: a, b, c and d. The second "a" is dropped as a repeat,
    // and e and pickup come too late in every round.
    EXPECT_EQ(record->TotalStarts, Audio::MostEffectsPerFrame);
    EXPECT_EQ(record->StartsOf("a.wav"), 1);
    EXPECT_EQ(record->StartsOf("e.wav"), 0);
    // Plays dropped as repeats or over the cap are not counted either.
    EXPECT_EQ(Played(), (std::map<std::string, std::int64_t>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}));

    // The next frame has its own share.
    world.Step(1.0f / 60.0f);
    Audio::Play("a");
    Audio::Play("e");
    EXPECT_EQ(record->StartsOf("a.wav"), 2);
    EXPECT_EQ(record->StartsOf("e.wav"), 1);
}

TEST_F(AudioTest, TheSwitchesSilenceEffectsAndStopAndStartTheMusic) {
    Open();
    Audio::SetSoundOn(false);
    Audio::Play("pickup");
    EXPECT_EQ(record->TotalStarts, 0);
    // A play made while sound is off is left out of the tally, unlike one made without a device.
    EXPECT_TRUE(Played().empty());
    Audio::SetSoundOn(true);
    Audio::Play("pickup");
    EXPECT_EQ(record->TotalStarts, 1);

    Audio::SetMusicOn(false);
    EXPECT_FALSE(record->MusicPlaying);
    Audio::SetMusicOn(true);
    EXPECT_TRUE(record->MusicPlaying);
    // One start from opening and one from switching the music back on.
    EXPECT_EQ(record->MusicStarts, 2);

    // Switched off before the device opens: the music never starts.
    Audio::SetMusicOn(false);
    // A new record keeps the starts of the first device out of the count.
    auto second = std::make_shared<AudioRecord>();
    Audio::Open(FakeAudio::Backend(second), "/content");
    EXPECT_EQ(second->MusicStarts, 0);
}

TEST_F(AudioTest, ThePausedAppHoldsTheDeviceAndStartsNoEffect) {
    Open();
    Audio::SetPaused(true);
    EXPECT_TRUE(record->Paused);
    Audio::Play("pickup");
    EXPECT_EQ(record->TotalStarts, 0);
    Audio::SetPaused(false);
    EXPECT_FALSE(record->Paused);
    Audio::Play("pickup");
    // One and not two: the play made during the pause was dropped, not held back until the app
    // resumed.
    EXPECT_EQ(record->TotalStarts, 1);
}

TEST_F(AudioTest, AMissingOrBrokenFileIsOneWarningNamingItAndOnlyThatEffectIsSilent) {
    // Set before Open, since the files are read there. The entries are bare file names, while the
    // warnings give the full path.
    record->Failing = {"merge_1.wav", "music.ogg"};
    TestSupport::LogCapture log;
    Open();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "/content/sounds/merge_1.wav"), 1u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "/content/sounds/music.ogg"), 1u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    EXPECT_FALSE(record->MusicPlaying);

    Audio::Play("merge", 1);
    EXPECT_EQ(record->TotalStarts, 0);
    Engine::World world;
    // Steps to a new frame, because an effect starts at most once a frame and merge was already
    // asked for.
    world.Step(1.0f / 60.0f);
    Audio::Play("merge", 2);
    EXPECT_EQ(record->StartsOf("merge_2.wav"), 1);
    // Counted all the same: the dump tells the same story on every machine.
    EXPECT_EQ(Played()["merge"], 2);
}

TEST_F(AudioTest, AnUndeclaredNamePlaysNothingAndIsLoggedOnce) {
    Open();
    TestSupport::LogCapture log;
    Audio::Play("fanfare");
    Audio::Play("fanfare");
    // Two plays, one warning: a name asked for every frame must not flood the log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "'fanfare'"), 1u) << log.All();
    EXPECT_EQ(record->TotalStarts, 0);
    EXPECT_TRUE(Played().empty());

    // A program that declares nothing has no sound, and says nothing of it.
    Audio::Reset();
    // Reset has removed the declarations, so an unknown name is no longer worth a warning.
    TestSupport::LogCapture quiet;
    Audio::Play("button");
    EXPECT_TRUE(quiet.Entries().empty());
}

}  // namespace
