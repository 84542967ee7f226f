/*
 * Compares and hashes identifiers by their text plus a flag for its presence. An absent text is
 * stored as an empty string, so the comparisons end in TextsEqual, which checks the flag first.
 */
#include "Zelk/Data/DataItemId.h"

#include <stdexcept>

#include "engine/content/Registry.h"

namespace Zelk::Data {

DataItemId::DataItemId(const char* itemId) : itemId(itemId ? itemId : ""), hasText(itemId != nullptr) {}

DataItemId::DataItemId(std::optional<std::string> itemId)
    : itemId(itemId.value_or(std::string())), hasText(itemId.has_value()) {}

// The text "null" counts as unassigned here, yet it compares and hashes like ordinary text.
bool DataItemId::HasIdAssigned() const { return hasText && !itemId.empty() && itemId != "null"; }

bool DataItemId::TextsEqual(const DataItemId& a, const DataItemId& b) {
    if (a.hasText != b.hasText) {
        return false;
    }
    return !a.hasText || a.itemId == b.itemId;
}

bool DataItemId::Equals(const void* other, const std::type_info& otherClass) const {
    if (other == nullptr) {
        return false;
    }
    if (other == static_cast<const void*>(this)) {
        return true;
    }
    // The pointer is untyped, so this check must come before the cast below.
    if (otherClass != typeid(*this)) {
        return false;
    }
    // Same concrete class as this record, so it is an identifier.
    return TextsEqual(*this, *static_cast<const DataItemId*>(other));
}

std::size_t DataItemId::GetHashCode() const {
    if (!hasText) {
        // std::hash calls this too, so an identifier without text cannot be a key in a hashed
        // container.
        throw std::logic_error("An identifier without text has no hash");
    }
    return std::hash<std::string>{}(itemId);
}

bool DataItemId::Equals(const DataItemId* other) const {
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    return TextsEqual(*this, *other);
}

bool DataItemId::AreEqual(const DataItemId* a, const DataItemId* b) {
    if (a == nullptr || b == nullptr) {
        // With at least one pointer null, they match only when both are.
        return a == b;
    }
    return TextsEqual(*a, *b);
}

void DataItemId::Describe(Engine::ClassBuilder<DataItemId>& c) {
    DescribeDataItemId(c);
}

}  // namespace Zelk::Data
