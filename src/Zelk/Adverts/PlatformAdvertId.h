#pragma once

#include <string>

#include "engine/core/ClassRegistry.h"

namespace Zelk::Adverts {

/// One platform's identifier in the advert settings: the live one and a test one.
class PlatformAdvertId {
public:
    PlatformAdvertId() = default;
    PlatformAdvertId(std::string runtimePlatform, std::string id, std::string testId, bool useTest)
        : runtimePlatform(std::move(runtimePlatform)), id(std::move(id)), testId(std::move(testId)), useTest(useTest) {}

    /// The platform this entry serves, as Engine::Platform::Identifier() names the running one
    /// ("Android", "Linux").
    const std::string& RuntimePlatform() const { return runtimePlatform; }
    /// `testId` when `useTest` is set (even when it is empty), else `id`.
    const std::string& Id() const { return useTest ? testId : id; }
    bool UseTest() const { return useTest; }

    static void Describe(Engine::ClassBuilder<PlatformAdvertId>& c);

private:
    std::string runtimePlatform;
    std::string id;
    std::string testId;
    bool useTest = false;
};

}  // namespace Zelk::Adverts
