/*
 * Registers the record list under the field name by which content files fill it.
 */
#include "data/PlayerResourceDataAsset.h"

#include "engine/content/Registry.h"

void PlayerResourceDataAsset::Describe(Engine::ClassBuilder<PlayerResourceDataAsset>& c) {
    c.Field("playerResourceDatas", &PlayerResourceDataAsset::playerResourceDatas);
}
