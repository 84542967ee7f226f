#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/InputTarget.h"

namespace Engine {

/// Extra input-script commands that later code adds without touching the runner (the game adds
/// `spawn`). A command checks its words when the script is read and is carried out at the start of
/// the frame it takes effect in; the runner records its line so a replay carries it out again.
///
/// Both calls report a problem by throwing ScriptError (or any std::exception) with a message
/// that says what is wrong; the script reader adds the script, the line number and the line.
class ScriptCommands {
public:
    struct Command {
        std::string Name;
        /// The words after the name, for messages: "TYPE LEVEL X Y [locked]".
        std::string Usage;
        /// Checks the words when the script is read (may be empty).
        std::function<void(const ScriptLine&)> Check;
        /// Carries the line out.
        std::function<void(const ScriptLine&)> Run;
    };

    /// Adds or replaces a command. The built-in commands (wait, down, ...) cannot be replaced:
    /// refused with a warning.
    static void Register(Command command);
    static void Unregister(const std::string& name);
    static const Command* Find(const std::string& name);
    static std::vector<std::string> Names();

    /// Words the script format reserves for parts of the program that may not be linked into
    /// this build; a script using one without its command is told which part is missing.
    static const char* MissingPartFor(const std::string& name);

    static bool IsBuiltIn(const std::string& name);
    static const std::vector<std::string>& BuiltInNames();
};

}  // namespace Engine
