#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

/// `merge-board-tool validate [DIR]`: loads the whole resources folder as the game does and checks
/// what only the whole can show, one fault at a time so a designer sees every fault of one pass:
///
/// - every template and asset a scene, template or data asset names exists (and the scenes the
///   build list names), and every file of the folder loads (pictures within the loaders' size
///   bounds, data assets, clips, templates, scenes);
/// - every label's own text fits its label at its font size;
/// - what each of the game's parts checks of its own content (GameParts): the item types and the
///   item template, the resource asset, the chests, the authored missions and their rewards, and
///   the texts the info panel shows (item names at each level, the chests' texts and messages).
///
/// Texts are measured with the game's own font through SDL2_ttf, laid out as the renderer lays
/// out a label: the font the resources folder ships (fonts/DejaVuSans.ttf), else the system's
/// DejaVu Sans that the runner uses.
namespace Validate {

struct Fault {
    std::string File;   ///< relative to the resources folder
    std::string Field;  ///< the object, component and field, or the entry of an asset
    std::string What;
};

/// Checks the resources folder at `root`; the engine and game classes must be registered.
std::vector<Fault> Check(const std::filesystem::path& root);

/// Runs Check and prints one line a fault ("FILE: FIELD: WHAT") to `out`, or a line saying the
/// folder is sound; returns 0 when it is, 1 when any fault was found.
int Run(const std::filesystem::path& root, std::ostream& out);

}  // namespace Validate
