#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

/// The platform the game runs on: its identifier, where user data lives, the screen, and the
/// system clipboard. The front end fills in what it knows (screen, clipboard); without a window
/// the defaults stand. Callable from any thread.
class Platform {
public:
    /// "Linux", or "Android" on Android builds.
    static const std::string& Identifier();

    /// Where the preference store and the log file live: the directory set by the runner's
    /// --data-dir, else $XDG_DATA_HOME/merge-board, else ~/.local/share/merge-board. Created on
    /// first use; a directory that cannot be created is logged and still returned.
    static std::filesystem::path DataDirectory();
    /// An empty path goes back to the user's data directory.
    static void SetDataDirectory(std::filesystem::path directory);

    /// Screen size in pixels and density in dots per inch; 1080 x 1920 at 160 dpi without a window.
    /// A density below 1 means the platform does not know it.
    static int ScreenWidth();
    static int ScreenHeight();
    static float ScreenDensity();
    static void SetScreenSize(int width, int height);
    static void SetScreenDensity(float dotsPerInch);

    /// The system clipboard as plain text. Held in memory unless the front end sets hooks.
    static std::string GetClipboardText();
    static void SetClipboardText(const std::string& text);
    /// The front end's access to the system clipboard: the reader answers nothing when the system
    /// clipboard cannot be read (the text held in memory answers then). Null hooks go back to memory.
    using ClipboardReader = std::function<std::optional<std::string>()>;
    using ClipboardWriter = std::function<bool(const std::string&)>;
    static void SetClipboardHooks(ClipboardReader reader, ClipboardWriter writer);

    /// Back to the defaults above (tests).
    static void Reset();
};

}  // namespace Engine
