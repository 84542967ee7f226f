#pragma once

#include <string>

namespace Zelk::Save {

/// The system keychain's password per service and account, on platforms that have one. Android has
/// none: every operation throws std::logic_error (an invalid operation) and touches nothing.
class KeychainAccess {
public:
    KeychainAccess() = default;

    static std::string GetKeychainPassword(const std::string& service, const std::string& account);
    static void SetKeychainPassword(const std::string& password, const std::string& service, const std::string& account);
    static void DeleteKeychainPassword(const std::string& service, const std::string& account);

private:
    static std::string _GetKeychainPassword(const std::string& service, const std::string& account);
    static void _SetKeychainPassword(const std::string& password, const std::string& service, const std::string& account);
    static void _DeleteKeychainPassword(const std::string& service, const std::string& account);
};

}  // namespace Zelk::Save
