#pragma once

#include <functional>

#include "sdk/ads/Types.h"

namespace Sdk::Ads {

/// The SDK as a whole. Every event of the SDK (initialisation, loads, displays) is raised on the
/// SDK's own worker thread, never on the caller's.
class MobileAds {
public:
    /// Starts initialisation; `onComplete` (may be empty) runs on the SDK's thread once it has
    /// finished. Calling again initialises again and calls back again.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    static bool IsInitialized();
    /// Stops the SDK's thread and drops the events still waiting. Call before the program ends
    /// (it also runs at exit); the thread starts again on the next call that needs it.
    static void Shutdown();
};

}  // namespace Sdk::Ads
