#include "Zelk/Serialization/SerializationInfo.h"

#include "Zelk/Serialization/SerializationError.h"

namespace Zelk::Serialization {

const char* SerializationInfo::KindName(std::size_t kindIndex) {
    static constexpr const char* names[] = {"Boolean", "Int32", "Int64", "Single", "Double", "String"};
    return kindIndex < std::size(names) ? names[kindIndex] : "unknown kind";
}

void SerializationInfo::Add(const std::string& name, Value value) {
    if (Find(name) != nullptr) {
        throw SerializationError("The values of " + fullTypeName_ + " hold '" + name + "' already");
    }
    index_.emplace(name, entries_.size());
    entries_.push_back({name, std::move(value)});
}

const SerializationInfo::Entry* SerializationInfo::Find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

const SerializationInfo::Value& SerializationInfo::Require(const std::string& name, std::size_t kindIndex) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) {
        throw SerializationError("The values of " + fullTypeName_ + " hold no '" + name + "'");
    }
    if (entry->value.index() != kindIndex) {
        throw SerializationError("The value '" + name + "' of " + fullTypeName_ + " is " +
                                 KindName(entry->value.index()) + ", not " + KindName(kindIndex));
    }
    return entry->value;
}

}  // namespace Zelk::Serialization
