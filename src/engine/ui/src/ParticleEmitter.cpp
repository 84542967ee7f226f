/*
 * Throws out a single burst of particles when the object is shown, then moves, fades and removes
 * them frame by frame. Emit replaces whatever burst was running, and hiding clears it. Particles
 * fly in straight lines at constant speed and all share one lifetime.
 */
#include "engine/ui/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Registry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {

void ParticleEmitter::Emit() {
    Clear();
    // Also catches NaN. The old burst is already cleared, so such an emitter shows nothing and the
    // fade never divides by a zero lifetime set beforehand.
    if (!(lifetime > 0.0f)) {
        return;
    }
    // A negative count becomes 0, which also keeps the cast to size_t below from wrapping.
    const std::int32_t n = std::clamp(count, 0, MaxCount);
    particles.reserve(static_cast<std::size_t>(n));
    const Vector3 origin = Owner().WorldPosition();
    {
        Random::Batch draws;
        for (std::int32_t i = 0; i < n; ++i) {
            // Whole hundredths of a degree and whole percent: the generator's integer draws are what a
            // seed fixes.
            const float angle = static_cast<float>(draws.Range(0, 36000)) * 0.01f * DegreesToRadians;
            // Varies the speed per particle: a draw of 75 gives three quarters of the configured
            // speed.
            const float share = static_cast<float>(draws.Range(50, 101)) * 0.01f;
            Particle particle;
            particle.Position = origin;
            particle.Velocity = {std::cos(angle) * speed * share, std::sin(angle) * speed * share, 0.0f};
            particle.Size = size;
            particle.Alpha = color.A;
            particles.push_back(particle);
        }
    }
    MarkIfPlaying();
}

void ParticleEmitter::OnShown() { Emit(); }

void ParticleEmitter::OnHidden() { Clear(); }

void ParticleEmitter::OnEveryFrame() {
    // Without particles the canvas is not marked, so an idle emitter causes no redraw.
    if (particles.empty()) {
        return;
    }
    const float dt = WorldTime().DeltaTime;
    for (Particle& particle : particles) {
        particle.Age += dt;
        particle.Position = particle.Position + particle.Velocity * dt;
        // With lifetime 2 and age 0.5 the alpha is 0.75 of the colour's. The floor at 0 covers
        // particles that pass their lifetime in this step, before they are erased below.
        particle.Alpha = fade ? color.A * std::max(0.0f, 1.0f - particle.Age / lifetime) : color.A;
    }
    std::erase_if(particles, [&](const Particle& particle) { return particle.Age >= lifetime; });
    // The frame the last ones die draws the burst gone.
    MarkCanvasChanged();
}

void ParticleEmitter::Describe(ClassBuilder<ParticleEmitter>& c) {
    c.Field("count", &ParticleEmitter::count)
            .Field("speed", &ParticleEmitter::speed)
            .Field("lifetime", &ParticleEmitter::lifetime)
            .Field("fade", &ParticleEmitter::fade)
            .Field("sprite", &ParticleEmitter::sprite)
            .Field("color", &ParticleEmitter::color)
            .Field("size", &ParticleEmitter::size);
}

}  // namespace Engine
