#include "data/PlayerResourceData.h"

void PlayerResourceData::Describe(Engine::ClassBuilder<PlayerResourceData>& c) {
    c.Field("playerResourceType", &PlayerResourceData::playerResourceType).Field("sprite", &PlayerResourceData::sprite);
}
