/*
 * Binds the content names of a player resource's type and sprite to their members.
 */
#include "data/PlayerResourceData.h"

#include "engine/content/Registry.h"

void PlayerResourceData::Describe(Engine::ClassBuilder<PlayerResourceData>& c) {
    c.Field("playerResourceType", &PlayerResourceData::playerResourceType).Field("sprite", &PlayerResourceData::sprite);
}
