#include "engine/frontend/Frontend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/InputTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/frontend/SceneRenderer.h"

namespace Engine {

namespace {

float Hundredths(float value) { return std::round(value * 100.0f) / 100.0f; }

/// An SDL stream that collects what is written to it, so a picture is encoded in memory and the
/// file module writes it.
struct MemoryStream {
    std::string Bytes;
    std::size_t At = 0;

    static SDL_RWops* Open(MemoryStream& target) {
        SDL_RWops* stream = SDL_AllocRW();
        if (!stream) {
            return nullptr;
        }
        stream->type = SDL_RWOPS_UNKNOWN;
        stream->hidden.unknown.data1 = &target;
        stream->size = [](SDL_RWops* self) -> Sint64 { return static_cast<Sint64>(Of(self).Bytes.size()); };
        stream->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
            MemoryStream& memory = Of(self);
            const Sint64 base = whence == RW_SEEK_SET   ? 0
                                : whence == RW_SEEK_CUR ? static_cast<Sint64>(memory.At)
                                                        : static_cast<Sint64>(memory.Bytes.size());
            if (base + offset < 0 || base + offset > static_cast<Sint64>(memory.Bytes.size())) {
                return SDL_SetError("seek outside the picture being written");
            }
            memory.At = static_cast<std::size_t>(base + offset);
            return base + offset;
        };
        stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
            MemoryStream& memory = Of(self);
            const std::size_t length = size * count;
            if (memory.At + length > memory.Bytes.size()) {
                memory.Bytes.resize(memory.At + length);
            }
            std::memcpy(memory.Bytes.data() + memory.At, data, length);
            memory.At += length;
            return count;
        };
        stream->close = [](SDL_RWops* self) -> int {
            SDL_FreeRW(self);
            return 0;
        };
        return stream;
    }

private:
    static MemoryStream& Of(SDL_RWops* stream) { return *static_cast<MemoryStream*>(stream->hidden.unknown.data1); }
};

}  // namespace

struct Frontend::Impl {
    bool TtfStarted = false;
    SDL_Window* Window = nullptr;
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SceneRenderer> Scene;

    bool MouseDown = false;
    std::map<SDL_FingerID, int> Fingers;
    bool InBackground = false;
    // The event another thread pushes to wake a waiting loop; 0 until a window is open.
    Uint32 wakeEvent = 0;
    // Hidden or minimised already while it was opened: the first pump pauses.
    bool HiddenAtOpen = false;

    // The world and canvas version last drawn; the same again draws nothing. The roots' ids tell
    // a new world made where an old one was (its version may have reached the same number).
    struct Drawn {
        const Engine::World* World = nullptr;
        std::uint64_t Version = 0;
        std::uint64_t Roots = 0;
        bool operator==(const Drawn&) const = default;
    };
    Drawn LastDrawn;
    // The canvas changed without being shown (Capture drew in a window).
    bool PresentPending = false;

    // A drawing event for the scene renderer, which is missing when the window opened but the
    // renderer did not.
    void WithScene(void (SceneRenderer::*call)()) {
        if (Scene) {
            (Scene.get()->*call)();
        }
    }

    static Drawn DrawnOf(const World& world) {
        Drawn mark{&world, world.CanvasVersion(), 0};
        for (const Engine::Scene* scene : Canvas::ScenesInDrawOrder(world)) {
            mark.Roots = mark.Roots * 1000003u + scene->RootCount();
            if (scene->RootCount() > 0) {
                mark.Roots = mark.Roots * 1000003u + static_cast<std::uint64_t>(scene->Root(0).InstanceId());
            }
        }
        return mark;
    }

    ~Impl() {
        if (Window) {
            Platform::SetClipboardHooks(nullptr, nullptr);
        }
        Scene.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
        }
        if (Surface) {
            SDL_FreeSurface(Surface);
        }
        if (Window) {
            SDL_DestroyWindow(Window);
        }
        if (TtfStarted) {
            TTF_Quit();
        }
        // The video subsystem stays up until the process ends: shutting it down unloads the X
        // libraries, whose own teardown leaves memory behind that leak checkers then report.
        // Starting it again later only counts up SDL's reference.
    }

    // Window points to canvas pixels, through the drawable's pixel size (HiDPI) and the letterbox.
    Vector2 ToCanvas(float windowX, float windowY) const {
        int pointsWide = 0;
        int pointsHigh = 0;
        int pixelsWide = 0;
        int pixelsHigh = 0;
        SDL_GetWindowSize(Window, &pointsWide, &pointsHigh);
        SDL_GetRendererOutputSize(Renderer, &pixelsWide, &pixelsHigh);
        const float ratioX = pointsWide > 0 ? static_cast<float>(pixelsWide) / static_cast<float>(pointsWide) : 1.0f;
        const float ratioY = pointsHigh > 0 ? static_cast<float>(pixelsHigh) / static_cast<float>(pointsHigh) : 1.0f;
        const Canvas::Viewport viewport =
            Canvas::FitToWindow(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
        const Vector2 canvas = viewport.WindowToCanvas({windowX * ratioX, windowY * ratioY});
        return {Hundredths(canvas.X), Hundredths(canvas.Y)};
    }

    Vector2 FingerToCanvas(float normalizedX, float normalizedY) const {
        int pointsWide = 0;
        int pointsHigh = 0;
        SDL_GetWindowSize(Window, &pointsWide, &pointsHigh);
        return ToCanvas(normalizedX * static_cast<float>(pointsWide), normalizedY * static_cast<float>(pointsHigh));
    }

    int FingerPointer(SDL_FingerID finger) {
        auto found = Fingers.find(finger);
        if (found != Fingers.end()) {
            return found->second;
        }
        std::set<int> taken;
        for (const auto& [id, pointer] : Fingers) {
            taken.insert(pointer);
        }
        int pointer = 1;
        while (taken.count(pointer)) {
            ++pointer;
        }
        Fingers[finger] = pointer;
        return pointer;
    }

    // The keys the game answers: the phone's back button, and Escape for it on a desktop; Ctrl+Q
    // quits. A key held down repeats: only its first press counts.
    static void HandleKey(const SDL_KeyboardEvent& key, InputTarget& target) {
        if (key.repeat != 0) {
            return;
        }
        const SDL_Keysym& symbol = key.keysym;
        if (symbol.scancode == SDL_SCANCODE_AC_BACK || symbol.sym == SDLK_AC_BACK || symbol.sym == SDLK_ESCAPE) {
            target.Back();
        } else if (symbol.sym == SDLK_q && (symbol.mod & KMOD_CTRL) != 0) {
            target.Quit();
        }
    }

    void SetBackground(bool background, InputTarget& target) {
        if (background == InBackground) {
            return;
        }
        InBackground = background;
        // Pausing ends every press in the event system; forget them here too, so a later release
        // or move is not taken for part of a press.
        MouseDown = false;
        Fingers.clear();
        target.Pause(background);
    }
};

Frontend::Frontend(Options options) : options(std::move(options)), impl(std::make_unique<Impl>()) {}

Frontend::~Frontend() = default;

bool Frontend::IsOpen() const { return impl->Renderer != nullptr; }

Result<> Frontend::Open() {
    if (IsOpen()) {
        return Result<>::Success();
    }
    Impl& impl = *this->impl;
    if (options.Mode == Mode::Window) {
        // Touches arrive as touches only, and the mouse as the mouse only: one pointer each.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // A phone's back button comes as a key for the game to answer, instead of ending the app.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return Result<>::Failure(std::string("cannot start the video system: ") + SDL_GetError());
        }
        // Without a display SDL falls back to drivers that show nothing; a window there is only
        // wanted when someone asked for that driver by name.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* requested = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") &&
            (!requested || std::string(requested).find(driver) == std::string::npos)) {
            return Result<>::Failure("cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY reach none)");
        }
        int width = std::max(1, options.WindowWidth);
        int height = std::max(1, options.WindowHeight);
        // A screen shorter than the window gets a smaller window of the same shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const float fit = std::min({1.0f, static_cast<float>(usable.w) * 0.95f / static_cast<float>(width),
                                        static_cast<float>(usable.h) * 0.95f / static_cast<float>(height)});
            width = std::max(1, static_cast<int>(static_cast<float>(width) * fit));
            height = std::max(1, static_cast<int>(static_cast<float>(height) * fit));
        }
        impl.Window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!impl.Window) {
            return Result<>::Failure(std::string("cannot open a window: ") + SDL_GetError());
        }
        SDL_SetWindowMinimumSize(impl.Window, 90, 160);
        const Uint32 registered = SDL_RegisterEvents(1);
        impl.wakeEvent = registered == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : registered;
        impl.Renderer = SDL_CreateRenderer(impl.Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!impl.Renderer) {
            impl.Renderer = SDL_CreateRenderer(impl.Window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!impl.Renderer) {
            return Result<>::Failure(std::string("cannot draw in the window: ") + SDL_GetError());
        }
        // Making the renderer may make the window anew (SDL does for OpenGL), which reports it
        // hidden and shown again: no trip to the background, so no pause, save and resume at start.
        // Only where the window stands once that is over counts.
        SDL_PumpEvents();
        std::vector<SDL_Event> kept;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
            const Uint8 what = event.window.event;
            if (what != SDL_WINDOWEVENT_SHOWN && what != SDL_WINDOWEVENT_HIDDEN && what != SDL_WINDOWEVENT_MINIMIZED &&
                what != SDL_WINDOWEVENT_RESTORED) {
                kept.push_back(event);
            }
        }
        if (!kept.empty()) {
            SDL_PeepEvents(kept.data(), static_cast<int>(kept.size()), SDL_ADDEVENT, 0, 0);
        }
        impl.HiddenAtOpen = (SDL_GetWindowFlags(impl.Window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
        int pixelsWide = 0;
        int pixelsHigh = 0;
        SDL_GetRendererOutputSize(impl.Renderer, &pixelsWide, &pixelsHigh);
        Platform::SetScreenSize(pixelsWide, pixelsHigh);
        // Which renderer SDL picked (SDL_RENDER_DRIVER may ask for one) says what a frame costs.
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(impl.Renderer, &info) == 0 && info.name) {
            Log::Info(std::string("The window draws with SDL's renderer ") + info.name + " (" +
                      std::to_string(pixelsWide) + " x " + std::to_string(pixelsHigh) + " pixels)");
        }
        float dotsPerInch = 0.0f;
        if (SDL_GetDisplayDPI(0, &dotsPerInch, nullptr, nullptr) == 0 && dotsPerInch > 0.0f) {
            Platform::SetScreenDensity(dotsPerInch);
        }
        Platform::SetClipboardHooks(
            []() -> std::optional<std::string> {
                if (!SDL_HasClipboardText()) {
                    return std::nullopt;
                }
                char* text = SDL_GetClipboardText();
                if (!text) {
                    return std::nullopt;
                }
                std::string copy = text;
                SDL_free(text);
                return copy;
            },
            [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
    } else {
        impl.Surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(Canvas::ReferenceWidth),
                                                      static_cast<int>(Canvas::ReferenceHeight), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
        if (!impl.Surface) {
            return Result<>::Failure(std::string("cannot make the offscreen surface: ") + SDL_GetError());
        }
        impl.Renderer = SDL_CreateSoftwareRenderer(impl.Surface);
        if (!impl.Renderer) {
            return Result<>::Failure(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
        }
    }
    if (TTF_Init() != 0) {
        // Text then draws nothing; the font loader reports it when a label is drawn.
        Log::Error(std::string("Cannot start the text renderer: ") + TTF_GetError());
    } else {
        impl.TtfStarted = true;
    }
    // The offscreen surface keeps its pixels between frames; a window's back buffer does not.
    impl.Scene = std::make_unique<SceneRenderer>(impl.Renderer, options.Mode == Mode::Offscreen);
    return Result<>::Success();
}

void Frontend::HandleWindowEvent(WindowEvent event, InputTarget& target) {
    switch (event) {
        case WindowEvent::Minimized:
        case WindowEvent::Hidden:
        case WindowEvent::WillEnterBackground:
        case WindowEvent::DidEnterBackground: impl->SetBackground(true, target); break;
        case WindowEvent::Restored:
        case WindowEvent::Shown:
        case WindowEvent::DidEnterForeground: impl->SetBackground(false, target); break;
        // Focus is where the keyboard goes, not whether the player can see the game: a window
        // beside another still runs, and one under a bare X server never gets focus at all.
        case WindowEvent::FocusLost:
        case WindowEvent::FocusGained: break;
    }
}

void Frontend::PumpEvents(InputTarget& target) {
    Impl& impl = *this->impl;
    if (!impl.Window) {
        return;
    }
    if (impl.HiddenAtOpen) {
        impl.HiddenAtOpen = false;
        impl.SetBackground(true, target);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                target.Quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                HandleWindowEvent(WindowEvent::WillEnterBackground, target);
                break;
            case SDL_APP_DIDENTERBACKGROUND:
                HandleWindowEvent(WindowEvent::DidEnterBackground, target);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                HandleWindowEvent(WindowEvent::DidEnterForeground, target);
                break;
            // Drawing: what the canvas and its textures lost.
            case SDL_RENDER_TARGETS_RESET: impl.WithScene(&SceneRenderer::TargetsLost); break;
            case SDL_RENDER_DEVICE_RESET: impl.WithScene(&SceneRenderer::DeviceLost); break;
            case SDL_APP_LOWMEMORY: impl.WithScene(&SceneRenderer::DropCaches); break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: target.Quit(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int pixelsWide = 0;
                        int pixelsHigh = 0;
                        SDL_GetRendererOutputSize(impl.Renderer, &pixelsWide, &pixelsHigh);
                        Platform::SetScreenSize(pixelsWide, pixelsHigh);
                        impl.WithScene(&SceneRenderer::RedrawAll);
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED: impl.WithScene(&SceneRenderer::RedrawAll); break;
                    case SDL_WINDOWEVENT_MINIMIZED: HandleWindowEvent(WindowEvent::Minimized, target); break;
                    case SDL_WINDOWEVENT_HIDDEN: HandleWindowEvent(WindowEvent::Hidden, target); break;
                    case SDL_WINDOWEVENT_RESTORED: HandleWindowEvent(WindowEvent::Restored, target); break;
                    case SDL_WINDOWEVENT_SHOWN: HandleWindowEvent(WindowEvent::Shown, target); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: HandleWindowEvent(WindowEvent::FocusLost, target); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: HandleWindowEvent(WindowEvent::FocusGained, target); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN: Impl::HandleKey(event.key, target); break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                    impl.SetBackground(false, target);
                    impl.MouseDown = true;
                    target.PointerDown(0, impl.ToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                // Only presses matter to the event system; hovering is not input.
                if (impl.MouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
                    target.PointerMove(0, impl.ToCanvas(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && impl.MouseDown &&
                    event.button.which != SDL_TOUCH_MOUSEID) {
                    impl.MouseDown = false;
                    target.PointerUp(0, impl.ToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
                }
                break;
            case SDL_FINGERDOWN: {
                impl.SetBackground(false, target);
                const int pointer = impl.FingerPointer(event.tfinger.fingerId);
                target.PointerDown(pointer, impl.FingerToCanvas(event.tfinger.x, event.tfinger.y));
                break;
            }
            case SDL_FINGERMOTION: {
                auto found = impl.Fingers.find(event.tfinger.fingerId);
                if (found != impl.Fingers.end()) {
                    target.PointerMove(found->second, impl.FingerToCanvas(event.tfinger.x, event.tfinger.y));
                }
                break;
            }
            case SDL_FINGERUP: {
                auto found = impl.Fingers.find(event.tfinger.fingerId);
                if (found != impl.Fingers.end()) {
                    const int pointer = found->second;
                    impl.Fingers.erase(found);
                    target.PointerUp(pointer, impl.FingerToCanvas(event.tfinger.x, event.tfinger.y));
                }
                break;
            }
            default: break;
        }
    }
}

void Frontend::WaitForEvent(double seconds) {
    if (!impl->Window || !(seconds > 0.0)) {
        return;
    }
    if (std::isinf(seconds)) {
        SDL_WaitEvent(nullptr);
        return;
    }
    // Rounded up, so what is due is due once it wakes; a wait past SDL's longest ends early and
    // the loop waits again.
    constexpr double Longest = 2.0e9;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(std::ceil(seconds * 1000.0), Longest)));
}

std::function<void()> Frontend::WakeHook() const {
    const Uint32 type = impl->wakeEvent;
    if (type == 0) {
        return {};
    }
    return [type] {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        SDL_PushEvent(&event);
    };
}

bool Frontend::Render(const World& world) {
    Impl& impl = *this->impl;
    if (!impl.Scene) {
        return false;
    }
    const Impl::Drawn now = Impl::DrawnOf(world);
    if (now == impl.LastDrawn && !impl.Scene->RedrawPending() && !impl.PresentPending) {
        return false;
    }
    const bool drew = impl.Scene->Update(world);
    impl.LastDrawn = now;
    if (impl.Window && (drew || impl.PresentPending)) {
        impl.Scene->Present();
        impl.PresentPending = false;
        return true;
    }
    return drew;
}

void Frontend::RedrawAll() {
    if (impl->Scene) {
        impl->Scene->RedrawAll();
    }
}

PixelImage Frontend::Capture(const World& world) {
    Impl& impl = *this->impl;
    PixelImage image;
    if (!impl.Scene) {
        return image;
    }
    // Looks for changes whatever the version says: a picture asked for is the world as it is.
    if (impl.Scene->Update(world) && impl.Window) {
        impl.PresentPending = true;
    }
    impl.LastDrawn = Impl::DrawnOf(world);
    const int width = OutputWidth();
    const int height = OutputHeight();
    if (width <= 0 || height <= 0) {
        return image;
    }
    image.Width = width;
    image.Height = height;
    image.Rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (!impl.Scene->ReadCanvas(width, image.Rgba.data())) {
        Log::Error(std::string("Cannot read the frame back: ") + SDL_GetError());
        return PixelImage{};
    }
    return image;
}

Result<> Frontend::SaveScreenshot(const World& world, const std::filesystem::path& file) {
    PixelImage image = Capture(world);
    if (image.Empty()) {
        return Result<>::Failure("nothing has been rendered (no window and no offscreen surface)");
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.Rgba.data(), image.Width, image.Height, 32,
                                                              image.Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return Result<>::Failure(SDL_GetError());
    }
    MemoryStream png;
    SDL_RWops* stream = MemoryStream::Open(png);
    const int result = stream ? IMG_SavePNG_RW(surface, stream, 1) : -1;
    SDL_FreeSurface(surface);
    if (result != 0) {
        return Result<>::Failure(file.string() + ": cannot save the screenshot: " + IMG_GetError());
    }
    // Atomic, so a run killed while it saves leaves the previous picture whole.
    if (const auto written = Files::WriteAtomically(file, png.Bytes); !written) {
        return Result<>::Failure(written.Error().what());
    }
    return Result<>::Success();
}

Frontend::Statistics Frontend::GetStatistics() const {
    Statistics statistics;
    if (impl->Scene) {
        const SceneRenderer::Counts counts = impl->Scene->GetCounts();
        statistics.TextureLoads = counts.TextureLoads;
        statistics.TextRenders = counts.TextRenders;
        statistics.FramesDrawn = counts.FramesDrawn;
        statistics.FullRedraws = counts.FullRedraws;
        statistics.ElementsDrawn = counts.ElementsDrawn;
        statistics.DrawCalls = counts.DrawCalls;
    }
    return statistics;
}

std::string Frontend::FontFile() { return SceneRenderer::FontFile(); }

void Frontend::SetFontFile(const std::string& file) { SceneRenderer::SetFontFile(file); }

int Frontend::OutputWidth() const {
    int width = 0;
    if (impl->Renderer) {
        SDL_GetRendererOutputSize(impl->Renderer, &width, nullptr);
    }
    return width;
}

int Frontend::OutputHeight() const {
    int height = 0;
    if (impl->Renderer) {
        SDL_GetRendererOutputSize(impl->Renderer, nullptr, &height);
    }
    return height;
}

Canvas::Viewport Frontend::Viewport() const {
    return Canvas::FitToWindow(static_cast<float>(OutputWidth()), static_cast<float>(OutputHeight()));
}

}  // namespace Engine
