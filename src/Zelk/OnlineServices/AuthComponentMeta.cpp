/*
 * Lists the record's three members for the engine's class description, which belongs to the class
 * and so can reach the private id.
 */
#include "Zelk/OnlineServices/AuthComponentMeta.h"

#include "engine/content/Registry.h"
#include "engine/content/Sprite.h"

namespace Zelk::OnlineServices {

void AuthComponentMeta::Describe(Engine::ClassBuilder<AuthComponentMeta>& c) {
    c.Field("id", &AuthComponentMeta::id)
        .Field("DisplayName", &AuthComponentMeta::DisplayName)
        .Field("Sprite", &AuthComponentMeta::Sprite);
}

}  // namespace Zelk::OnlineServices
