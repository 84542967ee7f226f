/*
 * Tests the particle burst that an emitter plays when its object is shown or Emit is called. The
 * fixture sets up a hidden object with known settings, and the tests then show it, step the world
 * and read the particles back. Expected positions, alphas and ages are worked out from the
 * starting state and the scaled time that has passed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/ParticleEmitter.h"

using Engine::ParticleEmitter;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    ParticleEmitterTest() {
        Engine::Random::Seed(7);
        // Hidden before the emitter is added, so no burst starts until a test shows the object
        // with all settings in place.
        sparks.SetShown(false);
        sparks.SetLocalPosition({300, 400, 0});
        emitter = sparks.AddComponent<ParticleEmitter>();
        emitter->SetCount(8);
        emitter->SetSpeed(200.0f);
        emitter->SetLifetime(1.0f);
        emitter->SetSize(30.0f);
        emitter->SetTint({1.0f, 0.8f, 0.2f, 0.8f});
    }
    static float Speed(const ParticleEmitter::Particle& particle) {
        return std::hypot(particle.Velocity.X, particle.Velocity.Y);
    }

    Engine::World world;
    SceneObject& sparks = world.CreateObject("Sparks");
    ParticleEmitter* emitter;
};

TEST_F(ParticleEmitterTest, ShowingTheObjectPlaysOneBurstAtItsWorldPosition) {
    EXPECT_FALSE(emitter->IsPlaying());
    SceneObject& parent = world.CreateObject("Board");
    parent.SetLocalPosition({100, 100, 0});
    // Passing false keeps the local position, so the object moves to 300 + 100, 400 + 100 in the
    // world, which is where the particles must start.
    sparks.SetParent(&parent, false);
    sparks.SetShown(true);

    ASSERT_EQ(emitter->Particles().size(), 8u);
    for (const auto& particle : emitter->Particles()) {
        EXPECT_EQ(particle.Position, (Vector3{400, 500, 0}));
        EXPECT_FLOAT_EQ(particle.Size, 30.0f);
        EXPECT_FLOAT_EQ(particle.Alpha, 0.8f);
        // Each particle draws its own speed between half and the full setting, here 100 to 200,
        // with a little room for rounding.
        EXPECT_GE(Speed(particle), 200.0f * 0.5f - 0.01f);
        EXPECT_LE(Speed(particle), 200.0f + 0.01f);
    }
}

TEST_F(ParticleEmitterTest, TheBurstFliesOutFadesAndEndsWithScaledFrameTime) {
    sparks.SetShown(true);
    // A copy, since stepping the world changes the emitter's own particles.
    const auto start = emitter->Particles();
    world.SetTimeScale(0.5f);
    world.StepFrames(5, 0.2f);  // 0.5 s of scaled time
    ASSERT_EQ(emitter->Particles().size(), start.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        const auto& particle = emitter->Particles()[i];
        EXPECT_NEAR(particle.Position.X, start[i].Position.X + start[i].Velocity.X * 0.5f, 1e-3f);
        EXPECT_NEAR(particle.Position.Y, start[i].Position.Y + start[i].Velocity.Y * 0.5f, 1e-3f);
        // Half of the one second lifetime has passed, so the tint alpha of 0.8 has faded to 0.4.
        EXPECT_NEAR(particle.Alpha, 0.4f, 1e-5f);
        EXPECT_NEAR(particle.Age, 0.5f, 1e-5f);
    }
    world.SetTimeScale(0.0f);
    world.StepFrames(10, 0.2f);
    EXPECT_TRUE(emitter->IsPlaying());
    world.SetTimeScale(1.0f);
    // Age 0.5 plus 3 × 0.2 gives 1.1, past the lifetime of 1. The frames at time scale zero added
    // nothing.
    world.StepFrames(3, 0.2f);
    EXPECT_FALSE(emitter->IsPlaying());
}

TEST_F(ParticleEmitterTest, WithoutFadeParticlesKeepTheTintAlpha) {
    emitter->SetFade(false);
    sparks.SetShown(true);
    world.StepFrames(4, 0.2f);
    ASSERT_TRUE(emitter->IsPlaying());
    // At 0.8 s a fading particle would be down to about 0.16.
    EXPECT_FLOAT_EQ(emitter->Particles().front().Alpha, 0.8f);
}

TEST_F(ParticleEmitterTest, HidingEndsTheBurstAndShowingAgainPlaysANewOneWhereTheObjectIsNow) {
    sparks.SetShown(true);
    world.StepFrames(2, 0.1f);
    sparks.SetShown(false);
    EXPECT_FALSE(emitter->IsPlaying());
    sparks.SetLocalPosition({700, 200, 0});
    sparks.SetShown(true);
    ASSERT_EQ(emitter->Particles().size(), 8u);
    EXPECT_EQ(emitter->Particles().front().Position, (Vector3{700, 200, 0}));
    EXPECT_FLOAT_EQ(emitter->Particles().front().Age, 0.0f);
    // The burst stays where it started when the object moves on.
    sparks.SetLocalPosition({0, 0, 0});
    // A frame of zero length moves no particle by its velocity, so a changed position could only
    // come from following the object.
    world.StepFrames(1, 0.0f);
    EXPECT_EQ(emitter->Particles().front().Position, (Vector3{700, 200, 0}));
}

TEST_F(ParticleEmitterTest, TheSameSeedGivesTheSameBurst) {
    sparks.SetShown(true);
    const auto first = emitter->Particles();
    Engine::Random::Seed(7);
    // Emitting during a burst replaces it: the size check below expects 8 particles, not 16.
    emitter->Emit();
    const auto second = emitter->Particles();
    ASSERT_EQ(first.size(), second.size());
    bool allSame = true;
    for (std::size_t i = 0; i < first.size(); ++i) {
        allSame = allSame && first[i].Velocity == second[i].Velocity;
    }
    EXPECT_TRUE(allSame);
    // And the particles of one burst go different ways.
    EXPECT_FALSE(first[0].Velocity == first[1].Velocity);
}

TEST_F(ParticleEmitterTest, CountsAndLifetimesOutOfRangeAreHarmless) {
    struct Case {
        int Count;
        float Lifetime;
        std::size_t Particles;
    };
    // A count or lifetime of zero or less gives no particles, and a huge count is cut to MaxCount.
    // Emit works here although the object is still hidden, and each call starts afresh, so no case
    // inherits particles from the one before.
    for (const Case& c : {Case{-5, 1.0f, 0}, Case{0, 1.0f, 0}, Case{3, 0.0f, 0}, Case{3, -1.0f, 0},
                          Case{1000000, 1.0f, static_cast<std::size_t>(ParticleEmitter::MaxCount)}}) {
        emitter->SetCount(c.Count);
        emitter->SetLifetime(c.Lifetime);
        emitter->Emit();
        EXPECT_EQ(emitter->Particles().size(), c.Particles) << "count " << c.Count << ", lifetime " << c.Lifetime;
    }
}

}  // namespace
