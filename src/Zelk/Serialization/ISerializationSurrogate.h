#pragma once

#include <any>

#include "Zelk/Serialization/SerializationInfo.h"
#include "Zelk/Serialization/StreamingContext.h"

namespace Zelk::Serialization {

class ISurrogateSelector;

/// Writes and reads objects of a type that cannot describe itself to the binary serializer.
class ISerializationSurrogate {
public:
    virtual ~ISerializationSurrogate() = default;
    /// Adds the values of `obj` (holding an object of the surrogate's type) to `info`.
    virtual void GetObjectData(const std::any& obj, SerializationInfo& info, StreamingContext context) = 0;
    /// The object made of `info`; `obj` holds a default object of the type, which a surrogate may
    /// fill or ignore.
    virtual std::any SetObjectData(std::any obj, const SerializationInfo& info, StreamingContext context,
                                   ISurrogateSelector* selector) = 0;
};

}  // namespace Zelk::Serialization
