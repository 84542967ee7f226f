// Pictures as the front end draws them: SVGs rasterized at the size they are laid out, kept in the
// picture cache, and the same pixels whether the cache was cold, warm, or of no use at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/TestSupport.h"
#include "engine/content/Sprite.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/PixelImage.h"
#include "engine/ui/Image.h"

namespace {

namespace fs = std::filesystem;

/// Points XDG_CACHE_HOME somewhere for the scope, then back at the test program's own.
class CacheHome {
public:
    explicit CacheHome(const fs::path& home) { ::setenv("XDG_CACHE_HOME", home.c_str(), 1); }
    ~CacheHome() { ::setenv("XDG_CACHE_HOME", TestSupport::CacheHome().c_str(), 1); }
};

std::shared_ptr<Engine::Sprite> Picture(const std::string& path) {
    return Engine::Sprite::FromFile(std::string(MB_CONTENT_DIR) + "/" + path);
}

// A board's worth of pictures: one stretched out of its shape, one turned, one smaller and one
// larger than its own size, one drawn at two sizes, and one waiting outside the canvas.
class PictureScene {
public:
    PictureScene() {
        Add("board/background.svg", 540, 960, 1080, 1920, 0);
        Add("ui/hud_bar.svg", 540, 1820, 1060, 130, 0);
        Add("items/gem_3.svg", 300, 900, 128, 128, 0);
        Add("items/leaf_2.svg", 700, 900, 400, 400, 30);
        Add("resources/gems.svg", 200, 400, 64, 64, 0);
        Add("resources/gems.svg", 500, 400, 150, 150, 0);
        Add("ui/mission_panel.svg", 3000, 960, 1010, 1500, 0);
        world.Step(1.0f / 60.0f);
    }

    Engine::PixelImage Render(std::uint64_t* loads = nullptr) {
        Engine::Frontend frontend{Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen}};
        const auto opened = frontend.Open();
        EXPECT_TRUE(opened) << TestSupport::ErrorText(opened);
        Engine::PixelImage image = frontend.Capture(world);
        if (loads) {
            *loads = frontend.GetStatistics().TextureLoads;
        }
        return image;
    }

private:
    void Add(const std::string& picture, float x, float y, float w, float h, float turn) {
        Engine::SceneObject& object = world.CreateObject(picture);
        object.SetWorldPosition({x, y, 0.0f});
        object.SetLocalRotation(turn);
        object.SetSize({w, h});
        object.AddComponent<Engine::Image>()->SetSprite(Picture(picture));
    }

    Engine::World world;
};

std::size_t Entries(const fs::path& folder) {
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) {
        return 0;
    }
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PictureRender, ColdWarmAndUnusableCachesDrawTheSamePixels) {
    TestSupport::TempDir dir;
    const fs::path home = dir.Path() / "cache";
    const fs::path folder = home / "merge-board";
    CacheHome scoped(home);
    PictureScene scene;

    TestSupport::LogCapture log;
    std::uint64_t loads = 0;
    const Engine::PixelImage cold = scene.Render(&loads);
    ASSERT_FALSE(cold.Empty());
    // Six sizes of five files are drawn; the panel outside the canvas is not even made.
    EXPECT_EQ(loads, 6u);
    EXPECT_EQ(Entries(folder), 6u);
    EXPECT_TRUE(fs::exists(folder / "") && !fs::is_empty(folder));
    bool stretched = false;
    for (const auto& entry : fs::directory_iterator(folder)) {
        stretched = stretched || entry.path().filename().string().find("-1060x130.pic") != std::string::npos;
    }
    EXPECT_TRUE(stretched) << "the bar is rasterized at the size it is drawn, not its own 512 x 128";

    const auto written = fs::last_write_time(fs::directory_iterator(folder)->path());
    const Engine::PixelImage warm = scene.Render();
    EXPECT_EQ(warm.Rgba, cold.Rgba) << "a warm start draws what a cold one drew";
    EXPECT_EQ(fs::last_write_time(fs::directory_iterator(folder)->path()), written) << "read, not rewritten";
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0u) << log.All();

    // Every entry spoilt: each is rasterized again, with one warning for the folder.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "garbage";
    }
    const Engine::PixelImage spoilt = scene.Render();
    EXPECT_EQ(spoilt.Rgba, cold.Rgba);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, folder.string()), 1u) << log.All();
    const Engine::PixelImage mended = scene.Render();
    EXPECT_EQ(mended.Rgba, cold.Rgba);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, folder.string()), 1u) << "the entries were rewritten";

    // No folder to be had: pictures are rasterized in memory, with one warning.
    fs::remove_all(home);
    std::ofstream(home) << "a file";
    const Engine::PixelImage none = scene.Render();
    EXPECT_EQ(none.Rgba, cold.Rgba);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, folder.string()), 2u) << log.All();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
}

TEST(PictureRender, APictureDrawnAtEverChangingSizesTakesItsOwnSizeAfterAFew) {
    TestSupport::TempDir dir;
    CacheHome scoped(dir.Path());
    Engine::World world;
    Engine::SceneObject& object = world.CreateObject("Bar");
    object.SetWorldPosition({540.0f, 960.0f, 0.0f});
    object.AddComponent<Engine::Image>()->SetSprite(Picture("ui/hud_pill.svg"));
    Engine::Frontend frontend{Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen}};
    ASSERT_TRUE(frontend.Open());
    for (int width = 100; width < 140; ++width) {
        object.SetSize({static_cast<float>(width), 50.0f});
        world.Step(1.0f / 60.0f);
        frontend.Render(world);
    }
    // Six sizes of their own, then the picture's own size for the rest.
    EXPECT_EQ(frontend.GetStatistics().TextureLoads, 7u);
}

}  // namespace
