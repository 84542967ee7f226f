/*
 * Checks a record of six date and time integers that becomes a DateTime only when its DateTime()
 * is called. The record may hold a date no calendar has: low values are raised, while too high
 * ones throw at that call and not in the constructor. The JSON tests use two serializers to show
 * that the fields are stored by name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Save/LightweightJsonSerializerWrapper.h"
#include "Zelk/Helper/DateTime.h"
#include "Zelk/Save/SerializableDateTime.h"
#include "Zelk/Serialization/Serializer.h"

using Zelk::Helper::DateTime;
using Zelk::Helper::TimeSpan;
using Zelk::Save::SerializableDateTime;
using Zelk::Serialization::Serializer;

TEST(SerializableDateTime, FieldsBelowTheirLowerBoundsAreRaised) {
    SerializableDateTime record(0, 0, 0, -1, -5, -9);
    EXPECT_EQ(record.DateTime(), DateTime(1, 1, 1, 0, 0, 0));
    SerializableDateTime kept(2024, 2, 29, 13, 45, 7);
    EXPECT_EQ(kept.DateTime(), DateTime(2024, 2, 29, 13, 45, 7));
}

TEST(SerializableDateTime, ADateAndTimeLosesOnlyItsFraction) {
    // The last second of the year is used so that rounding up instead of cutting would show as 1
    // January 2021.
    const DateTime moment = DateTime(2020, 12, 31, 23, 59, 59) + TimeSpan(7'500'000);
    SerializableDateTime record(moment);
    const DateTime back = record.DateTime();
    EXPECT_EQ(back, DateTime(2020, 12, 31, 23, 59, 59));
    EXPECT_EQ(back.SubsecondTicks(), 0);
}

TEST(SerializableDateTime, AStoredZeroDayReadsAsDayOneAndIsMendedInPlace) {
    auto record = Serializer::Deserialize<SerializableDateTime>(
        R"({"year":2021,"month":0,"day":0,"hour":8,"minute":30,"second":0})");
    // This call also raises the stored month and day from 0 to 1 inside the record, so it has to
    // come before the text is written.
    EXPECT_EQ(record.DateTime(), DateTime(2021, 1, 1, 8, 30, 0));
    EXPECT_EQ(Serializer::Serialize(record), R"({"year":2021,"month":1,"day":1,"hour":8,"minute":30,"second":0})");
}

TEST(SerializableDateTime, AnImpossibleDateOrTimeIsOutOfRange) {
    struct Case {
        const char* Label;
        SerializableDateTime Record;
    };
    // The constructor turns an hour of -1 into 0, so the last row gets its negative hour from
    // stored text, where it is not raised.
    const Case cases[] = {
        {"30 February", SerializableDateTime(2021, 2, 30, 0, 0, 0)},
        {"29 February of a common year", SerializableDateTime(2021, 2, 29, 0, 0, 0)},
        {"month 13", SerializableDateTime(2021, 13, 1, 0, 0, 0)},
        {"year 10000", SerializableDateTime(10000, 1, 1, 0, 0, 0)},
        {"hour 24", SerializableDateTime(2021, 1, 1, 24, 0, 0)},
        {"minute 60", SerializableDateTime(2021, 1, 1, 0, 60, 0)},
        {"second 60", SerializableDateTime(2021, 1, 1, 0, 0, 60)},
        {"stored negative hour", Serializer::Deserialize<SerializableDateTime>(R"({"hour":-1})")},
    };
    // Works on a copy because cases is const and DateTime() can rewrite its record.
    for (Case c : cases) {
        EXPECT_THROW(c.Record.DateTime(), std::out_of_range) << c.Label;
    }
}

TEST(SerializableDateTime, SerializersStoreTheSixFieldsByName) {
    SerializableDateTime fresh;
    // The time fields default to 1 as well, so a fresh record stands for 01:01:01, not midnight.
    EXPECT_EQ(Serializer::Serialize(fresh), R"({"year":1,"month":1,"day":1,"hour":1,"minute":1,"second":1})");

    SerializableDateTime record(1999, 12, 31, 23, 58, 1);
    const std::string light = Save::LightweightJsonSerializerWrapper::ToJson(record);
    EXPECT_EQ(light, R"({"day":31,"hour":23,"minute":58,"month":12,"second":1,"year":1999})");
    EXPECT_EQ(Save::LightweightJsonSerializerWrapper::FromJson<SerializableDateTime>(light).DateTime(),
              DateTime(1999, 12, 31, 23, 58, 1));
    EXPECT_EQ(Serializer::Deserialize<SerializableDateTime>(Serializer::Serialize(record)).DateTime(),
              DateTime(1999, 12, 31, 23, 58, 1));
}
