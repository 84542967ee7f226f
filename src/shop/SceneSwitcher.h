#pragma once

#include <memory>

#include "engine/content/AnimationClip.h"
#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/AnimationPlayer.h"
#include "shop/SceneType.h"

/// Switches between the board and the shop, both in the one game scene, by playing one of two
/// authored clips on one animation player; the clips move the views. SwitchToShop and
/// SwitchToBoard are bound in the scene to the buttons that lead there.
///
/// Keeps no state: the view shown is whatever the last clip left on screen. A request while a
/// clip plays cuts it and plays the requested clip from its start; asking for the view already
/// shown plays its clip again. While the shop shows, the back button switches to the board (the
/// last thing it closes).
class SceneSwitcher : public Engine::Component {
public:
    void SwitchToShop();
    void SwitchToBoard();
    /// The last clip played went to the shop.
    bool ShowsShop() const;

    Engine::AnimationPlayer* AnimationComponentSwitch() const { return animationComponentSwitch.Get(); }
    const std::shared_ptr<Engine::AnimationClip>& AnimationClipToShop() const { return animationClipToShop; }
    const std::shared_ptr<Engine::AnimationClip>& AnimationClipToBoard() const { return animationClipToBoard; }

    static void Describe(Engine::ClassBuilder<SceneSwitcher>& c);

protected:
    void OnCreated() override;

private:
    void SwitchScene(SceneType sceneType);

    Engine::Ref<Engine::AnimationPlayer> animationComponentSwitch;
    std::shared_ptr<Engine::AnimationClip> animationClipToShop;
    std::shared_ptr<Engine::AnimationClip> animationClipToBoard;

    Engine::Subscription backButton;
};
