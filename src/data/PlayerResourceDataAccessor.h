#pragma once

#include <map>
#include <memory>

#include "data/PlayerResourceData.h"
#include "data/PlayerResourceDataAsset.h"
#include "data/PlayerResourceType.h"

/// The catalogue of player resources and their icons, loaded once at start-up from the asset at
/// the resources path "PlayerResourceDataAsset".
class PlayerResourceDataAccessor {
public:
    /// The resources path of the one resource asset.
    static constexpr const char* AssetPath = "PlayerResourceDataAsset";

    /// The start-up hook. Replaces what was loaded before (tests call it again). A missing asset
    /// throws Engine::ContentError naming the path; a second record of a type already listed is
    /// logged as an error naming the type and the asset, and the first record is kept.
    static void Initialize();

    /// Throws std::out_of_range naming the type when the asset lists no record of it.
    static const PlayerResourceData& GetResourceData(PlayerResourceType type);
    static const std::shared_ptr<Engine::Sprite>& GetResourceSprite(PlayerResourceType type);

private:
    static std::map<PlayerResourceType, PlayerResourceData> PlayerResourceDatas;
    /// Keeps the loaded asset's sprites alive with the records (the resources cache owns it too).
    static std::shared_ptr<PlayerResourceDataAsset> asset;
};
