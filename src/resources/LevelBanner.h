#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/TextLabel.h"

/// The "Level N!" banner over the board: ShowLevel (bound in the scene to the player level's
/// levelReachedEvent) writes the text, shows the banner and plays its animation from the start; the
/// banner hides itself after displaySeconds of frame time. A level reached while it shows starts
/// it again with the new number.
class LevelBanner : public Engine::Component {
public:
    void ShowLevel(std::int32_t level);
    /// The banner shows now.
    bool IsShowing() const;
    Engine::TextLabel* Text() const { return text.Get(); }
    float DisplaySeconds() const { return displaySeconds; }

    /// "Level N!".
    static std::string TextFor(std::int32_t level);

    bool WantsEveryFrame() const override { return true; }
    /// While the banner shows, the moment it goes; never otherwise (its animation asks for its
    /// own frames).
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<LevelBanner>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    Engine::Ref<Engine::SceneObject> banner;
    Engine::Ref<Engine::TextLabel> text;
    Engine::Ref<Engine::AnimationPlayer> animation;
    float displaySeconds = 2.0f;

    float secondsLeft = 0.0f;
};
