#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/frontend/PixelImage.h"
#include "engine/ui/Canvas.h"

namespace Engine {

class InputTarget;
class World;

/// The SDL2 front end: shows the world in a window, or renders it offscreen without a display.
///
/// Window mode: a resizable portrait window (540 x 960 points by default, smaller when the
/// screen is, HiDPI aware) in which the 1080 x 1920 reference canvas is scaled to fit and
/// letterboxed. The mouse is pointer 0; each touch gets a pointer id of its own from 1 up, held
/// while the finger is down. Window and pointer positions become canvas pixels, rounded to
/// hundredths so a recorded run replays exactly. Minimising or hiding the window, or the system
/// sending the app to the background (it will or did enter it), pauses, which saves the game;
/// restoring or showing it, or the system bringing the app back, resumes; keyboard focus alone
/// changes nothing (a window under an X server without a window manager never gets focus);
/// closing the window, or the system ending the app, quits, which saves it too. The phone's back
/// button, and Escape on a desktop, are the input target's Back (a key held down counts once);
/// Ctrl+Q quits.
///
/// Offscreen mode: SDL's software renderer draws into a 1080 x 1920 surface (one output pixel per
/// canvas pixel), with no display and no video subsystem, so screenshots work on any machine.
class Frontend {
public:
    enum class Mode { Window, Offscreen };
    struct Options {
        Engine::Frontend::Mode Mode = Mode::Window;
        /// Window size in points, before fitting to the screen.
        int WindowWidth = 540;
        int WindowHeight = 960;
        std::string Title = "Merge Board";
    };

    explicit Frontend(Options options);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    /// Opens the window or the offscreen surface; the error says why it cannot (no display for a
    /// window, for instance).
    Result<> Open();
    bool IsOpen() const;
    Mode GetMode() const { return options.Mode; }

    /// Hands the window's events since the last call to `target`; nothing happens offscreen.
    /// Drawing events stay here: an exposed or resized window and lost render targets or a lost
    /// device (textures made again) redraw every pixel; low memory frees the pictures and texts
    /// that can be made again, which come back as they are drawn.
    void PumpEvents(InputTarget& target);
    /// Waits until the window has an event for PumpEvents, or at most `seconds` (infinity: without
    /// end); returns at once offscreen. The event stays for PumpEvents.
    void WaitForEvent(double seconds);
    /// For World::SetWakeHook: callable from any thread, it gives the window an event of its own,
    /// which ends a WaitForEvent (PumpEvents passes it over). Does nothing before Open.
    std::function<void()> WakeHook() const;

    /// The system's events that can move the app between foreground and background.
    enum class WindowEvent { Minimized, Hidden, Restored, Shown, FocusLost, FocusGained, WillEnterBackground,
                             DidEnterBackground, DidEnterForeground };
    /// What PumpEvents does with one of them: pauses or resumes `target` when the app's state
    /// changes, and nothing otherwise (tests drive it directly).
    void HandleWindowEvent(WindowEvent event, InputTarget& target);

    /// Draws the world's shown objects and shows the frame, drawing only what changed since the
    /// last frame drawn: nothing at all (no draw, no present) while the world's canvas version is
    /// the one last drawn and no whole redraw is due, and within a changed frame only the
    /// rectangles whose picture changed. Returns whether it drew.
    bool Render(const World& world);
    /// The next frame draws every pixel again, changed or not.
    void RedrawAll();

    /// Draws the world as it is now and returns the frame's pixels (top row first): the same
    /// picture a whole redraw gives.
    PixelImage Capture(const World& world);
    /// Draws the world as it is now and saves the frame as PNG, atomically (Files::WriteAtomically);
    /// the error names the file.
    Result<> SaveScreenshot(const World& world, const std::filesystem::path& file);

    /// The output's size in pixels (the window's drawable size, or 1080 x 1920 offscreen).
    int OutputWidth() const;
    int OutputHeight() const;
    /// Where the canvas lies on the output now.
    Canvas::Viewport Viewport() const;

    /// What the drawing has cost so far: pictures read into textures (one per file, shared by
    /// its sprites) and texts rendered into textures (again only when a label changes); frames
    /// that drew, and of those the ones that drew every pixel; the sprites, rectangles, texts and
    /// particles drawn (one drawn into two damaged rectangles counts twice), and every draw call
    /// made through SDL (those, the clears, and the copies between the canvas and its layers).
    struct Statistics {
        std::uint64_t TextureLoads = 0;
        std::uint64_t TextRenders = 0;
        std::uint64_t FramesDrawn = 0;
        std::uint64_t FullRedraws = 0;
        std::uint64_t ElementsDrawn = 0;
        std::uint64_t DrawCalls = 0;
    };
    Statistics GetStatistics() const;

    /// The font file text labels use: DejaVu Sans from Debian's fonts-dejavu-core, unless
    /// overridden (an empty path goes back to it). Takes effect for front ends opened afterwards.
    static std::string FontFile();
    static void SetFontFile(const std::string& file);

private:
    struct Impl;
    Options options;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
