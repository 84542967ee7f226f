/*
 * Splits a 3D vector into three named floats and rebuilds it from them; both directions must agree
 * on the names and on the Single kind.
 */
#include "Zelk/Serialization/SerializationSurrogateVector3.h"

#include "Zelk/Serialization/ReflectionJson.h"
#include "Zelk/Serialization/SerializationError.h"
#include "engine/core/Math.h"

namespace Zelk::Serialization {

void SerializationSurrogateVector3::GetObjectData(const std::any& obj, SerializationInfo& info, StreamingContext) {
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so the error can name the type.
    const auto* vector = std::any_cast<Engine::Vector3>(&obj);
    if (vector == nullptr) {
        throw SerializationError("SerializationSurrogateVector3 writes 3D vectors, not a " + JsonTypeName(obj.type()));
    }
    info.AddValue("x", vector->X);
    info.AddValue("y", vector->Y);
    info.AddValue("z", vector->Z);
}

std::any SerializationSurrogateVector3::SetObjectData(std::any, const SerializationInfo& info, StreamingContext,
                                                      ISurrogateSelector*) {
    return Engine::Vector3{info.GetSingle("x"), info.GetSingle("y"), info.GetSingle("z")};
}

}  // namespace Zelk::Serialization
