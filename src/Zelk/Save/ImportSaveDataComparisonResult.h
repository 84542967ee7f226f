#pragma once

namespace Zelk::Save {

/// The outcome of comparing imported save data with the game's current state.
enum class ImportSaveDataComparisonResult {
    NoActionRequired = 0,
    GameStateHasChanged = 1,
};

}  // namespace Zelk::Save
