#pragma once

#include <stdexcept>
#include <string>

namespace Zelk::Serialization {

/// A value that could not be written or read: malformed text, a value of the wrong kind, an
/// unknown or unregistered type, a stream cut short. The message says what and where.
class SerializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Zelk::Serialization
