#pragma once

#include "progress/GameParts.h"

// The views and the switch between them as the game's parts see them (GameParts): the state
// dump's "view" ("shop" when the scene switcher's last switch went to the shop, else "board") and
// "shopPos" and "boardPos" (the switch buttons, null without one).
GamePart ShopViewPart();
