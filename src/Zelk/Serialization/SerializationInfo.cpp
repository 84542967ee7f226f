/*
 * Values sit in a vector that keeps their order, beside a map from each name to its position
 * there. Adding and reading share one lookup, so a repeated name is refused on the way in, and a
 * missing name or a different kind on the way out.
 */
#include "Zelk/Serialization/SerializationInfo.h"

#include "Zelk/Serialization/SerializationError.h"

namespace Zelk::Serialization {

const char* SerializationInfo::KindName(std::size_t kindIndex) {
    // Must follow the order of the alternatives in Value, because callers pass the variant's
    // index: 3 is float, hence "Single".
    static constexpr const char* Names[] = {"Boolean", "Int32", "Int64", "Single", "Double", "String"};
    return kindIndex < std::size(Names) ? Names[kindIndex] : "unknown kind";
}

void SerializationInfo::Add(const std::string& name, Value value) {
    if (Find(name) != nullptr) {
        throw SerializationError("The values of " + fullTypeName + " hold '" + name + "' already");
    }
    // Taken before the push, so the first entry gets position 0.
    index.emplace(name, entries.size());
    entries.push_back({name, std::move(value)});
}

const SerializationInfo::Entry* SerializationInfo::Find(const std::string& name) const {
    const auto it = index.find(name);
    return it == index.end() ? nullptr : &entries[it->second];
}

const SerializationInfo::Value& SerializationInfo::Require(const std::string& name, std::size_t kindIndex) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) {
        throw SerializationError("The values of " + fullTypeName + " hold no '" + name + "'");
    }
    // Kinds must match exactly, with no widening: an Int32 read as Int64 throws.
    if (entry->Value.index() != kindIndex) {
        throw SerializationError("The value '" + name + "' of " + fullTypeName + " is " +
                                 KindName(entry->Value.index()) + ", not " + KindName(kindIndex));
    }
    return entry->Value;
}

}  // namespace Zelk::Serialization
