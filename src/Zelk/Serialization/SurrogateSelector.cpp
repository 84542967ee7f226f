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
    entries_.push_back({type, context, std::move(surrogate)});
}

void SurrogateSelector::RemoveSurrogate(std::type_index type, StreamingContext context) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.type == type && entry.context.State == context.State; });
}

ISerializationSurrogate* SurrogateSelector::GetSurrogate(std::type_index type, StreamingContext context) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->type == type && it->context.Matches(context)) {
            return it->surrogate.get();
        }
    }
    return nullptr;
}

}  // namespace Zelk::Serialization
