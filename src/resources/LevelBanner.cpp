/*
 * One countdown, secondsLeft, drives the banner: ShowLevel sets it, OnEveryFrame runs it down and
 * hides the object at 0, and NextFrameDue turns it into the wait until that moment. Each reference
 * is checked where it is used, so a missing animation leaves the text and the timing working.
 */
#include "resources/LevelBanner.h"

#include "engine/content/Registry.h"
#include "engine/core/World.h"

void LevelBanner::Describe(Engine::ClassBuilder<LevelBanner>& c) {
    c.Field("banner", &LevelBanner::banner)
        .Required()
        .Field("text", &LevelBanner::text)
        .Required()
        .Field("animation", &LevelBanner::animation)
        .Field("displaySeconds", &LevelBanner::displaySeconds)
        .Operation("ShowLevel", &LevelBanner::ShowLevel);
}

std::string LevelBanner::TextFor(std::int32_t level) { return "Level " + std::to_string(level) + "!"; }

void LevelBanner::OnCreated() {
    if (Engine::SceneObject* shown = banner.Get()) {
        shown->SetShown(false);
    }
}

void LevelBanner::ShowLevel(std::int32_t level) {
    if (Engine::TextLabel* label = text.Get()) {
        label->SetText(TextFor(level));
    }
    if (Engine::SceneObject* shown = banner.Get()) {
        shown->SetShown(true);
    }
    if (Engine::AnimationPlayer* player = animation.Get(); player && player->Clip()) {
        player->Play();
        player->Sample();
    }
    // Set, not added to: a level reached with 0.5 s left gets the full displaySeconds again (2 s
    // by default, not 2.5).
    secondsLeft = displaySeconds;
}

bool LevelBanner::IsShowing() const {
    const Engine::SceneObject* shown = banner.Get();
    return shown != nullptr && shown->IsShownSelf();
}

double LevelBanner::NextFrameDue() const {
    const float scale = WorldTime().TimeScale;
    // Dividing by the time scale stretches the wait: 1 s left at scale 0.5 is due in 2 s. The
    // scale check comes first, so a scale of 0 gives NeverDue and no division.
    return secondsLeft > 0.0f && scale > 0.0f ? static_cast<double>(secondsLeft) / scale : NeverDue;
}

void LevelBanner::OnEveryFrame() {
    if (secondsLeft <= 0.0f) {
        return;
    }
    secondsLeft -= WorldTime().DeltaTime;
    if (secondsLeft <= 0.0f) {
        secondsLeft = 0.0f;
        if (Engine::AnimationPlayer* player = animation.Get()) {
            player->Stop();
        }
        if (Engine::SceneObject* shown = banner.Get()) {
            shown->SetShown(false);
        }
    }
}
