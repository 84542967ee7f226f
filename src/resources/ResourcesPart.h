#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Zelk/Serialization/ReflectionJsonFwd.h"
#include "data/PlayerResourceType.h"
#include "progress/GameParts.h"

// The player's resources as the game's parts see them (GameParts): the save's "resources", the
// state dump's "resources", "hud" (with the energy's wait, "energyNext") and "info", and
// `validate`'s checks of the resource asset and of what the info panel shows of the items.

/// One resource total.
struct SavedResource {
    std::string resource;
    std::int32_t value = 0;

    static void DescribeJson(Zelk::Serialization::JsonClassBuilder<SavedResource>& c);
};

/// The resource of a name, or none.
std::optional<PlayerResourceType> ResourceNamed(const std::string& name);

/// Whether the loaded resource catalogue lists the resource with an icon (for the content checks of
/// what names a resource).
bool ResourceHasIcon(PlayerResourceType type);
/// The resource asset's file in the resources folder.
std::string ResourceAssetFile();

GamePart ResourcesPart();
