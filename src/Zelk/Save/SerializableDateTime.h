#pragma once

#include <cstdint>

#include "Zelk/Helper/DateTime.h"
#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "engine/core/ClassRegistry.h"

namespace Zelk::Save {

/// A date and time that serializers store field by field: six integers named "year", "month",
/// "day", "hour", "minute" and "second", in that order. No time zone, no fraction of a second.
class SerializableDateTime {
public:
    /// Every field 1, as a serializer makes it before reading the fields.
    SerializableDateTime() = default;
    /// Year, month and day below 1 are raised to 1; hour, minute and second below 0 to 0. Upper
    /// bounds are not checked here (DateTime() does).
    SerializableDateTime(int year, int month, int day, int hour, int minute, int second);
    /// The fraction of a second is dropped.
    explicit SerializableDateTime(const Helper::DateTime& dateTime);

    /// The date and time held. A year, month or day below 1 (a record read with zeros) is raised
    /// to 1 and kept so. Throws std::out_of_range for a date or time that does not exist (a month
    /// of 13, 30 February, a year past 9999, a minute of 60, a negative hour).
    Helper::DateTime DateTime();

    static void Describe(Engine::ClassBuilder<SerializableDateTime>& c);
    static void DescribeJson(Serialization::JsonClassBuilder<SerializableDateTime>& c);

private:
    void SetSerializableFields(int year, int month, int day, int hour, int minute, int second);

    std::int32_t year = 1;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 1;
    std::int32_t minute = 1;
    std::int32_t second = 1;
};

}  // namespace Zelk::Save
