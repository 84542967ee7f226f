#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

namespace AttributionSdk {

/// The attribution service's client for one app, as the service's SDK would hand it out: one
/// shared instance per API key for the whole run. Connect reports an app start or resume and is
/// fire and forget. This stand-in sends nothing: it counts connects so tests and the runner's
/// state dump can see them. Thread-safe. The key is kept only to tell instances apart and is
/// never logged.
class AttributionClient {
public:
    /// The instance for this API key, made on first request.
    static AttributionClient& SharedInstance(const std::string& apiKey);

    void Connect();
    /// Connects of this instance.
    std::int64_t ConnectCount() const;

    /// Connects of every instance in the run.
    static std::int64_t TotalConnects();
    /// Instances made so far.
    static std::size_t InstanceCount();
    /// Forgets every instance and count (tests).
    static void ResetForTests();

    AttributionClient(const AttributionClient&) = delete;
    AttributionClient& operator=(const AttributionClient&) = delete;

private:
    AttributionClient() = default;
    std::int64_t connects = 0;
};

}  // namespace AttributionSdk
