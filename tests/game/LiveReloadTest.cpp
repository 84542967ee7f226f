// Live editing in the real game scene, with a fake watcher and a fake clock: a copy of the
// resources folder is changed as a designer's editor changes it, the watcher reports it, and once
// the folder has been quiet for 200 ms the game shows the new content (or, for a broken file,
// keeps the old one and shows the banner).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameSceneFixture.h"
#include "common/TestSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/core/FolderWatcher.h"
#include "engine/core/WatchedFolder.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/PixelImage.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/LiveReload.h"
#include "merge/MergeItemVariantLevel.h"
#include "progress/GameParts.h"
#include "shop/ShopManager.h"

namespace {

namespace fs = std::filesystem;
using GameSceneTests::GameScene;
using Json = nlohmann::json;

/// Reports what the test says changed, as the platform's watcher would.
class FakeWatcher final : public Engine::FolderWatcher {
public:
    // The test and the watcher share one Feed: the watcher is moved into LiveReload, so the test
    // reaches it only through this. Mutex guards Report; BeforeTake is read without it.
    struct Feed {
        std::mutex Mutex;
        Engine::FolderWatcher::Report Report;
        /// Runs as each Take begins: what happens to the folder meanwhile.
        std::function<void()> BeforeTake;
    };
    explicit FakeWatcher(std::shared_ptr<Feed> feed) : feed(std::move(feed)) {}
    Report Take() override {
        // The hook runs before the lock is taken, so it may lock Mutex itself (a std::mutex must
        // not be locked twice by one thread). What it adds to the report is handed out by this
        // same Take.
        if (feed->BeforeTake) {
            feed->BeforeTake();
        }
        std::lock_guard lock(feed->Mutex);
        Report taken;
        // Swapping with an empty report empties the feed, so a change is handed out once and the
        // next Take starts from nothing.
        std::swap(taken, feed->Report);
        return taken;
    }

private:
    std::shared_ptr<Feed> feed;
};

/// A copy of the resources folder, the game scene on it, and live editing with a fake clock.
class LiveEditing : public ::testing::Test {
protected:
    // The clock lambda reads the fixture's now at each call, so time moves only when a test moves
    // it. live does not own the component.
    LiveEditing() {
        live = &LiveReload::Start(*game.World, std::make_unique<FakeWatcher>(feed), [this] { return now; });
        game.Frame();
    }

    // Static, with temp passed in, because it runs as a member initializer before the fixture is
    // complete. Tests edit this copy, so the content in MB_CONTENT_DIR stays as it is.
    static fs::path CopyOfContent(const TestSupport::TempDir& temp) {
        const fs::path copy = temp.Path() / "content";
        fs::copy(MB_CONTENT_DIR, copy, fs::copy_options::recursive);
        return copy;
    }

    std::string Read(const std::string& file) const { return TestSupport::ReadFile(folder / file); }
    /// Writes as an editor that saves in place does, and tells the watcher.
    void Write(const std::string& file, const std::string& text) {
        // The stream is a temporary: it is closed at the end of this statement, so the whole text
        // is in the file before the change is reported.
        std::ofstream(folder / file, std::ios::binary | std::ios::trunc) << text;
        Report(file);
    }
    // Swaps the first occurrence only. A missing text fails the test, but the ASSERT returns from
    // this helper alone and the test body runs on.
    void Replace(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = Read(file);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << file;
        text.replace(at, from.size(), to);
        Write(file, text);
    }
    // Names are relative to the folder. Nothing is written here, so a test can report a deletion,
    // a new folder or a link as well as a save.
    void Report(const std::string& file) {
        std::lock_guard lock(feed->Mutex);
        feed->Report.Changed.push_back(file);
    }
    /// Frames of 1/60 s with the fake clock going along.
    void Seconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product a hair below a whole number loses
        // none: 0.1 s gives 6 frames, 0.15 s gives 9, 0.3 s gives 18.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0 + 0.5); ++frame) {
            // The clock moves before the frame, so the frame already sees the new time.
            now += 1.0 / 60.0;
            game.Frame();
        }
    }
    /// The line (from 1) of a text in a file of the folder.
    std::size_t LineOf(const std::string& file, const std::string& text) const {
        const std::string content = Read(file);
        return static_cast<std::size_t>(std::count(content.begin(), content.begin() + content.find(text), '\n')) + 1;
    }
    // Asked of the world on each call, because a reload can replace the scene and a kept reference
    // would then point at the old one.
    Engine::Scene& Scene() const { return game.World->ActiveScene(); }
    /// A section of the state dump as the scene fills it now.
    Json Section(const std::string& key) const {
        // Takes the first section with this key whose Fill succeeds. Each try gets a fresh out, so
        // a failed Fill leaves nothing behind; if none succeeds the result is a JSON null.
        for (const GamePart& part : GameParts::All()) {
            for (const DumpSection& section : part.Dump) {
                Json out;
                if (section.Key == key && section.Fill(Scene(), out)) {
                    return out;
                }
            }
        }
        return nullptr;
    }
    /// The info panel's text in the scene playing now.
    std::string InfoText() const {
        // Empty both when the scene has no info window and when the window is not showing info.
        const InfoWindow* info = GameParts::Find<InfoWindow>(Scene());
        return info && info->IsShowingInfo() ? info->TextInfo()->Text() : std::string();
    }
    /// What the info panel says of a level-0 shell spawned on a free tile and tapped.
    std::string ShellInfo() {
        // Each call puts one more shell on the board, so it needs a free tile and changes what a
        // later board dump holds.
        const BoardPosition tile = game.FreeTiles(1).front();
        game.Spawn("shell", 0, tile);
        game.Settle();
        game.Tap(game.PointOf(tile));
        return InfoText();
    }

    // The warnings of broken files are expected: kept off the terminal.
    TestSupport::LogCapture log;
    std::shared_ptr<FakeWatcher::Feed> feed = std::make_shared<FakeWatcher::Feed>();
    double now = 100.0;
    TestSupport::TempDir temp;
    // Declaration order matters from here up: the copy needs temp, and the game needs the copy.
    // Destruction runs backwards, so the game is gone before its folder, clock and feed.
    fs::path folder = CopyOfContent(temp);
    GameScene game{7, folder};
    LiveReload* live = nullptr;
};

TEST_F(LiveEditing, AChangedNameShowsOnceTheFolderIsQuietAndAnIdleWatchNeedsNoFrame) {
    EXPECT_EQ(live->NextFrameDue(), Engine::Component::NeverDue);
    const std::string info = ShellInfo();
    ASSERT_NE(info.find("Tiny Clam"), std::string::npos) << info;

    Replace("data/shell.asset.json", "\"Tiny Clam\"", "\"Tiny Whelk\"");
    Seconds(0.1);
    // Only 0.1 s of the 0.2 s of quiet has passed. The panel stays open from here on, so the check
    // after the reload also shows that an open panel takes the new name without another tap.
    EXPECT_NE(InfoText().find("Tiny Clam"), std::string::npos) << "read before the folder was quiet";
    EXPECT_GT(live->NextFrameDue(), 0.0);
    // A pending change asks for a frame no later than the quiet time still to run, which can't
    // exceed 0.2 s.
    EXPECT_LE(live->NextFrameDue(), 0.2);
    // 0.1 + 0.15 = 0.25 s since the change, past the quiet time.
    Seconds(0.15);
    EXPECT_NE(InfoText().find("Tiny Whelk"), std::string::npos) << InfoText();
    EXPECT_EQ(live->Reloads(), 1);
    EXPECT_FALSE(live->BannerShown());
    EXPECT_EQ(live->NextFrameDue(), Engine::Component::NeverDue);
}

TEST_F(LiveEditing, AChangedShopOfferAndMissionListApplyAtOnce) {
    // Both files change before any frame runs, so they fall into one quiet period and a single
    // reload must apply both.
    Replace("shop/offers/energy_refill.asset.json", "\"priceAmount\": 20", "\"priceAmount\": 25");
    Json missions = Json::parse(Read("missions/SellMissions.asset.json"));
    const Json firstBefore = Section("missions")["offered"][0];
    Json& requirement = missions["fields"]["sellMissionDatas"][0]["requirements"][0];
    // A requirement without a quantity counts as 1, so it becomes 3 here; the check below compares
    // with the old figure plus 2 instead of a fixed number.
    requirement["quantity"] = requirement.value("quantity", 1) + 2;
    Write("missions/SellMissions.asset.json", missions.dump(2));
    Seconds(0.3);

    ASSERT_EQ(live->Reloads(), 1) << live->BannerText();
    const Json offers = Section("shop")["offers"];
    // Guards against a loop that never meets the offer and so checks nothing.
    bool found = false;
    for (const Json& offer : offers) {
        if (offer["id"] == "energy_refill") {
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(offer["price"], (Json{{"Gems", 25}}));
            found = true;
        }
    }
    EXPECT_TRUE(found) << offers.dump();
    const Json first = Section("missions")["offered"][0];
    EXPECT_EQ(first["id"], firstBefore["id"]);
    EXPECT_EQ(first["requirements"][0]["quantity"], firstBefore["requirements"][0]["quantity"].get<int>() + 2)
        << first.dump();
}

TEST_F(LiveEditing, AChangedPictureShows) {
    const BoardPosition tile = game.FreeTiles(1).front();
    MergeItem& item = game.Spawn("shell", 0, tile);
    game.Settle();
    Engine::Frontend frontend(Engine::Frontend::Options{Engine::Frontend::Mode::Offscreen});
    ASSERT_TRUE(frontend.Open());
    frontend.Render(*game.World);
    const Engine::PixelImage before = frontend.Capture(*game.World);
    const Engine::Vector3 at = item.Owner().WorldPosition();
    const auto view = Engine::Canvas::FitToWindow(static_cast<float>(before.Width), static_cast<float>(before.Height));
    // The item's canvas position is turned into a pixel of the captured image, using that image's
    // own size, so the same pixel can be sampled before and after.
    const Engine::Vector2 pixel = view.CanvasToWindow({at.X, at.Y});
    const int x = static_cast<int>(pixel.X);
    const int y = static_cast<int>(pixel.Y);
    // Leaves some room around pure green (0, 1, 0) for what drawing does to a colour.
    const auto green = [](Engine::Color c) { return c.G > 0.8f && c.R < 0.25f && c.B < 0.25f; };
    // Without this a pixel that was green from the start would let the test pass with no reload.
    ASSERT_FALSE(green(before.At(x, y)));

    // The rectangle fills the whole view box, so the sampled pixel need not hit a particular
    // detail of the picture.
    Write("items/shell_0.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">"
          "<rect x=\"0\" y=\"0\" width=\"256\" height=\"256\" fill=\"#00ff00\"/></svg>\n");
    Seconds(0.3);
    ASSERT_EQ(live->Reloads(), 1) << live->BannerText();
    frontend.Render(*game.World);
    const Engine::PixelImage after = frontend.Capture(*game.World);
    const auto c = after.At(x, y);
    EXPECT_TRUE(green(c)) << c.R << "," << c.G << "," << c.B;
}

TEST_F(LiveEditing, ABrokenFileKeepsTheOldContentAndShowsTheBannerUntilItIsMended) {
    const std::string good = Read("shop/offers/energy_refill.asset.json");
    // Taken before the edit; the edit adds no line break, so the number still holds for the broken
    // file.
    const std::size_t priceLine = LineOf("shop/offers/energy_refill.asset.json", "\"priceAmount\"");
    // Still well-formed JSON: only the type of the value is wrong, so this fault is found after
    // parsing, unlike the doubled comma further down.
    Replace("shop/offers/energy_refill.asset.json", "\"priceAmount\": 20", "\"priceAmount\": \"lots\"");
    Seconds(0.3);
    EXPECT_TRUE(live->BannerShown());
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(live->BannerText().rfind("shop/offers/energy_refill.asset.json, line " + std::to_string(priceLine) + ": ", 0), 0)
        << live->BannerText();
    EXPECT_NE(live->BannerText().find("priceAmount"), std::string::npos) << live->BannerText();
    EXPECT_EQ(live->Reloads(), 0);
    const Json shop = Section("shop");
    for (const Json& offer : shop["offers"]) {
        if (offer["id"] == "energy_refill") {
            EXPECT_EQ(offer["price"], (Json{{"Gems", 20}})) << "the old offer stays";
        }
    }

    // A second fault in another file, mended alone: the first one still shows.
    const std::size_t valueLine = LineOf("data/shell.asset.json", "\"value\": 1,");
    Replace("data/shell.asset.json", "\"value\": 1,", "\"value\": 1,,");
    Seconds(0.3);
    // With two files broken, the banner names the one that broke last.
    EXPECT_EQ(live->BannerText().rfind("data/shell.asset.json, line " + std::to_string(valueLine) + ": malformed JSON", 0), 0)
        << live->BannerText();
    Replace("data/shell.asset.json", "\"value\": 1,,", "\"value\": 1,");
    Seconds(0.3);
    // This quiet period brought only the mended shell file, so the offer's fault must have been
    // remembered from an earlier one.
    EXPECT_TRUE(live->BannerShown()) << "the offer is still broken";
    EXPECT_NE(live->BannerText().find("energy_refill"), std::string::npos) << live->BannerText();

    Write("shop/offers/energy_refill.asset.json", good);
    Seconds(0.3);
    EXPECT_FALSE(live->BannerShown()) << live->BannerText();
    // The first reload to count: mending the shell alone did not, because the offer was still
    // refused.
    EXPECT_EQ(live->Reloads(), 1);
    EXPECT_TRUE(live->FailedFiles().empty());
}

TEST_F(LiveEditing, ATemplateChangeReloadsTheSceneWithTheBoardAndResourcesKept) {
    // Three tiles are asked for at once so that they differ.
    const std::vector<BoardPosition> tiles = game.FreeTiles(3);
    game.Spawn("shell", 1, tiles[0]);
    game.Spawn("leaf", 2, tiles[1]);
    game.Spawn("gem", 0, tiles[2]);
    game.Resources->SetResource(PlayerResourceType::Gold, 123);
    game.Settle();
    // The selection is not part of the kept game (as across a restart): no tile is lit after.
    auto unlit = [](Json board) {
        // board was passed by value, so only the copy is changed.
        for (Json& tile : board["tiles"]) {
            tile["highlighted"] = false;
        }
        return board;
    };
    const Json board = unlit(Section("board"));
    const Json registry = Section("registry");
    const Json resources = Section("resources");
    const Json missions = Section("missions");
    // Kept only to compare addresses; it must not be followed once the scene has been replaced.
    const Engine::Scene* sceneBefore = &Scene();

    // A trailing line break leaves the JSON's meaning unchanged, so whatever differs afterwards
    // comes from the reload itself.
    Write("prefab_merge_item.template.json", Read("prefab_merge_item.template.json") + "\n");
    Seconds(0.3);
    ASSERT_EQ(live->Reloads(), 1) << live->BannerText();
    EXPECT_NE(&Scene(), sceneBefore) << "the scene was read again";
    game.Settle();
    // The new board is not passed through unlit, so a tile still lit after the reload fails here.
    EXPECT_EQ(Section("board"), board);
    EXPECT_EQ(Section("registry"), registry);
    EXPECT_EQ(Section("resources"), resources);
    EXPECT_EQ(Section("missions"), missions);
    EXPECT_FALSE(live->BannerShown());
}

TEST_F(LiveEditing, ContentTheChecksOfValidateRefuseKeepsTheOldContent) {
    const Json offeredBefore = Section("missions")["offered"];
    Json missions = Json::parse(Read("missions/SellMissions.asset.json"));
    // The file stays well-formed with the right types; only the item id names nothing in the
    // catalogue.
    missions["fields"]["sellMissionDatas"][0]["requirements"][0]["typeId"]["itemId"] = "nosuch";
    Write("missions/SellMissions.asset.json", missions.dump(2));
    Seconds(0.3);
    EXPECT_EQ(live->Reloads(), 0);
    // Looked up after the write, because dump(2) lays the file out anew.
    const std::size_t line = LineOf("missions/SellMissions.asset.json", "\"nosuch\"");
    // The fault is reported at typeId, whose line is the one above its itemId in this layout,
    // hence line - 1.
    EXPECT_EQ(live->BannerText(), "missions/SellMissions.asset.json, line " + std::to_string(line - 1) +
                                      ": sellMissionDatas[0].requirements[0].typeId: no item type 'nosuch'");
    EXPECT_EQ(Section("missions")["offered"], offeredBefore);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u) << log.All();
}

TEST_F(LiveEditing, ABrokenSceneFileKeepsTheSceneThatPlays) {
    const Engine::Scene* sceneBefore = &Scene();
    // Cutting at 500 characters leaves the JSON unclosed. The check below pins only the file and
    // the word "line", not the number, which depends on the cut.
    Write("scenes/Game.scene.json", Read("scenes/Game.scene.json").substr(0, 500));
    Seconds(0.3);
    EXPECT_EQ(&Scene(), sceneBefore);
    EXPECT_TRUE(live->BannerShown());
    EXPECT_EQ(live->BannerText().rfind("scenes/Game.scene.json, line ", 0), 0) << live->BannerText();
}

TEST_F(LiveEditing, ABurstOfSavesReloadsOnce) {
    // Six saves 0.1 s apart span 0.6 s, well past 200 ms, yet no reload may come: each save starts
    // the quiet time again. Save 0 turns "Tiny Clam" into "Tiny Clam 0", save 1 turns that into
    // "Tiny Clam 1", and so on.
    for (int save = 0; save < 6; ++save) {
        Replace("data/shell.asset.json", save == 0 ? "\"Tiny Clam\"" : "\"Tiny Clam " + std::to_string(save - 1) + "\"",
                "\"Tiny Clam " + std::to_string(save) + "\"");
        Seconds(0.1);
    }
    EXPECT_EQ(live->Reloads(), 0);
    Seconds(0.3);
    EXPECT_EQ(live->Reloads(), 1);
}

TEST_F(LiveEditing, AFileDeletedAndWrittenAgainIsSeen) {
    const std::string text = Read("data/shell.asset.json");
    fs::remove(folder / "data/shell.asset.json");
    Report("data/shell.asset.json");
    // Short enough that the deletion, the temporary and the new file fall into one quiet period;
    // the missing file is never read as a fault.
    Seconds(0.05);
    // The editor's temporary, then the file again.
    std::ofstream(folder / "data/.shell.asset.json.swp") << "x";
    Report("data/.shell.asset.json.swp");
    // Reported but gone by the time the reload looks, so a name with no file behind it must not
    // raise the banner.
    fs::remove(folder / "data/.shell.asset.json.swp");
    std::string changed = text;
    // 9 is the length of "Tiny Clam".
    changed.replace(changed.find("Tiny Clam"), 9, "Tiny Whelk");
    Write("data/shell.asset.json", changed);
    Seconds(0.3);
    EXPECT_EQ(live->Reloads(), 1) << live->BannerText();
    EXPECT_FALSE(live->BannerShown()) << live->BannerText();
    const std::string info = ShellInfo();
    EXPECT_NE(info.find("Tiny Whelk"), std::string::npos) << info;
}

TEST_F(LiveEditing, AFileReplacedByAFolderOrALinkOutOfTheFolderKeepsTheOldContent) {
    TestSupport::TempDir outside;
    // The target holds good shell content, so the only thing to refuse is where it lies.
    const fs::path target = outside.Write("shell.asset.json", Read("data/shell.asset.json"));
    struct Case {
        const char* What;
        std::function<void(const fs::path&)> Replace;
        const char* Says;
    } cases[] = {
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "a folder where a file should be"},
        {"a link out", [&](const fs::path& file) { fs::create_symlink(target, file); }, "leaves the resources folder"},
    };
    const std::string good = Read("data/shell.asset.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Compared with the count at the start of the case, since mending the file in an earlier
        // case may have added a reload.
        const int reloads = live->Reloads();
        const fs::path file = folder / "data/shell.asset.json";
        fs::remove_all(file);
        c.Replace(file);
        Report("data/shell.asset.json");
        Seconds(0.3);
        EXPECT_TRUE(live->BannerShown());
        EXPECT_EQ(live->BannerText().rfind("data/shell.asset.json", 0), 0) << live->BannerText();
        EXPECT_NE(live->BannerText().find(c.Says), std::string::npos) << live->BannerText();
        EXPECT_EQ(live->Reloads(), reloads);
        // Must come before the write: a folder can't be opened as a file, and writing through the
        // link would change the target outside. remove_all on a link removes the link, not what it
        // points to.
        fs::remove_all(file);
        Write("data/shell.asset.json", good);
        Seconds(0.3);
        EXPECT_FALSE(live->BannerShown()) << live->BannerText();
    }
    // A folder of its own that appears is no fault.
    fs::create_directories(folder / "data/more");
    Report("data/more");
    Seconds(0.3);
    EXPECT_FALSE(live->BannerShown()) << live->BannerText();

    const std::string info = ShellInfo();
    EXPECT_NE(info.find("Tiny Clam"), std::string::npos) << info;
}

TEST_F(LiveEditing, ABoardTheNewContentCannotHoldKeepsTheOldContent) {
    // The catalogue loses the shell's top levels while one of them lies on the board.
    const BoardPosition tile = game.FreeTiles(1).front();
    game.Spawn("shell", 3, tile);
    game.Settle();
    Json shell = Json::parse(Read("data/shell.asset.json"));
    Json& levels = shell["fields"]["mergeItemVariantDatas"];
    // Keeps levels 0 and 1 only, so the level 3 shell on the board has no data in the new
    // catalogue.
    levels.erase(levels.begin() + 2, levels.end());
    Write("data/shell.asset.json", shell.dump(2));
    Seconds(0.3);
    EXPECT_TRUE(live->BannerShown());
    EXPECT_EQ(live->Reloads(), 0);
    EXPECT_EQ(live->BannerText().rfind("data/shell.asset.json", 0), 0) << live->BannerText();
    // Stops the test before the next line would follow a null pointer.
    ASSERT_NE(game.ItemAt(tile), nullptr);
    EXPECT_EQ(game.ItemAt(tile)->Level(), 3);
}

TEST_F(LiveEditing, AFileThatChangesWhileItIsReadIsReadAgainWithoutABanner) {
    const std::string whole = Read("data/shell.asset.json");
    std::string changed = whole;
    changed.replace(changed.find("Tiny Clam"), 9, "Tiny Whelk");
    // Half written when the folder has been quiet long enough; the rest comes while it is read.
    Write("data/shell.asset.json", changed.substr(0, changed.size() / 2));
    // A second look at the watcher in one frame is the reload's, once the read failed.
    std::int64_t lastFrame = -1;
    bool injected = false;
    feed->BeforeTake = [&] {
        const std::int64_t frame = game.World->Time().FrameCount;
        const bool again = frame == lastFrame;
        lastFrame = frame;
        // Injects once only; a change added on every repeat would keep starting the wait again.
        if (again && !injected) {
            injected = true;
            std::ofstream(folder / "data/shell.asset.json", std::ios::binary | std::ios::trunc) << changed;
            feed->Report.Changed.push_back("data/shell.asset.json");
        }
    };
    Seconds(0.3);
    // The hook refers to locals of this test, while feed and the game outlive the test body, so it
    // is cleared before they go.
    feed->BeforeTake = nullptr;
    // If no second Take came within a frame, the case under test never happened and the checks
    // below would prove nothing.
    ASSERT_TRUE(injected);
    EXPECT_FALSE(live->BannerShown()) << live->BannerText();
    // The injected change starts its own quiet time, so the good content needs another wait.
    Seconds(0.3);
    EXPECT_EQ(live->Reloads(), 1) << live->BannerText();
    EXPECT_FALSE(live->BannerShown()) << live->BannerText();
    const std::string info = ShellInfo();
    EXPECT_NE(info.find("Tiny Whelk"), std::string::npos) << info;
}

TEST_F(LiveEditing, WhatTheWatcherCannotSeeIsLoggedAndTheGameGoesOn) {
    {
        // The lock ends with this block: the frames that follow call Take, which locks the same
        // mutex on this thread.
        std::lock_guard lock(feed->Mutex);
        feed->Report.Problems.push_back(
            "The system's limit of folder watches (fs.inotify.max_user_watches) is reached: changes in 'x' are not seen");
    }
    // Half the quiet time is enough, as a problem is logged without waiting for the folder to
    // settle.
    Seconds(0.1);
    EXPECT_TRUE(log.Contains("fs.inotify.max_user_watches")) << log.All();
    Replace("data/shell.asset.json", "\"Tiny Clam\"", "\"Tiny Whelk\"");
    Seconds(0.3);
    EXPECT_EQ(live->Reloads(), 1);
}

TEST(LiveEditingIdle, AWatchedFolderLeftAloneNeedsNoFrameAndAllocatesNothing) {
    // Where allocations can't be counted, a count of zero would mean nothing.
    ASSERT_TRUE(TestSupport::AllocationCounter::Available());
    GameScene game;
    // A real watcher on the content folder itself, which this test only reads.
    auto watcher = Engine::FolderWatcher::Open(MB_CONTENT_DIR, [&game] { game.World->WakeMainThread(); });
    ASSERT_TRUE(watcher) << TestSupport::ErrorText(watcher);
    // The clock stands still, so a stray change could not run out its quiet time unnoticed: it
    // would still be pending at the checks below.
    LiveReload& live = LiveReload::Start(*game.World, std::move(*watcher), [] { return 0.0; });
    game.Seconds(2.0f);
    EXPECT_EQ(live.NextFrameDue(), Engine::Component::NeverDue);
    EXPECT_EQ(game.World->NextFrameDue(), Engine::Component::NeverDue);
    // Created after two seconds of play, so what loading and the first frames allocate stays out
    // of the count.
    TestSupport::AllocationCounter counter;
    for (int frame = 0; frame < 30; ++frame) {
        game.Frame();
    }
    EXPECT_EQ(counter.Count(), 0u);
}

}  // namespace
