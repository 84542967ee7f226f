// Golden images: the game scene rendered offscreen by the real runner at a fixed seed, compared
// with the pictures kept in tests/golden/. A picture that changed on purpose is renewed with
// scripts/update-golden.sh (MB_UPDATE_GOLDEN=1 makes these tests write the renders there).
//
// Tolerance: a pixel matches when no channel differs by more than ChannelTolerance of 255, and a
// picture matches when at most StrayPixels pixels fall outside that. The software renderer,
// SDL2_image's SVG rasteriser and SDL2_ttf give the same bytes on one machine, but another
// architecture or library build may round a blend or an anti-aliased edge differently (one or two
// steps, on scattered edge pixels); a real change (a moved item, another colour, one digit of the
// HUD) changes hundreds of pixels by far more. Measured: the aarch64 build under qemu renders
// each shot with up to about 1100 pixels off by 1 or 2 of 255 and none by more.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "common/TestSupport.h"
#include "engine/frontend/PixelImage.h"

namespace {

using Json = nlohmann::json;

constexpr int ChannelTolerance = 6;
constexpr std::size_t StrayPixels = 16;
constexpr int Seed = 7;

const std::filesystem::path GoldenDir = std::filesystem::path(MB_CONTENT_DIR).parent_path() / "tests" / "golden";
const std::filesystem::path OutputDir = std::filesystem::path(MB_BUILD_DIR) / "golden";

/// One golden picture: the input script played before the screenshot. "{/json/pointer}" in the
/// script stands for a position ("X Y") from the state dump of the seeded start, and
/// "{@/json/pointer}" for one from the dump after `positionsAfter` (a script of its own, for what
/// lies off screen at the start). With `totals` (a JSON object of resource totals) the shot
/// continues a saved game of the seeded start that holds those totals, as a player's progress
/// would. With `scene` the runner opens that scene instead of the game's. With `saveEdits` (a JSON
/// merge patch) that saved game is edited further, e.g. its counters' refill times.
struct Shot {
    const char* Name;
    const char* Script;
    const char* PositionsAfter = nullptr;
    const char* Totals = nullptr;
    const char* Scene = nullptr;
    const char* SaveEdits = nullptr;
};

// Each row is one picture tests/golden/NAME.png; after adding one, run scripts/update-golden.sh.
const Shot Shots[] = {
    {"start", "wait 30\n"},
    {"chest_open", "tap {/chests/0/pos}\nwait 60\n"},
    {"mission_board", "tap {/missionBoard/openPos}\nwait 60\n"},
    {"shop", "tap {/shopPos}\nwait 60\n"},
    // 30 gems buy the gold pouch, which leaves 20 for another pouch but not for the star; the
    // refill waits for energy to be spent and the handful for 500 gold.
    {"shop_purchase", "tap {/shopPos}\nwait 60\ntap {@/shop/offers/1/pricePos}\nwait 60\n", "tap {/shopPos}\nwait 60\n",
     R"({"Gems": 30, "Gold": 40})"},
    {"settings", "tap {/settings/openPos}\nwait 2\ntap {/settings/soundPos}\nwait 30\n"},
    // An unlocked item selected: the info panel offers it for sale beside its name.
    {"sell_button", "spawn shell 3 0 0\nwait 1\ntap {/board/tiles/0/pos}\nwait 30\n"},
    // The first four orders collected: level 2, its banner over the board and the HUD's level.
    {"level_up",
     "spawn leaf 1 0 7\nspawn shell 1 1 7\nspawn flower 1 2 7\nspawn flower 1 3 7\nspawn gem 1 4 7\nspawn star 1 5 7\n"
     "wait 1\ntap {/missionBoard/openPos}\nwait 30\ntap {/missionBoard/slots/0/collectPos}\nwait 20\n"
     "tap {/missionBoard/slots/0/collectPos}\nwait 20\ntap {/missionBoard/slots/0/collectPos}\nwait 20\n"
     "tap {/missionBoard/slots/0/collectPos}\nwait 5\ntap {/missionBoard/closePos}\nwait 40\n"},
    // No energy: a tap on the open chest brings the out-of-energy panel; the sea chest is empty
    // (dimmed, with its wait). Saved in the future, so no time away is paid and the waits hold.
    {"out_of_energy", "tap {/chests/0/pos}\nwait 5\ntap {/chests/0/pos}\nwait 40\n", nullptr,
     R"({"Energy": 0, "Gems": 25})", nullptr,
     R"({"savedAt": {"year": 2100}, "energy": {"timeToFull": 1000},
         "chests": [{"timeToFull": 0}, {"timeToFull": 240}, {"timeToFull": 0}]})"},
    // The strip along the board's top edge: two orders lit, one half met; the Orders badge says 2.
    {"order_strip", "spawn leaf 1 0 8\nspawn gem 1 1 8\nspawn star 1 2 8\nspawn flower 1 3 8\nwait 30\n"},
    // An order collected: its row stamped, its reward's icons on their way to the HUD, which waits.
    {"reward_flight",
     "spawn leaf 1 0 8\nwait 2\ntap {/missionBoard/openPos}\nwait 30\ntap {/missionBoard/slots/0/collectPos}\nwait 14\n"},
    // Every level of every type on the contact sheet's board, one type a row, as the game draws them.
    {"contact_sheet",
     "spawn shell 0 0 0\nspawn shell 1 1 0\nspawn shell 2 2 0\n"
     "spawn shell 3 3 0\nspawn shell 4 4 0\nspawn shell 5 5 0\n"
     "spawn leaf 0 0 1\nspawn leaf 1 1 1\nspawn leaf 2 2 1\n"
     "spawn leaf 3 3 1\nspawn leaf 4 4 1\nspawn leaf 5 5 1\n"
     "spawn gem 0 0 2\nspawn gem 1 1 2\nspawn gem 2 2 2\n"
     "spawn gem 3 3 2\nspawn gem 4 4 2\nspawn gem 5 5 2\n"
     "spawn flower 0 0 3\nspawn flower 1 1 3\nspawn flower 2 2 3\n"
     "spawn flower 3 3 3\nspawn flower 4 4 3\nspawn flower 5 5 3\n"
     "spawn star 0 0 4\nspawn star 1 1 4\nspawn star 2 2 4\n"
     "spawn star 3 3 4\nspawn star 4 4 4\nspawn star 5 5 4\n"
     "wait 2\n",
     nullptr, nullptr, "ContactSheet"},
};

/// A picture read back by the engine's front end; empty, with `error` saying why, when it cannot be.
Engine::PixelImage ReadPicture(const std::filesystem::path& file, std::string& error) {
    auto loaded = Engine::PixelImage::Load(file);
    if (!loaded) {
        error = loaded.Error().what();
        return {};
    }
    return std::move(loaded).Value();
}

// ---- comparison ---------------------------------------------------------------------------------

struct Comparison {
    bool SameSize = false;
    std::size_t Differing = 0;  ///< pixels with a channel beyond the tolerance
    int Largest = 0;            ///< the largest channel difference anywhere
    int Left = 0, Top = 0, Right = -1, Bottom = -1;  ///< the box around the differing pixels
    Engine::PixelImage Difference;

    bool Matches() const { return SameSize && Differing <= StrayPixels; }
    std::string Describe() const {
        if (!SameSize) {
            return "the sizes differ";
        }
        return std::to_string(Differing) + " pixel(s) differ by more than " + std::to_string(ChannelTolerance) +
               "/255 in a channel (at most " + std::to_string(StrayPixels) + " may), the largest difference is " +
               std::to_string(Largest) + "/255" +
               (Differing ? ", within x " + std::to_string(Left) + ".." + std::to_string(Right) + ", y " +
                                std::to_string(Top) + ".." + std::to_string(Bottom) + " (from the top left)"
                          : "");
    }
};

/// Compares two pictures; the difference picture shows the expected one faded to grey, pixels
/// beyond the tolerance in red and pixels within it but not equal in yellow.
Comparison Compare(const Engine::PixelImage& expected, const Engine::PixelImage& actual) {
    Comparison result;
    result.SameSize = expected.Width == actual.Width && expected.Height == actual.Height;
    Engine::PixelImage& diff = result.Difference;
    diff.Width = std::max(expected.Width, actual.Width);
    diff.Height = std::max(expected.Height, actual.Height);
    diff.Rgba.assign(static_cast<std::size_t>(diff.Width) * static_cast<std::size_t>(diff.Height) * 4, 255);
    auto pixel = [](const Engine::PixelImage& image, int x, int y) -> const std::uint8_t* {
        if (x >= image.Width || y >= image.Height) {
            return nullptr;
        }
        return &image.Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                            static_cast<std::size_t>(x)) *
                           4];
    };
    for (int y = 0; y < diff.Height; ++y) {
        for (int x = 0; x < diff.Width; ++x) {
            const std::uint8_t* a = pixel(expected, x, y);
            const std::uint8_t* b = pixel(actual, x, y);
            int channel = 255;
            if (a && b) {
                channel = 0;
                for (int c = 0; c < 4; ++c) {
                    channel = std::max(channel, std::abs(int{a[c]} - int{b[c]}));
                }
            }
            result.Largest = std::max(result.Largest, channel);
            std::uint8_t* out = &diff.Rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(diff.Width) +
                                            static_cast<std::size_t>(x)) *
                                           4];
            if (channel > ChannelTolerance) {
                ++result.Differing;
                if (result.Right < 0) {
                    result.Left = result.Right = x;
                    result.Top = result.Bottom = y;
                }
                result.Left = std::min(result.Left, x);
                result.Right = std::max(result.Right, x);
                result.Top = std::min(result.Top, y);
                result.Bottom = std::max(result.Bottom, y);
                out[0] = 255, out[1] = 0, out[2] = 0;
            } else if (channel > 0) {
                out[0] = 255, out[1] = 220, out[2] = 0;
            } else {
                const std::uint8_t* source = a ? a : b;
                const int grey = (source[0] * 3 + source[1] * 6 + source[2]) / 10;
                const auto faded = static_cast<std::uint8_t>(160 + grey * 95 / 255);
                out[0] = out[1] = out[2] = faded;
            }
        }
    }
    return result;
}

// ---- a plain PNG writer (stored deflate blocks: large, but needs no library) --------------------

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(body.data(), body.size()));
}

bool SavePng(const Engine::PixelImage& image, const std::filesystem::path& file) {
    std::vector<std::uint8_t> raw;
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width) * 4;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(image.Height));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = image.Rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(length));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~length));
        zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBig32(zlib, (b << 16) | a);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(image.Width));
    PutBig32(header, static_cast<std::uint32_t>(image.Height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

// ---- rendering through the runner ----------------------------------------------------------------

std::string Describe(const AppTests::ProcessResult& result) {
    return "exit " + std::to_string(result.ExitCode) + ", signal " + std::to_string(result.Signal) +
           "\nstderr:\n" + result.Err;
}

/// Replaces each "{/pointer}" with the "X Y" of that position in `dump` ("{@/pointer}" in `after`);
/// empty when one is missing.
std::string Resolve(std::string script, const Json& dump, std::string& missing, const Json& after = Json()) {
    for (std::size_t open = script.find('{'); open != std::string::npos; open = script.find('{', open)) {
        const std::size_t close = script.find('}', open);
        std::string pointer = script.substr(open + 1, close - open - 1);
        const bool later = !pointer.empty() && pointer[0] == '@';
        if (later) {
            pointer.erase(0, 1);
        }
        const Json& from = later ? after : dump;
        const Json::json_pointer where(pointer);
        if (!from.is_object() || !from.contains(where) || !from[where].is_array() || from[where].size() != 2) {
            missing = pointer;
            return "";
        }
        const Json& pos = from[where];
        const std::string point = std::to_string(pos[0].get<int>()) + " " + std::to_string(pos[1].get<int>());
        script.replace(open, close - open + 1, point);
    }
    return script;
}

class GoldenImage : public ::testing::Test {
protected:
    /// The dump of the seeded start, for the positions the scripts tap.
    const Json& Start() {
        if (start.is_null()) {
            const auto dump = dir.Path() / "start.json";
            const auto result = AppTests::RunRunner({"--headless", "--seed", std::to_string(Seed), "--frames", "2",
                                                     "--data-dir", (dir.Path() / "data").string(), "--dump-state",
                                                     dump.string()});
            EXPECT_EQ(result.ExitCode, 0) << Describe(result);
            const std::string text = TestSupport::ReadFile(dump);
            start = text.empty() ? Json::object() : Json::parse(text);
        }
        return start;
    }

    /// The dump of the seeded start after a script.
    Json DumpAfter(const std::string& script) {
        const auto dump = dir.Path() / "after.json";
        const auto result = AppTests::RunRunner({"--headless", "--seed", std::to_string(Seed), "--data-dir",
                                                 (dir.Path() / "data").string(), "--replay",
                                                 dir.Write("after.txt", script).string(), "--dump-state",
                                                 dump.string()});
        EXPECT_EQ(result.ExitCode, 0) << Describe(result);
        const std::string text = TestSupport::ReadFile(dump);
        return text.empty() ? Json::object() : Json::parse(text);
    }

    /// Makes the saved game of the seeded start hold these totals; false (reported) on failure.
    bool SaveWithTotals(const Json& totals, const Json& edits = Json()) {
        const auto data = dir.Path() / "data";
        const auto made = AppTests::RunRunner({"--headless", "--seed", std::to_string(Seed), "--frames", "2",
                                               "--data-dir", data.string(), "--continue"});
        const std::string text = TestSupport::ReadFile(data / "progress.json");
        if (made.ExitCode != 0 || text.empty()) {
            ADD_FAILURE() << "no saved game to start from: " << Describe(made);
            return false;
        }
        Json save = Json::parse(text);
        for (Json& entry : save["resources"]) {
            if (totals.contains(entry["resource"].get<std::string>())) {
                entry["value"] = totals[entry["resource"].get<std::string>()];
            }
        }
        if (!edits.is_null()) {
            save.merge_patch(edits);
        }
        dir.Write("data/progress.json", save.dump());
        return true;
    }

    /// Renders a shot offscreen and returns the screenshot's file (empty on failure, reported).
    std::filesystem::path Render(const Shot& shot) {
        std::string missing;
        Json after;
        if (shot.PositionsAfter) {
            const std::string before = Resolve(shot.PositionsAfter, Start(), missing);
            if (before.empty()) {
                ADD_FAILURE() << shot.Name << ": the start's state dump has no position at " << missing;
                return {};
            }
            after = DumpAfter(before);
        }
        const std::string script = Resolve(shot.Script, Start(), missing, after);
        if (script.empty()) {
            ADD_FAILURE() << shot.Name << ": the state dump has no position at " << missing;
            return {};
        }
        std::vector<std::string> arguments = {"--offscreen", "--seed", std::to_string(Seed), "--data-dir",
                                              (dir.Path() / "data").string()};
        if (shot.Scene) {
            arguments.insert(arguments.end(), {"--scene", shot.Scene});
        }
        if (shot.Totals) {
            if (!SaveWithTotals(Json::parse(shot.Totals), shot.SaveEdits ? Json::parse(shot.SaveEdits) : Json())) {
                return {};
            }
            arguments.push_back("--continue");
        }
        const auto picture = dir.Path() / (std::string(shot.Name) + ".png");
        arguments.insert(arguments.end(), {"--replay", dir.Write(std::string(shot.Name) + ".txt", script).string(),
                                           "--screenshot", picture.string()});
        const auto result = AppTests::RunRunner(arguments);
        if (result.ExitCode != 0) {
            ADD_FAILURE() << shot.Name << ": the runner failed: " << Describe(result);
            return {};
        }
        return picture;
    }

    /// Compares a render with a golden picture; on a mismatch writes the render and the
    /// difference beside the build and fails naming both.
    void ExpectMatches(const std::string& name, const std::filesystem::path& render, const std::filesystem::path& golden) {
        std::string error;
        const Engine::PixelImage actual = ReadPicture(render, error);
        ASSERT_FALSE(actual.Empty()) << error;
        std::filesystem::create_directories(OutputDir);
        const auto newPicture = OutputDir / (name + ".png");
        const auto diffPicture = OutputDir / (name + ".diff.png");
        std::filesystem::copy_file(render, newPicture, std::filesystem::copy_options::overwrite_existing);
        const Engine::PixelImage expected = ReadPicture(golden, error);
        if (expected.Empty()) {
            FAIL() << name << ": no golden picture (" << error << "); the new render is " << newPicture.string()
                   << " (scripts/update-golden.sh makes it the golden one)";
        }
        const Comparison comparison = Compare(expected, actual);
        if (comparison.Matches()) {
            std::filesystem::remove(newPicture);
            std::filesystem::remove(diffPicture);
            return;
        }
        ASSERT_TRUE(SavePng(comparison.Difference, diffPicture)) << diffPicture.string();
        ADD_FAILURE() << name << ": the render differs from " << golden.string() << ": " << comparison.Describe()
                      << "\n  new picture: " << newPicture.string() << "\n  difference:  " << diffPicture.string()
                      << "\n  (red: beyond the tolerance; yellow: within it)"
                      << "\n  if the change is meant, renew the golden pictures with scripts/update-golden.sh";
    }

    TestSupport::TempDir dir;
    Json start;
};

// Test names carry the row's name rather than its bytes.
void PrintTo(const Shot& shot, std::ostream* out) { *out << shot.Name; }

class GoldenShot : public GoldenImage, public ::testing::WithParamInterface<Shot> {};

TEST_P(GoldenShot, TheRenderMatchesTheGoldenPicture) {
    const Shot& shot = GetParam();
    const std::filesystem::path render = Render(shot);
    ASSERT_FALSE(render.empty());
    const auto golden = GoldenDir / (std::string(shot.Name) + ".png");
    if (const char* update = std::getenv("MB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(GoldenDir);
        std::filesystem::copy_file(render, golden, std::filesystem::copy_options::overwrite_existing);
        std::cout << "renewed " << golden.string() << '\n';
        return;
    }
    ExpectMatches(shot.Name, render, golden);
}

INSTANTIATE_TEST_SUITE_P(GameScene, GoldenShot, ::testing::ValuesIn(Shots),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.Name); });

// A changed picture fails: the start board is not the open mission board, and the failure writes
// the new picture and the difference where it says.
TEST_F(GoldenImage, AChangedPictureFailsAndWritesTheRenderAndTheDifference) {
    const std::filesystem::path render = Render(Shots[0]);
    ASSERT_FALSE(render.empty());
    const auto golden = GoldenDir / "mission_board.png";
    ASSERT_TRUE(std::filesystem::exists(golden));
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        ExpectMatches("changed", render, golden);
    }
    ASSERT_EQ(results.size(), 1);
    const std::string failure = results.GetTestPartResult(0).message();
    const auto newPicture = OutputDir / "changed.png";
    const auto diffPicture = OutputDir / "changed.diff.png";
    EXPECT_NE(failure.find(newPicture.string()), std::string::npos) << failure;
    EXPECT_NE(failure.find(diffPicture.string()), std::string::npos) << failure;
    EXPECT_NE(failure.find("update-golden.sh"), std::string::npos) << failure;
    std::string error;
    const Engine::PixelImage diff = ReadPicture(diffPicture, error);
    ASSERT_FALSE(diff.Empty()) << error;
    EXPECT_EQ(diff.Width, 1080);
    EXPECT_EQ(diff.Height, 1920);
    const Engine::PixelImage written = ReadPicture(newPicture, error);
    const Engine::PixelImage rendered = ReadPicture(render, error);
    EXPECT_EQ(written.Rgba, rendered.Rgba);
    std::filesystem::remove(newPicture);
    std::filesystem::remove(diffPicture);
}

// ---- the comparison itself -----------------------------------------------------------------------

Engine::PixelImage Flat(int width, int height, std::uint8_t value) {
    Engine::PixelImage image;
    image.Width = width;
    image.Height = height;
    image.Rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, value);
    for (std::size_t i = 3; i < image.Rgba.size(); i += 4) {
        image.Rgba[i] = 255;
    }
    return image;
}

struct CompareCase {
    const char* Name;
    int Width, Height;
    std::size_t ChangedPixels;  ///< pixels (from the first) whose green channel moves by `by`
    int By;
    bool Matches;
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.Name; }

class GoldenComparison : public ::testing::TestWithParam<CompareCase> {};

TEST_P(GoldenComparison, ToleratesRoundingAndCatchesChanges) {
    const CompareCase& c = GetParam();
    const Engine::PixelImage expected = Flat(40, 30, 100);
    Engine::PixelImage actual = Flat(c.Width, c.Height, 100);
    for (std::size_t i = 0; i < c.ChangedPixels; ++i) {
        actual.Rgba[i * 4 + 1] = static_cast<std::uint8_t>(100 + c.By);
    }
    const Comparison result = Compare(expected, actual);
    EXPECT_EQ(result.Matches(), c.Matches) << result.Describe();
    EXPECT_EQ(result.Difference.Width, std::max(40, c.Width));
    if (c.Width == 40 && c.Height == 30 && c.By > ChannelTolerance) {
        EXPECT_EQ(result.Differing, c.ChangedPixels);
        EXPECT_EQ(result.Largest, c.By);
        // The changed pixels are red in the difference picture.
        EXPECT_EQ(result.Difference.Rgba[0], 255);
        EXPECT_EQ(result.Difference.Rgba[1], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenComparison,
    ::testing::Values(CompareCase{"identical", 40, 30, 0, 0, true},
                      CompareCase{"everyPixelWithinTolerance", 40, 30, 1200, ChannelTolerance, true},
                      CompareCase{"afewStrayPixels", 40, 30, StrayPixels, 100, true},
                      CompareCase{"oneMoreThanTheStrays", 40, 30, StrayPixels + 1, ChannelTolerance + 1, false},
                      CompareCase{"aChangedRegion", 40, 30, 300, 60, false},
                      CompareCase{"anotherWidth", 41, 30, 0, 0, false},
                      CompareCase{"anotherHeight", 40, 29, 0, 0, false}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.Name); });

// The difference picture is a PNG the engine reads back as written.
TEST(GoldenPng, TheWriterRoundTripsThroughTheImageReader) {
    Engine::PixelImage image;
    image.Width = 300;  // rows of 1201 bytes: several stored blocks
    image.Height = 120;
    image.Rgba.resize(300 * 120 * 4);
    for (std::size_t i = 0; i < image.Rgba.size(); ++i) {
        image.Rgba[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
    }
    TestSupport::TempDir dir;
    ASSERT_TRUE(SavePng(image, dir.Path() / "round.png"));
    std::string error;
    const Engine::PixelImage back = ReadPicture(dir.Path() / "round.png", error);
    ASSERT_FALSE(back.Empty()) << error;
    EXPECT_EQ(back.Width, 300);
    EXPECT_EQ(back.Height, 120);
    EXPECT_EQ(back.Rgba, image.Rgba);
}

}  // namespace
