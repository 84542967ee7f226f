#pragma once

#include <string>
#include <type_traits>

#include "Zelk/Save/ReflectionJsonSerializerWrapper.h"
#include "Zelk/Serialization/ReflectionJson.h"

namespace Zelk::Serialization {

/// The framework's default serializer: JSON through the reflection JSON library. Only types the
/// library can write are accepted, so a copy of a type with members it cannot hold does not compile.
class Serializer {
public:
    Serializer() = delete;

    /// `obj` may be a raw or smart pointer to the object; a null one is refused (SerializationError).
    template <class T>
        requires JsonSerializable<std::remove_cv_t<std::remove_pointer_t<T>>>
    static std::string Serialize(const T& obj) {
        return Save::ReflectionJsonSerializerWrapper::ToJson(obj);
    }

    template <JsonSerializable T>
    static T Deserialize(const std::string& json) {
        return Save::ReflectionJsonSerializerWrapper::FromJson<T>(json);
    }
};

}  // namespace Zelk::Serialization
