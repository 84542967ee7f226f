#pragma once

#include "Zelk/Serialization/ISerializationSurrogate.h"

namespace Zelk::Serialization {

/// Lets the binary serializer write and read 3D vectors (Engine::Vector3): the values "x", "y"
/// and "z", each a Single, in that order. Code that uses the serializer registers it:
///     selector->AddSurrogate(typeid(Engine::Vector3), context, std::make_shared<SerializationSurrogateVector3>());
class SerializationSurrogateVector3 : public ISerializationSurrogate {
public:
    /// `obj` must hold an Engine::Vector3 (SerializationError otherwise).
    void GetObjectData(const std::any& obj, SerializationInfo& info, StreamingContext context) override;
    /// A new vector of "x", "y" and "z"; `obj` is left as it is.
    std::any SetObjectData(std::any obj, const SerializationInfo& info, StreamingContext context,
                           ISurrogateSelector* selector) override;
};

}  // namespace Zelk::Serialization
