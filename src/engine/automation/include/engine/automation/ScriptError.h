#pragma once

#include <stdexcept>

namespace Engine {

/// A line of an input script that cannot be read or carried out. The message names the script,
/// the line number and the line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Engine
