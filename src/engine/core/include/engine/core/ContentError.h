#pragma once

#include <stdexcept>

namespace Engine {

/// Bad content: a scene, template or asset file that cannot be used. The message names the file,
/// the object and the field, and what is wrong.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
