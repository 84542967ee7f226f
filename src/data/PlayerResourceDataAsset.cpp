#include "data/PlayerResourceDataAsset.h"

void PlayerResourceDataAsset::Describe(Engine::ClassBuilder<PlayerResourceDataAsset>& c) {
    c.Field("playerResourceDatas", &PlayerResourceDataAsset::playerResourceDatas);
}
