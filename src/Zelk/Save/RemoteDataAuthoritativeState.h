#pragma once

/// Whether remotely stored data is to be taken as the authority.
enum class RemoteDataAuthoritativeState {
    Authoritative = 0,
    NonAuthoritative = 1,
};
