/*
 * Offers get, set and delete of a password, each a public method that forwards to a private
 * counterpart holding the platform's behaviour. Here all three counterparts throw
 * std::logic_error, so a caller has to be ready for the exception on every call.
 */
#include "Zelk/Save/KeychainAccess.h"

#include <stdexcept>

namespace Zelk::Save {

std::string KeychainAccess::GetKeychainPassword(const std::string& service, const std::string& account) {
    return _GetKeychainPassword(service, account);
}

void KeychainAccess::SetKeychainPassword(const std::string& password, const std::string& service,
                                         const std::string& account) {
    _SetKeychainPassword(password, service, account);
}

// Throws even when there is nothing to delete, so it cannot serve as unconditional clean-up.
void KeychainAccess::DeleteKeychainPassword(const std::string& service, const std::string& account) {
    _DeleteKeychainPassword(service, account);
}

// No platform of this build has a system keychain.

std::string KeychainAccess::_GetKeychainPassword(const std::string&, const std::string&) {
    throw std::logic_error("Cannot access keychain information on this platform (attempted to GET keychain password)");
}

void KeychainAccess::_SetKeychainPassword(const std::string&, const std::string&, const std::string&) {
    // The message names the operation only; the password stays out of it.
    throw std::logic_error("Cannot access keychain information on this platform (attempted to SET keychain password)");
}

void KeychainAccess::_DeleteKeychainPassword(const std::string&, const std::string&) {
    throw std::logic_error(
        "Cannot access keychain information on this platform (attempted to DELETE keychain password)");
}

}  // namespace Zelk::Save
