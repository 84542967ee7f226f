/*
 * Keeps one client per API key in a process-wide registry and counts connects both per client and
 * in total. One mutex guards the registry and every client's own counter.
 */
#include "sdk/attribution/AttributionClient.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace AttributionSdk {
namespace {

struct ClientState {
    std::mutex Mutex;
    std::map<std::string, std::unique_ptr<AttributionClient>> ByKey;
    // Instances reset for tests are kept alive here, so a reference held across a reset stays valid.
    std::vector<std::unique_ptr<AttributionClient>> Retired;
    std::int64_t TotalConnects = 0;
};

ClientState& State() {
    static ClientState state;
    return state;
}

}  // namespace

AttributionClient& AttributionClient::SharedInstance(const std::string& apiKey) {
    ClientState& state = State();
    std::lock_guard lock(state.Mutex);
    // A new key gets an empty slot here, filled just below under the same lock, so two threads
    // asking at once share one instance.
    std::unique_ptr<AttributionClient>& slot = state.ByKey[apiKey];
    if (!slot) {
        // The constructor is private, which rules out std::make_unique.
        slot.reset(new AttributionClient());
    }
    return *slot;
}

void AttributionClient::Connect() {
    ClientState& state = State();
    std::lock_guard lock(state.Mutex);
    ++connects;
    ++state.TotalConnects;
}

std::int64_t AttributionClient::ConnectCount() const {
    std::lock_guard lock(State().Mutex);
    return connects;
}

std::int64_t AttributionClient::TotalConnects() {
    std::lock_guard lock(State().Mutex);
    return State().TotalConnects;
}

std::size_t AttributionClient::InstanceCount() {
    std::lock_guard lock(State().Mutex);
    return State().ByKey.size();
}

void AttributionClient::ResetForTests() {
    ClientState& state = State();
    std::lock_guard lock(state.Mutex);
    // Retired clients keep their own counts, and a Connect through an old reference still adds to
    // the new total. The same key afterwards yields a fresh client.
    for (auto& [key, client] : state.ByKey) {
        state.Retired.push_back(std::move(client));
    }
    state.ByKey.clear();
    state.TotalConnects = 0;
}

}  // namespace AttributionSdk
