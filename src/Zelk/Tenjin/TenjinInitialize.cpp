/*
 * Connects to the attribution service from application events. The start-up hook subscribes to the
 * first valid scene; that handler connects and then subscribes to pause changes, whose handler
 * connects again on resume. Each connect asks for the key first and does nothing without one.
 */
#include "Zelk/Tenjin/TenjinInitialize.h"

#include "Zelk/ApplicationEventBroadcaster.h"
#include "Zelk/SceneLoader.h"
#include "Zelk/Tenjin/AttributionKey.h"
#include "engine/content/StartupHooks.h"
#include "sdk/attribution/AttributionClient.h"

namespace Zelk::Tenjin {

void TenjinInitialize::RegisterStartupHook() {
    Engine::StartupHooks::Register("TenjinInitialize", &TenjinInitialize::Initialize);
}

std::int64_t TenjinInitialize::Connects() { return AttributionSdk::AttributionClient::TotalConnects(); }

void TenjinInitialize::ResetForTests() { Initialize(); }

void TenjinInitialize::Initialize() { SceneLoader::LoadedFirstValidSceneAction.Add(&OnLoadedFirstValidScene); }

void TenjinInitialize::OnLoadedFirstValidScene() {
    InitializeTenjin();
    // Subscribed only here, so a resume before the first valid scene does not connect through this
    // handler.
    ApplicationEventBroadcaster::ApplicationPauseAction.Add(&OnApplicationPause);
}

void TenjinInitialize::InitializeTenjin() {
    const std::optional<std::string> key = AttributionKey::Get();
    if (!key) {
        return;  // AttributionKey has said why, once
    }
    AttributionSdk::AttributionClient::SharedInstance(*key).Connect();
}

void TenjinInitialize::OnApplicationPause(bool pause) {
    if (!pause) {
        InitializeTenjin();
    }
}

}  // namespace Zelk::Tenjin
