#pragma once

// For the parts' sources: a save member made from a record the reflection JSON serializer writes.

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "Zelk/Serialization/ReflectionJson.h"
#include "progress/GameParts.h"

/// A save member kept as a `Record` (a class with DescribeJson): `capture` reads it from the
/// scene, `check` says why it cannot be put into the scene (or nothing), `apply` puts it in.
template <class Record>
SavePart MakeSavePart(std::string key, std::function<Record(const Engine::Scene&)> capture,
                      std::function<std::string(const Record&, const Engine::Scene&)> check,
                      std::function<void(const Record&, Engine::Scene&)> apply, std::int32_t sinceVersion = 1) {
    // A record of another type here is a programmer's error: every record is made by its own part.
    auto typed = [name = key](const std::any& record) -> const Record& {
        const Record* held = std::any_cast<Record>(&record);
        if (!held) {
            throw std::logic_error("the save member '" + name + "' holds a record of another type");
        }
        return *held;
    };
    SavePart part;
    part.Key = std::move(key);
    part.SinceVersion = sinceVersion;
    part.Capture = [capture = std::move(capture)](const Engine::Scene& scene) { return std::any(capture(scene)); };
    part.Check = [typed, check = std::move(check)](const std::any& record, const Engine::Scene& scene) {
        return check(typed(record), scene);
    };
    part.Apply = [typed, apply = std::move(apply)](const std::any& record, Engine::Scene& scene) {
        apply(typed(record), scene);
    };
    part.Write = [typed](const std::any& record, Zelk::Serialization::JsonWriter& out,
                         Zelk::Serialization::JsonContext& context) {
        Zelk::Serialization::JsonTraits<Record>::Write(typed(record), out, context);
    };
    part.Read = [](const nlohmann::json& in, Zelk::Serialization::JsonContext& context) {
        Record record{};
        Zelk::Serialization::JsonTraits<Record>::Read(record, in, context);
        return std::any(std::move(record));
    };
    return part;
}
