#pragma once

#include <cstdint>

namespace Zelk::Tenjin {

/// Reports the app to the attribution service with no game code involved: at the first valid
/// scene it connects once, then connects again at every resume from the background (through
/// ApplicationEventBroadcaster's pause list). Pausing sends nothing, and nothing is sent before
/// the first valid scene. Without a valid API key (see AttributionKey) nothing connects.
/// Main thread.
class TenjinInitialize {
public:
    TenjinInitialize() = delete;

    /// Connects made to the attribution service in this run (the runner's state dump).
    static std::int64_t Connects();

    /// Registers the start-up hook "TenjinInitialize" with Engine::StartupHooks.
    static void RegisterStartupHook();
    /// Runs the start-up step again (tests; the scene loader and broadcaster lists are reset by
    /// their own ResetForTests).
    static void ResetForTests();

private:
    static void Initialize();
    static void OnLoadedFirstValidScene();
    static void InitializeTenjin();
    static void OnApplicationPause(bool pause);
};

}  // namespace Zelk::Tenjin
