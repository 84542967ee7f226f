#pragma once

namespace Zelk::ThirdPartySupport {

/// An extension point for starting GameAnalytics. Nothing calls it and it does nothing.
class GameAnalyticsInitializer {
public:
    GameAnalyticsInitializer() = delete;

    static void Initialize();

private:
    static bool HasCalledInitialize;
};

}  // namespace Zelk::ThirdPartySupport
