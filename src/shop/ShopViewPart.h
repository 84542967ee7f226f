#pragma once

#include "progress/GameParts.h"

// The views and the shop as the game's parts see them (GameParts): the state dump's "view" ("shop"
// when the scene switcher's last switch went to the shop, else "board"), "shopPos" and "boardPos"
// (the switch buttons, null without one) and "shop" (the offers on sale and the panel's last
// text), and `validate`'s checks of the shop's offers and of the texts its rows and panel show.
// The shop keeps nothing of its own in the saved game: what a purchase changes (the resources,
// the board) is kept by those parts.
GamePart ShopViewPart();
