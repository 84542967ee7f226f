/*
 * Finds an advert identifier by platform name in a linear search, the running platform being
 * looked up by the engine's own name.
 */
#include "Zelk/Adverts/PlatformAdvertIdCollection.h"

#include "engine/content/Registry.h"
#include "engine/core/Platform.h"

namespace Zelk::Adverts {

OptionalText PlatformAdvertIdCollection::GetCurrentPlatformId() const {
    return GetPlatformId(Engine::Platform::Identifier());
}

OptionalText PlatformAdvertIdCollection::GetPlatformId(const std::string& platform) const {
    for (const auto& entry : advertIds) {
        if (entry.RuntimePlatform() == platform) {
            // A match with an empty identifier still ends the search, giving present but empty
            // text.
            return entry.Id();
        }
    }
    return std::nullopt;
}

void PlatformAdvertIdCollection::Describe(Engine::ClassBuilder<PlatformAdvertIdCollection>& c) {
    c.Field("advertIds", &PlatformAdvertIdCollection::advertIds);
}

}  // namespace Zelk::Adverts
