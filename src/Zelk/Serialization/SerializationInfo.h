#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Zelk::Serialization {

/// The named values a surrogate writes for one object and reads back, in the order added.
/// A name is held once; asking for a name that is missing or holds another kind of value throws
/// SerializationError naming it.
class SerializationInfo {
public:
    using Value = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string>;
    struct Entry {
        std::string Name;
        Zelk::Serialization::SerializationInfo::Value Value;
    };

    /// The C++ name of the type the values describe, for messages.
    explicit SerializationInfo(std::string fullTypeName = {}) : fullTypeName(std::move(fullTypeName)) {}

    void AddValue(const std::string& name, bool value) { Add(name, Value(value)); }
    void AddValue(const std::string& name, std::int32_t value) { Add(name, Value(value)); }
    void AddValue(const std::string& name, std::int64_t value) { Add(name, Value(value)); }
    void AddValue(const std::string& name, float value) { Add(name, Value(value)); }
    void AddValue(const std::string& name, double value) { Add(name, Value(value)); }
    void AddValue(const std::string& name, std::string value) { Add(name, Value(std::move(value))); }
    void AddValue(const std::string& name, const char* value) { Add(name, Value(std::string(value))); }

    bool GetBoolean(const std::string& name) const { return Get<bool>(name); }
    std::int32_t GetInt32(const std::string& name) const { return Get<std::int32_t>(name); }
    std::int64_t GetInt64(const std::string& name) const { return Get<std::int64_t>(name); }
    float GetSingle(const std::string& name) const { return Get<float>(name); }
    double GetDouble(const std::string& name) const { return Get<double>(name); }
    const std::string& GetString(const std::string& name) const { return Get<std::string>(name); }

    bool HasValue(const std::string& name) const { return Find(name) != nullptr; }
    std::size_t MemberCount() const { return entries.size(); }
    const std::vector<Entry>& Entries() const { return entries; }
    const std::string& FullTypeName() const { return fullTypeName; }

    /// "Boolean", "Int32", "Int64", "Single", "Double" or "String".
    static const char* KindName(std::size_t kindIndex);

private:
    void Add(const std::string& name, Value value);
    const Entry* Find(const std::string& name) const;
    const Value& Require(const std::string& name, std::size_t kindIndex) const;

    template <class V>
    const V& Get(const std::string& name) const {
        return std::get<V>(Require(name, Value(V{}).index()));
    }

    std::string fullTypeName;
    std::vector<Entry> entries;
    /// Position of each name in entries: a stream may hold many values, and a search through
    /// all of them for each one read would make reading it quadratic.
    std::unordered_map<std::string, std::size_t> index;
};

}  // namespace Zelk::Serialization
