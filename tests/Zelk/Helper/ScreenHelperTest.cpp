/*
 * Checks how screen sizes are sorted into aspect-ratio bands and how pixels and inches convert.
 * The fixture sets a size and density on the platform, and the helper reads them back whenever it
 * is asked. The functions ending in Of take the measures as an argument instead, which lets sizes
 * be tested that the platform would refuse.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Zelk/Helper/ScreenHelper.h"
#include "engine/core/Platform.h"

using Zelk::Helper::ScreenHelper;
using AspectRatio = Zelk::Helper::ScreenHelper::AspectRatio;

namespace {

class ScreenHelperTest : public ::testing::Test {
protected:
    // Platform values are shared by the whole program, so they are reset or the next test would
    // inherit this screen.
    void TearDown() override { Engine::Platform::Reset(); }
    // The default density of zero means that none is reported and the helper must assume a screen
    // size.
    static void Screen(int width, int height, float density = 0.0f) {
        Engine::Platform::SetScreenSize(width, height);
        Engine::Platform::SetScreenDensity(density);
    }
};

}  // namespace

TEST_F(ScreenHelperTest, KnownScreensFallInTheirBandsInBothOrientations) {
    struct Case {
        int ShortSide;
        int LongSide;
        float Fraction;
        AspectRatio Ratio;
    };
    // The fraction is short side over long side, such as 1080 / 1920 = 0.5625. The last row,
    // 0.4865, falls in the gap between the bands that end at 0.48 and begin at 0.5525.
    const Case cases[] = {
        {1080, 1920, 0.5625f, AspectRatio::SixteenByNine},  {1536, 2048, 0.75f, AspectRatio::FourByThree},
        {1600, 2560, 0.625f, AspectRatio::SixteenByTen},    {1125, 2436, 0.4618f, AspectRatio::IPhoneXRubbish},
        {720, 1520, 0.4737f, AspectRatio::IPhoneXRubbish},  {1440, 2960, 0.4865f, AspectRatio::Unlisted},
    };
    for (const Case& c : cases) {
        // Swapping width and height must change neither the fraction nor the band.
        for (bool portrait : {true, false}) {
            Screen(portrait ? c.ShortSide : c.LongSide, portrait ? c.LongSide : c.ShortSide);
            EXPECT_NEAR(ScreenHelper::CurrentAspectRatioFraction(), c.Fraction, 1e-4f)
                << c.ShortSide << "x" << c.LongSide;
            EXPECT_EQ(ScreenHelper::CurrentAspectRatio(), c.Ratio) << c.ShortSide << "x" << c.LongSide;
        }
    }
}

TEST_F(ScreenHelperTest, BoundsBelongToNoBandAndEachIsComparedInItsOwnPrecision) {
    // Bounds are exclusive, but a float compared with a double is widened first. The float nearest
    // 0.5525 is slightly larger than the double, so 5525 / 10000 lies inside its band, while 0.74f
    // equals its single-precision bound and stays out. Changing the type of a bound would change
    // these results.
    struct Case {
        int ShortSide;
        int LongSide;
        AspectRatio Ratio;
    };
    // Each fraction is exactly the float nearest the bound it is named after.
    const Case cases[] = {
        {74, 100, AspectRatio::Unlisted},             // 0.74f, single-precision bound
        {76, 100, AspectRatio::Unlisted},             // 0.76f
        {44, 100, AspectRatio::Unlisted},             // 0.44f
        {48, 100, AspectRatio::Unlisted},             // 0.48f
        {635, 1000, AspectRatio::Unlisted},           // 0.635f
        {5525, 10000, AspectRatio::SixteenByNine},    // float 0.5525 is above the double 0.5525
        {5725, 10000, AspectRatio::SixteenByNine},    // float 0.5725 is below the double 0.5725
        {615, 1000, AspectRatio::SixteenByTen},       // float 0.615 is above the double 0.615
        {5524, 10000, AspectRatio::Unlisted},
        {6149, 10000, AspectRatio::Unlisted},
    };
    for (const Case& c : cases) {
        Screen(c.ShortSide, c.LongSide);
        EXPECT_EQ(ScreenHelper::CurrentAspectRatio(), c.Ratio) << c.ShortSide << "/" << c.LongSide;
    }
}

TEST_F(ScreenHelperTest, WithoutADensityTheScreenIsTakenToBeFiveAndAHalfInches) {
    // A density of 0.5 is too small to be believed and is treated like none. The diagonal is about
    // 2202.9 pixels, and over 5.5 inches that gives 400.53 dots per inch.
    Screen(1080, 1920, 0.5f);
    EXPECT_NEAR(ScreenHelper::ScreenDpi(), 400.53f, 0.01f);
    EXPECT_FLOAT_EQ(ScreenHelper::PhysicalScreenSizeInInches(), 5.5f);
    EXPECT_EQ(ScreenHelper::ConvertInchesToPixels(1.0f), ScreenHelper::ScreenDpi());
    EXPECT_EQ(ScreenHelper::ScreenResolution(), (Engine::Vector2{1080.0f, 1920.0f}));
}

TEST_F(ScreenHelperTest, AReportedDensityConvertsBothWays) {
    Screen(1080, 1920, 160.0f);
    EXPECT_EQ(ScreenHelper::ScreenDpi(), 160.0f);
    // With a reported density the size is the diagonal over that density, about 13.77 inches here,
    // and the 5.5-inch assumption plays no part.
    EXPECT_NEAR(ScreenHelper::PhysicalScreenSizeInInches(), std::sqrt(1080.0f * 1080.0f + 1920.0f * 1920.0f) / 160.0f, 1e-4f);
    EXPECT_NEAR(ScreenHelper::ConvertPixelsToInches(320.0f), 2.0f, 1e-5f);
    EXPECT_EQ(ScreenHelper::ConvertInchesToPixels(Engine::Vector2{1.0f, 0.5f}), (Engine::Vector2{160.0f, 80.0f}));
    // Vectors convert side by side: 160 / 160 is 1 and 480 / 160 is 3.
    const Engine::Vector2 inches = ScreenHelper::ConvertPixelsToInches(Engine::Vector2{160.0f, 480.0f});
    EXPECT_NEAR(inches.X, 1.0f, 1e-5f);
    EXPECT_NEAR(inches.Y, 3.0f, 1e-5f);
}

// Uses no fixture because the measures are passed in directly and the platform is left untouched.
TEST(ScreenHelper, AScreenOfNoSizeIsUnlistedAndMeasuresNothing) {
    // The platform refuses such a size; a screen reported so (or with negative sides) still
    // gives numbers, never a division by zero.
    const ScreenHelper::Measures screens[] = {{0, 0, 0.0f}, {0, 0, 160.0f}, {-5, -7, 0.0f}, {0, 1920, 0.0f}};
    for (const ScreenHelper::Measures& screen : screens) {
        EXPECT_EQ(ScreenHelper::AspectRatioOf(screen), AspectRatio::Unlisted) << screen.Width << "x" << screen.Height;
        EXPECT_EQ(ScreenHelper::AspectRatioFractionOf(screen), 0.0f);
        EXPECT_FALSE(std::isnan(ScreenHelper::DpiOf(screen)));
    }
    // The last screen is left out: with one side of 1920 its diagonal is not zero, so zero inches
    // is not expected of it.
    for (const ScreenHelper::Measures& screen : {screens[0], screens[1], screens[2]}) {
        EXPECT_EQ(ScreenHelper::PhysicalSizeInInchesOf(screen), 0.0f);
        EXPECT_EQ(ScreenHelper::PixelsToInchesOf(100.0f, screen), 0.0f);
    }
}

TEST_F(ScreenHelperTest, ReadsThePlatformAnewAtEveryCall) {
    Screen(1536, 2048);
    EXPECT_EQ(ScreenHelper::CurrentAspectRatio(), AspectRatio::FourByThree);
    Screen(1080, 1920);
    EXPECT_EQ(ScreenHelper::CurrentAspectRatio(), AspectRatio::SixteenByNine);
    // The first screen's diagonal is 2560 pixels, which would give about 465 dots per inch, so a
    // remembered value would fail here.
    EXPECT_NEAR(ScreenHelper::ScreenDpi(), 400.53f, 0.01f);
}
