#pragma once

#include <string>
#include <vector>

#include "Zelk/Adverts/AdvertCallbacks.h"
#include "Zelk/Adverts/PlatformAdvertId.h"
#include "engine/core/ClassRegistry.h"

namespace Zelk::Adverts {

/// One identifier of the advert settings for every platform, in the designer's order.
class PlatformAdvertIdCollection {
public:
    PlatformAdvertIdCollection() = default;
    explicit PlatformAdvertIdCollection(std::vector<PlatformAdvertId> advertIds) : advertIds(std::move(advertIds)) {}

    const std::vector<PlatformAdvertId>& AdvertIds() const { return advertIds; }

    /// The Id of the first entry for the running platform; absent when there is none (not an
    /// error, and not logged: the absent text is handed on as the identifier).
    OptionalText GetCurrentPlatformId() const;
    /// The same for a named platform.
    OptionalText GetPlatformId(const std::string& platform) const;

    static void Describe(Engine::ClassBuilder<PlatformAdvertIdCollection>& c);

private:
    std::vector<PlatformAdvertId> advertIds;
};

}  // namespace Zelk::Adverts
