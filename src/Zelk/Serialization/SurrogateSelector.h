#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "Zelk/Serialization/ISerializationSurrogate.h"
#include "Zelk/Serialization/StreamingContext.h"

namespace Zelk::Serialization {

/// Finds the surrogate for a type in a context.
class ISurrogateSelector {
public:
    virtual ~ISurrogateSelector() = default;
    /// The surrogate, or null when the type has none here.
    virtual ISerializationSurrogate* GetSurrogate(std::type_index type, StreamingContext context) const = 0;
};

/// Surrogates by type and context, as added.
class SurrogateSelector : public ISurrogateSelector {
public:
    /// A later surrogate for the same type and a matching context replaces the earlier one.
    void AddSurrogate(std::type_index type, StreamingContext context, std::shared_ptr<ISerializationSurrogate> surrogate);
    void RemoveSurrogate(std::type_index type, StreamingContext context);
    ISerializationSurrogate* GetSurrogate(std::type_index type, StreamingContext context) const override;

private:
    struct Entry {
        std::type_index Type;
        StreamingContext Context;
        std::shared_ptr<ISerializationSurrogate> Surrogate;
    };
    std::vector<Entry> entries;
};

}  // namespace Zelk::Serialization
