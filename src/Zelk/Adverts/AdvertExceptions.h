#pragma once

#include <stdexcept>

namespace Zelk::Adverts {

/// A platform call that does not fit the platform's state (displaying what has not loaded...).
class InvalidOperationException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// A platform call the platform does not support for the given advert type.
class NotImplementedException : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace Zelk::Adverts
