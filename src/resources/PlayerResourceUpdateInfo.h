#pragma once

#include "data/PlayerResourceType.h"
#include "resources/IntValueChangedEvent.h"

/// One change of one resource total, as the resources controller announces it.
class PlayerResourceUpdateInfo {
public:
    PlayerResourceUpdateInfo(::PlayerResourceType playerResourceType, ::IntValueChangedEvent intValueChangedEvent)
        : PlayerResourceType(playerResourceType), IntValueChangedEvent(intValueChangedEvent) {}

    ::PlayerResourceType PlayerResourceType;
    ::IntValueChangedEvent IntValueChangedEvent;
};
