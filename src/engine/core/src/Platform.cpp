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
    std::mutex mutex;
    std::filesystem::path dataDirectory;  // empty: the user's data directory
    int screenWidth = DefaultScreenWidth;
    int screenHeight = DefaultScreenHeight;
    float screenDensity = DefaultScreenDensity;
    std::string clipboard;
    Platform::ClipboardReader clipboardReader;
    Platform::ClipboardWriter clipboardWriter;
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
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        temp = "/tmp";
    }
    return temp / "merge-board";
}

}  // namespace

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
        std::lock_guard lock(State().mutex);
        directory = State().dataDirectory;
    }
    if (directory.empty()) {
        directory = UserDataDirectory();
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        Log::Warning("Cannot create the data directory '" + directory.string() + "': " + error.message());
    }
    return directory;
}

void Platform::SetDataDirectory(std::filesystem::path directory) {
    std::lock_guard lock(State().mutex);
    State().dataDirectory = std::move(directory);
}

int Platform::ScreenWidth() {
    std::lock_guard lock(State().mutex);
    return State().screenWidth;
}

int Platform::ScreenHeight() {
    std::lock_guard lock(State().mutex);
    return State().screenHeight;
}

float Platform::ScreenDensity() {
    std::lock_guard lock(State().mutex);
    return State().screenDensity;
}

void Platform::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("Platform::SetScreenSize: ignored " + std::to_string(width) + " x " + std::to_string(height) +
                     "; both sides must be positive.");
        return;
    }
    std::lock_guard lock(State().mutex);
    State().screenWidth = width;
    State().screenHeight = height;
}

void Platform::SetScreenDensity(float dotsPerInch) {
    std::lock_guard lock(State().mutex);
    // Not a number or negative: the platform does not know the density.
    State().screenDensity = dotsPerInch > 0.0f ? dotsPerInch : 0.0f;
}

std::string Platform::GetClipboardText() {
    ClipboardReader reader;
    {
        std::lock_guard lock(State().mutex);
        reader = State().clipboardReader;
        if (!reader) {
            return State().clipboard;
        }
    }
    // The hook runs outside the lock: it may be slow, or log.
    if (std::optional<std::string> text = reader()) {
        return *text;
    }
    std::lock_guard lock(State().mutex);
    return State().clipboard;
}

void Platform::SetClipboardText(const std::string& text) {
    ClipboardWriter writer;
    {
        std::lock_guard lock(State().mutex);
        State().clipboard = text;
        writer = State().clipboardWriter;
    }
    if (writer && !writer(text)) {
        Log::Warning("The system clipboard could not be set; the text is kept by the game only.");
    }
}

void Platform::SetClipboardHooks(ClipboardReader reader, ClipboardWriter writer) {
    std::lock_guard lock(State().mutex);
    State().clipboardReader = std::move(reader);
    State().clipboardWriter = std::move(writer);
}

void Platform::Reset() {
    std::lock_guard lock(State().mutex);
    State().dataDirectory.clear();
    State().screenWidth = DefaultScreenWidth;
    State().screenHeight = DefaultScreenHeight;
    State().screenDensity = DefaultScreenDensity;
    State().clipboard.clear();
    State().clipboardReader = nullptr;
    State().clipboardWriter = nullptr;
}

}  // namespace Engine
