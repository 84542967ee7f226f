#pragma once

#include <string>

#include "Zelk/Serialization/ReflectionJson.h"
#include "Zelk/Serialization/SerializationError.h"
#include "engine/core/Component.h"

namespace Zelk::Save {

/// The framework's door to the reflection JSON library, used only through its static members
/// (framework code goes through Zelk::Serialization::Serializer). Any error or warning of the
/// library, either way, throws SerializationError carrying the library's messages: a result that
/// is not clean is never returned.
class ReflectionJsonSerializerWrapper : public Engine::Component {
public:
    /// The compact JSON of `obj`, written as its run-time class. `obj` may be a raw or smart
    /// pointer to the object; a null one is refused.
    template <class T>
    static std::string ToJson(const T& obj) {
        return Finish(_serializer.Serialize(obj), "write", Serialization::JsonTypeName(typeid(T)));
    }

    /// A new T read from `json`. Text that is not JSON, a value of the wrong kind, an unknown member
    /// or a type tag naming a class that is not a registered T all throw. Ask for std::unique_ptr<T>
    /// to read a derived class (JSON null then gives null).
    template <class T>
    static T FromJson(const std::string& json) {
        Serialization::JsonResult<Serialization::Json> tree = Serialization::JsonSerializer::Parse(json);
        if (tree.Failed()) {
            throw Serialization::SerializationError("Cannot read JSON: " + tree.Messages());
        }
        Serialization::JsonResult<T> result = _serializer.Deserialize<T>(*tree.Value);
        Check(result, "read", Serialization::JsonTypeName(typeid(T)));
        return std::move(*result.Value);
    }

private:
    template <class V>
    static void Check(const Serialization::JsonResult<V>& result, const char* verb, const std::string& typeName) {
        if (result.Failed() || result.HasWarnings()) {
            Fail(verb, typeName, result.Messages());
        }
    }
    static std::string Finish(Serialization::JsonResult<std::string> result, const char* verb,
                              const std::string& typeName);
    [[noreturn]] static void Fail(const char* verb, const std::string& typeName, const std::string& messages);

    /// One serializer with the library's defaults for every call.
    static const Serialization::JsonSerializer _serializer;
};

}  // namespace Zelk::Save
