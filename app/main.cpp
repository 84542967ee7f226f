#include <iostream>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    std::optional<RunnerOptions> options = RunnerOptions::Parse(arguments, error);
    if (!options) {
        std::cerr << "merge-board: " << error << '\n';
        return ExitUsage;
    }
    if (options->help) {
        std::cout << RunnerOptions::HelpText();
        return ExitClean;
    }
    if (options->version) {
        std::cout << "merge-board " << MB_VERSION << '\n';
        return ExitClean;
    }
    return Runner(std::move(*options)).Run();
}
