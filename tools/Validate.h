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
/// - every item type has a picture for every level, its level count within the catalogue's
///   bounds, an id of its own, and a variant in the item template with one level object a level;
/// - every chest names known types, and every authored mission asks for a level its type has of a
///   type some chest produces (merging makes the higher levels of what chests produce);
/// - every reward multiplier and every item type's value names a resource that the resource
///   asset lists with an icon;
/// - every label's own text, and every text the info panel shows (item names at each level,
///   locked or not, and the chests' messages), fits its label at its font size.
///
/// Texts are measured with a table of DejaVu Sans advance widths (the renderer's font) rather
/// than SDL2_ttf itself, which the tools do not link: each printable ASCII character at its own
/// width rounded up to a pixel, any other character as the font's widest, and the line height
/// as the font's, so the estimate is never narrower than the rendered text.
namespace Validate {

struct Fault {
    std::string file;   ///< relative to the resources folder
    std::string field;  ///< the object, component and field, or the entry of an asset
    std::string what;
};

/// Checks the resources folder at `root`; the engine and game classes must be registered.
std::vector<Fault> Check(const std::filesystem::path& root);

/// Runs Check and prints one line a fault ("FILE: FIELD: WHAT") to `out`, or a line saying the
/// folder is sound; returns 0 when it is, 1 when any fault was found.
int Run(const std::filesystem::path& root, std::ostream& out);

/// The estimated size in canvas pixels of a text as a label draws it at `fontSize`, wrapped at
/// `wrapWidth` when that is above 0 (as the renderer wraps at the label's width).
struct TextSize {
    float width = 0.0f;
    float height = 0.0f;
};
TextSize MeasureText(const std::string& text, float fontSize, float wrapWidth);

}  // namespace Validate
