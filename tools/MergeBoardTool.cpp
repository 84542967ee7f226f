// merge-board-tool: the board's authoring operations for content files, run from the command line
// as a designer would run them from an editor. Each command loads the file in the engine's
// authoring mode (a detached scene that makes no component calls), runs one operation and
// rewrites the file atomically; on any error the file is left as it was.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/GridManager.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/ui/EngineClasses.h"
#include "game/GameRegistration.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitContent = 1;
constexpr int ExitUsage = 2;

const char* const HelpText =
    "usage: merge-board-tool [--content DIR] COMMAND FILE [OPTIONS]\n"
    "\n"
    "Authoring operations on content files. FILE is a path, or a name inside the resources folder\n"
    "(a scene name for create-grid, a template name for the others). The file is rewritten only\n"
    "when the operation succeeds.\n"
    "\n"
    "commands:\n"
    "  create-grid SCENE [--width N] [--height N]\n"
    "      lays out the board of the scene's grid manager anew (rows, tiles and their positions);\n"
    "      --width and --height set its columns and rows first (each at least 1)\n"
    "  populate-variants TEMPLATE\n"
    "      rebuilds the level objects of every item variant of an item template from the variants'\n"
    "      item type assets\n"
    "  populate-level-objects TEMPLATE [--variant NAME]\n"
    "      rebuilds the level objects of the variants in the file (or of the one object NAME)\n"
    "\n"
    "options:\n"
    "  --content DIR   the resources folder (default: $MB_CONTENT_DIR, else the build's content folder)\n"
    "  --help          prints this text\n"
    "\n"
    "exit status: 0 done, 1 bad content (the message names the file and what is wrong), 2 bad usage\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::optional<std::string> content;
    std::string command;
    std::string file;
    std::map<std::string, std::string> options;
};

const std::map<std::string, std::vector<std::string>>& CommandOptions() {
    static const std::map<std::string, std::vector<std::string>> options = {
        {"create-grid", {"--width", "--height"}},
        {"populate-variants", {}},
        {"populate-level-objects", {"--variant"}},
    };
    return options;
}

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) == 0) {
            if (i + 1 >= words.size()) {
                throw UsageError("option " + word + " needs a value");
            }
            const std::string& value = words[++i];
            if (word == "--content") {
                parsed.content = value;
            } else if (!parsed.options.emplace(word, value).second) {
                throw UsageError("option " + word + " is given twice");
            }
        } else {
            positional.push_back(word);
        }
    }
    if (positional.empty()) {
        throw UsageError("no command given");
    }
    parsed.command = positional[0];
    const auto known = CommandOptions().find(parsed.command);
    if (known == CommandOptions().end()) {
        throw UsageError("unknown command '" + parsed.command + "'");
    }
    if (positional.size() < 2) {
        throw UsageError(parsed.command + " needs a file");
    }
    if (positional.size() > 2) {
        throw UsageError(parsed.command + " takes one file, found also '" + positional[2] + "'");
    }
    parsed.file = positional[1];
    for (const auto& [name, value] : parsed.options) {
        bool allowed = false;
        for (const auto& option : known->second) {
            allowed = allowed || option == name;
        }
        if (!allowed) {
            throw UsageError("option " + name + " does not apply to " + parsed.command);
        }
    }
    return parsed;
}

/// A whole number of at least 1, or a usage error naming the option.
std::int32_t PositiveOption(const std::string& option, const std::string& value) {
    std::size_t used = 0;
    long number = 0;
    try {
        number = std::stol(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != value.size()) {
        throw UsageError("option " + option + ": '" + value + "' is not a whole number");
    }
    if (number < 1) {
        throw UsageError("option " + option + ": must be at least 1, found " + value);
    }
    if (number > 1000) {
        throw UsageError("option " + option + ": at most 1000, found " + value);
    }
    return static_cast<std::int32_t>(number);
}

std::filesystem::path ContentRoot(const Arguments& arguments) {
    if (arguments.content) {
        return *arguments.content;
    }
    if (const char* fromEnvironment = std::getenv("MB_CONTENT_DIR"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return MB_CONTENT_DIR;
}

/// A path as given, or a name of the resources folder with the kind's folder and file ending.
std::filesystem::path ContentFile(const std::string& given, const std::string& folder, const std::string& ending) {
    std::error_code error;
    if (std::filesystem::is_regular_file(given, error)) {
        return given;
    }
    const bool plainName = given.find('/') == std::string::npos && given.find('.') == std::string::npos;
    if (plainName) {
        const std::filesystem::path inFolder = Engine::Resources::Root() / folder / (given + ending);
        if (std::filesystem::is_regular_file(inFolder, error)) {
            return inFolder;
        }
        throw Engine::ContentError(given + ": no such file, and no " + (folder.empty() ? "" : folder + "/") + given +
                                   ending + " in the resources folder " + Engine::Resources::Root().string());
    }
    throw Engine::ContentError(given + ": no such file");
}

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// Writes the edited file back the way it was read: a template keeps its one root.
void SaveBack(const Engine::Scene& scene, const std::filesystem::path& file) {
    if (EndsWith(file.filename().string(), ".template.json")) {
        if (scene.RootCount() != 1) {
            throw Engine::ContentError(file.string() + ": a template holds exactly one root object, found " +
                                       std::to_string(scene.RootCount()));
        }
        Engine::SceneFile::SaveTemplate(scene.Root(0), file);
    } else {
        Engine::SceneFile::Save(scene, file);
    }
}

template <class T>
std::vector<T*> AllInScene(const Engine::Scene& scene) {
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (T* component : scene.Root(i).GetComponentsInChildren<T>(true)) {
            found.push_back(component);
        }
    }
    return found;
}

/// Sets scene-set fields of a component from JSON, with the scene files' value rules and messages.
void SetFields(Engine::Component& component, const Engine::Json& fields, const std::string& label) {
    const Engine::ComponentClass* info = component.Class();
    if (!info) {
        info = Engine::ComponentRegistry::FindByType(typeid(component));
    }
    if (!info) {
        throw Engine::ContentError(label + ": the component's class is not registered");
    }
    Engine::SceneFile::ReadAssetFields(*info, info->toObject(&component), fields, label);
}

int CreateGrid(const Arguments& arguments) {
    Engine::Json sizes = Engine::Json::object();
    if (auto it = arguments.options.find("--width"); it != arguments.options.end()) {
        sizes["width"] = PositiveOption("--width", it->second);
    }
    if (auto it = arguments.options.find("--height"); it != arguments.options.end()) {
        sizes["height"] = PositiveOption("--height", it->second);
    }
    const std::filesystem::path file = ContentFile(arguments.file, "scenes", ".scene.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    const std::vector<GridManager*> grids = AllInScene<GridManager>(*scene);
    if (grids.size() != 1) {
        throw Engine::ContentError(file.string() + ": expected one GridManager, found " + std::to_string(grids.size()));
    }
    GridManager& grid = *grids.front();
    SetFields(grid, sizes, file.string() + ": object '" + grid.Owner().Path() + "': component GridManager");
    if (grid.Width() < 1 || grid.Height() < 1) {
        throw Engine::ContentError(file.string() + ": object '" + grid.Owner().Path() +
                                   "': GridManager: width and height must be at least 1, found " +
                                   std::to_string(grid.Width()) + " x " + std::to_string(grid.Height()) +
                                   " (set them with --width and --height)");
    }
    grid.CreateGrid();
    SaveBack(*scene, file);
    std::cout << file.string() << ": laid out " << grid.Width() << " x " << grid.Height() << " tiles\n";
    return ExitDone;
}

int PopulateVariants(const Arguments& arguments) {
    const std::filesystem::path file = ContentFile(arguments.file, "", ".template.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    const std::vector<MergeItem*> items = AllInScene<MergeItem>(*scene);
    if (items.empty()) {
        throw Engine::ContentError(file.string() + ": no MergeItem in the file");
    }
    std::size_t variants = 0;
    for (MergeItem* item : items) {
        variants += item->Owner().GetComponentsInChildren<MergeItemVariant>(true).size();
        item->PopulateVariants();
    }
    SaveBack(*scene, file);
    std::cout << file.string() << ": populated " << variants << " variant(s)\n";
    return ExitDone;
}

int PopulateLevelObjects(const Arguments& arguments) {
    const std::filesystem::path file = ContentFile(arguments.file, "", ".template.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    std::vector<MergeItemVariant*> variants = AllInScene<MergeItemVariant>(*scene);
    if (auto it = arguments.options.find("--variant"); it != arguments.options.end()) {
        std::vector<MergeItemVariant*> named;
        for (MergeItemVariant* variant : variants) {
            if (variant->Owner().Name() == it->second) {
                named.push_back(variant);
            }
        }
        if (named.empty()) {
            throw Engine::ContentError(file.string() + ": no MergeItemVariant on an object named '" + it->second + "'");
        }
        variants = std::move(named);
    }
    if (variants.empty()) {
        throw Engine::ContentError(file.string() + ": no MergeItemVariant in the file");
    }
    for (MergeItemVariant* variant : variants) {
        variant->PopulateLevelObjects();
    }
    SaveBack(*scene, file);
    std::cout << file.string() << ": populated " << variants.size() << " variant(s)\n";
    return ExitDone;
}

int Run(const std::vector<std::string>& words) {
    for (const auto& word : words) {
        if (word == "--help" || word == "-h") {
            std::cout << HelpText;
            return ExitDone;
        }
    }
    Arguments arguments;
    try {
        arguments = ParseArguments(words);
    } catch (const UsageError& error) {
        std::cerr << "merge-board-tool: " << error.what() << "\n(run merge-board-tool --help for the commands)\n";
        return ExitUsage;
    }

    // Engine messages (a missing sprite, a refused path) go to standard error as they happen.
    Engine::Log::SetEchoToStandardError(true);
    Engine::RegisterEngineClasses();
    RegisterGameClasses();
    Engine::Resources::SetRoot(ContentRoot(arguments));

    try {
        if (arguments.command == "create-grid") {
            return CreateGrid(arguments);
        }
        if (arguments.command == "populate-variants") {
            return PopulateVariants(arguments);
        }
        return PopulateLevelObjects(arguments);
    } catch (const UsageError& error) {
        std::cerr << "merge-board-tool: " << error.what() << '\n';
        return ExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "merge-board-tool: " << error.what() << '\n';
        return ExitContent;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int status = Run(std::vector<std::string>(argv + 1, argv + argc));
    // Let go of the loaded content while the class descriptions it is released through still exist.
    Engine::Resources::ClearCache();
    return status;
}
