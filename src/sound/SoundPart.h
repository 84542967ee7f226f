#pragma once

#include "progress/GameParts.h"

// Sound as the game's parts see it (GameParts): the state dump's "audio" (whether a device is
// open, the two switches, and the effects played so far, counted also without a device) and
// "settings" (whether the settings panel shows, and where its buttons sit: null without a panel).
// The switches live in the preference store, not in the saved game.
GamePart SoundPart();
