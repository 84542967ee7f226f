/*
 * Pairs a resource type with a shared sprite. A default-built record has type XP and a null
 * sprite, and the sprite getter returns a reference without adding an owner.
 */
#pragma once

#include <memory>

#include "data/PlayerResourceType.h"
#include "engine/content/Sprite.h"
#include "engine/core/ClassRegistry.h"

/// A player resource with its icon.
class PlayerResourceData {
public:
    ::PlayerResourceType PlayerResourceType() const { return playerResourceType; }
    const std::shared_ptr<Engine::Sprite>& Sprite() const { return sprite; }

    static void Describe(Engine::ClassBuilder<PlayerResourceData>& c);

private:
    ::PlayerResourceType playerResourceType = ::PlayerResourceType::XP;
    std::shared_ptr<Engine::Sprite> sprite;
};
