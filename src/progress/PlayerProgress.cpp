#include "progress/PlayerProgress.h"

#include "Zelk/Serialization/ReflectionJson.h"

using Zelk::Serialization::JsonClassBuilder;

void SavedItem::DescribeJson(JsonClassBuilder<SavedItem>& c) {
    c.Field("type", &SavedItem::type)
        .Field("level", &SavedItem::level)
        .Field("x", &SavedItem::x)
        .Field("y", &SavedItem::y)
        .Field("locked", &SavedItem::locked);
}

void SavedBoard::DescribeJson(JsonClassBuilder<SavedBoard>& c) {
    c.Field("width", &SavedBoard::width).Field("height", &SavedBoard::height).Field("items", &SavedBoard::items);
}

void SavedCounter::DescribeJson(JsonClassBuilder<SavedCounter>& c) { c.Field("timeToFull", &SavedCounter::timeToFull); }

void SavedRequirement::DescribeJson(JsonClassBuilder<SavedRequirement>& c) {
    c.Field("type", &SavedRequirement::type)
        .Field("level", &SavedRequirement::level)
        .Field("quantity", &SavedRequirement::quantity);
}

void SavedReward::DescribeJson(JsonClassBuilder<SavedReward>& c) {
    c.Field("resource", &SavedReward::resource).Field("amount", &SavedReward::amount);
}

void SavedMission::DescribeJson(JsonClassBuilder<SavedMission>& c) {
    c.Field("id", &SavedMission::id)
        .Field("requirements", &SavedMission::requirements)
        .Field("rewards", &SavedMission::rewards);
}

void SavedMissions::DescribeJson(JsonClassBuilder<SavedMissions>& c) {
    c.Field("all", &SavedMissions::all)
        .Field("offered", &SavedMissions::offered)
        .Field("completed", &SavedMissions::completed);
}

void SavedResource::DescribeJson(JsonClassBuilder<SavedResource>& c) {
    c.Field("resource", &SavedResource::resource).Field("value", &SavedResource::value);
}

const std::vector<std::string>& PlayerProgress::RequiredMembers() {
    static const std::vector<std::string> members = {"version", "savedAt",  "randomSeed", "board",
                                                     "resources", "energy", "chests",     "missions"};
    return members;
}

void PlayerProgress::DescribeJson(JsonClassBuilder<PlayerProgress>& c) {
    c.Field("version", &PlayerProgress::version)
        .Field("savedAt", &PlayerProgress::savedAt)
        .Field("randomSeed", &PlayerProgress::randomSeed)
        .Field("board", &PlayerProgress::board)
        .Field("resources", &PlayerProgress::resources)
        .Field("energy", &PlayerProgress::energy)
        .Field("chests", &PlayerProgress::chests)
        .Field("missions", &PlayerProgress::missions);
}
