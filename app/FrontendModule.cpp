// The runner's front-end module: Engine::Frontend behind the calls of RunnerFrontend.h. Built into
// merge-board-frontend.so with the front end's own code and SDL2; the engine it draws is the
// program's, whose symbols the program exports.

#include <cstring>

#include "RunnerFrontend.h"
#include "engine/frontend/MixerAudio.h"

namespace {

// Forwards each virtual call to the front end it owns. The runner reaches this code through the
// base class's virtual functions, so the loader has to look up just one symbol by name.
class LoadedFrontend final : public RunnerFrontend {
public:
    explicit LoadedFrontend(const Engine::Frontend::Options& options) : frontend(options) {}
    Engine::Result<> Open() override { return frontend.Open(); }
    Engine::Frontend::Mode GetMode() const override { return frontend.GetMode(); }
    void PumpEvents(Engine::InputTarget& target) override { frontend.PumpEvents(target); }
    bool Render(const Engine::World& world) override { return frontend.Render(world); }
    void WaitForEvent(double seconds) override { frontend.WaitForEvent(seconds); }
    std::function<void()> WakeHook() const override { return frontend.WakeHook(); }
    // Does not touch the frontend member: the sound device is opened separately and the caller
    // owns it.
    std::unique_ptr<Engine::AudioBackend> OpenAudio() override { return Engine::MixerAudio::Open(); }
    Engine::Result<> SaveScreenshot(const Engine::World& world, const std::filesystem::path& file) override {
        return frontend.SaveScreenshot(world, file);
    }

private:
    Engine::Frontend frontend;
};

// Holds no state of its own. The font file is set through static calls, not on one front end, so
// the runner can choose it before Make.
class Module final : public FrontendModule {
public:
    std::unique_ptr<RunnerFrontend> Make(const Engine::Frontend::Options& options) override {
        return std::make_unique<LoadedFrontend>(options);
    }
    std::string FontFile() override { return Engine::Frontend::FontFile(); }
    void SetFontFile(const std::string& file) override { Engine::Frontend::SetFontFile(file); }
};

}  // namespace

// C linkage keeps the name unmangled, so dlsym finds it by the text of MB_FRONTEND_MODULE_ENTRY; a
// rename must change both.
extern "C" __attribute__((visibility("default"))) FrontendModule* MergeBoardFrontendModule(const char* version,
                                                                                          int revision) {
    // Static, so the returned pointer outlives the call; the caller must not delete it.
    static Module module;
    // The null test must come before strcmp. A caller passing revision 2 to a module built with 3
    // gets null, which the loader reports as a failure.
    if (revision != FrontendModuleRevision || !version || std::strcmp(version, MB_VERSION) != 0) {
        return nullptr;
    }
    return &module;
}
