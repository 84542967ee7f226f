#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

/// A short burst of sprite particles that plays once each time its object is shown (hide and show
/// the object to play it again). The particles start at the object's world position at that
/// moment and fly outward in random directions; they live in world space, so moving the object
/// afterwards leaves a running burst where it is. The burst advances with scaled frame time.
/// Directions and speeds come from the shared random generator, so a seeded run repeats exactly.
///
/// The front end draws Particles() at the emitter's place in the draw order, each as Sprite() (or
/// a plain square without one) of the particle's size, tinted with Tint() and with the particle's
/// alpha times the canvas groups' alpha above the emitter.
class ParticleEmitter : public Component {
public:
    ParticleEmitter() : Component(ComponentKind::ParticleEmitter) {}
    struct Particle {
        Vector3 Position{};  ///< world position (canvas pixels)
        Vector3 Velocity{};  ///< canvas pixels per second
        float Size = 0.0f;   ///< width and height, canvas pixels
        float Alpha = 1.0f;  ///< the tint's alpha, fading to 0 over the lifetime when fading
        float Age = 0.0f;    ///< seconds since the burst
    };

    const std::vector<Particle>& Particles() const { return particles; }
    /// A burst is under way.
    bool IsPlaying() const { return !particles.empty(); }
    /// Starts a new burst now, replacing any running one.
    void Emit();
    /// Ends the running burst.
    void Clear() {
        if (!particles.empty()) {
            particles.clear();
            MarkCanvasChanged();
        }
    }

    const std::shared_ptr<Engine::Sprite>& Sprite() const { return sprite; }
    Color Tint() const { return color; }
    std::int32_t Count() const { return count; }
    float Speed() const { return speed; }
    float Lifetime() const { return lifetime; }
    bool Fade() const { return fade; }
    float Size() const { return size; }
    void SetCount(std::int32_t value) { count = value; }
    void SetSpeed(float value) { speed = value; }
    void SetLifetime(float value) { lifetime = value; }
    void SetFade(bool value) { fade = value; }
    void SetSize(float value) { size = value; }
    /// A running burst draws with the new picture or tint at once.
    void SetSprite(std::shared_ptr<Engine::Sprite> value) {
        if (sprite != value) {
            sprite = std::move(value);
            MarkIfPlaying();
        }
    }
    void SetTint(Color value) {
        if (color != value) {
            color = value;
            MarkIfPlaying();
        }
    }

    bool WantsEveryFrame() const override { return true; }
    /// Every frame while a burst is under way.
    double NextFrameDue() const override { return particles.empty() ? NeverDue : 0.0; }

    static void Describe(ClassBuilder<ParticleEmitter>&);

    /// A burst never has more particles than this, whatever the count says.
    static constexpr std::int32_t MaxCount = 1000;

protected:
    void OnShown() override;
    void OnHidden() override;
    void OnEveryFrame() override;

private:
    void MarkIfPlaying() const {
        if (!particles.empty()) {
            MarkCanvasChanged();
        }
    }

    std::int32_t count = 12;
    float speed = 400.0f;    ///< canvas pixels per second; each particle gets 50 % to 100 % of it
    float lifetime = 0.6f;   ///< seconds
    bool fade = true;
    std::shared_ptr<Engine::Sprite> sprite;
    Color color{};
    float size = 24.0f;

    std::vector<Particle> particles;
};

}  // namespace Engine
