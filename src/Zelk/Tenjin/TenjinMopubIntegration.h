#pragma once

#include <functional>
#include <string>

namespace Zelk::Tenjin {

/// An extension point for passing MoPub impression data to the attribution service. Nothing calls
/// it and it does nothing.
class TenjinMopubIntegration {
public:
    TenjinMopubIntegration() = default;

    /// Does nothing; the callback is never invoked.
    static void ListenForImpressions(const std::function<void(const std::string&)>& callback);

private:
    static bool _subscribed;
};

}  // namespace Zelk::Tenjin
