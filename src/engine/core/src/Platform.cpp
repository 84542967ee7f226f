/*
 * Holds what the rest of the engine asks about its host: the data directory, screen size and
 * density, and the clipboard. Values sit in one mutex-guarded state with defaults, setters replace
 * them and Reset restores them. Work that may be slow or may log, such as creating directories or
 * calling clipboard hooks, runs on copies taken under the lock and after its release. The
 * clipboard always keeps its own text as well, so it works without hooks.
 */
#include "engine/core/Platform.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr int DefaultScreenWidth = 1080;
constexpr int DefaultScreenHeight = 1920;
constexpr float DefaultScreenDensity = 160.0f;

struct PlatformState {
    std::mutex Mutex;
    std::filesystem::path DataDirectory;  // empty: the user's data directory
    int ScreenWidth = DefaultScreenWidth;
    int ScreenHeight = DefaultScreenHeight;
    float ScreenDensity = DefaultScreenDensity;
    std::string Clipboard;
    Platform::ClipboardReader ClipboardReader;
    Platform::ClipboardWriter ClipboardWriter;
};

PlatformState& State() {
    static PlatformState state;
    return state;
}

std::filesystem::path UserDataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "merge-board";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "merge-board";
    }
    // No home at all (a bare service account): somewhere writable rather than the working folder.
    std::error_code error;
    // The overload with an error code reports failure through it instead of throwing, so the fixed
    // fallback can take over.
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        temp = "/tmp";
    }
    return temp / "merge-board";
}

}  // namespace

// The string is a function static, so the returned reference stays valid for callers that keep it.
const std::string& Platform::Identifier() {
#if defined(__ANDROID__)
    static const std::string identifier = "Android";
#else
    static const std::string identifier = "Linux";
#endif
    return identifier;
}

std::filesystem::path Platform::DataDirectory() {
    std::filesystem::path directory;
    {
        std::lock_guard lock(State().Mutex);
        // Copied so that the file system work and the warning below happen without the lock.
        directory = State().DataDirectory;
    }
    if (directory.empty()) {
        directory = UserDataDirectory();
    }
    std::error_code error;
    // An existing directory is not an error here. On a real failure the path is still returned, so
    // callers must expect their own file operations to fail.
    std::filesystem::create_directories(directory, error);
    if (error) {
        Log::Warning("Cannot create the data directory '" + directory.string() + "': " + error.message());
    }
    return directory;
}

void Platform::SetDataDirectory(std::filesystem::path directory) {
    std::lock_guard lock(State().Mutex);
    State().DataDirectory = std::move(directory);
}

int Platform::ScreenWidth() {
    std::lock_guard lock(State().Mutex);
    return State().ScreenWidth;
}

int Platform::ScreenHeight() {
    std::lock_guard lock(State().Mutex);
    return State().ScreenHeight;
}

float Platform::ScreenDensity() {
    std::lock_guard lock(State().Mutex);
    return State().ScreenDensity;
}

void Platform::SetScreenSize(int width, int height) {
    // The two sides are accepted or refused together: 1080 x 0 leaves the earlier width and height
    // both in place.
    if (width <= 0 || height <= 0) {
        Log::Warning("Platform::SetScreenSize: ignored " + std::to_string(width) + " x " + std::to_string(height) +
                     "; both sides must be positive.");
        return;
    }
    std::lock_guard lock(State().Mutex);
    State().ScreenWidth = width;
    State().ScreenHeight = height;
}

// Zero stands for an unknown density. NaN ends there too, because a comparison with NaN is false:
// 320 stays 320, while -5 and NaN become 0.
void Platform::SetScreenDensity(float dotsPerInch) {
    std::lock_guard lock(State().Mutex);
    // Not a number or negative: the platform does not know the density.
    State().ScreenDensity = dotsPerInch > 0.0f ? dotsPerInch : 0.0f;
}

std::string Platform::GetClipboardText() {
    ClipboardReader reader;
    {
        std::lock_guard lock(State().Mutex);
        reader = State().ClipboardReader;
        // Without a reader the text kept in memory is the clipboard, and it is copied out while
        // the lock is still held.
        if (!reader) {
            return State().Clipboard;
        }
    }
    // The hook runs outside the lock: it may be slow, or log.
    if (std::optional<std::string> text = reader()) {
        return *text;
    }
    // The reader had no text to give, so the last text passed to SetClipboardText answers. The
    // lock is taken again because the hook ran without it.
    std::lock_guard lock(State().Mutex);
    return State().Clipboard;
}

void Platform::SetClipboardText(const std::string& text) {
    ClipboardWriter writer;
    {
        std::lock_guard lock(State().Mutex);
        // Stored before the writer runs, so a missing or failing writer still leaves the text for
        // GetClipboardText to fall back on.
        State().Clipboard = text;
        writer = State().ClipboardWriter;
    }
    if (writer && !writer(text)) {
        Log::Warning("The system clipboard could not be set; the text is kept by the game only.");
    }
}

void Platform::SetClipboardHooks(ClipboardReader reader, ClipboardWriter writer) {
    std::lock_guard lock(State().Mutex);
    // Either hook may be empty, since both are tested before they are called. Replacing them under
    // one lock keeps a reader and writer from different calls from being paired.
    State().ClipboardReader = std::move(reader);
    State().ClipboardWriter = std::move(writer);
}

void Platform::Reset() {
    std::lock_guard lock(State().Mutex);
    State().DataDirectory.clear();
    State().ScreenWidth = DefaultScreenWidth;
    State().ScreenHeight = DefaultScreenHeight;
    State().ScreenDensity = DefaultScreenDensity;
    State().Clipboard.clear();
    State().ClipboardReader = nullptr;
    State().ClipboardWriter = nullptr;
}

}  // namespace Engine
