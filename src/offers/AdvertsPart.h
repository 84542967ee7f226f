#pragma once

#include "progress/GameParts.h"

// The adverts and the rewarded-video offer as the game's parts see them (GameParts): the state
// dump's "adverts" ({"initialized", "loaded", "requested", "displayed"}, advert type names in
// their order, once the advert controller has started, with "offerPos", "offerEnabled" and
// "rewardsPaid" of the scene's rewarded-video offer when it has one).
GamePart AdvertsPart();
