#include "shop/SceneSwitcher.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"

void SceneSwitcher::Describe(Engine::ClassBuilder<SceneSwitcher>& c) {
    c.Field("animationComponentSwitch", &SceneSwitcher::animationComponentSwitch)
        .Field("animationClipToShop", &SceneSwitcher::animationClipToShop)
        .Field("animationClipToBoard", &SceneSwitcher::animationClipToBoard)
        .Operation("SwitchToShop", &SceneSwitcher::SwitchToShop)
        .Operation("SwitchToBoard", &SceneSwitcher::SwitchToBoard);
}

void SceneSwitcher::SwitchToShop() { SwitchScene(SceneType::Shop); }

void SceneSwitcher::SwitchToBoard() { SwitchScene(SceneType::MergeBoard); }

void SceneSwitcher::SwitchScene(SceneType sceneType) {
    Engine::AnimationPlayer* player = animationComponentSwitch.Get();
    if (!player) {
        // A button bound in the scene must not take the game down with it.
        Engine::Log::Warning("SceneSwitcher on '" + Owner().Path() + "': animationComponentSwitch is not set");
        return;
    }
    switch (sceneType) {
        case SceneType::MergeBoard:
            player->SetClip(animationClipToBoard);
            break;
        case SceneType::Shop:
            player->SetClip(animationClipToShop);
            break;
    }
    player->Stop();
    player->Play();
}
