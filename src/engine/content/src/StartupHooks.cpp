#include "engine/content/StartupHooks.h"

#include <exception>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Entry {
    std::string name;
    StartupHooks::Hook hook;
    bool ran = false;
};

struct HookState {
    std::vector<Entry> entries;
    bool running = false;
};

// Function-local so hooks may register from anywhere during start-up, whatever the order of
// static initialisation.
HookState& State() {
    static HookState state;
    return state;
}

}  // namespace

void StartupHooks::Register(const std::string& name, Hook hook) {
    if (!hook) {
        Log::Warning("StartupHooks::Register: the hook '" + name + "' has no operation; ignored.");
        return;
    }
    for (const Entry& entry : State().entries) {
        if (entry.name == name) {
            if (entry.hook != hook) {
                Log::Warning("StartupHooks::Register: a different hook is already registered as '" + name +
                             "'; the new one is ignored. Give each hook its own name.");
            }
            return;
        }
    }
    State().entries.push_back(Entry{name, hook});
}

void StartupHooks::RunAll() {
    HookState& state = State();
    if (state.running) {
        return;  // a hook that calls RunAll again
    }
    state.running = true;
    std::exception_ptr firstContentError;
    // By index: a hook may register more hooks, which then run in this same pass.
    for (std::size_t i = 0; i < state.entries.size(); ++i) {
        if (state.entries[i].ran) {
            continue;
        }
        state.entries[i].ran = true;
        const std::string name = state.entries[i].name;
        const Hook hook = state.entries[i].hook;
        try {
            hook();
        } catch (const ContentError& error) {
            // The first is rethrown below and reported by the caller, which decides what the run
            // does; logging it here too would show the player the same message twice.
            if (!firstContentError) {
                firstContentError = std::current_exception();
            } else {
                Log::Error("Start-up hook '" + name + "' failed: " + error.what());
            }
        } catch (const std::exception& error) {
            Log::Error("Start-up hook '" + name + "' failed: " + error.what());
        } catch (...) {
            Log::Error("Start-up hook '" + name + "' failed: unknown exception");
        }
    }
    state.running = false;
    if (firstContentError) {
        std::rethrow_exception(firstContentError);
    }
}

bool StartupHooks::HasRun(const std::string& name) {
    for (const Entry& entry : State().entries) {
        if (entry.name == name) {
            return entry.ran;
        }
    }
    return false;
}

std::vector<std::string> StartupHooks::Names() {
    std::vector<std::string> names;
    for (const Entry& entry : State().entries) {
        names.push_back(entry.name);
    }
    return names;
}

void StartupHooks::Clear() {
    State().entries.clear();
    State().running = false;
}

}  // namespace Engine
