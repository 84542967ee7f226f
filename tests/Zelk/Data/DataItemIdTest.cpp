/*
 * Fixes when an identifier counts as assigned, when two are equal and when one can be hashed. The
 * cases keep three states apart: absent text, empty text and real text. Typed equality compares
 * only the texts, while EqualsObject also compares the kinds, which is why a second identifier
 * class is defined here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "Zelk/Data/DataItemId.h"
#include "data/MergeItemTypeId.h"

using Zelk::Data::DataItemId;

namespace {

/// Another identifier kind, to show that the general equality compares kinds and the rest do not.
class OtherId : public DataItemId {
public:
    using DataItemId::DataItemId;
};

}  // namespace

TEST(DataItemId, HasIdAssignedOnlyForPresentNonEmptyTextsOtherThanNull) {
    struct Case {
        std::optional<std::string> Text;
        bool Assigned;
    };
    // Only the exact lower-case "null" stands for no id. "Null", "null " with a trailing space and
    // even a single space are ordinary ids, so the text is neither trimmed nor case-folded.
    const Case cases[] = {
        {"null", false}, {"", false}, {std::nullopt, false}, {"Null", true},
        {"NULL", true},  {" ", true}, {"shell", true},       {"null ", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeItemTypeId(c.Text).HasIdAssigned(), c.Assigned) << (c.Text ? "'" + *c.Text + "'" : "(no text)");
    }
}

TEST(DataItemId, StoresItsTextUnchanged) {
    EXPECT_EQ(MergeItemTypeId("  Shell ").ItemId(), "  Shell ");
    EXPECT_EQ(MergeItemTypeId(std::string("leaf")).ItemId(), "leaf");
    // A default identifier has a text that is empty, which differs from having none.
    EXPECT_TRUE(MergeItemTypeId().HasText());
    EXPECT_EQ(MergeItemTypeId().ItemId(), "");
}

TEST(DataItemId, DistinctRecordsWithTheSameTextAreEqualEveryWayAndHashAlike) {
    const MergeItemTypeId a("shell");
    const MergeItemTypeId b("shell");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_TRUE(a.EqualsObject(&b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(std::hash<MergeItemTypeId>{}(a), std::hash<MergeItemTypeId>{}(b));

    std::unordered_map<MergeItemTypeId, int> byId{{a, 7}};
    // The entry stored under `a` is found through `b`, which needs equality and std::hash to
    // agree.
    ASSERT_EQ(byId.count(b), 1u);
    EXPECT_EQ(byId.at(b), 7);
}

TEST(DataItemId, TextsThatDifferOnlyInCaseNameDifferentItems) {
    const MergeItemTypeId lower("shell");
    const MergeItemTypeId upper("Shell");
    EXPECT_FALSE(lower == upper);
    EXPECT_TRUE(lower != upper);
    EXPECT_FALSE(lower.Equals(&upper));
    EXPECT_FALSE(lower.EqualsObject(&upper));
}

TEST(DataItemId, EqualityOperatorTreatsAbsentIdentifiersAndTexts) {
    const MergeItemTypeId empty("");
    const MergeItemTypeId shell("shell");
    const MergeItemTypeId noText(std::nullopt);
    // A null pointer gives an absent text, just as nullopt does.
    const MergeItemTypeId noText2(nullptr);
    EXPECT_TRUE(DataItemId::AreEqual(nullptr, nullptr));
    EXPECT_FALSE(DataItemId::AreEqual(&empty, nullptr));
    EXPECT_FALSE(DataItemId::AreEqual(nullptr, &shell));
    EXPECT_TRUE(DataItemId::AreEqual(&shell, &shell));
    // Absent texts equal each other and no present text, not even an empty one.
    EXPECT_TRUE(noText == noText2);
    EXPECT_FALSE(noText == empty);
    EXPECT_FALSE(empty == noText);
}

TEST(DataItemId, TypedEqualityIgnoresTheKindButGeneralEqualityDoesNot) {
    const MergeItemTypeId item("shell");
    const OtherId other("shell");
    EXPECT_TRUE(item == other);
    EXPECT_TRUE(item.Equals(&other));
    // Checked in both directions, since an equality that depended on which side was asked would
    // not be symmetric.
    EXPECT_FALSE(item.EqualsObject(&other));
    EXPECT_FALSE(other.EqualsObject(&item));
}

TEST(DataItemId, GeneralEqualityWithOtherObjectsAndNone) {
    const MergeItemTypeId item("shell");
    const std::string text = "shell";
    const MergeItemTypeId* none = nullptr;
    // Equal characters are not enough: a plain string is not an identifier.
    EXPECT_FALSE(item.EqualsObject(&text));
    EXPECT_FALSE(item.EqualsObject(none));
    EXPECT_FALSE(item.Equals(static_cast<const DataItemId*>(nullptr)));
    EXPECT_TRUE(item.EqualsObject(&item));
    EXPECT_TRUE(item.Equals(&item));
}

TEST(DataItemId, AnIdentifierWithoutTextHasNoHash) {
    // Absent text makes hashing throw, while an empty text still has a hash, so code that may hold
    // an identifier without text should check HasText() before hashing it.
    EXPECT_THROW(MergeItemTypeId(std::nullopt).GetHashCode(), std::logic_error);
    EXPECT_NO_THROW(MergeItemTypeId("").GetHashCode());
}
