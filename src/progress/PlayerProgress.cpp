/*
 * Converts a PlayerProgress to and from JSON: three header fields handled here, and one record per
 * registered save part, handled by that part. Records are held as std::any under their keys, so
 * only the SavePart found by MemberNamed knows how to write or read one. Both directions collect
 * messages in a JsonContext and throw once at the end through Fail. RequiredMembers is a separate
 * check that GameProgress::ReadText makes before calling FromJson.
 */
#include "progress/PlayerProgress.h"

#include <map>

#include "Zelk/Serialization/ReflectionJson.h"
#include "Zelk/Serialization/SerializationError.h"
#include "progress/GameParts.h"

namespace {

using Zelk::Serialization::JsonContext;
using Zelk::Serialization::JsonTraits;
using Zelk::Serialization::JsonWriter;

const char* const TypeName = "PlayerProgress";

// Null means no registered part owns the key; ToText and FromJson both end by throwing in that
// case.
const SavePart* MemberNamed(const std::string& key) {
    for (const SavePart* member : GameParts::SaveParts()) {
        if (member->Key == key) {
            return member;
        }
    }
    return nullptr;
}

/// The messages as the framework's serializer reports a record it cannot write or read.
[[noreturn]] void Fail(const char* verb, JsonContext& context) {
    throw Zelk::Serialization::SerializationError(
        std::string("Cannot ") + verb + " a " + TypeName + " as JSON:\n" +
        Zelk::Serialization::JoinJsonMessages(context.Errors, context.Warnings));
}

}  // namespace

// The pointer refers into Parts, so adding a new key with Set can reallocate the vector and leave
// it dangling.
const std::any* PlayerProgress::Find(const std::string& key) const {
    for (const auto& [name, record] : Parts) {
        if (name == key) {
            return &record;
        }
    }
    return nullptr;
}

// Replacing keeps the member's position, which matters because ToText writes Parts in the order
// they stand.
void PlayerProgress::Set(const std::string& key, std::any record) {
    for (auto& [name, held] : Parts) {
        if (name == key) {
            held = std::move(record);
            return;
        }
    }
    Parts.emplace_back(key, std::move(record));
}

std::vector<std::string> PlayerProgress::RequiredMembers(std::int32_t version) {
    std::vector<std::string> members = {"version", "savedAt", "randomSeed"};
    for (const SavePart* member : GameParts::SaveParts()) {
        // With version 1, a part whose SinceVersion is 2 is left out, so older saves are not
        // refused for lacking it.
        if (member->SinceVersion <= version) {
            members.push_back(member->Key);
        }
    }
    return members;
}

std::string PlayerProgress::ToText() const {
    JsonContext context;
    JsonWriter out;
    // As the serializer writes a record: members in order, each under its name.
    out.BeginObject();
    if (context.Enter()) {
        auto member = [&](const std::string& name, auto&& write) {
            context.PushMember(name);
            out.Key(name);
            write();
            context.Pop();
        };
        member("version", [&] { JsonTraits<std::int32_t>::Write(Version, out, context); });
        member("savedAt", [&] { JsonTraits<Zelk::Save::SerializableDateTime>::Write(SavedAt, out, context); });
        member("randomSeed", [&] { JsonTraits<std::uint32_t>::Write(RandomSeed, out, context); });
        for (const auto& [key, record] : Parts) {
            const SavePart* part = MemberNamed(key);
            if (!part) {
                // Recorded rather than thrown, so one exception can list all the members that have
                // no part.
                context.PushMember(key);
                context.Error("no part of the game keeps this member");
                context.Pop();
                continue;
            }
            // C++17 does not let a lambda capture a structured binding by default, so record gets
            // a named reference capture.
            member(key, [&, &record = record] { part->Write(record, out, context); });
        }
        context.Leave();
    }
    out.EndObject();
    context.Close();
    // Warnings fail the write as errors do, so text is returned only when neither was recorded.
    if (!context.Errors.empty() || !context.Warnings.empty()) {
        Fail("write", context);
    }
    // Text is a member of out, not a local of its own, so without the move it would be copied.
    return std::move(out.Text);
}

// A member missing from the object raises nothing here: header fields keep their defaults and a
// part gets no entry.
PlayerProgress PlayerProgress::FromJson(const nlohmann::json& root) {
    JsonContext context;
    PlayerProgress progress;
    std::map<std::string, std::any> read;
    if (!root.is_object()) {
        context.Error("expected an object, found " + Zelk::Serialization::DescribeJsonValue(root));
    } else if (const auto tag = root.find("$type"); tag != root.end()) {
        context.Error("the value is tagged " + Zelk::Serialization::DescribeJsonValue(*tag) + " but is read as a " +
                      TypeName + " by value; ask for a pointer to read another class");
    } else if (context.Enter()) {
        for (const auto& [name, value] : root.items()) {
            context.PushMember(name);
            if (name == "version") {
                JsonTraits<std::int32_t>::Read(progress.Version, value, context);
            } else if (name == "savedAt") {
                JsonTraits<Zelk::Save::SerializableDateTime>::Read(progress.SavedAt, value, context);
            } else if (name == "randomSeed") {
                JsonTraits<std::uint32_t>::Read(progress.RandomSeed, value, context);
            } else if (const SavePart* part = MemberNamed(name)) {
                read[name] = part->Read(value, context);
            } else {
                // Though only a warning, it leads to the throw below. Unregistering a part
                // therefore makes existing saves that hold its key unreadable.
                context.Warning(std::string("unknown member of ") + TypeName + ", ignored");
            }
            context.Pop();
        }
        context.Leave();
    }
    context.Close();
    if (!context.Errors.empty() || !context.Warnings.empty()) {
        Fail("read", context);
    }
    // In the save's order, whatever order the text had.
    for (const SavePart* member : GameParts::SaveParts()) {
        // If the parts are registered as a, b and the text holds b, a, Parts becomes a, b. A part
        // that was not read is skipped rather than given an empty record, so Find returns null and
        // ProgressKeeper::CheckIn can notice the gap.
        if (auto found = read.find(member->Key); found != read.end()) {
            progress.Parts.emplace_back(member->Key, std::move(found->second));
        }
    }
    return progress;
}
