#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/ClassRegistry.h"

namespace Zelk::Data {

/// An identifier of a designer-named data item: a small value record wrapping one id text.
/// Two identifiers name the same item when their texts are equal (ordinal, case-sensitive); the
/// identity of the record never matters. Stored in content as {"itemId": "shell"}.
///
/// A text may also be absent (an identifier made without one); content always gives a text,
/// possibly empty. Two absent texts are equal to each other and to no present text.
class DataItemId {
public:
    /// An identifier with an empty text, as a field of content starts out.
    DataItemId() = default;
    /// Stores the text unchanged (no trimming, no case folding).
    explicit DataItemId(std::string itemId) : itemId(std::move(itemId)) {}
    /// nullptr gives an identifier without text.
    explicit DataItemId(const char* itemId);
    explicit DataItemId(std::optional<std::string> itemId);
    virtual ~DataItemId() = default;
    DataItemId(const DataItemId&) = default;
    DataItemId& operator=(const DataItemId&) = default;

    /// The stored text (empty when absent; see HasText).
    const std::string& ItemId() const { return itemId; }
    bool HasText() const { return hasText; }
    /// The text is present, not empty, and not exactly "null" (case-sensitive).
    bool HasIdAssigned() const;

    /// General equality with a value of any class: false when absent; true for this very record;
    /// false when the other's concrete class differs from this one's; otherwise the texts decide.
    /// `other` points at a value whose concrete class is `otherClass`.
    virtual bool Equals(const void* other, const std::type_info& otherClass) const;
    /// The text's hash, so identifiers serve as keys. Throws std::logic_error without a text.
    virtual std::size_t GetHashCode() const;
    /// Typed equality: false when absent; true for this very record; otherwise the texts decide
    /// (the concrete identifier class is not compared).
    virtual bool Equals(const DataItemId* other) const;

    /// General equality with any object, its concrete class found at run time where it has one.
    template <class T>
    bool EqualsObject(const T* other) const {
        if (other == nullptr) {
            return false;
        }
        if constexpr (std::is_base_of_v<DataItemId, T>) {
            return Equals(static_cast<const void*>(static_cast<const DataItemId*>(other)), typeid(*other));
        } else if constexpr (std::is_polymorphic_v<T>) {
            return Equals(static_cast<const void*>(other), typeid(*other));
        } else {
            return Equals(static_cast<const void*>(other), typeid(T));
        }
    }

    /// The `==` of identifiers where either may be absent: both present compare their texts (the
    /// class is not compared); exactly one absent is false; both absent is true.
    static bool AreEqual(const DataItemId* a, const DataItemId* b);
    friend bool operator==(const DataItemId& a, const DataItemId& b) { return AreEqual(&a, &b); }

    /// For classes deriving from this one: describes the one field.
    template <class T>
    static void DescribeDataItemId(Engine::ClassBuilder<T>& c) {
        c.Field("itemId", &DataItemId::itemId);
    }
    static void Describe(Engine::ClassBuilder<DataItemId>&);

protected:
    std::string itemId;

private:
    static bool TextsEqual(const DataItemId& a, const DataItemId& b);
    bool hasText = true;
};

}  // namespace Zelk::Data

template <>
struct std::hash<Zelk::Data::DataItemId> {
    std::size_t operator()(const Zelk::Data::DataItemId& id) const { return id.GetHashCode(); }
};
