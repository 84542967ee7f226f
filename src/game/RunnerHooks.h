#pragma once

namespace Engine {
struct ScriptLine;
}  // namespace Engine

/// The game's part of the runner's contract: the input-script line
///
///   spawn TYPE LEVEL X Y [locked]
///
/// which puts an item on tile (X, Y) through the scene's item spawner at once (locked as the
/// starting items are when `locked` is given), and the state dump's sections of the game: every
/// section of every registered part (GameParts), each filled from the world's active scene.
/// Registered with Engine::ScriptCommands and Engine::StateDump by RegisterGameClasses, after the
/// game's parts.
namespace RunnerHooks {

void Register();

/// Checks the words of a spawn line (and the type and level against the item catalogue once it
/// is loaded); throws Engine::ScriptError saying what is wrong.
void CheckSpawnLine(const Engine::ScriptLine& line);
/// Carries a spawn line out in the active scene of the current world; throws Engine::ScriptError
/// for an unknown type, a missing level, a tile off the board or an occupied tile, and when the
/// scene has no board.
void RunSpawnLine(const Engine::ScriptLine& line);

/// Runs the stand-in ads SDK in lock-step with the frames (headless and offscreen runs, so they
/// are deterministic). Call before the start-up hooks run.
void UseLockStepAdverts();

}  // namespace RunnerHooks
