#pragma once

#include <cstddef>
#include <string>

#include "engine/core/ContentError.h"

namespace Engine {

/// Text the JSON reader refuses. what() is "LABEL: malformed JSON: line L, column C: WHAT";
/// Where() is "line L, column C: WHAT", for a message that names the file in words of its own.
class JsonSyntaxError : public ContentError {
public:
    JsonSyntaxError(const std::string& label, std::size_t line, std::size_t column, const std::string& what);
    const std::string& Where() const { return where; }

private:
    std::string where;
};

}  // namespace Engine
