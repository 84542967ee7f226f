// The player's level table as the game plays it: levels from the XP total, and the entries a
// designer can get wrong left out with a fault naming the entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/PlayerLevelDataAsset.h"
#include "resources/PlayerLevelInfo.h"

namespace {

// Each case goes through a PlayerLevelDataAsset built from its list, and the list is moved because
// the parameter is already this helper's own copy.
PlayerLevelTable TableOf(std::vector<PlayerLevelData> levels) {
    return PlayerLevelTable::From(PlayerLevelDataAsset(std::move(levels)));
}

// Keeps the order in which the table reported its faults, so a comparison checks the order as well
// as the fields.
std::vector<std::string> Fields(const PlayerLevelTable& table) {
    std::vector<std::string> fields;
    for (const PlayerLevelFault& fault : table.Faults()) {
        fields.push_back(fault.Field);
    }
    return fields;
}

TEST(PlayerLevelTable, TheLevelFollowsFromTheXPTotalAlone) {
    // Entry i describes level i + 2, because level 1 has no entry: three entries at 50, 120 and
    // 210 XP give a top level of 4.
    const PlayerLevelTable table = TableOf({{50, "Gems", 5}, {120, "Gold", 20}, {210, "Gems", 8}});
    EXPECT_TRUE(table.Faults().empty());
    EXPECT_EQ(table.TopLevel(), 4);
    struct Case {
        int Xp, Level, LevelXp;
        std::optional<int> Next;
    };
    // The cases sit on both sides of each threshold, which belongs to the higher level: 49 XP is
    // level 1 and 50 XP is level 2. A negative total counts as level 1, and a total past the last
    // threshold stays at level 4 with no next XP.
    for (const Case& c :
         {Case{-30, 1, 0, 50}, Case{0, 1, 0, 50}, Case{49, 1, 0, 50}, Case{50, 2, 50, 120}, Case{119, 2, 50, 120},
          Case{120, 3, 120, 210}, Case{210, 4, 210, std::nullopt}, Case{100000, 4, 210, std::nullopt}}) {
        SCOPED_TRACE(c.Xp);
        const int level = table.LevelFor(c.Xp);
        EXPECT_EQ(level, c.Level);
        EXPECT_EQ(table.XPOf(level), c.LevelXp);
        EXPECT_EQ(table.XPForNext(level), c.Next);
    }
    // Step takes a level, not an index, so Step(3) is the second entry. The assert stops the test
    // before a null pointer is read; level 1 and levels above the top have no step.
    ASSERT_NE(table.Step(3), nullptr);
    EXPECT_EQ(table.Step(3)->RewardResource, PlayerResourceType::Gold);
    EXPECT_EQ(table.Step(3)->RewardAmount, 20);
    EXPECT_EQ(table.Step(1), nullptr);
    EXPECT_EQ(table.Step(5), nullptr);
}

TEST(PlayerLevelTable, TheBarFillsFromThisLevelToTheNextAndIsFullAtTheTop) {
    EXPECT_FLOAT_EQ(PlayerLevelInfo(2, 50, 50, 120).Fraction(), 0.0f);
    // 85 XP is 35 of the 70 between 50 and 120, hence one half.
    EXPECT_FLOAT_EQ(PlayerLevelInfo(2, 85, 50, 120).Fraction(), 0.5f);
    // A total below the level's own XP gives an empty bar, not a negative fraction.
    EXPECT_FLOAT_EQ(PlayerLevelInfo(1, -40, 0, 50).Fraction(), 0.0f);
    EXPECT_FLOAT_EQ(PlayerLevelInfo(4, 900, 210, std::nullopt).Fraction(), 1.0f);
}

TEST(PlayerLevelTable, ABadEntryIsLeftOutNamedAndTheOthersStillCount) {
    struct Case {
        const char* Name;
        std::vector<PlayerLevelData> Levels;
        std::vector<std::string> Faults;
        std::vector<int> XpKept;
        std::string What;  ///< the first fault's text contains it
    };
    // Indexes and levels in a fault refer to the list as written, so levels[2] is "level 4 as
    // written" even though that entry is dropped. One entry may report several faults, its XP
    // first.
    const std::vector<Case> cases = {
        {"the same XP twice",
         {{50, "Gems", 5}, {50, "Gems", 5}, {90, "Gems", 5}},
         {"levels[1].xp"},
         {50, 90},
         "the XP 50 (level 3 as written) is not above 50, the XP of level 2: the table must increase"},
        {"going down",
         {{50, "Gems", 5}, {120, "Gems", 5}, {100, "Gems", 5}, {130, "Gems", 5}},
         {"levels[2].xp"},
         {50, 120, 130},
         "the XP 100 (level 4 as written) is not above 120, the XP of level 3"},
        {"the first at no XP",
         {{0, "Gems", 5}, {40, "Gems", 5}},
         {"levels[0].xp"},
         {40},
         "is not above 0, the XP every player starts with at level 1"},
        {"an unknown resource",
         {{50, "Diamonds", 5}, {90, "Gold", 5}},
         {"levels[0].rewardResource"},
         {90},
         "the reward names the unknown resource 'Diamonds' (level 2 as written) (known: XP, Gold, Gems, Energy)"},
        {"a reward below 0",
         {{50, "Gems", -5}},
         {"levels[0].rewardAmount"},
         {},
         "the reward -5 (level 2 as written) is below 0"},
        {"every fault of one entry",
         {{50, "Gems", 5}, {20, "Coins", -1}},
         {"levels[1].xp", "levels[1].rewardResource", "levels[1].rewardAmount"},
         {50},
         "the XP 20"},
        {"no level at all", {}, {"levels"}, {}, "the table lists no level, so the player stays at level 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PlayerLevelTable table = TableOf(c.Levels);
        EXPECT_EQ(Fields(table), c.Faults);
        // The next line reads the first fault, so an empty list has to end the test here.
        ASSERT_FALSE(table.Faults().empty());
        EXPECT_NE(table.Faults()[0].What.find(c.What), std::string::npos) << table.Faults()[0].What;
        std::vector<int> kept;
        for (const PlayerLevelStep& step : table.Steps()) {
            kept.push_back(step.Xp);
            // Kept entries are renumbered without gaps: in "going down", 130 XP was written as
            // level 5 and becomes level 4, the third step kept.
            EXPECT_EQ(step.Level, static_cast<int>(kept.size()) + 1) << "the good entries are the levels from 2 on";
        }
        EXPECT_EQ(kept, c.XpKept);
    }
}

}  // namespace
