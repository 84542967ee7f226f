#pragma once

#include "progress/GameParts.h"

// Selling items as the game's parts see them (GameParts): the state dump's "sell" (the sell
// button's position and price while it shows, the undo button's position while it shows, each
// null otherwise) and `validate`'s checks of the sell and undo buttons: their clicks reach the
// seller, and the texts they and the info panel show beside them fit. Nothing goes into the saved
// game: what a sale changes (the board, the resources) is kept by those parts, and an undo does
// not outlive the run (a sale is final once the game is closed).
GamePart SellPart();
