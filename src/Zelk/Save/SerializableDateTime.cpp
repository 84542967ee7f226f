/*
 * Converts between a date-time value and six plain integers, and describes those integers to two
 * serializers. Low values are raised on the way in and, for the date part, again on the way out;
 * the upper limits are left to Helper::DateTime.
 */
#include "Zelk/Save/SerializableDateTime.h"

#include <algorithm>

#include "Zelk/Serialization/ReflectionJson.h"
#include "engine/content/Registry.h"

namespace Zelk::Save {

SerializableDateTime::SerializableDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetSerializableFields(year, month, day, hour, minute, second);
}

SerializableDateTime::SerializableDateTime(const Helper::DateTime& dateTime) {
    SetSerializableFields(dateTime.Year(), dateTime.Month(), dateTime.Day(), dateTime.Hour(), dateTime.Minute(),
                          dateTime.Second());
}

// For example, (0, 5, -2, -1, 60, 9) is held as 1, 5, 1, 0, 60, 9, and DateTime() then throws
// because of the minute 60.
void SerializableDateTime::SetSerializableFields(int year, int month, int day, int hour, int minute, int second) {
    this->year = std::max(year, 1);
    this->month = std::max(month, 1);
    this->day = std::max(day, 1);
    this->hour = std::max(hour, 0);
    this->minute = std::max(minute, 0);
    this->second = std::max(second, 0);
}

// The date part is raised again because a serializer can fill the fields without passing through
// SetSerializableFields. Zeros in all three give 1 January of year 1; the time fields go on
// unchanged.
Helper::DateTime SerializableDateTime::DateTime() {
    year = std::max(year, 1);
    month = std::max(month, 1);
    day = std::max(day, 1);
    return Helper::DateTime(year, month, day, hour, minute, second);
}

void SerializableDateTime::Describe(Engine::ClassBuilder<SerializableDateTime>& c) {
    c.Field("year", &SerializableDateTime::year)
        .Field("month", &SerializableDateTime::month)
        .Field("day", &SerializableDateTime::day)
        .Field("hour", &SerializableDateTime::hour)
        .Field("minute", &SerializableDateTime::minute)
        .Field("second", &SerializableDateTime::second);
}

// Repeats the list in Describe, so a new field has to be added to both.
void SerializableDateTime::DescribeJson(Serialization::JsonClassBuilder<SerializableDateTime>& c) {
    c.Field("year", &SerializableDateTime::year)
        .Field("month", &SerializableDateTime::month)
        .Field("day", &SerializableDateTime::day)
        .Field("hour", &SerializableDateTime::hour)
        .Field("minute", &SerializableDateTime::minute)
        .Field("second", &SerializableDateTime::second);
}

}  // namespace Zelk::Save
