/*
 * These tests run the mixer through SDL's dummy audio driver and through a driver name that does
 * not exist. They load the game's real sound files, offer unreadable ones as effect and as music,
 * and finally play through the Audio front that the game uses. The driver scope must exist before
 * the mixer is opened, and a log capture shows what was reported on the way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "engine/core/Audio.h"
#include "engine/frontend/MixerAudio.h"

namespace {

/// SDL reads its audio driver from the environment when the audio system starts: "dummy" is a
/// device that takes the sound and plays it nowhere, any unknown name a machine without one.
class DriverScope {
public:
    explicit DriverScope(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverScope() { ::unsetenv("SDL_AUDIODRIVER"); }
};

const std::filesystem::path Sounds = std::filesystem::path(MB_CONTENT_DIR) / "sounds";

TEST(MixerAudio, ReadsTheGamesEffectsAndMusicAndNamesAFileItCannotRead) {
    DriverScope driver("dummy");
    TestSupport::LogCapture log;
    auto mixer = Engine::MixerAudio::Open();
    ASSERT_NE(mixer, nullptr) << log.All();

    // The folder is listed at run time, so a newly added .wav file is checked without a change
    // here.
    for (const auto& entry : std::filesystem::directory_iterator(Sounds)) {
        if (entry.path().extension() == ".wav") {
            const auto loaded = mixer->LoadEffect(entry.path());
            EXPECT_TRUE(loaded) << TestSupport::ErrorText(loaded);
        }
    }
    const auto music = mixer->LoadMusic(Sounds / "music.ogg");
    ASSERT_TRUE(music) << TestSupport::ErrorText(music);
    mixer->PlayMusic(0.3f);
    const auto pickup = mixer->LoadEffect(Sounds / "pickup.wav");
    // The handle is dereferenced below, so a failed load has to end the test at this point.
    ASSERT_TRUE(pickup);
    mixer->PlayEffect(*pickup, 0.5f);
    // Pausing, resuming and stopping return nothing to compare; they only have to run through,
    // with no error in the log by the end.
    mixer->SetPaused(true);
    mixer->SetPaused(false);
    mixer->StopMusic();

    TestSupport::TempDir dir;
    const struct {
        std::string Name;
        std::filesystem::path File;
        std::string Says;
    } bad[] = {
        {"missing", dir.Path() / "absent.wav", "does not exist"},
        {"not audio", dir.Write("text.wav", "this is no sound at all"), "not a sound the mixer can read"},
        {"empty", dir.Write("empty.wav", ""), "the file is empty"},
        {"a folder", dir.Path(), ""},
    };
    // Every bad file is tried as an effect and as music. Both must return an error that names the
    // full path, so that a player's report tells which file is at fault.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.Name);
        const auto effect = mixer->LoadEffect(c.File);
        ASSERT_FALSE(effect);
        const std::string message = effect.Error().what();
        EXPECT_NE(message.find(c.File.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.Says), std::string::npos) << message;
        const auto asMusic = mixer->LoadMusic(c.File);
        ASSERT_FALSE(asMusic);
        EXPECT_NE(std::string(asMusic.Error().what()).find(c.File.string()), std::string::npos);
    }
    // An unreadable file is reported through the returned error alone, and the caller decides what
    // to log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
}

TEST(MixerAudio, AMachineWithoutADeviceGetsNoneAndOneLineThatIsNoError) {
    DriverScope driver("no-such-sound-system");
    TestSupport::LogCapture log;
    EXPECT_EQ(Engine::MixerAudio::Open(), nullptr);
    // The count covers entries of every level, so a further warning beside the expected line would
    // fail here too.
    ASSERT_EQ(log.Entries().size(), 1u) << log.All();
    EXPECT_EQ(log.Entries()[0].Level, Engine::LogLevel::Info);
    EXPECT_NE(log.Entries()[0].Message.find("the game plays silently"), std::string::npos) << log.All();
}

TEST(MixerAudio, TheGameOpenedOnTheMixerPlaysEveryEffectOfTheFolder) {
    DriverScope driver("dummy");
    // Audio keeps its declarations in static state, so it is reset before and after, and nothing
    // passes between this test and others.
    Engine::Audio::Reset();
    Engine::Audio::DeclareEffect("pickup");
    Engine::Audio::DeclareEffect("merge", 8);
    Engine::Audio::DeclareMusic("sounds/music.ogg", 0.35f);
    TestSupport::LogCapture log;
    Engine::Audio::Open(Engine::MixerAudio::Open(), MB_CONTENT_DIR);
    EXPECT_TRUE(Engine::Audio::DeviceOpen());
    Engine::Audio::Play("merge", 7);
    Engine::Audio::Play("pickup");
    Engine::Audio::SetMusicOn(false);
    Engine::Audio::SetMusicOn(true);
    Engine::Audio::Close();
    // The log is read after Close, so complaints made while shutting down are counted as well.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
    Engine::Audio::Reset();
}

}  // namespace
