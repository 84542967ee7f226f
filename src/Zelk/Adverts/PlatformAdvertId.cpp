/*
 * Ties content field names to the four private members of an advert entry, so that content can
 * fill them in.
 */
#include "Zelk/Adverts/PlatformAdvertId.h"

#include "engine/content/Registry.h"

namespace Zelk::Adverts {

void PlatformAdvertId::Describe(Engine::ClassBuilder<PlatformAdvertId>& c) {
    c.Field("runtimePlatform", &PlatformAdvertId::runtimePlatform)
        .Field("id", &PlatformAdvertId::id)
        .Field("testId", &PlatformAdvertId::testId)
        .Field("useTest", &PlatformAdvertId::useTest);
}

}  // namespace Zelk::Adverts
