#pragma once

// The front end as the runner uses it. It is built as a module of its own beside the program
// (lib/merge-board/merge-board-frontend.so), which holds SDL2 and through it the window system's,
// sound's and pictures' libraries: a run loads it only when it draws, so a --headless run starts
// without any of them (loading them is most of a headless start).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Audio.h"
#include "engine/core/Result.h"
#include "engine/frontend/Frontend.h"

namespace Engine {
class InputTarget;
class World;
}  // namespace Engine

/// What the runner calls on its front end (Engine::Frontend's calls of the same names).
class RunnerFrontend {
public:
    virtual ~RunnerFrontend() = default;
    virtual Engine::Result<> Open() = 0;
    virtual Engine::Frontend::Mode GetMode() const = 0;
    virtual void PumpEvents(Engine::InputTarget& target) = 0;
    virtual bool Render(const Engine::World& world) = 0;
    virtual void WaitForEvent(double seconds) = 0;
    virtual std::function<void()> WakeHook() const = 0;
    /// The window's sound device (Engine::MixerAudio::Open), or null on a machine without one.
    virtual std::unique_ptr<Engine::AudioBackend> OpenAudio() = 0;
    virtual Engine::Result<> SaveScreenshot(const Engine::World& world, const std::filesystem::path& file) = 0;
};

/// What the module hands out.
class FrontendModule {
public:
    virtual std::unique_ptr<RunnerFrontend> Make(const Engine::Frontend::Options& options) = 0;
    /// Engine::Frontend::FontFile and SetFontFile.
    virtual std::string FontFile() = 0;
    virtual void SetFontFile(const std::string& file) = 0;

protected:
    ~FrontendModule() = default;
};

/// Raised when the calls above change, so a module of another build is refused, not called.
constexpr int FrontendModuleRevision = 3;
/// The module's entry: its FrontendModule, or null when `version` and `revision` are not its own.
#define MB_FRONTEND_MODULE_ENTRY "MergeBoardFrontendModule"
using FrontendModuleEntry = FrontendModule* (*)(const char* version, int revision);

/// Loads the module beside the program, once; the error names the file and says why not.
Engine::Result<FrontendModule*> LoadFrontendModule();
