#include "shop/ShopViewPart.h"

#include <nlohmann/json.hpp>

#include "engine/ui/AnimationPlayer.h"
#include "shop/SceneSwitcher.h"

namespace {

using Json = nlohmann::json;

bool ViewSection(const Engine::Scene& scene, Json& out) {
    const SceneSwitcher* switcher = GameParts::FindInScene<SceneSwitcher>(scene);
    if (!switcher) {
        return false;
    }
    // The switcher keeps no state: the view is where the clip played last took it.
    const Engine::AnimationPlayer* player = switcher->AnimationComponentSwitch();
    const bool shop = player && player->CurrentClip() && player->CurrentClip() == switcher->AnimationClipToShop();
    out = Json(shop ? "shop" : "board");
    return true;
}

/// The position of the button bound to the scene switcher's operation (null without one).
DumpSection SwitchButtonSection(const char* key, const char* operation) {
    return {key, [operation](const Engine::Scene& scene, Json& out) {
                const SceneSwitcher* switcher = GameParts::FindInScene<SceneSwitcher>(scene);
                if (!switcher) {
                    return false;
                }
                out = GameParts::ButtonPosition(scene, switcher, operation);
                return true;
            }};
}

}  // namespace

GamePart ShopViewPart() {
    return GamePart{
        .name = "shop view",
        .dump = {{"view", &ViewSection}, SwitchButtonSection("shopPos", "SwitchToShop"),
                 SwitchButtonSection("boardPos", "SwitchToBoard")},
    };
}
