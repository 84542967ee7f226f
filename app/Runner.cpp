#include "Runner.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "DemoController.h"
#include "RunInput.h"
#include "RunnerFrontend.h"
#include "engine/automation/InputRecorder.h"
#include "engine/automation/InputScript.h"
#include "engine/automation/ScriptCommands.h"
#include "engine/automation/ScriptError.h"
#include "engine/automation/ScriptPlayer.h"
#include "engine/automation/StateDump.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/StartupHooks.h"
#include "engine/core/Audio.h"
#include "engine/core/ContentError.h"
#include "engine/core/Files.h"
#include "engine/core/FramePacer.h"
#include "engine/core/InputTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/UiEventSystem.h"

#include "engine/core/FolderWatcher.h"
#include "game/GameRegistration.h"
#include "game/LiveReload.h"
#include "game/RunnerHooks.h"
#include "progress/GameProgress.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FixedFrameTime = 1.0f / 60.0f;
// A window frame never counts for more than this, so a stall (a dragged window, a debugger)
// does not throw the game forward in one step; a wait of the loop's own is paid in full.
constexpr double LongestRealFrame = 0.25;
constexpr double WindowFramePeriod = 1.0 / 60.0;

double Seconds(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

/// What stops the run (or needs the player): said once, on the terminal and, once it is open, in
/// the log file. An error that travels here is not logged on its way.
void Say(const std::string& message) {
    std::cerr << "merge-board: " << message << '\n';
    Engine::Log::FileLine("[error] " + message);
}

/// --content, else MB_CONTENT_DIR, else the installed folder beside the program (the build tree
/// has one too); empty when there is none.
std::filesystem::path ContentRoot(const RunnerOptions& options) {
    if (options.Content) {
        return *options.Content;
    }
    if (const char* fromEnvironment = std::getenv("MB_CONTENT_DIR"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return Engine::Resources::InstalledRoot("merge-board");
}

/// Where the log lives: $XDG_STATE_HOME/merge-board, else ~/.local/state/merge-board; a run with
/// --data-dir keeps everything in that folder.
std::filesystem::path StateDirectory(const RunnerOptions& options) {
    if (options.DataDir) {
        return *options.DataDir;
    }
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "merge-board";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "state" / "merge-board";
    }
    return Engine::Platform::DataDirectory();
}

/// DejaVu Sans as fontconfig knows it, or empty (then the renderer's default path is tried).
std::string FontFromFontconfig() {
    FILE* pipe = ::popen("fc-match --format=%{file} 'DejaVu Sans:style=Book' 2>/dev/null", "r");
    if (!pipe) {
        return {};
    }
    char buffer[4096];
    const std::size_t count = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string file(buffer, count);
    std::error_code ignored;
    // fc-match answers its best match even without DejaVu; only the font the labels are made for counts.
    if (file.find("DejaVuSans.ttf") == std::string::npos || !std::filesystem::is_regular_file(file, ignored)) {
        return {};
    }
    return file;
}

/// The run's options as a command line, for the log's header.
std::string OptionsLine(const RunnerOptions& options) {
    std::string line;
    auto add = [&](const char* name, const std::optional<std::string>& value) {
        if (value) {
            line += std::string(" ") + name + " " + *value;
        }
    };
    if (options.Headless) {
        line += " --headless";
    }
    if (options.Offscreen) {
        line += " --offscreen";
    }
    add("--scene", options.Scene);
    if (options.FrameTime) {
        line += " --frame-time " + std::to_string(*options.FrameTime);
    }
    if (options.Frames) {
        line += " --frames " + std::to_string(*options.Frames);
    }
    add("--replay", options.Replay);
    add("--record", options.Record);
    add("--screenshot", options.Screenshot);
    add("--dump-state", options.DumpState);
    add("--data-dir", options.DataDir);
    add("--content", options.Content);
    if (options.ContinueGame) {
        line += " --continue";
    }
    if (options.NewGame) {
        line += " --new-game";
    }
    if (options.Verbose) {
        line += " --verbose";
    }
    return line.empty() ? " (none)" : line;
}

/// Atomic, so a run killed while it writes leaves the previous dump whole.
Engine::Result<> WriteDump(Engine::World& world, const std::string& file) {
    if (const auto written = Engine::Files::WriteAtomically(file, Engine::StateDump::Build(world).dump(2) + "\n");
        !written) {
        return Engine::Result<>::Failure(written.Error().what());
    }
    return Engine::Result<>::Success();
}

/// What a stage says: nothing to go on, or the exit status the run stops with (its message said).
using Stop = std::optional<int>;

/// The folders and the log: the resources folder, the data folder (--data-dir) and the log file in
/// the state folder, whose header line names the run; then the seed.
Stop SetUpFoldersAndLog(const RunnerOptions& options, const std::filesystem::path& root) {
    std::error_code ignored;
    if (root.empty()) {
        Say("no resources folder: none is installed beside the program; give one with --content DIR "
            "(or MB_CONTENT_DIR)");
        return ExitContent;
    }
    if (!std::filesystem::is_directory(root, ignored)) {
        Say("the resources folder '" + root.string() + "' does not exist (give the content folder with --content DIR)");
        return ExitContent;
    }
    Engine::Resources::SetRoot(root);

    if (options.DataDir) {
        std::filesystem::create_directories(*options.DataDir, ignored);
        if (!std::filesystem::is_directory(*options.DataDir, ignored)) {
            Say("option --data-dir: '" + *options.DataDir + "' is not a folder and cannot be made one");
            return ExitUsage;
        }
        Engine::Platform::SetDataDirectory(*options.DataDir);
    }
    const std::filesystem::path stateDirectory = StateDirectory(options);
    std::filesystem::create_directories(stateDirectory, ignored);
    // A player's terminal stays quiet: the log file has every line, and --verbose shows them here
    // too. Without a log file the terminal is the only place left for them.
    if (Engine::Log::OpenFile((stateDirectory / "merge-board.log").string())) {
        Engine::Log::SetEchoToStandardError(options.Verbose);
    }
    Engine::Log::FileLine(std::string("merge-board ") + MB_VERSION + " run: seed " +
                          (options.Seed ? std::to_string(*options.Seed) : std::string("none")) + ", content " +
                          root.string() + ", options" + OptionsLine(options));
    if (options.Seed) {
        Engine::Random::Seed(*options.Seed);
    }
    return std::nullopt;
}

/// The game's classes, and whether this run keeps the saved game.
void RegisterTheGame(const RunnerOptions& options) {
    RegisterGameClasses();
    Engine::ComponentRegistry::Register<DemoController>("DemoController");

    // Before the scene loads: its progress keeper restores on its first frame. --new-game sets the
    // save aside in any run; one that cannot be set aside is not saved over.
    const bool setAside = !options.NewGame || GameProgress::StartNewGame();
    GameProgress::Configure(options.KeepsProgress() && setAside);
}

/// The font the front end draws text with. It ships in the resources folder of an installed copy;
/// elsewhere the system's own copy serves, and only where it is not at its usual place is
/// fontconfig asked (a process of its own, so a headless run, which draws no text, never starts it).
void ChooseFont(FrontendModule& module, const std::filesystem::path& root) {
    std::error_code ignored;
    if (const auto font = root / "fonts" / "DejaVuSans.ttf"; std::filesystem::is_regular_file(font, ignored)) {
        module.SetFontFile(font.string());
    } else if (!std::filesystem::is_regular_file(module.FontFile(), ignored)) {
        if (const std::string found = FontFromFontconfig(); !found.empty()) {
            module.SetFontFile(found);
        }
    }
}

/// Closes the sound when the run ends, however it ends.
struct CloseAudio {
    ~CloseAudio() { Engine::Audio::Close(); }
};

/// One run from the start of its hooks to its end, in stages. The members are made in the order
/// the run needs them and unmade in reverse, the world last.
class Session {
public:
    Session(const RunnerOptions& options, std::filesystem::path root)
        : options(options), root(std::move(root)) {}

    /// The stages in order; the first that stops the run gives its exit status.
    int Run();

private:
    Stop StartHooks();
    Stop ReadScriptAndOpenRecording();
    Stop OpenFrontend();
    Stop LoadScene();
    void StartSound();
    void StartLiveEditing();
    void ConnectInput();
    Stop RunLoop();
    bool Turn();
    bool StepAndDraw(std::uint64_t canvasBefore, bool counted);
    int Finish();

    const RunnerOptions& options;
    const std::filesystem::path root;
    Engine::World world;
    Engine::UiEventSystem events{world};
    Engine::InputRecorder recorder;
    std::optional<Engine::InputScript> script;
    std::unique_ptr<RunnerFrontend> frontend;
    CloseAudio closeAudio;
    RunInput input{world, events, recorder};
    std::optional<Engine::ScriptPlayer> player;
    bool window = false;
    // Headless and offscreen runs step every frame at once; a window paces its frames and, left
    // still, waits for input or for what is due next.
    Engine::FramePacer pacer{{[] { return Seconds(Clock::now()); },
                               [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
                               [this](double seconds) { frontend->WaitForEvent(seconds); }},
                              WindowFramePeriod,
                              LongestRealFrame};
};

int Session::Run() {
    if (const Stop stop = StartHooks()) {
        return *stop;
    }
    if (const Stop stop = ReadScriptAndOpenRecording()) {
        return *stop;
    }
    if (const Stop stop = OpenFrontend()) {
        return *stop;
    }
    if (const Stop stop = LoadScene()) {
        return *stop;
    }
    StartSound();
    StartLiveEditing();
    ConnectInput();
    if (const Stop stop = RunLoop()) {
        return *stop;
    }
    return Finish();
}

/// The scene reader and the start-up hooks, which load the catalogues.
Stop Session::StartHooks() {
    try {
        Engine::SceneFile::InstallSceneReader(world);
        if (!options.WantsWindow()) {
            RunnerHooks::UseLockStepAdverts();
        }
        Engine::StartupHooks::RunAll();
    } catch (const std::exception& error) {
        Say(error.what());
        return ExitContent;
    }
    return std::nullopt;
}

/// The script is read whole before anything runs, so a bad line stops the run at once.
Stop Session::ReadScriptAndOpenRecording() {
    if (options.Replay) {
        try {
            script = Engine::InputScript::Load(*options.Replay);
        } catch (const Engine::ScriptError& error) {
            Say(std::string("input script error: ") + error.what());
            return ExitUsage;
        } catch (const Engine::ContentError& error) {
            Say(error.what());
            return ExitContent;
        }
    }
    if (options.Record) {
        if (const Engine::Result<> opened = recorder.Open(*options.Record); !opened) {
            Say(std::string("option --record: ") + opened.Error().what());
            return ExitUsage;
        }
    }
    return std::nullopt;
}

/// The front end (a window, or the offscreen renderer), from its module; none for --headless.
Stop Session::OpenFrontend() {
    if (options.Headless) {
        return std::nullopt;
    }
    const Engine::Result<FrontendModule*> module = LoadFrontendModule();
    if (!module) {
        Say(module.Error().what());
        return ExitContent;
    }
    ChooseFont(**module, root);
    Engine::Frontend::Options frontendOptions;
    frontendOptions.Mode = options.Offscreen ? Engine::Frontend::Mode::Offscreen : Engine::Frontend::Mode::Window;
    frontend = (*module)->Make(frontendOptions);
    if (const Engine::Result<> opened = frontend->Open(); !opened) {
        const std::string error = opened.Error().what();
        if (options.Offscreen) {
            Say(error);
        } else {
            Say(error + ". To run without a display, use --offscreen (renders without one) or --headless "
                        "(no rendering).");
        }
        return ExitContent;
    }
    window = frontend->GetMode() == Engine::Frontend::Mode::Window;
    return std::nullopt;
}

/// The scene of --scene, else the game's (the demo's while there is none).
Stop Session::LoadScene() {
    std::error_code ignored;
    const std::string sceneName = options.Scene.value_or(
        std::filesystem::exists(root / "scenes" / "Game.scene.json", ignored) ? "Game" : "Demo");
    const std::filesystem::path sceneFile = root / "scenes" / (sceneName + ".scene.json");
    if (sceneName.find('/') != std::string::npos || sceneName.find('\\') != std::string::npos ||
        sceneName.find("..") != std::string::npos) {
        Say("option --scene: '" + sceneName + "' is not a scene name (names have no folders)");
        return ExitUsage;
    }
    if (!std::filesystem::is_regular_file(sceneFile, ignored)) {
        const bool there = std::filesystem::exists(std::filesystem::symlink_status(sceneFile, ignored));
        Say(sceneFile.string() + (there ? ": not a readable file (a folder, or a link to nothing or to itself)"
                                        : ": no such scene file") +
            " (scene '" + sceneName + "')");
        return ExitContent;
    }
    try {
        world.LoadScene(sceneName);
    } catch (const std::exception& error) {
        Say(std::string("cannot load scene '") + sceneName + "': " + error.what());
        return ExitContent;
    }
    return std::nullopt;
}

/// Sound only in a window: headless and offscreen runs open no audio device (and read no sound
/// file), yet count what they play. After the scene, so its settings are in before the music.
void Session::StartSound() {
    if (window) {
        Engine::Audio::Open(frontend->OpenAudio(), root);
    }
    world.PauseChangedAction.Add([](bool paused) { Engine::Audio::SetPaused(paused); });
}

/// Live editing: the folder's changes come from the platform's thread, which wakes a loop that
/// waits; a folder that cannot be watched leaves the game as it is, with the reason in the log.
void Session::StartLiveEditing() {
    if (!options.WatchesContent()) {
        return;
    }
    Engine::Result<std::unique_ptr<Engine::FolderWatcher>> watcher =
        Engine::FolderWatcher::Open(root, [this] { world.WakeMainThread(); });
    if (watcher) {
        LiveReload::Start(world, std::move(*watcher), [] { return Seconds(Clock::now()); });
        Engine::Log::Info("Live editing: watching '" + root.string() + "' for changes");
    } else {
        Engine::Log::Warning(std::string("Live editing is off: ") + watcher.Error().what());
    }
}

/// The script's player, and a window's hooks into the world.
void Session::ConnectInput() {
    if (script) {
        player.emplace(*script, input);
    }
    if (window) {
        // Work other threads hand over, and timers they start, wake a loop that waits for input.
        world.SetWakeHook(frontend->WakeHook());
        // In the background a window runs no frames: the time away is real (the wall clock, as a
        // restored save counts it), paid when the app comes back.
        world.SetAwayClock([] {
            return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        });
    }
}

/// The frames, until the run quits, its frames are done or (without a window) its script is.
Stop Session::RunLoop() {
    try {
        while (Turn()) {
        }
    } catch (const Engine::ScriptError& error) {
        Say(std::string("input script error: ") + error.what());
        recorder.Finish(world.Time().FrameCount);
        return ExitUsage;
    } catch (const Engine::ContentError& error) {
        // Content read during the run (a scene loaded by the game, a picture drawn) that cannot be used.
        Say(error.what());
        recorder.Finish(world.Time().FrameCount);
        return ExitContent;
    } catch (const std::exception& error) {
        // Anything else ends the run with a message rather than an abort; the recording is kept.
        Say(std::string("the run stopped: ") + error.what());
        recorder.Finish(world.Time().FrameCount);
        return ExitContent;
    }
    return std::nullopt;
}

/// One turn of the loop: the time waited, the input, then the frame; false when the run ends.
bool Session::Turn() {
    if (options.Frames && world.Time().FrameCount >= *options.Frames) {
        return false;
    }
    const std::uint64_t canvasBefore = world.CanvasVersion();
    if (const double waited = pacer.TakeWaited(); waited > 0.0) {
        // The time the window waited for input, as a frame of its own before the input.
        world.Step(static_cast<float>(waited));
        if (world.QuitRequested() || world.IsQuitting()) {
            return false;
        }
    }
    if (window) {
        frontend->PumpEvents(input);
    }
    if (player) {
        if (player->Finished() && !window) {
            return false;
        }
        player->BeforeFrame();
    }
    if (world.QuitRequested()) {
        return false;
    }
    // A window run that counts frames (a frame limit, a fixed frame time, a script still
    // playing) steps every frame; any other may wait while nothing changes.
    const bool counted = options.Frames || options.FrameTime || (player && !player->Finished());
    if (window && world.IsPaused() && !counted) {
        // In the background: no frames and nothing drawn until the resume.
        pacer.WaitWhilePaused();
        return true;
    }
    return StepAndDraw(canvasBefore, counted);
}

/// The frame itself: the world's step, the script's end of frame, the picture, the pacing.
bool Session::StepAndDraw(std::uint64_t canvasBefore, bool counted) {
    float frameTime = options.FrameTime.value_or(FixedFrameTime);
    if (window) {
        const float real = pacer.BeginFrame();
        if (!options.FrameTime) {
            frameTime = real;
        }
    }
    world.Step(frameTime);
    if (player) {
        player->AfterFrame();
    }
    if (world.QuitRequested() || world.IsQuitting()) {
        return false;
    }
    if (frontend && !world.IsPaused()) {
        frontend->Render(world);
    }
    if (window) {
        const bool changed = counted || world.CanvasVersion() != canvasBefore;
        pacer.EndFrame(changed, changed ? 0.0 : world.NextFrameDue());
    }
    return true;
}

/// The end of a run: the recording, the screenshot and the dump the options ask for, then the
/// world's quit and the log's close.
int Session::Finish() {
    int status = ExitClean;
    recorder.Finish(world.Time().FrameCount);
    if (options.Screenshot && frontend) {
        // Atomic, so a killed run leaves the previous picture whole.
        if (const Engine::Result<> saved = frontend->SaveScreenshot(world, *options.Screenshot); !saved) {
            Say(std::string("option --screenshot: ") + saved.Error().what());
            status = ExitUsage;
        }
    }
    if (options.DumpState) {
        if (const Engine::Result<> written = WriteDump(world, *options.DumpState); !written) {
            Say(std::string("option --dump-state: ") + written.Error().what());
            status = ExitUsage;
        }
    }
    world.SetWakeHook({});
    world.Quit();
    frontend.reset();
    Engine::Log::CloseFile();
    return status;
}

}  // namespace

int Runner::Run() {
    Engine::Log::ResetErrorCount();
    const std::filesystem::path root = ContentRoot(options);
    if (const Stop stop = SetUpFoldersAndLog(options, root)) {
        return *stop;
    }
    RegisterTheGame(options);
    Session session(options, root);
    return session.Run();
}
