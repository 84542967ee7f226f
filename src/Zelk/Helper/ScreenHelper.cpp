/*
 * Derives inches, pixel conversions and a shape class from the platform's pixel size and density.
 * The functions whose names end in Of compute from the Measures they are given and read nothing
 * else; the rest take a reading and pass it to them. Negative sides count as 0 throughout.
 */
#include "Zelk/Helper/ScreenHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Platform.h"

namespace Zelk::Helper {

namespace {

float Side(int pixels) { return static_cast<float>(std::max(0, pixels)); }

float Diagonal(const ScreenHelper::Measures& screen) {
    // Squared in double: large screens would overflow an int and lose digits in a float.
    const double width = Side(screen.Width);
    const double height = Side(screen.Height);
    return static_cast<float>(std::sqrt(width * width + height * height));
}

}  // namespace

ScreenHelper::Measures ScreenHelper::CurrentMeasures() {
    return {Engine::Platform::ScreenWidth(), Engine::Platform::ScreenHeight(), Engine::Platform::ScreenDensity()};
}

float ScreenHelper::DpiOf(const Measures& screen) {
    // Without a usable density, the diagonal is taken to be DefaultScreenSize inches long. A 1080
    // by 1920 screen has a diagonal of about 2203 pixels, which gives about 400 pixels per inch.
    return screen.Density < 1.0f ? Diagonal(screen) / DefaultScreenSize : screen.Density;
}

float ScreenHelper::PhysicalSizeInInchesOf(const Measures& screen) {
    const float diagonal = Diagonal(screen);
    const float dpi = DpiOf(screen);
    // No size, no inches (and no 0 / 0 when the density is not reported either).
    return diagonal > 0.0f && dpi > 0.0f ? diagonal / dpi : 0.0f;
}

float ScreenHelper::PixelsToInchesOf(float pixels, const Measures& screen) {
    const float diagonal = Diagonal(screen);
    if (diagonal <= 0.0f) {
        return 0.0f;
    }
    // The share of the diagonal times its length in inches, which comes to pixels / dpi. Going
    // through the diagonal makes a screen of no size give 0 even when its density is known.
    return pixels / diagonal * PhysicalSizeInInchesOf(screen);
}

float ScreenHelper::AspectRatioFractionOf(const Measures& screen) {
    const float width = Side(screen.Width);
    const float height = Side(screen.Height);
    const float longer = std::max(width, height);
    return longer > 0.0f ? std::min(width, height) / longer : 0.0f;
}

// The bands do not overlap, so the order of the tests does not affect the result. 1920 by 1080
// gives 0.5625 and SixteenByNine, 1280 by 800 gives 0.625 and SixteenByTen, and 2436 by 1125 gives
// about 0.462 and IPhoneXRubbish.
ScreenHelper::AspectRatio ScreenHelper::AspectRatioOf(const Measures& screen) {
    const float f = AspectRatioFractionOf(screen);
    const double wide = static_cast<double>(f);
    // The precision of each comparison is part of the bands: a fraction on a single-precision
    // bound is out, while the float nearest a double bound may be in.
    if (f > 0.74f && f < 0.76f) {
        return AspectRatio::FourByThree;
    }
    if (wide > 0.5525 && wide < 0.5725) {
        return AspectRatio::SixteenByNine;
    }
    if (f < 0.635f && wide > 0.615) {
        return AspectRatio::SixteenByTen;
    }
    if (f > 0.44f && f < 0.48f) {
        return AspectRatio::IPhoneXRubbish;
    }
    return AspectRatio::Unlisted;
}

Engine::Vector2 ScreenHelper::ScreenResolution() {
    const Measures screen = CurrentMeasures();
    return {Side(screen.Width), Side(screen.Height)};
}

float ScreenHelper::ScreenDpi() { return DpiOf(CurrentMeasures()); }

float ScreenHelper::PhysicalScreenSizeInInches() { return PhysicalSizeInInchesOf(CurrentMeasures()); }

float ScreenHelper::ConvertPixelsToInches(float pixels) { return PixelsToInchesOf(pixels, CurrentMeasures()); }

Engine::Vector2 ScreenHelper::ConvertPixelsToInches(Engine::Vector2 pixels) {
    // One reading serves both components, so they are converted with the same size and density.
    const Measures screen = CurrentMeasures();
    return {PixelsToInchesOf(pixels.X, screen), PixelsToInchesOf(pixels.Y, screen)};
}

// Uses the density alone, so unlike the conversion to inches it still gives a result for a screen
// of no size whose density is reported.
float ScreenHelper::ConvertInchesToPixels(float inches) { return ScreenDpi() * inches; }

Engine::Vector2 ScreenHelper::ConvertInchesToPixels(Engine::Vector2 inches) {
    const float dpi = ScreenDpi();
    return {dpi * inches.X, dpi * inches.Y};
}

float ScreenHelper::CurrentAspectRatioFraction() { return AspectRatioFractionOf(CurrentMeasures()); }

ScreenHelper::AspectRatio ScreenHelper::CurrentAspectRatio() { return AspectRatioOf(CurrentMeasures()); }

}  // namespace Zelk::Helper
