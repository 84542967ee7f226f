/*
 * Keeps the process-wide table of extra commands, which the script reader consults for words that
 * are not built in. Register refuses built-in names and incomplete commands with a warning, and
 * otherwise adds or overwrites an entry. One mutex guards the table, but Find's pointer is used
 * after the lock is released, so a command must not be replaced or unregistered while a caller
 * still uses it.
 */
#include "engine/automation/ScriptCommands.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Table {
    std::mutex Mutex;
    std::map<std::string, ScriptCommands::Command> Commands;
};

// Created on first use, so registration from another file's static initialiser works whatever the
// initialisation order.
Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

const std::vector<std::string>& ScriptCommands::BuiltInNames() {
    static const std::vector<std::string> names{"wait", "down", "move",  "up",     "tap",
                                                "drag", "back", "pause", "resume", "quit"};
    return names;
}

bool ScriptCommands::IsBuiltIn(const std::string& name) {
    const auto& names = BuiltInNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

const char* ScriptCommands::MissingPartFor(const std::string& name) {
    if (name == "spawn") {
        return "no game is loaded (spawn needs the game's item spawner)";
    }
    return nullptr;
}

void ScriptCommands::Register(Command command) {
    if (IsBuiltIn(command.Name)) {
        Log::Warning("Script command '" + command.Name + "' is built in and cannot be replaced");
        return;
    }
    if (command.Name.empty() || !command.Run) {
        Log::Warning("A script command needs a name and a run call; not registered");
        return;
    }
    Table& table = TheTable();
    std::lock_guard lock(table.Mutex);
    std::string name = command.Name;
    // An existing entry is overwritten in place, so a pointer obtained earlier from Find then sees
    // the new command.
    table.Commands[name] = std::move(command);
}

void ScriptCommands::Unregister(const std::string& name) {
    Table& table = TheTable();
    std::lock_guard lock(table.Mutex);
    table.Commands.erase(name);
}

const ScriptCommands::Command* ScriptCommands::Find(const std::string& name) {
    Table& table = TheTable();
    std::lock_guard lock(table.Mutex);
    auto found = table.Commands.find(name);
    // Entries are never moved by later insertions into a std::map, so the pointer stays valid
    // until the command is unregistered.
    return found == table.Commands.end() ? nullptr : &found->second;
}

// Built-in names come first, then the extra ones in the map's sorted order.
std::vector<std::string> ScriptCommands::Names() {
    std::vector<std::string> names = BuiltInNames();
    Table& table = TheTable();
    std::lock_guard lock(table.Mutex);
    for (const auto& [name, command] : table.Commands) {
        names.push_back(name);
    }
    return names;
}

}  // namespace Engine
