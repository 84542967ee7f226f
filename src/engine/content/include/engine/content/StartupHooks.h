#pragma once

#include <string>
#include <vector>

namespace Engine {

/// Static operations that run once at start-up, before the first scene is loaded: catalogue
/// loaders and static services register here from their library's registration call, and the
/// runner (or a test) calls RunAll. No hook may rely on another having run.
class StartupHooks {
public:
    using Hook = void (*)();

    /// Registering the same operation again under its name does nothing; another operation under a
    /// name already taken is refused with a warning.
    static void Register(const std::string& name, Hook hook);

    /// Runs every hook that has not run yet, each once. An exception escaping a hook is logged with
    /// the hook's name and the others still run; when any hook threw a ContentError, the first
    /// one is rethrown after all have run, so the runner can stop and name the missing content.
    /// That one is not logged: the caller reports it.
    static void RunAll();

    static bool HasRun(const std::string& name);
    static std::vector<std::string> Names();

    /// Forgets every hook and whether it ran (tests).
    static void Clear();
};

}  // namespace Engine
