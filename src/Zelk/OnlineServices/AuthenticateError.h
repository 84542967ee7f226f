/*
 * Carries the reason for a failed sign-in as one of four fixed codes.
 */
#pragma once

#include <cstdint>

namespace Zelk::OnlineServices {

// Explicit values keep the numbers unchanged if the enumerators are reordered.
enum class AuthenticateErrorType : std::int32_t {
    Connectivity = 0,
    AccountResolveIssue = 1,
    AccountDoesntExist = 2,
    UserCancelled = 3,
};

/// Why a sign-in failed.
class AuthenticateError {
public:
    explicit AuthenticateError(AuthenticateErrorType error) : Error(error) {}
    AuthenticateErrorType Error;
};

}  // namespace Zelk::OnlineServices
