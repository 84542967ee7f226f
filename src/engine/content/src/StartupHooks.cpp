#include "engine/content/StartupHooks.h"

#include <exception>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Entry {
    std::string Name;
    StartupHooks::Hook Hook;
    bool Ran = false;
    bool Catalogue = false;
};

struct HookState {
    std::vector<Entry> Entries;
    bool Running = false;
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
    for (const Entry& entry : State().Entries) {
        if (entry.Name == name) {
            if (entry.Hook != hook) {
                Log::Warning("StartupHooks::Register: a different hook is already registered as '" + name +
                             "'; the new one is ignored. Give each hook its own name.");
            }
            return;
        }
    }
    State().Entries.push_back(Entry{name, hook});
}

void StartupHooks::RegisterCatalogue(const std::string& name, Hook hook) {
    Register(name, hook);
    for (Entry& entry : State().Entries) {
        if (entry.Name == name && entry.Hook == hook) {
            entry.Catalogue = true;
        }
    }
}

void StartupHooks::RunAll() { Run(false); }

void StartupHooks::RunCatalogues() { Run(true); }

void StartupHooks::Run(bool catalogues) {
    HookState& state = State();
    if (state.Running) {
        return;  // a hook that calls RunAll again
    }
    state.Running = true;
    std::exception_ptr firstContentError;
    // By index: a hook may register more hooks, which then run in this same pass.
    for (std::size_t i = 0; i < state.Entries.size(); ++i) {
        if (catalogues ? !state.Entries[i].Catalogue : state.Entries[i].Ran) {
            continue;
        }
        state.Entries[i].Ran = true;
        const std::string name = state.Entries[i].Name;
        const Hook hook = state.Entries[i].Hook;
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
    state.Running = false;
    if (firstContentError) {
        std::rethrow_exception(firstContentError);
    }
}

bool StartupHooks::HasRun(const std::string& name) {
    for (const Entry& entry : State().Entries) {
        if (entry.Name == name) {
            return entry.Ran;
        }
    }
    return false;
}

std::vector<std::string> StartupHooks::Names() {
    std::vector<std::string> names;
    for (const Entry& entry : State().Entries) {
        names.push_back(entry.Name);
    }
    return names;
}

void StartupHooks::Clear() {
    State().Entries.clear();
    State().Running = false;
}

}  // namespace Engine
