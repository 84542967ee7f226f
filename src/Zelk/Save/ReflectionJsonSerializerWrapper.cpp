/*
 * Holds the shared serializer and the non-template ends of the wrapper: unwrapping a written
 * result and raising the error.
 */
#include "Zelk/Save/ReflectionJsonSerializerWrapper.h"

namespace Zelk::Save {

const Serialization::JsonSerializer ReflectionJsonSerializerWrapper::_serializer{};

std::string ReflectionJsonSerializerWrapper::Finish(Serialization::JsonResult<std::string> result, const char* verb,
                                                    const std::string& typeName) {
    // Throws on failure or warnings, so the value below is read only from a clean result.
    Check(result, verb, typeName);
    return std::move(*result.Value);
}

void ReflectionJsonSerializerWrapper::Fail(const char* verb, const std::string& typeName, const std::string& messages) {
    throw Serialization::SerializationError(std::string("Cannot ") + verb + " a " + typeName + " as JSON:\n" + messages);
}

}  // namespace Zelk::Save
