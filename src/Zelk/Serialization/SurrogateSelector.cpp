/*
 * Keeps surrogates in the order added and searches them from the newest back. Removal needs an
 * equal State, while lookup needs only one shared bit, so entries with overlapping contexts can
 * stand side by side.
 */
#include "Zelk/Serialization/SurrogateSelector.h"

#include <algorithm>
#include <stdexcept>

namespace Zelk::Serialization {

void SurrogateSelector::AddSurrogate(std::type_index type, StreamingContext context,
                                     std::shared_ptr<ISerializationSurrogate> surrogate) {
    if (!surrogate) {
        throw std::invalid_argument("SurrogateSelector::AddSurrogate needs a surrogate");
    }
    RemoveSurrogate(type, context);
    entries.push_back({type, context, std::move(surrogate)});
}

void SurrogateSelector::RemoveSurrogate(std::type_index type, StreamingContext context) {
    std::erase_if(entries,
                  [&](const Entry& entry) { return entry.Type == type && entry.Context.State == context.State; });
}

ISerializationSurrogate* SurrogateSelector::GetSurrogate(std::type_index type, StreamingContext context) const {
    // Newest first: after a File (0x04) entry and then an All (0xFF) entry for one type, a File
    // lookup gets the All one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->Type == type && it->Context.Matches(context)) {
            return it->Surrogate.get();
        }
    }
    return nullptr;
}

}  // namespace Zelk::Serialization
