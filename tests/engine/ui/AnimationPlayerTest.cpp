/*
 * These tests follow animation clips from JSON to moving objects. Curves are evaluated on their
 * own first, then clips are parsed or refused, and then a player runs clips on a small tree of
 * objects in a world. The player finds each curve's target by its path below the object it sits
 * on, and writes values either when Sample is called or as the world steps. Most player tests
 * therefore call Play, set a time or step frames, and then compare the pose with values worked out
 * from the keys. Step lengths are chosen so that the expected time can be added up by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/content/AnimationClip.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/core/ContentError.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EngineClasses.h"

using Engine::AnimatedProperty;
using Engine::AnimationClip;
using Engine::AnimationCurve;
using Engine::AnimationPlayer;
using Engine::SceneObject;

namespace {

// A chest lid that rises by 100 and turns by 90 degrees over one second, fades its glow in, and
// shows its sparkle from the middle on.
const char* const LidClip = R"({"length": 1.0, "curves": [
    {"path": "Lid", "property": "localPosition.y", "keys": [[0, 0], [1, 100]]},
    {"path": "Lid", "property": "rotation", "keys": [[0, 0], [1, 90]]},
    {"path": "Glow", "property": "alpha", "keys": [[0, 0], [1, 1]]},
    {"path": "Lid/Sparkle", "property": "shown", "keys": [[0, 0], [0.5, 1]]},
    {"path": "", "property": "localScale.x", "keys": [[0, 1], [1, 2]]}
]})";

// The name is used twice: with ".clip.json" added it is the file named in errors, and as the path
// it is what Play by name and the warnings use.
std::shared_ptr<AnimationClip> Clip(const std::string& json, const std::string& name = "chest/Open") {
    auto clip = AnimationClip::FromJson(Engine::Json::parse(json), name + ".clip.json");
    clip->SetPath(name);
    return clip;
}

// Builds Chest with the children Lid and Glow, and Sparkle below Lid, to match the paths in
// LidClip. The player sits on Chest with the clip set but not started, so each test begins from a
// resting pose.
class AnimationPlayerTest : public ::testing::Test {
protected:
    AnimationPlayerTest() {
        lid = &world.CreateObject("Lid", &chest);
        sparkle = &world.CreateObject("Sparkle", lid);
        glow = &world.CreateObject("Glow", &chest);
        glowGroup = glow->AddComponent<Engine::CanvasGroup>();
        player = chest.AddComponent<AnimationPlayer>();
        player->SetClip(Clip(LidClip));
    }

    // Every curve of LidClip runs over exactly one second, so one fraction describes the whole
    // pose. At 0.5 the lid is at 50 and turned by 45 degrees, the glow has alpha 0.5, the chest
    // has scale 1.5 and the sparkle has just been shown.
    void ExpectPose(float fraction) const {
        EXPECT_FLOAT_EQ(lid->LocalPosition().Y, 100.0f * fraction);
        EXPECT_FLOAT_EQ(lid->LocalRotation(), 90.0f * fraction);
        EXPECT_FLOAT_EQ(glowGroup->Alpha(), fraction);
        EXPECT_FLOAT_EQ(chest.LocalScale().X, 1.0f + fraction);
        EXPECT_EQ(sparkle->IsShownSelf(), fraction >= 0.5f);
    }

    // The world must be declared before chest, whose initialiser creates an object in it.
    Engine::World world;
    SceneObject& chest = world.CreateObject("Chest");
    SceneObject* lid;
    SceneObject* sparkle;
    SceneObject* glow;
    Engine::CanvasGroup* glowGroup;
    AnimationPlayer* player;
};

TEST(AnimationCurve, InterpolatesLinearlyAndClampsOutsideItsKeys) {
    AnimationCurve curve{"", AnimatedProperty::LocalPositionX, {{0.0f, 10.0f}, {1.0f, 20.0f}, {3.0f, 0.0f}}};
    struct Case {
        float Time, Value;
    };
    // Before the first key and after the last the end values hold, 10 at -1 and 0 at 9. Time 2
    // lies halfway between 20 at 1 and 0 at 3, which gives 10.
    for (const Case& c : {Case{-1, 10}, Case{0, 10}, Case{0.5f, 15}, Case{1, 20}, Case{2, 10}, Case{3, 0}, Case{9, 0}}) {
        EXPECT_FLOAT_EQ(curve.Evaluate(c.Time), c.Value) << "at " << c.Time;
    }
}

TEST(AnimationCurve, KeysAtTheEndsOfTheFloatRangeInterpolateToFiniteValues) {
    // The difference of these two keys is twice the largest float and overflows to infinity, so
    // the curve cannot be worked out from a plain float difference. Halfway the two ends cancel to
    // 0, and at 0.25 the result is about -big / 2.
    const float big = std::numeric_limits<float>::max();
    AnimationCurve curve{"", AnimatedProperty::Rotation, {{0.0f, -big}, {1.0f, big}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.0f);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.25f)));
}

TEST(AnimationCurve, ShownStepsToTheLastKeyAtOrBeforeTheTime) {
    AnimationCurve curve{"", AnimatedProperty::Shown, {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.8f, 0.0f}}};
    // Linear interpolation would give 0.98 here; a shown curve keeps the value of the last key
    // until the next one is reached.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.49f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.79f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.8f), 0.0f);
}

TEST(AnimationClip, ReadsLengthLoopAndCurves) {
    auto clip = Clip(R"({"loop": true, "curves": [{"property": "localScale.y", "keys": [[0, 1], [0.25, 2], [0.75, 1]]}]})");
    EXPECT_FLOAT_EQ(clip->Length(), 0.75f);  // the last key's time when no length is given
    EXPECT_TRUE(clip->Loop());
    ASSERT_EQ(clip->Curves().size(), 1u);
    EXPECT_EQ(clip->Curves()[0].Path, "");
    EXPECT_EQ(clip->Curves()[0].Property, AnimatedProperty::LocalScaleY);
    EXPECT_EQ(clip->Curves()[0].Keys.size(), 3u);
}

TEST(AnimationClip, BadClipFilesAreRefusedWithTheFileThePlaceAndTheFault) {
    struct Case {
        const char* Json;
        const char* Message;
    };
    // Each message gives the place by index from 0: keys[0][0] is the time of the first key and
    // keys[0][1] its value. 1e39 is a valid JSON number but exceeds the largest float, about
    // 3.4e38, so it has to be refused before it turns into infinity.
    const Case cases[] = {
        {R"([1, 2])", "a clip must be a JSON object"},
        {R"({"length": 1})", "curves: expected an array of curves"},
        {R"({"curves": [], "length": 0})", "length: the clip's length must be greater than 0"},
        {R"({"curves": [{"property": "position", "keys": [[0, 1]]}]})", "curves[0].property: unknown property \"position\""},
        {R"({"curves": [{"property": "alpha", "keys": []}]})", "curves[0].keys: expected a non-empty array"},
        {R"({"curves": [{"property": "alpha", "keys": [[1, 0], [0.5, 1]]}]})", "curves[0].keys[1]: keys must be in time order"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, "x"]]}]})", "curves[0].keys[0][1]: expected a number"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, 1e39]]}]})", "curves[0].keys[0][1]: expected a finite number"},
        {R"({"curves": [{"property": "alpha", "keys": [[1e39, 1]]}]})", "curves[0].keys[0][0]: expected a finite number"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, 1, 2]]}]})", "curves[0].keys[0]: expected [time, value]"},
        {R"({"curves": [{"property": "alpha", "keys": [[-1, 1]]}]})", "cannot be negative"},
        {R"({"curves": [{"path": 3, "property": "alpha", "keys": [[0, 1]]}]})", "curves[0].path: expected a text"},
        {R"({"curves": [{"property": "alpha", "keys": [[0, 1]], "ease": 2}]})", "curves[0]: unknown key \"ease\""},
        {R"({"curves": [], "speed": 2})", "unknown key \"speed\""},
        {R"({"curves": [], "length": 1, "loop": 1})", "loop: expected true or false"},
    };
    for (const Case& c : cases) {
        try {
            AnimationClip::FromJson(Engine::Json::parse(c.Json), "bad.clip.json");
            // Reached only when the clip was accepted. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.Json;
        } catch (const Engine::ContentError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("bad.clip.json: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        }
    }
}

TEST(AnimationClip, AMissingOrMalformedFileNamesTheFile) {
    TestSupport::TempDir dir;
    // The inner catch checks the text and throws the error on, so that the outer check can still
    // confirm its type.
    EXPECT_THROW(
        {
            try {
                AnimationClip::FromFile((dir.Path() / "none.clip.json").string());
            } catch (const Engine::ContentError& error) {
                EXPECT_NE(std::string(error.what()).find("none.clip.json: the file does not exist"), std::string::npos);
                throw;
            }
        },
        Engine::ContentError);
    const auto broken = dir.Write("broken.clip.json", "{\"curves\": [");
    EXPECT_THROW(AnimationClip::FromFile(broken.string()), Engine::ContentError);
    // 1e400 is too large even for a double, so reading the number fails before any check of the
    // clip. It must still come out as a ContentError, like every other bad file.
    const auto huge = dir.Write("huge.clip.json", "{\"length\": 1e400}");
    EXPECT_THROW(AnimationClip::FromFile(huge.string()), Engine::ContentError);
}

TEST(AnimationClip, LoadsFromTheResourcesFolderByItsPath) {
    Engine::RegisterEngineClasses();
    TestSupport::TempDir dir;
    dir.Write("anim/Open.clip.json", LidClip);
    Engine::Resources::SetRoot(dir.Path());
    // Resources are shared by the whole test program. Clearing before the load forces a read from
    // this folder, and clearing after it keeps the clip from being handed to a later test.
    Engine::Resources::ClearCache();
    // The path is given relative to the root and without ".clip.json".
    auto clip = Engine::Resources::Load<AnimationClip>("anim/Open");
    Engine::Resources::ClearCache();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Path(), "anim/Open");
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_EQ(clip->Curves().size(), 5u);
}

TEST_F(AnimationPlayerTest, SamplingAtNormalizedZeroAndOneGivesTheStartAndEndPoses) {
    struct Case {
        float Normalized;
        bool Stop;
    };
    // Each fraction differs from the one before, so a pose left over from the last round cannot
    // pass. Two cases leave the player running, and the third begins by calling Play on such a
    // player.
    for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}, Case{0.5f, true}, Case{0.0f, true}, Case{1.0f, false}}) {
        player->Play();
        player->SetNormalizedTime(c.Normalized);
        // The world is not stepped in this test, so the pose can only come from Sample.
        player->Sample();
        if (c.Stop) {
            player->Stop();
        }
        ExpectPose(c.Normalized);
        EXPECT_EQ(player->IsPlaying(), !c.Stop);
        EXPECT_FLOAT_EQ(player->NormalizedTime(), c.Normalized);
        EXPECT_FLOAT_EQ(player->Time(), c.Normalized * 1.0f);
    }
}

TEST_F(AnimationPlayerTest, StoppedAfterSamplingThePoseStays) {
    player->Play();
    player->SetNormalizedTime(1.0f);
    player->Sample();
    player->Stop();
    // Half a second of frames goes by; a stopped player must write nothing in any of them.
    world.StepFrames(5, 0.1f);
    ExpectPose(1.0f);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AnimationPlayerTest, PlaysOnFromASampledStartWithScaledFrameTime) {
    player->Play();
    player->SetNormalizedTime(0.0f);
    player->Sample();
    ExpectPose(0.0f);
    // The player runs on the world's scaled time. Unscaled, five frames of 0.1 s would bring the
    // lid to 50 instead of 25.
    world.SetTimeScale(0.5f);
    world.StepFrames(5, 0.1f);  // 0.25 s of scaled time
    EXPECT_NEAR(player->Time(), 0.25f, 1e-5f);
    EXPECT_NEAR(lid->LocalPosition().Y, 25.0f, 1e-3f);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(AnimationPlayerTest, ANonLoopingClipStopsAtItsEndInTheEndPose) {
    player->Play();
    // Eleven frames make 1.1 s, clearly past the end, so rounding in the sum of 0.1 s steps cannot
    // leave the clip just short of it.
    world.StepFrames(11, 0.1f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 1.0f);
    ExpectPose(1.0f);
}

TEST_F(AnimationPlayerTest, SpeedMinusOnePlaysBackwardsFromTheEndAndStopsAtTheStart) {
    // As a chest closes: the open pose first, then backwards.
    player->SetSpeed(-1.0f);
    player->Play();
    player->SetNormalizedTime(1.0f);
    player->Sample();
    player->Stop();
    ExpectPose(1.0f);

    // With a negative speed Play starts at the end of the clip, so the time is 1 without being
    // set.
    player->Play();
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 1.0f);
    // Three steps of 0.25 lead from 1 down to 0.25. The lid is then at 25, and the sparkle is
    // hidden again because 0.25 lies before its key at 0.5.
    world.StepFrames(3, 0.25f);
    EXPECT_NEAR(player->NormalizedTime(), 0.25f, 1e-5f);
    EXPECT_NEAR(lid->LocalPosition().Y, 25.0f, 1e-3f);
    EXPECT_FALSE(sparkle->IsShownSelf());
    EXPECT_TRUE(player->IsPlaying());

    // The first of these steps reaches 0 and the second would go below it, so the player must stop
    // there in the start pose.
    world.StepFrames(2, 0.25f);
    EXPECT_FALSE(player->IsPlaying());
    ExpectPose(0.0f);
}

TEST_F(AnimationPlayerTest, ALoopingClipWrapsAround) {
    auto spin = Clip(R"({"length": 1, "loop": true, "curves": [{"path": "Lid", "property": "rotation", "keys": [[0, 0], [1, 360]]}]})", "Spin");
    player->Play(spin);
    world.StepFrames(5, 0.3f);  // 1.5 s
    EXPECT_TRUE(player->IsPlaying());
    // 1.5 s in a clip of one second leaves 0.5, at which the lid has made half of its 360 degrees.
    EXPECT_NEAR(player->Time(), 0.5f, 1e-4f);
    EXPECT_NEAR(lid->LocalRotation(), 180.0f, 0.05f);

    // The speed changes while the clip plays and does not restart it: 0.5 - 0.75 = -0.25, which
    // wraps round to 0.75.
    player->SetSpeed(-1.0f);
    world.StepFrames(1, 0.75f);
    EXPECT_NEAR(player->Time(), 0.75f, 1e-4f);
}

TEST_F(AnimationPlayerTest, StopEndsPlaybackWhereItIsAndPlayStartsAgainFromTheStart) {
    player->Play();
    world.StepFrames(3, 0.1f);
    player->Stop();
    const float y = lid->LocalPosition().Y;
    world.StepFrames(3, 0.1f);
    EXPECT_FLOAT_EQ(lid->LocalPosition().Y, y);
    EXPECT_FALSE(player->IsPlaying());

    // Play after Stop is no resume: the 0.3 s already played are dropped.
    player->Play();
    EXPECT_FLOAT_EQ(player->Time(), 0.0f);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(AnimationPlayerTest, PlayingAnotherClipLeavesTheDefaultClipAlone) {
    // No length is given, so the clip ends at its last key, 0.5 s. Six frames of 0.1 s run past
    // that, and x stays at its end value of 50.
    auto other = Clip(R"({"curves": [{"path": "Lid", "property": "localPosition.x", "keys": [[0, 0], [0.5, 50]]}]})", "chest/Shake");
    const auto defaultClip = player->Clip();
    player->Play(other);
    EXPECT_EQ(player->CurrentClip(), other);
    EXPECT_EQ(player->Clip(), defaultClip);
    world.StepFrames(6, 0.1f);
    EXPECT_FLOAT_EQ(lid->LocalPosition().X, 50.0f);
    EXPECT_FLOAT_EQ(player->NormalizedTime(), 1.0f);

    // A switch of the default clip while another plays: stop, then play the new default.
    player->SetClip(other);
    // Play without an argument takes the default clip, which is now the other one, and begins at 0
    // again.
    player->Stop();
    player->Play();
    EXPECT_EQ(player->CurrentClip(), other);
    EXPECT_FLOAT_EQ(player->Time(), 0.0f);
}

TEST_F(AnimationPlayerTest, PlayByNameFindsTheDefaultOrAFurtherClip) {
    TestSupport::LogCapture capture;
    // A clip answers to the last part of its path as well as to the whole path.
    EXPECT_TRUE(player->Play("Open"));
    EXPECT_TRUE(player->Play("chest/Open"));
    EXPECT_FALSE(player->Play("Close"));
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "no clip named \"Close\""), 1u);
}

TEST_F(AnimationPlayerTest, TimeIsClampedToTheClip) {
    // The time can be set without playing; values beyond either end are pulled back to 1 and 0
    // seconds.
    player->SetTime(5.0f);
    EXPECT_FLOAT_EQ(player->Time(), 1.0f);
    player->SetNormalizedTime(-2.0f);
    EXPECT_FLOAT_EQ(player->Time(), 0.0f);
}

TEST_F(AnimationPlayerTest, ACurveWithAMissingTargetWarnsOnceAndTheOthersStillPlay) {
    TestSupport::LogCapture capture;
    // Two of the three curves cannot be applied: the chest has no child called Hinge, and Lid
    // carries no CanvasGroup for an alpha. The third is sound and must keep moving the lid.
    player->SetClip(Clip(R"({"length": 1, "curves": [
        {"path": "Hinge", "property": "rotation", "keys": [[0, 0], [1, 45]]},
        {"path": "Lid", "property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"path": "Lid", "property": "localPosition.y", "keys": [[0, 0], [1, 10]]}]})", "chest/Broken"));
    player->Play();
    world.StepFrames(20, 0.1f);
    // The first run of 2 s has ended, so this starts a second one. The two warnings expected below
    // cover both runs, one for each broken curve, and not one for each frame or each run.
    player->Play();
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning), 2u) << capture.All();
    EXPECT_TRUE(capture.Contains("clip 'chest/Broken' animates \"Hinge\", which is not an object under it"));
    EXPECT_TRUE(capture.Contains("animates the alpha of 'Chest/Lid', which has no CanvasGroup"));
    // Half a second into the second run the lid stands at half of 10.
    EXPECT_NEAR(lid->LocalPosition().Y, 5.0f, 1e-3f);
}

TEST_F(AnimationPlayerTest, TargetsAreLookedUpOncePerClip) {
    player->Play();
    world.StepFrames(1, 0.1f);
    // The targets were found in the frame before, so a new name no longer matters: after 0.2 s the
    // lid is at 20.
    lid->SetName("Renamed");  // found already: still animated
    world.StepFrames(1, 0.1f);
    EXPECT_NEAR(lid->LocalPosition().Y, 20.0f, 1e-3f);
    // The pointer lid must not be used after this line. The player has to notice by itself that
    // its stored target is gone and go on with the glow, whose alpha reaches 0.3 after three
    // frames.
    lid->DestroyImmediate();  // gone: its curves are skipped
    world.StepFrames(1, 0.1f);
    EXPECT_NEAR(glowGroup->Alpha(), 0.3f, 1e-5f);
}

TEST_F(AnimationPlayerTest, PlaysOnShowWhenAskedToFromTheStartEachTime) {
    EXPECT_FALSE(player->PlayOnShow());
    EXPECT_FALSE(player->IsPlaying());

    SceneObject& door = world.CreateObject("Door");
    // The door is hidden before it gets its player, so that the later SetShown(true) is a real
    // change from hidden to shown.
    door.SetShown(false);
    SceneObject& panel = world.CreateObject("Panel", &door);
    auto* doorPlayer = door.AddComponent<AnimationPlayer>();
    doorPlayer->SetClip(Clip(R"({"curves": [{"path": "Panel", "property": "localPosition.y", "keys": [[0, 0], [1, 100]]}]})"));
    doorPlayer->SetPlayOnShow(true);

    door.SetShown(true);
    EXPECT_TRUE(doorPlayer->IsPlaying());
    world.StepFrames(4, 0.1f);
    EXPECT_NEAR(panel.LocalPosition().Y, 40.0f, 1e-3f);
    // Hiding and showing again starts the clip anew: the time is 0 and not the 0.4 s reached
    // before.
    door.SetShown(false);
    door.SetShown(true);
    EXPECT_FLOAT_EQ(doorPlayer->Time(), 0.0f);
}

TEST_F(AnimationPlayerTest, PlayWithoutAClipWarnsAndDoesNothing) {
    TestSupport::LogCapture capture;
    // With the clip taken away, Play, Sample and two frames must all do nothing, and together they
    // log this warning just once.
    player->SetClip(nullptr);
    player->Play();
    player->Sample();
    world.StepFrames(2, 0.1f);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(capture.Count(Engine::LogLevel::Warning, "AnimationPlayer on 'Chest': no clip to play"), 1u);
}

}  // namespace
