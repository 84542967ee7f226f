#include "sdk/attribution/AttributionClient.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace AttributionSdk {
namespace {

struct ClientState {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<AttributionClient>> byKey;
    // Instances reset for tests are kept alive here, so a reference held across a reset stays valid.
    std::vector<std::unique_ptr<AttributionClient>> retired;
    std::int64_t totalConnects = 0;
};

ClientState& State() {
    static ClientState state;
    return state;
}

}  // namespace

AttributionClient& AttributionClient::SharedInstance(const std::string& apiKey) {
    ClientState& state = State();
    std::lock_guard lock(state.mutex);
    std::unique_ptr<AttributionClient>& slot = state.byKey[apiKey];
    if (!slot) {
        slot.reset(new AttributionClient());
    }
    return *slot;
}

void AttributionClient::Connect() {
    ClientState& state = State();
    std::lock_guard lock(state.mutex);
    ++connects_;
    ++state.totalConnects;
}

std::int64_t AttributionClient::ConnectCount() const {
    std::lock_guard lock(State().mutex);
    return connects_;
}

std::int64_t AttributionClient::TotalConnects() {
    std::lock_guard lock(State().mutex);
    return State().totalConnects;
}

std::size_t AttributionClient::InstanceCount() {
    std::lock_guard lock(State().mutex);
    return State().byKey.size();
}

void AttributionClient::ResetForTests() {
    ClientState& state = State();
    std::lock_guard lock(state.mutex);
    for (auto& [key, client] : state.byKey) {
        state.retired.push_back(std::move(client));
    }
    state.byKey.clear();
    state.totalConnects = 0;
}

}  // namespace AttributionSdk
