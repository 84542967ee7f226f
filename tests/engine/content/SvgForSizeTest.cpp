// An SVG made to draw at a size: only the root element's size changes, and a picture whose own
// size would letterbox its box is left to be drawn at its own size.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/content/Sprite.h"

namespace {

using Engine::Sprite;

TEST(SvgForSize, TheRootTakesTheSizeAndStretchesItsBox) {
    struct Case {
        const char* Svg;
        std::optional<std::string> Expected;
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="128" viewBox="0 0 512 128"><rect/></svg>)",
         R"(<svg width="300" height="40" preserveAspectRatio="none" xmlns="http://www.w3.org/2000/svg"   viewBox="0 0 512 128"><rect/></svg>)"},
        // Without a box, the picture's own pixels are its box.
        {R"(<?xml version="1.0"?><!-- art --><svg width='64' height="32"><g/></svg>)",
         R"(<?xml version="1.0"?><!-- art --><svg width="300" height="40" viewBox="0 0 64 32" preserveAspectRatio="none"  ><g/></svg>)"},
        {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" viewBox="0 0 10 10"/>)",
         R"(<svg:svg width="300" height="40" preserveAspectRatio="none" xmlns:svg="http://www.w3.org/2000/svg" viewBox="0 0 10 10"/>)"},
        // Left alone: an aspect ratio of its own, a box its own size letterboxes, no size at all.
        {R"(<svg width="10" height="10" viewBox="0 0 10 10" preserveAspectRatio="xMinYMin"/>)", std::nullopt},
        {R"(<svg width="20" height="10" viewBox="0 0 10 10"/>)", std::nullopt},
        {R"(<svg><g/></svg>)", std::nullopt},
        {R"(<html/>)", std::nullopt},
        {R"(<svg width="10" height="10)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sprite::SvgForSize(c.Svg, 300, 40), c.Expected) << c.Svg;
    }
    EXPECT_EQ(Sprite::SvgForSize(R"(<svg width="1" height="1"/>)", 0, 40), std::nullopt);
}

}  // namespace
