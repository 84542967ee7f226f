#include <dlfcn.h>

#include <system_error>

#include "RunnerFrontend.h"

Engine::Result<FrontendModule*> LoadFrontendModule() {
    static FrontendModule* loaded = nullptr;
    if (loaded) {
        return loaded;
    }
    // Beside the program, as its resources are: <prefix>/lib/merge-board beside <prefix>/bin (the
    // build tree has the same shape). Found from the program itself, never from the environment.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return Engine::Result<FrontendModule*>::Failure("cannot find the program's own file to load its front end: " +
                                                        error.message());
    }
    const std::filesystem::path file =
        program.parent_path().parent_path() / "lib" / "merge-board" / "merge-board-frontend.so";
    // Kept loaded until the process ends: textures and fonts it made may be freed at exit.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return Engine::Result<FrontendModule*>::Failure("cannot load the front end '" + file.string() +
                                                        "': " + (why ? why : "unknown error"));
    }
    const auto entry = reinterpret_cast<FrontendModuleEntry>(::dlsym(handle, MB_FRONTEND_MODULE_ENTRY));
    FrontendModule* module = entry ? entry(MB_VERSION, FrontendModuleRevision) : nullptr;
    if (!module) {
        return Engine::Result<FrontendModule*>::Failure("the front end '" + file.string() +
                                                        "' is not this program's (it comes from another build)");
    }
    loaded = module;
    return loaded;
}
