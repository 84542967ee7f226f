/*
 * Checks that registering the game's classes also brings in the framework's start-up hooks,
 * components and discoverable types. Both tests call the registration first and then only query
 * the registries, so no world or scene is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeindex>
#include <vector>

#include "Zelk/General/SetTimer.h"
#include "Zelk/Helper/AssemblyHelper.h"
#include "Zelk/UI/LoadingScreen.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/ClassRegistry.h"
#include "game/GameRegistration.h"

TEST(FrameworkRegistration, TheFrameworkStartupHooksAndClassesAreRegisteredWithTheGame) {
    RegisterGameClasses();
    const std::vector<std::string> names = Engine::StartupHooks::Names();
    for (const char* hook : {"SceneLoader", "ApplicationEventBroadcaster", "IdleTimeManager", "UiController",
                             "TenjinInitialize"}) {
        // Only presence is checked, so extra hooks or another order pass; the streamed name tells
        // which loop turn failed.
        EXPECT_NE(std::find(names.begin(), names.end(), hook), names.end()) << hook;
    }
    for (const char* component : {"SetTimer", "ApplicationEventBroadcaster", "BeforeSceneDestroyBroadcaster",
                                  "LoadingScreen", "UiElementAuthButton"}) {
        EXPECT_NE(Engine::ComponentRegistry::Find(component), nullptr) << component;
    }
}

TEST(FrameworkRegistration, TheFrameworkModuleAnswersTypeDiscovery) {
    RegisterGameClasses();
    // The comparison is exact: the queried base itself must be absent, and registering another
    // concrete canvas class means extending this list.
    EXPECT_EQ(Zelk::Helper::AssemblyHelper::GetConcreteDerivedTypes(typeid(Zelk::UI::UiCanvas)),
              std::vector<std::type_index>{typeid(Zelk::UI::LoadingScreen)});
    EXPECT_EQ(Zelk::Helper::AssemblyHelper::GetConcreteDerivedTypes(typeid(Zelk::General::BaseTimer)),
              std::vector<std::type_index>{typeid(Zelk::General::SetTimer)});
}
