/*
 * Parses the command line, then either answers at once (a fault, --help or --version) or hands the
 * options to a Runner, whose result becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "Runner.h"
#include "RunnerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    RunnerOptions::ParseResult options = RunnerOptions::Parse(arguments);
    if (!options) {
        std::cerr << "merge-board: " << options.Error().what() << '\n';
        return ExitUsage;
    }
    if (options->Help) {
        std::cout << RunnerOptions::HelpText();
        return ExitClean;
    }
    if (options->Version) {
        std::cout << "merge-board " << MB_VERSION << '\n';
        return ExitClean;
    }
    // The options are moved from here and must not be read afterwards.
    return Runner(std::move(*options)).Run();
}
