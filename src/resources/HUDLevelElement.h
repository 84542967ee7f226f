#pragma once

#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "resources/PlayerLevelInfo.h"

/// The level in the HUD's XP pill: the level's number and a thin bar filled as far as the XP total
/// has come from this level to the next (full at the top of the table). OnLevelProgress is bound in
/// the scene to the player level's levelProgressEvent; nothing happens between changes.
///
/// The bar is two objects under one parent: `barTrack`, whose rect is the whole bar, and `barFill`,
/// which the element sizes to the filled part from the track's left edge (and hides while it is
/// empty).
class HUDLevelElement : public Engine::Component {
public:
    void OnLevelProgress(const PlayerLevelInfo& info);

    Engine::TextLabel* LevelText() const { return levelText.Get(); }
    /// The bar's filled fraction as shown, 0 to 1.
    float ShownFraction() const { return shownFraction; }

    static void Describe(Engine::ClassBuilder<HUDLevelElement>& c);

private:
    Engine::Ref<Engine::TextLabel> levelText;
    Engine::Ref<Engine::SceneObject> barTrack;
    Engine::Ref<Engine::SceneObject> barFill;

    std::int32_t shownLevel = 0;
    float shownFraction = -1.0f;
};
