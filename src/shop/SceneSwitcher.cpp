/*
 * Maps two operations without parameters, which the scene can bind by name, onto one routine that
 * picks the clip and starts it on the shared player.
 */
#include "shop/SceneSwitcher.h"

#include "engine/content/Registry.h"

void SceneSwitcher::Describe(Engine::ClassBuilder<SceneSwitcher>& c) {
    c.Field("animationComponentSwitch", &SceneSwitcher::animationComponentSwitch)
        .Required()
        .Field("animationClipToShop", &SceneSwitcher::animationClipToShop)
        .Required()
        .Field("animationClipToBoard", &SceneSwitcher::animationClipToBoard)
        .Required()
        .Operation("SwitchToShop", &SceneSwitcher::SwitchToShop)
        .Operation("SwitchToBoard", &SceneSwitcher::SwitchToBoard);
}

void SceneSwitcher::SwitchToShop() { SwitchScene(SceneType::Shop); }

void SceneSwitcher::SwitchToBoard() { SwitchScene(SceneType::MergeBoard); }

void SceneSwitcher::SwitchScene(SceneType sceneType) {
    Engine::AnimationPlayer* player = animationComponentSwitch.Get();
    switch (sceneType) {
        case SceneType::MergeBoard:
            player->SetClip(animationClipToBoard);
            break;
        case SceneType::Shop:
            player->SetClip(animationClipToShop);
            break;
    }
    // The order matters: stopping first ends a run still under way, so Play starts from the
    // beginning even when the requested clip is the one already playing.
    player->Stop();
    player->Play();
}
