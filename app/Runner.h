#pragma once

#include "RunnerOptions.h"

/// Exit statuses of the runner.
enum RunnerExit : int {
    ExitClean = 0,
    ExitContent = 1,  ///< content cannot be loaded, or no window can be opened
    ExitUsage = 2,    ///< a bad option or input-script line
};

/// One run of the game: start-up, the scene, the frame loop, and what the options ask for at the
/// end (screenshot, state dump, recording). Messages for the player go to standard error.
class Runner {
public:
    explicit Runner(RunnerOptions options) : options(std::move(options)) {}
    int Run();

private:
    RunnerOptions options;
};
