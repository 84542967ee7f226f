#pragma once

#include "engine/core/Math.h"

namespace Zelk::Helper {

/// The screen's size, density, physical size and shape, read anew from the platform at every call.
/// A screen of no size measures 0 inches and has no listed shape.
class ScreenHelper {
public:
    ScreenHelper() = delete;

    /// The screen diagonal in inches assumed when the platform does not report the density.
    static constexpr float DefaultScreenSize = 5.5f;

    enum class AspectRatio {
        Unlisted = 0,
        FourByThree = 1,
        SixteenByNine = 2,
        SixteenByTen = 3,
        /// Tall phone screens.
        IPhoneXRubbish = 4,
    };

    /// Width and height in pixels.
    static Engine::Vector2 ScreenResolution();
    /// Pixels per inch: the reported density, or the diagonal over DefaultScreenSize when the
    /// platform does not know it (reports less than 1).
    static float ScreenDpi();
    /// The diagonal in inches.
    static float PhysicalScreenSizeInInches();
    static float ConvertPixelsToInches(float pixels);
    /// Each component alone.
    static Engine::Vector2 ConvertPixelsToInches(Engine::Vector2 pixels);
    static float ConvertInchesToPixels(float inches);
    static Engine::Vector2 ConvertInchesToPixels(Engine::Vector2 inches);
    /// The shorter side over the longer, so portrait and landscape agree; 0 for a screen of no size.
    static float CurrentAspectRatioFraction();
    /// The band the fraction falls in: each the exact ratio plus or minus 0.01 (0.44 to 0.48 for the
    /// tall phones), bounds excluded.
    static AspectRatio CurrentAspectRatio();

    /// A screen as the platform reports it; a side of 0 or less means no size.
    struct Measures {
        int Width = 0;
        int Height = 0;
        /// Dots per inch; below 1 when the platform does not know it.
        float Density = 0.0f;
    };
    /// The platform's screen now (one reading).
    static Measures CurrentMeasures();
    /// The measures above for a given screen.
    static float DpiOf(const Measures& screen);
    static float PhysicalSizeInInchesOf(const Measures& screen);
    static float PixelsToInchesOf(float pixels, const Measures& screen);
    static float AspectRatioFractionOf(const Measures& screen);
    static AspectRatio AspectRatioOf(const Measures& screen);
};

}  // namespace Zelk::Helper
