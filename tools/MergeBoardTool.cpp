// merge-board-tool: the board's authoring operations for content files, run from the command line
// as a designer would run them from an editor. Each command loads the file in the engine's
// authoring mode (a detached scene that makes no component calls), runs one operation and
// rewrites the file atomically; on any error the file is left as it was. The command line is
// read by CLI11, as the runner's is.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/GridManager.h"
#include "board/GridTile.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/ContentError.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/GameRegistration.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemVariant.h"
#include "Validate.h"
#include "balance/BalanceCommand.h"

namespace {

// Run returns one of these for the outcomes it decides itself: a UsageError gives 2 even when a
// command throws it after parsing, other standard exceptions from a command give 1. The validate
// and balance commands return their own status through Run.
constexpr int ExitDone = 0;
constexpr int ExitContent = 1;
constexpr int ExitUsage = 2;

// A board wider or taller than this does not fit the 1080 x 1920 canvas at any readable size.
constexpr std::int32_t MostGridSide = 64;
// More levels than this cannot be reached by merging in any one game; a typo (60 for 6) is refused.
constexpr std::int32_t MostLevels = 20;
// Type ids are file names and script words: short, lower case, no spaces.
constexpr std::size_t LongestTypeId = 32;

// Kept apart from ContentError so that Run can tell a wrong command line from wrong content. It is
// still a std::exception, so Run has to catch it before the general handler, or it would end with
// the content status.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One record serves the whole command line, so a field's meaning depends on the command. File is a
// scene for create-grid, a template for the populate commands, the new type's id for add-type and
// an optional folder for validate.
struct Arguments {
    std::optional<std::string> Content;
    std::string Command;
    std::string File;
    // Left unset when the option is not given, so that CreateGrid can tell "keep the scene's own
    // size" from a size that was asked for.
    std::optional<std::int32_t> Width;
    std::optional<std::int32_t> Height;
    std::optional<std::string> Variant;
    std::int32_t Levels = 0;
    std::string Resource = "XP";
    Balance::Options Balance;
};

// The first source that names a folder wins: --content, then the environment, then the installed
// folder. The result can be an empty path, which Run checks before using it.
std::filesystem::path ContentRoot(const Arguments& arguments) {
    if (arguments.Content) {
        return *arguments.Content;
    }
    // A variable that is set but empty counts as not set, so the search goes on to the installed
    // folder.
    if (const char* fromEnvironment = std::getenv("MB_CONTENT_DIR"); fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    return Engine::Resources::InstalledRoot("merge-board");
}

/// A path as given, or a name of the resources folder with the kind's folder and file ending.
std::filesystem::path ContentFile(const std::string& given, const std::string& folder, const std::string& ending) {
    std::error_code error;
    // An existing path wins over a name in the resources folder. The overload with an error code
    // makes a failing lookup count as "not a file" instead of throwing a filesystem error.
    if (std::filesystem::is_regular_file(given, error)) {
        return given;
    }
    // Only a word without slash or dot is looked up by name: "game" with folder "scenes" and
    // ending ".scene.json" becomes scenes/game.scene.json under the root. "game.scene.json" is
    // tried as a path only. An empty folder means the root itself.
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

// The size test has to come first: for a text shorter than the ending the unsigned subtraction
// would wrap round, and compare would throw for a position past the end.
bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// Writes a file whole (atomically), or throws naming it.
void WriteWhole(const std::filesystem::path& file, const std::string& text) {
    if (const auto written = Engine::Files::WriteAtomically(file, text); !written) {
        throw std::runtime_error(written.Error().what());
    }
}

/// Writes the edited file back the way it was read: a template keeps its one root.
void SaveBack(const Engine::Scene& scene, const std::filesystem::path& file) {
    // The file's name decides the format, not what the scene holds. The root count is checked
    // before the save, so a template that gained or lost a root is refused and its file stays as
    // it was.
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

// Collects in root order. The pointers are borrowed from the scene, so they may be used only while
// the caller keeps that scene alive.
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
    // The component may carry no class description of its own; then its registered class is found
    // by its dynamic type. RegisterGameClasses must have run before this, as Run arranges.
    const Engine::ComponentClass* info = component.Class();
    if (!info) {
        info = Engine::ComponentRegistry::FindByType(typeid(component));
    }
    if (!info) {
        throw Engine::ContentError(label + ": the component's class is not registered");
    }
    Engine::SceneFile::ReadAssetFields(*info, info->ToObject(&component), fields, label);
}

/// The board's frame fits the new board: the grid's object takes the tiles' extent, and its parent
/// (the board) and the siblings that cover the parent (the frame) keep their margin around it.
void FitBoardFrame(GridManager& grid) {
    // Needs the tiles that CreateGrid has just laid out, since the tile size is read from them.
    // Example: with 100 x 100 tiles, a grid object of 500 x 500 in a board of 540 x 540 that
    // becomes 6 x 5 tiles takes 600 x 500, and the board takes 640 x 540, so the margin of 40
    // stays.
    const std::vector<GridTile*> tiles = grid.Owner().GetComponentsInChildren<GridTile>(false);
    if (tiles.empty()) {
        return;
    }
    // The first tile stands for the rest, so the extent is right only when the tiles share one
    // size.
    const Engine::SceneObject* rect = tiles.front()->RectTransform();
    const Engine::Vector2 tile = rect ? rect->Size() : tiles.front()->Owner().Size();
    const Engine::Vector2 extent{tile.X * static_cast<float>(grid.Width()), tile.Y * static_cast<float>(grid.Height())};
    Engine::SceneObject& gridObject = grid.Owner();
    // Taken before the resize, because the margin is the board's size less the grid's old size.
    // Reading it afterwards would give a margin against the new extent and the board would not
    // grow.
    const Engine::Vector2 before = gridObject.Size();
    gridObject.SetSize(extent);
    Engine::SceneObject* board = gridObject.Parent();
    if (!board) {
        return;
    }
    const Engine::Vector2 boardSize = board->Size();
    const Engine::Vector2 fitted{extent.X + boardSize.X - before.X, extent.Y + boardSize.Y - before.Y};
    for (std::size_t i = 0; i < board->ChildCount(); ++i) {
        Engine::SceneObject& child = board->Child(i);
        // A sibling counts as covering the board only when its size equals the board's old size
        // exactly in both directions. One that differs even slightly keeps its size.
        if (&child != &gridObject && child.Size().X == boardSize.X && child.Size().Y == boardSize.Y) {
            child.SetSize(fitted);
        }
    }
    board->SetSize(fitted);
}

int CreateGrid(const Arguments& arguments) {
    // Holds only the sizes given on the command line, so with --width alone the height stays as
    // the scene has it.
    Engine::Json sizes = Engine::Json::object();
    if (arguments.Width) {
        sizes["width"] = *arguments.Width;
    }
    if (arguments.Height) {
        sizes["height"] = *arguments.Height;
    }
    const std::filesystem::path file = ContentFile(arguments.File, "scenes", ".scene.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    const std::vector<GridManager*> grids = AllInScene<GridManager>(*scene);
    // With several grids there would be no telling which one the sizes are meant for, so anything
    // but exactly one is refused.
    if (grids.size() != 1) {
        throw Engine::ContentError(file.string() + ": expected one GridManager, found " + std::to_string(grids.size()));
    }
    GridManager& grid = *grids.front();
    SetFields(grid, sizes, file.string() + ": object '" + grid.Owner().Path() + "': component GridManager");
    // The options are already held to 1 to 64 by the parser. This catches a size that comes from
    // the scene itself, such as a height of 0 when only --width was given, before any tile is laid
    // out.
    if (grid.Width() < 1 || grid.Height() < 1) {
        throw Engine::ContentError(file.string() + ": object '" + grid.Owner().Path() +
                                   "': GridManager: width and height must be at least 1, found " +
                                   std::to_string(grid.Width()) + " x " + std::to_string(grid.Height()) +
                                   " (set them with --width and --height)");
    }
    grid.CreateGrid();
    FitBoardFrame(grid);
    // Saving comes after the steps that can refuse the content, so an error thrown above leaves
    // the file untouched.
    SaveBack(*scene, file);
    std::cout << file.string() << ": laid out " << grid.Width() << " x " << grid.Height() << " tiles\n";
    return ExitDone;
}

int PopulateVariants(const Arguments& arguments) {
    const std::filesystem::path file = ContentFile(arguments.File, "", ".template.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    const std::vector<MergeItem*> items = AllInScene<MergeItem>(*scene);
    if (items.empty()) {
        throw Engine::ContentError(file.string() + ": no MergeItem in the file");
    }
    std::size_t variants = 0;
    for (MergeItem* item : items) {
        // Counted for the closing message only, and before the rebuild; the number plays no part
        // in the work.
        variants += item->Owner().GetComponentsInChildren<MergeItemVariant>(true).size();
        item->PopulateVariants();
    }
    SaveBack(*scene, file);
    std::cout << file.string() << ": populated " << variants << " variant(s)\n";
    return ExitDone;
}

int PopulateLevelObjects(const Arguments& arguments) {
    // A plain name is looked up as a template in the root of the resources folder, so a scene has
    // to be given by its path.
    const std::filesystem::path file = ContentFile(arguments.File, "", ".template.json");
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(file);
    std::vector<MergeItemVariant*> variants = AllInScene<MergeItemVariant>(*scene);
    if (arguments.Variant) {
        std::vector<MergeItemVariant*> named;
        for (MergeItemVariant* variant : variants) {
            // The object's name is compared whole, for example "Variant(gem)". Several objects may
            // share the name, and then each of them is rebuilt.
            if (variant->Owner().Name() == *arguments.Variant) {
                named.push_back(variant);
            }
        }
        if (named.empty()) {
            throw Engine::ContentError(file.string() + ": no MergeItemVariant on an object named '" +
                                       *arguments.Variant + "'");
        }
        variants = std::move(named);
    }
    // Reached with an empty list only when no --variant was given; a name that matches nothing has
    // already thrown above.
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

/// The stand-in of one level: a star whose outline gains a point with every level (three at the
/// first) and grows with it, with a ring inside for every fourth level, so that the levels of a
/// new type differ by shape and size, not only by colour, as the real pictures do.
std::string PlaceholderPicture(std::int32_t level, std::int32_t levels) {
    // Level counts from 0 and levels must be at least 1. For level 0 of 4 the star has 3 points
    // and an outer radius of 56 + 64 * 1 / 4 = 72. The last level reaches 120, which around the
    // centre at 128 stays inside the 256 canvas with its outline.
    const int points = level + 3;
    const double outer = 56.0 + 64.0 * (level + 1) / levels;
    const double inner = outer * (points > 4 ? 0.66 : 0.52);
    const double pi = std::acos(-1.0);
    std::string outline;
    // Walks two corners per point, outer ones at even steps and inner ones at odd steps. The walk
    // starts at -pi/2, which is straight up because y grows downwards in SVG: for the radius of 72
    // the first corner is 128,56.
    for (int i = 0; i < 2 * points; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = -pi / 2 + pi * i / points;
        outline += (i ? " " : "") + std::to_string(std::lround(128 + radius * std::cos(angle))) + "," +
                   std::to_string(std::lround(128 + radius * std::sin(angle)));
    }
    std::string picture =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "<polygon points=\"" + outline + "\" fill=\"#9b8cff\" stroke=\"#2b2233\" stroke-width=\"6\" stroke-linejoin=\"round\"/>\n";
    // Integer division gives no ring for levels 0 to 3, one from level 4 and two from level 8.
    // Each ring is 10 smaller than the one before: level 19 of 20 has an inner radius of 79.2 and
    // rings of 59, 49, 39 and 29.
    for (int ring = 0; ring < level / 4; ++ring) {
        picture += "<circle cx=\"128\" cy=\"128\" r=\"" + std::to_string(std::lround(inner * 0.75) - 10 * ring) +
                   "\" fill=\"none\" stroke=\"#2b2233\" stroke-width=\"4\"/>\n";
    }
    return picture + "</svg>\n";
}

/// A stand-in picture for each level that has none yet, so the new type shows at once; the art
/// script draws the real ones (python3 tools/art/make_art.py --type ID --levels N).
std::vector<std::filesystem::path> WritePlaceholderPictures(const std::string& id, std::int32_t levels) {
    // Names only the files written here. Pictures that were there already are skipped and stay off
    // the list, so AddType's clean-up does not delete finished art.
    std::vector<std::filesystem::path> written;
    for (std::int32_t level = 0; level < levels; ++level) {
        const std::filesystem::path picture = Engine::Resources::Root() / "items" / (id + "_" + std::to_string(level) + ".svg");
        std::error_code error;
        if (std::filesystem::exists(picture, error)) {
            continue;
        }
        std::filesystem::create_directories(picture.parent_path(), error);
        WriteWhole(picture, PlaceholderPicture(level, levels));
        written.push_back(picture);
    }
    return written;
}

int AddType(const Arguments& arguments) {
    const std::string& id = arguments.File;
    static const std::regex idShape("[a-z][a-z0-9_]*");
    // The id becomes part of several file names, so its shape is checked before a path is built
    // from it. The match covers the whole id, and the length test runs first so that a very long
    // word never reaches the regular expression.
    if (id.size() > LongestTypeId || !std::regex_match(id, idShape)) {
        // The message quotes at most 40 characters of the id, enough to show that it is too long
        // without flooding the terminal.
        throw UsageError("add-type: the type id '" + id.substr(0, LongestTypeId + 8) +
                         "' must be lower-case letters, digits and '_', starting with a letter, at most " +
                         std::to_string(LongestTypeId) + " characters");
    }
    const std::filesystem::path templateFile = ContentFile("prefab_merge_item", "", ".template.json");
    const std::filesystem::path assetFile = Engine::Resources::Root() / "data" / (id + ".asset.json");
    std::error_code error;
    // Besides protecting an existing type, this makes the clean-up below right: the asset removed
    // there can only be one that this run wrote.
    if (std::filesystem::exists(assetFile, error)) {
        throw Engine::ContentError(assetFile.string() + ": the type '" + id + "' has a data asset already");
    }
    std::unique_ptr<Engine::Scene> scene = Engine::SceneFile::LoadForAuthoring(templateFile);
    const std::vector<MergeItem*> items = AllInScene<MergeItem>(*scene);
    if (items.size() != 1) {
        throw Engine::ContentError(templateFile.string() + ": expected one MergeItem, found " + std::to_string(items.size()));
    }
    Engine::SceneObject& item = items.front()->Owner();
    const std::string variantName = "Variant(" + id + ")";
    // The new variant takes the size of the last variant found in the template, or 100 x 100 when
    // there is none yet.
    Engine::Vector2 size{100.0f, 100.0f};
    for (MergeItemVariant* existing : AllInScene<MergeItemVariant>(*scene)) {
        if (existing->Owner().Name() == variantName) {
            throw Engine::ContentError(templateFile.string() + ": object '" + existing->Owner().Path() +
                                       "' shows the type '" + id + "' already");
        }
        size = existing->Owner().Size();
    }

    Engine::Json levels = Engine::Json::array();
    // The value doubles from level to level: 1, 2, 4 and so on. With the most levels allowed, 20,
    // the last is 524288 and the final doubling still fits 32 bits. Pictures count from 0 and
    // descriptions from 1, so the first level of "gem" has the picture items/gem_0 and the text
    // "gem 1".
    std::int32_t value = 1;
    for (std::int32_t level = 0; level < arguments.Levels; ++level) {
        levels.push_back({{"value", value},
                          {"sprite", {{"asset", "items/" + id + "_" + std::to_string(level)}}},
                          {"displayAngle", 0},
                          {"description", id + " " + std::to_string(level + 1)}});
        value *= 2;
    }
    const Engine::Json asset = {{"kind", "MergeItemVariantDataAsset"},
                                {"fields",
                                 {{"mergeItemTypeId", {{"itemId", id}}},
                                  {"itemPlayerResourceType", arguments.Resource},
                                  {"mergeItemVariantDatas", levels}}}};
    // The asset goes to disk before the variant is built, because the variant refers to it by name
    // and populates its levels from it.
    std::filesystem::create_directories(assetFile.parent_path(), error);
    WriteWhole(assetFile, asset.dump(2) + "\n");
    std::vector<std::filesystem::path> pictures;
    try {
        pictures = WritePlaceholderPictures(id, arguments.Levels);
        Engine::SceneObject& variantObject = scene->CreateObject(variantName, &item);
        variantObject.SetShown(false);
        variantObject.SetSize(size);
        MergeItemVariant* variant = variantObject.AddComponent<MergeItemVariant>();
        // The reference leaves off the file ending: "data/gem" stands for data/gem.asset.json.
        SetFields(*variant, Engine::Json{{"mergeItemVariantDataAsset", {{"asset", "data/" + id}}}},
                  templateFile.string() + ": object '" + variantObject.Path() + "': component MergeItemVariant");
        variant->PopulateLevelObjects();
        // The template is rewritten last, so a failure in an earlier step leaves it as it was, and
        // the clean-up deals only with the new files.
        SaveBack(*scene, templateFile);
    } catch (...) {
        // All or nothing: a type without its variant would stop the game.
        std::filesystem::remove(assetFile, error);
        // Removal reports into the error code and does not throw, so a file that cannot be deleted
        // does not hide the first error, which is the one thrown on.
        for (const auto& picture : pictures) {
            std::filesystem::remove(picture, error);
        }
        throw;
    }
    std::cout << assetFile.string() << ": new type '" << id << "' with " << arguments.Levels << " level(s)\n"
              << templateFile.string() << ": added " << variantName << "\n";
    // When each level had a picture already, nothing was drawn and the hint is left out.
    if (!pictures.empty()) {
        std::cout << "stand-in pictures written; draw the real ones with: python3 tools/art/make_art.py --type " << id
                  << " --levels " << arguments.Levels << "\n";
    }
    return ExitDone;
}

/// Reads the command line; nothing when it asked for help or the version (already printed).
std::optional<Arguments> ParseArguments(const std::vector<std::string>& words) {
    // CLI11 writes straight into these fields during the parse, so the record has to outlive the
    // app's use of it and is complete only after the parse returns.
    Arguments parsed;
    CLI::App app("Authoring operations on content files. FILE is a path, or a name inside the resources folder (a "
                 "scene name for create-grid, a template name for the others). A file is rewritten only when the "
                 "operation succeeds.",
                 "merge-board-tool");
    app.set_version_flag("--version", std::string("merge-board-tool ") + MB_VERSION, "print the version and exit");
    // Set before the options are added, since CLI11 gives these defaults only to options made
    // later. A repeated --width is then an error and not a quiet choice between two values.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app.add_option("--content", parsed.Content,
                   "the resources folder (default: $MB_CONTENT_DIR, else the installed one)")
        ->type_name("DIR");
    app.require_subcommand(1, 1);
    app.footer("exit status: 0 done, 1 bad content (the message names the file and what is wrong), 2 bad usage");
    const auto side = CLI::Range(1, MostGridSide);

    CLI::App* grid = app.add_subcommand("create-grid", "lays out the board of the scene's grid manager anew (rows, "
                                                       "tiles, their positions, and the board frame around them)");
    // Several commands bind their positional word to the same field. That works because exactly
    // one command is accepted per run.
    grid->add_option("SCENE", parsed.File, "the scene")->required();
    grid->add_option("--width", parsed.Width, "columns, set first")->type_name("N")->check(side);
    grid->add_option("--height", parsed.Height, "rows, set first")->type_name("N")->check(side);

    CLI::App* variants = app.add_subcommand(
        "populate-variants", "rebuilds the level objects of every item variant of an item template from the "
                             "variants' item type assets");
    variants->add_option("TEMPLATE", parsed.File, "the item template")->required();

    CLI::App* levels = app.add_subcommand(
        "populate-level-objects", "rebuilds the level objects of the variants in the file (or of the one object NAME)");
    levels->add_option("TEMPLATE", parsed.File, "the template or scene")->required();
    levels->add_option("--variant", parsed.Variant, "the name of the variant's object")->type_name("NAME");

    CLI::App* type = app.add_subcommand(
        "add-type", "a new item type: its data asset data/ID.asset.json, its variant object in "
                    "prefab_merge_item.template.json with fresh ids and its levels populated, and stand-in "
                    "pictures where items/ID_L.svg is missing");
    type->add_option("ID", parsed.File, "the type id (lower case, as in scripts and the state dump)")->required();
    // The lower bound of 1 matters beyond the message: PlaceholderPicture divides by the number of
    // levels.
    type->add_option("--levels", parsed.Levels, "how many levels the type has")
        ->type_name("N")
        ->required()
        ->check(CLI::Range(1, MostLevels));
    // The names are compared with their case, so "xp" is refused.
    type->add_option("--resource", parsed.Resource, "the resource its items are valued in (default XP)")
        ->type_name("NAME")
        ->check(CLI::IsMember({"XP", "Gold", "Gems", "Energy"}));

    CLI::App* validate = app.add_subcommand(
        "validate", "checks the whole resources folder as the game loads it (names that exist, pictures for every "
                    "level, missions chests can fill, known rewards, texts that fit, picture sizes); one line per "
                    "fault, exit 1 when any is found");
    validate->add_option("DIR", parsed.File, "the resources folder (default: as --content)")->type_name("DIR");

    // Has to come before the loop below, so that the balance command also lets the tool's own
    // options through.
    Balance::AddCommand(app, parsed.Balance);

    // Options of the whole tool may come after the command too.
    for (CLI::App* command : app.get_subcommands({})) {
        // An option the command does not know is passed up to the tool, so "create-grid game
        // --content DIR" works as well as --content in front.
        command->fallthrough();
    }
    // CLI11 would only say "a subcommand is required"; a designer wants to see the word it did not know.
    bool named = false;
    // Looks for the first word that is not an option. The word after --content is its value and is
    // skipped, or a folder name would be reported as an unknown command: in "--content res
    // validate" the word checked is "validate". A request for help or the version ends the search,
    // since it needs no command.
    for (std::size_t i = 0; i < words.size() && !named; ++i) {
        if (words[i] == "--content") {
            ++i;
        } else if (words[i].rfind("-", 0) != 0) {
            named = true;
            const auto commands = app.get_subcommands({});
            if (std::none_of(commands.begin(), commands.end(), [&](CLI::App* c) { return c->get_name() == words[i]; })) {
                throw UsageError("unknown command '" + words[i] +
                                 "' (commands: create-grid, populate-variants, populate-level-objects, add-type, validate, balance)");
            }
        } else if (words[i] == "-h" || words[i] == "--help" || words[i] == "--version") {
            named = true;
        }
    }
    if (!named) {
        throw UsageError("no command given");
    }
    // CLI11 takes the words of a vector from its back, so they are handed over in reverse order.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    // Help and version arrive as exceptions derived from CLI::Error, so their handlers must stand
    // before the general one, or asking for help would end as bad usage.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        std::cout << "merge-board-tool " << MB_VERSION << '\n';
        return std::nullopt;
    } catch (const CLI::Error& error) {
        std::string text = error.what();
        // CLI11 may begin a message with the option's name; "--width: ..." then reads "option
        // --width: ..." after the program's name.
        if (text.rfind("--", 0) == 0) {
            text = "option " + text;
        }
        throw UsageError(text);
    }
    // Called without a filter this gives the commands that were parsed, unlike the calls with {}
    // above, which give those that were defined. Exactly one is required, so the loop runs once.
    for (CLI::App* command : app.get_subcommands()) {
        parsed.Command = command->get_name();
    }
    return parsed;
}

int Run(const std::vector<std::string>& words) {
    std::optional<Arguments> arguments;
    try {
        arguments = ParseArguments(words);
    } catch (const UsageError& error) {
        std::cerr << "merge-board-tool: " << error.what() << "\n(run merge-board-tool --help for the commands)\n";
        return ExitUsage;
    }
    // Help or the version was printed, which counts as success and needs neither a resources
    // folder nor the game's classes.
    if (!arguments) {
        return ExitDone;
    }

    // Engine messages (a missing sprite, a refused path) go to standard error as they happen.
    Engine::Log::SetEchoToStandardError(true);
    RegisterGameClasses();
    // For validate, a folder given after the command wins over --content and the environment.
    const std::filesystem::path root = arguments->Command == "validate" && !arguments->File.empty()
                                           ? std::filesystem::path(arguments->File)
                                           : ContentRoot(*arguments);
    if (root.empty()) {
        std::cerr << "merge-board-tool: no resources folder is installed beside the program; give one with --content DIR\n";
        return ExitContent;
    }
    // Must be set before a command runs, because ContentFile and AddType build their paths from
    // this root.
    Engine::Resources::SetRoot(root);

    try {
        if (arguments->Command == "create-grid") {
            return CreateGrid(*arguments);
        }
        if (arguments->Command == "populate-variants") {
            return PopulateVariants(*arguments);
        }
        if (arguments->Command == "validate") {
            return Validate::Run(root, std::cout);
        }
        if (arguments->Command == "add-type") {
            return AddType(*arguments);
        }
        if (arguments->Command == "balance") {
            return Balance::Run(arguments->Balance, root);
        }
        // What is left is populate-level-objects, since the parser refuses unknown commands. A new
        // command needs its own branch above, or it would land here.
        return PopulateLevelObjects(*arguments);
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
