/*
 * Checks the JSON that StateDump::Build makes of a world: the frame number, the objects, the log's
 * error count and the sections registered under a key. Sections and the error count belong to no
 * World and outlast a single test, so a test that relies on them resets the count first and
 * unregisters its keys at the end.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/TestSupport.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using Engine::StateDump;

TEST(StateDump, ListsEveryObjectOfTheActiveSceneInHierarchyOrder) {
    Engine::World world;
    auto& a = world.CreateObject("A");
    a.SetLocalPosition({100.0f, 200.0f, 0.0f});
    a.SetSize({50.0f, 60.0f});
    auto& child = world.CreateObject("Child", &a);
    // The dumped position is the parent's plus this one, rounded: 100 + 1.004 gives 101.004 and is
    // written as 101.0, and 200 - 2 gives 198.
    child.SetLocalPosition({1.004f, -2.0f, 0.0f});
    child.SetShown(false);
    world.CreateObject("B");
    world.StepFrames(3);

    const StateDump::Json dump = StateDump::Build(world);
    EXPECT_EQ(dump["frame"], 3);
    ASSERT_EQ(dump["objects"].size(), 3u);
    EXPECT_EQ(dump["objects"][0], (StateDump::Json{{"path", "A"}, {"shown", true}, {"pos", {100.0, 200.0}}, {"size", {50.0, 60.0}}}));
    EXPECT_EQ(dump["objects"][1]["path"], "A/Child");
    EXPECT_EQ(dump["objects"][1]["shown"], false);
    EXPECT_EQ(dump["objects"][1]["pos"], (StateDump::Json{101.0, 198.0}));
    EXPECT_EQ(dump["objects"][2]["path"], "B");
}

TEST(StateDump, CountsTheErrorsOfTheLog) {
    TestSupport::LogCapture log;
    Engine::World world;
    Engine::Log::ResetErrorCount();
    Engine::Log::Error("something broke");
    EXPECT_EQ(StateDump::Build(world)["errors"], 1);
}

TEST(StateDump, RegisteredSectionsAppearAndAbsentOnesAreLeftOut) {
    TestSupport::LogCapture log;
    Engine::World world;
    Engine::Log::ResetErrorCount();
    StateDump::Register("board", [](Engine::World&) -> std::optional<StateDump::Json> { return StateDump::Json{{"width", 7}}; });
    // An empty optional leaves the key out, while the nullptr of 'info' becomes a JSON null under
    // a key that is present.
    StateDump::Register("shop", [](Engine::World&) -> std::optional<StateDump::Json> { return std::nullopt; });
    StateDump::Register("info", [](Engine::World&) -> std::optional<StateDump::Json> { return nullptr; });
    // The exception must stay inside Build: it turns into one logged error, which is the 1 in
    // "errors", and the other sections still appear.
    StateDump::Register("broken", [](Engine::World&) -> std::optional<StateDump::Json> { throw std::runtime_error("no grid"); });

    const StateDump::Json dump = StateDump::Build(world);
    EXPECT_EQ(dump["board"]["width"], 7);
    EXPECT_FALSE(dump.contains("shop"));
    EXPECT_TRUE(dump.contains("info"));
    EXPECT_TRUE(dump["info"].is_null());
    EXPECT_FALSE(dump.contains("broken"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "state dump section 'broken': no grid"), 1u);
    EXPECT_EQ(dump["errors"], 1);  // counted after the sections

    // A section that gave nothing stays registered until it is removed; a leftover key would break
    // the next test, which expects an empty list.
    for (const char* key : {"board", "shop", "info", "broken"}) {
        StateDump::Unregister(key);
    }
    EXPECT_TRUE(StateDump::SectionKeys().empty());
}

TEST(StateDump, TheEngineKeysCannotBeTaken) {
    TestSupport::LogCapture log;
    StateDump::Register("frame", [](Engine::World&) -> std::optional<StateDump::Json> { return 0; });
    EXPECT_TRUE(StateDump::SectionKeys().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, "'frame' belongs to the engine"), 1u);
}

}  // namespace
