#include "Validate.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <system_error>

#include "DemoController.h"
#include "chests/Chest.h"
#include "chests/ChestManager.h"
#include "data/MergeItemDataAccessor.h"
#include "data/MergeItemVariantDataAsset.h"
#include "data/PlayerResourceDataAccessor.h"
#include "data/PlayerResourceDataAsset.h"
#include "data/PlayerResourceType.h"
#include "engine/content/AnimationClip.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Sprite.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Wiring.h"
#include "engine/ui/TextLabel.h"
#include "merge/MergeItem.h"
#include "merge/MergeItemInfo.h"
#include "merge/MergeItemVariant.h"
#include "missions/SellMissionDataAsset.h"
#include "missions/SellMissionRewardsCalculator.h"
#include "resources/InfoWindow.h"

namespace Validate {

namespace {

namespace fs = std::filesystem;

// ---- text measurement ----------------------------------------------------------------------------

// DejaVu Sans advance widths of the characters 32 to 126, in thousandths of the font's pixel
// size, as SDL2_ttf reports them for the file the renderer loads.
constexpr int AsciiAdvance[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,   // ' ' to '/'
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,   // '0' to '?'
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // '@' to 'O'
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,   // 'P' to '_'
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,   // '`' to 'o'
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,        // 'p' to '~'
};
// Anything else is taken as wide as the widest glyph above.
constexpr int OtherAdvance = 1000;
// The font's line height (ascent plus descent), in thousandths of its pixel size.
constexpr int LineHeight = 1165;

/// Width in pixels of one line at a pixel size: each character rounded up to a whole pixel, as
/// hinting may widen it.
float LineWidth(const std::string& line, int pixels) {
    float width = 0.0f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // the rest of a multi-byte character, counted at its first byte
        }
        const int advance = byte >= 32 && byte <= 126 ? AsciiAdvance[byte - 32] : OtherAdvance;
        width += std::ceil(static_cast<float>(advance * pixels) / 1000.0f);
    }
    return width;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

TextSize MeasureText(const std::string& text, float fontSize, float wrapWidth) {
    const int pixels = std::max(1, static_cast<int>(std::lround(fontSize)));
    const float space = LineWidth(" ", pixels);
    TextSize size;
    int lines = 0;
    for (const std::string& paragraph : Split(text, '\n')) {
        if (wrapWidth <= 0.0f) {
            size.width = std::max(size.width, LineWidth(paragraph, pixels));
            ++lines;
            continue;
        }
        // Greedy wrapping at spaces; a word wider than the label stays whole here, so its
        // width shows as too wide.
        float line = -1.0f;
        for (const std::string& word : Split(paragraph, ' ')) {
            const float width = LineWidth(word, pixels);
            if (line >= 0.0f && line + space + width <= wrapWidth) {
                line += space + width;
            } else {
                if (line >= 0.0f) {
                    size.width = std::max(size.width, line);
                }
                line = width;
                ++lines;
            }
        }
        size.width = std::max(size.width, line);
    }
    size.height = static_cast<float>(lines) * std::ceil(static_cast<float>(LineHeight * pixels) / 1000.0f);
    return size;
}

namespace {

// ---- the checks --------------------------------------------------------------------------------

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string Quoted(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return "\"" + shown + "\"";
}

/// The required references of a loaded scene that cannot be used, every one (the game stops at
/// the first): "object 'PATH': CLASS.FIELD" and why.
std::vector<Fault> SceneWiringFaults(const std::string& file, const Engine::Scene& scene) {
    std::vector<Fault> faults;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const Engine::WiringFault& fault : Engine::WiringFaults(scene.Root(i))) {
            faults.push_back({file, "object '" + fault.objectPath + "': " + fault.className + "." + fault.field,
                              fault.reason + "; " + fault.className + " cannot work without it"});
        }
    }
    return faults;
}

class Checker {
public:
    /// `logged` collects the errors the engine logs meanwhile.
    Checker(fs::path root, const std::vector<std::string>& logged) : root_(std::move(root)), logged_(logged) {}

    const std::vector<Fault>& Faults() const { return faults_; }

    /// Logged errors that no fault found already says, under the file they name (the folder
    /// itself when they name none).
    void AddLogged(const std::vector<std::string>& errors) {
        for (const std::string& message : errors) {
            const bool said = std::any_of(faults_.begin(), faults_.end(), [&](const Fault& fault) {
                return message.find(fault.what) != std::string::npos || fault.what.find(message) != std::string::npos;
            });
            if (said) {
                continue;
            }
            std::string file = ".";
            for (const auto& [relative, path] : files_) {
                const std::string stem = relative.substr(0, relative.find('.'));
                if (message.find("'" + stem + "'") != std::string::npos || message.find(relative) != std::string::npos) {
                    file = relative;
                    break;
                }
            }
            Add(file, "", message);
        }
    }

    void Run() {
        std::error_code error;
        if (!fs::is_directory(root_, error)) {
            Add(root_.string(), "", "the resources folder does not exist (or is not a folder)");
            return;
        }
        Engine::Resources::SetRoot(root_);
        ListFiles();
        for (const auto& [relative, file] : files_) {
            if (EndsWith(relative, ".json")) {
                CheckReferences(relative, file);
            }
        }
        CheckBuildList();
        LoadEverything();
        for (const auto& [file, scene] : scenes_) {
            for (const Fault& fault : SceneWiringFaults(file, *scene)) {
                Add(fault.file, fault.field, fault.what);
            }
        }
        LoadCatalogues();
        CheckItemTypes();
        CheckItemTemplate();
        CheckChestsAndMissions();
        CheckResources();
        CheckTexts();
    }

private:
    void Add(const std::string& file, const std::string& field, const std::string& what) {
        for (const Fault& fault : faults_) {
            if (fault.file == file && fault.field == field && fault.what == what) {
                return;
            }
        }
        faults_.push_back({file, field, what});
    }

    /// A ContentError's message names the file already: it becomes the fault as it is.
    void AddError(const std::string& file, const std::string& message) {
        std::string what = message;
        const std::string full = (root_ / file).string() + ": ";
        if (what.rfind(full, 0) == 0) {
            what = what.substr(full.size());
        }
        Add(file, "", what);
    }

    void ListFiles() {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                files_.emplace(it->path().lexically_relative(root_).generic_string(), it->path());
            }
        }
        if (error) {
            Add(".", "", "the folder cannot be read whole: " + error.message());
        }
    }

    // -- references, read from the files as written, so every missing one is named --

    void CheckReferences(const std::string& relative, const fs::path& file) {
        Engine::Json json;
        try {
            json = Engine::SceneFile::ReadJsonFile(file);
        } catch (const std::exception& error) {
            AddError(relative, error.what());
            unreadable_.insert(relative);
            return;
        }
        if (!json.is_object()) {
            return;
        }
        if (json.value("kind", Engine::Json()) == "MergeItemVariantDataAsset" && json.contains("fields") &&
            json["fields"].is_object() && json["fields"].contains("mergeItemTypeId") &&
            json["fields"]["mergeItemTypeId"].is_object() && json["fields"]["mergeItemTypeId"].contains("itemId") &&
            json["fields"]["mergeItemTypeId"]["itemId"].is_string()) {
            declaredTypes_.insert(json["fields"]["mergeItemTypeId"]["itemId"].get<std::string>());
        }
        if (json.contains("objects") && json["objects"].is_array()) {
            for (const Engine::Json& object : json["objects"]) {
                WalkObject(relative, object, "");
            }
        } else if (json.contains("fields")) {
            WalkValue(relative, json["fields"], "");
        }
    }

    void WalkObject(const std::string& file, const Engine::Json& object, const std::string& parentPath) {
        if (!object.is_object()) {
            return;
        }
        const std::string name = object.contains("name") && object["name"].is_string() ? object["name"].get<std::string>() : "?";
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (auto components = object.find("components"); components != object.end() && components->is_array()) {
            for (const Engine::Json& component : *components) {
                if (!component.is_object() || !component.contains("fields")) {
                    continue;
                }
                const std::string className =
                    component.contains("class") && component["class"].is_string() ? component["class"].get<std::string>() : "?";
                WalkValue(file, component["fields"], "object '" + path + "': " + className + ".");
            }
        }
        if (auto children = object.find("children"); children != object.end() && children->is_array()) {
            for (const Engine::Json& child : *children) {
                WalkObject(file, child, path);
            }
        }
    }

    void WalkValue(const std::string& file, const Engine::Json& value, const std::string& field) {
        if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                WalkValue(file, value[i], field + "[" + std::to_string(i) + "]");
            }
            return;
        }
        if (!value.is_object()) {
            return;
        }
        if (value.size() == 1 && value.begin()->is_string()) {
            const std::string& key = value.begin().key();
            const std::string path = value.begin()->get<std::string>();
            if (key == "template") {
                CheckNamed(file, field, "template", path, {".template.json"});
                return;
            }
            if (key == "asset") {
                CheckNamed(file, field, "asset", path, {".png", ".svg", ".asset.json", ".clip.json"});
                return;
            }
        }
        for (auto it = value.begin(); it != value.end(); ++it) {
            const bool top = field.empty() || field.back() == '.';
            WalkValue(file, it.value(), field + (top ? "" : ".") + it.key());
        }
    }

    void CheckNamed(const std::string& file, const std::string& field, const std::string& kind, const std::string& path,
                    const std::vector<std::string>& endings) {
        if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos) {
            Add(file, field, "the " + kind + " '" + path + "' is not a path inside the resources folder");
            return;
        }
        std::error_code error;
        for (const std::string& ending : endings) {
            if (fs::is_regular_file(root_ / (path + ending), error)) {
                return;
            }
        }
        std::string tried = path + endings.front();
        for (std::size_t i = 1; i < endings.size(); ++i) {
            tried += (i + 1 == endings.size() ? " or " : ", ") + endings[i];
        }
        Add(file, field, "names the " + kind + " '" + path + "', which does not exist (no " + tried + ")");
    }

    void CheckBuildList() {
        const auto found = files_.find("build.json");
        if (found == files_.end() || unreadable_.count("build.json")) {
            return;
        }
        const Engine::Json json = Engine::SceneFile::ReadJsonFile(found->second);
        if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
            return;
        }
        for (std::size_t i = 0; i < json["scenes"].size(); ++i) {
            const Engine::Json& name = json["scenes"][i];
            if (name.is_string() && !files_.count("scenes/" + name.get<std::string>() + ".scene.json")) {
                Add("build.json", "scenes[" + std::to_string(i) + "]",
                    "names the scene '" + name.get<std::string>() + "', which does not exist (no scenes/" +
                        name.get<std::string>() + ".scene.json)");
            }
        }
    }

    // -- every file through its loader, as the game reads it --

    /// Runs a loader; its fault is reported unless it only repeats another: a missing name (the
    /// reference walk named it) or a file named by this one that cannot be loaded (that file's
    /// own load names its fault).
    template <class F>
    bool Try(const std::string& file, F&& load) {
        try {
            load();
            return true;
        } catch (const std::exception& error) {
            const std::string what = error.what();
            const bool repeats = what.find("' cannot be loaded: ") != std::string::npos ||
                                 what.find("no asset '") != std::string::npos || what.find("no template '") != std::string::npos;
            if (!repeats) {
                AddError(file, what);
            }
            return false;
        }
    }

    void LoadEverything() {
        // Plain names, not a structured binding: clang 14 lets no lambda capture one.
        for (const auto& entry : files_) {
            const std::string& relative = entry.first;
            const fs::path& file = entry.second;
            if (unreadable_.count(relative)) {
                continue;
            }
            const auto without = [&](const std::string& ending) { return relative.substr(0, relative.size() - ending.size()); };
            if (EndsWith(relative, ".png") || EndsWith(relative, ".svg")) {
                // Through the folder's rules (links, refused paths) as the game loads it, then
                // this very file, in case a picture of the other ending shadows it; the loader's
                // bounds (file size, width and height) apply to both.
                Try(relative, [&] {
                    const std::size_t before = logged_.size();
                    if (!Engine::Resources::LoadAsset(without(relative.substr(relative.size() - 4)), typeid(Engine::Sprite))) {
                        std::string why = "the game cannot load the picture";
                        for (std::size_t i = before; i < logged_.size(); ++i) {
                            why += ": " + logged_[i];
                        }
                        Add(relative, "", why);
                    }
                    Engine::Sprite::FromFile(file.string());
                });
            } else if (EndsWith(relative, ".clip.json")) {
                Try(relative, [&] { Engine::Resources::LoadAsset(without(".clip.json"), typeid(Engine::AnimationClip)); });
            } else if (EndsWith(relative, ".asset.json")) {
                Try(relative, [&] {
                    if (auto asset = Engine::Resources::LoadAsset(without(".asset.json"), typeid(Engine::Asset))) {
                        assets_.emplace_back(relative, asset);
                    }
                });
            } else if (EndsWith(relative, ".template.json")) {
                Try(relative, [&] {
                    if (Engine::SceneObject* root = Engine::Resources::LoadTemplate(without(".template.json"))) {
                        templates_.emplace_back(relative, root);
                    }
                });
            } else if (EndsWith(relative, ".scene.json") && relative.rfind("scenes/", 0) == 0) {
                allScenesLoaded_ &= Try(relative, [&] {
                    const std::string name = fs::path(without(".scene.json")).filename().string();
                    scenes_.emplace_back(relative, Engine::SceneFile::Load(file, name));
                });
            }
        }
    }

    /// The start-up hooks of the two catalogues, which the checks below ask.
    void LoadCatalogues() {
        // The item catalogue's faults (level counts, pictures, ids taken twice) are checked per
        // asset below, all of them rather than the first.
        try {
            MergeItemDataAccessor::Initialize();
        } catch (const std::exception&) {
        }
        // The resource catalogue's one fault of its own is a missing asset; one that does not load
        // was reported with its file already.
        try {
            PlayerResourceDataAccessor::Initialize();
        } catch (const std::exception& error) {
            const std::string file = std::string(PlayerResourceDataAccessor::AssetPath) + ".asset.json";
            if (!files_.count(file)) {
                Add(".", file, std::string("the resource asset is missing: ") + error.what());
            }
        }
    }

    template <class T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> AssetsOf() const {
        std::vector<std::pair<std::string, std::shared_ptr<T>>> found;
        for (const auto& [file, asset] : assets_) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
                found.emplace_back(file, typed);
            }
        }
        return found;
    }

    /// Every component of a class in the loaded scenes and templates, with its file.
    template <class T>
    std::vector<std::pair<std::string, T*>> ComponentsOf(bool scenes, bool templates) const {
        std::vector<std::pair<std::string, T*>> found;
        if (scenes) {
            for (const auto& [file, scene] : scenes_) {
                for (std::size_t i = 0; i < scene->RootCount(); ++i) {
                    for (T* component : scene->Root(i).template GetComponentsInChildren<T>(true)) {
                        found.emplace_back(file, component);
                    }
                }
            }
        }
        if (templates) {
            for (const auto& [file, root] : templates_) {
                for (T* component : root->template GetComponentsInChildren<T>(true)) {
                    found.emplace_back(file, component);
                }
            }
        }
        return found;
    }

    static std::string Where(const Engine::Component& component, const std::string& className, const std::string& field) {
        return "object '" + component.Owner().Path() + "': " + className + "." + field;
    }

    // -- item types --

    void CheckItemTypes() {
        if (declaredTypes_.empty()) {
            Add(".", "", "the folder has no item type (no data asset of kind MergeItemVariantDataAsset)");
        }
        std::map<std::string, std::string> idFiles;
        for (const auto& [file, asset] : AssetsOf<MergeItemVariantDataAsset>()) {
            const std::string& id = asset->MergeItemTypeId().ItemId();
            if (id.empty()) {
                Add(file, "mergeItemTypeId", "the item type has no id");
            } else if (auto [it, added] = idFiles.emplace(id, file); !added) {
                Add(file, "mergeItemTypeId", "the id '" + id + "' is taken by " + it->second + " already");
            } else {
                types_[id] = asset.get();
            }
            const std::int32_t levels = asset->TotalLevels();
            if (levels < MergeItemDataAccessor::MinimumLevels || levels > MergeItemDataAccessor::MaximumLevels) {
                Add(file, "mergeItemVariantDatas",
                    std::to_string(levels) + " level(s); an item type has " + std::to_string(MergeItemDataAccessor::MinimumLevels) +
                        " to " + std::to_string(MergeItemDataAccessor::MaximumLevels));
            }
            for (std::int32_t level = 0; level < levels; ++level) {
                if (!asset->MergeItemVariantDatas()[static_cast<std::size_t>(level)].Sprite()) {
                    Add(file, "mergeItemVariantDatas[" + std::to_string(level) + "].sprite",
                        "level " + std::to_string(level) + " of '" + id + "' has no picture");
                }
            }
        }
    }

    /// The item template shows each type through a variant with one level object a level.
    void CheckItemTemplate() {
        const auto items = ComponentsOf<MergeItem>(false, true);
        if (items.empty()) {
            return;
        }
        std::set<std::string> shown;
        for (const auto& [file, variant] : ComponentsOf<MergeItemVariant>(false, true)) {
            const auto& asset = variant->MergeItemVariantDataAsset();
            if (!asset) {
                Add(file, Where(*variant, "MergeItemVariant", "mergeItemVariantDataAsset"), "the variant names no item type");
                continue;
            }
            const std::string& id = asset->MergeItemTypeId().ItemId();
            shown.insert(id);
            const std::size_t levels = variant->MergeItemVariantLevels().size();
            if (levels != static_cast<std::size_t>(asset->TotalLevels())) {
                Add(file, Where(*variant, "MergeItemVariant", "mergeItemVariantLevels"),
                    std::to_string(levels) + " level object(s) for the " + std::to_string(asset->TotalLevels()) + " level(s) of '" +
                        id + "' (run merge-board-tool populate-variants)");
            }
        }
        for (const auto& [id, asset] : types_) {
            if (!shown.count(id)) {
                Add(items.front().first, "object '" + items.front().second->Owner().Path() + "'",
                    "no MergeItemVariant shows the item type '" + id + "' (" + asset->Path() +
                        "); add one with merge-board-tool populate-variants");
            }
        }
    }

    // -- chests and missions --

    void CheckChestsAndMissions() {
        std::set<std::string> produced;
        for (const auto& [file, chest] : ComponentsOf<Chest>(true, true)) {
            const auto& types = chest->SpawnedItemTypes();
            if (types.empty()) {
                Add(file, Where(*chest, "Chest", "spawnedItemTypes"), "the chest produces nothing");
            }
            for (std::size_t i = 0; i < types.size(); ++i) {
                const std::string& id = types[i].ItemId();
                if (!types_.count(id) && !declaredTypes_.count(id)) {
                    Add(file, Where(*chest, "Chest", "spawnedItemTypes[" + std::to_string(i) + "]"),
                        "no item type '" + id + "'");
                } else {
                    produced.insert(id);
                }
            }
        }
        for (const auto& [file, missions] : AssetsOf<SellMissionDataAsset>()) {
            const auto& datas = missions->SellMissionDatas();
            for (std::size_t m = 0; m < datas.size(); ++m) {
                const auto& requirements = datas[m].Requirements();
                if (requirements.empty()) {
                    Add(file, "sellMissionDatas[" + std::to_string(m) + "].requirements", "the mission asks for nothing");
                }
                for (std::size_t r = 0; r < requirements.size(); ++r) {
                    const SellMissionRequirement& requirement = requirements[r];
                    const std::string field = "sellMissionDatas[" + std::to_string(m) + "].requirements[" + std::to_string(r) + "]";
                    const std::string& id = requirement.TypeId().ItemId();
                    const auto type = types_.find(id);
                    if (type == types_.end()) {
                        if (!declaredTypes_.count(id)) {
                            Add(file, field + ".typeId", "no item type '" + id + "'");
                        }
                        continue;
                    }
                    if (requirement.Level() < 0 || requirement.Level() >= type->second->TotalLevels()) {
                        Add(file, field + ".level",
                            "'" + id + "' has no level " + std::to_string(requirement.Level()) + " (its levels are 0 to " +
                                std::to_string(type->second->TotalLevels() - 1) + ")");
                    }
                    if (requirement.Quantity() < 1) {
                        Add(file, field + ".quantity", "the quantity " + std::to_string(requirement.Quantity()) + " is below 1");
                    }
                    if (allScenesLoaded_ && !produced.count(id)) {
                        Add(file, field + ".typeId", "no chest produces '" + id + "', so the mission cannot be completed");
                    }
                }
            }
        }
    }

    // -- resources --

    bool KnownResource(PlayerResourceType type) const {
        try {
            return PlayerResourceDataAccessor::GetResourceSprite(type) != nullptr;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::string ResourceFile() const {
        return std::string(PlayerResourceDataAccessor::AssetPath) + ".asset.json";
    }

    void CheckResources() {
        for (const auto& [file, asset] : AssetsOf<PlayerResourceDataAsset>()) {
            const auto& datas = asset->PlayerResourceDatas();
            for (std::size_t i = 0; i < datas.size(); ++i) {
                if (!datas[i].Sprite()) {
                    Add(file, "playerResourceDatas[" + std::to_string(i) + "].sprite",
                        "the resource '" + PlayerResourceTypeName(datas[i].PlayerResourceType()) + "' has no icon");
                }
            }
        }
        for (const auto& [file, calculator] : ComponentsOf<SellMissionRewardsCalculator>(true, true)) {
            const auto& multipliers = calculator->ResourceWeightMultipliers();
            for (std::size_t i = 0; i < multipliers.size(); ++i) {
                if (!KnownResource(multipliers[i].resourceType)) {
                    Add(file, Where(*calculator, "SellMissionRewardsCalculator", "resourceWeightMultipliers[" + std::to_string(i) + "].resourceType"),
                        "the reward '" + PlayerResourceTypeName(multipliers[i].resourceType) + "' is not a resource " +
                            ResourceFile() + " lists with an icon");
                }
            }
        }
        for (const auto& [file, asset] : AssetsOf<MergeItemVariantDataAsset>()) {
            if (!KnownResource(asset->ItemPlayerResourceType())) {
                Add(file, "itemPlayerResourceType",
                    "the resource '" + PlayerResourceTypeName(asset->ItemPlayerResourceType()) + "' is not one " +
                        ResourceFile() + " lists with an icon");
            }
        }
    }

    // -- texts --

    void CheckFits(const std::string& file, const Engine::TextLabel& label, const std::string& field, const std::string& text) {
        if (text.empty()) {
            return;
        }
        const Engine::Vector2 rect = label.Owner().Size();
        const TextSize size = MeasureText(text, label.FontSize(), label.Wrap() ? rect.x : 0.0f);
        if (size.width > rect.x || size.height > rect.y) {
            Add(file, field,
                "the text " + Quoted(text) + " at font size " + std::to_string(std::lround(label.FontSize())) + " needs about " +
                    std::to_string(std::lround(size.width)) + " x " + std::to_string(std::lround(size.height)) +
                    " pixels; its label is " + std::to_string(std::lround(rect.x)) + " x " + std::to_string(std::lround(rect.y)));
        }
    }

    void CheckTexts() {
        for (const auto& [file, label] : ComponentsOf<Engine::TextLabel>(true, true)) {
            CheckFits(file, *label, Where(*label, "TextLabel", "text"), label->Text());
        }
        // What the info panel shows: item names at each level, locked or not, and the chests' messages.
        for (const auto& [file, window] : ComponentsOf<InfoWindow>(true, true)) {
            const Engine::TextLabel* label = window->TextInfo();
            if (!label) {
                continue;
            }
            for (const auto& [id, asset] : types_) {
                for (std::int32_t level = 0; level < asset->TotalLevels(); ++level) {
                    const auto& data = asset->MergeItemVariantDatas()[static_cast<std::size_t>(level)];
                    const MergeItemInfo info(asset->MergeItemTypeId(), level, asset->ItemPlayerResourceType(), data.Value(),
                                             data.Description(), [] { return true; });
                    CheckFits(asset->Path() + ".asset.json", *label,
                              "mergeItemVariantDatas[" + std::to_string(level) + "].description (shown by '" +
                                  label->Owner().Path() + "' in " + file + ")",
                              InfoWindow::TextFor(info));
                }
            }
            for (const auto& [chestFile, chest] : ComponentsOf<Chest>(true, false)) {
                if (chestFile != file || chest->SpawnedItemTypes().empty()) {
                    continue;
                }
                std::string text = "Chest Spawns:\n";
                for (std::size_t i = 0; i < chest->SpawnedItemTypes().size(); ++i) {
                    text += (i ? ", " : "") + chest->SpawnedItemTypes()[i].ItemId();
                }
                CheckFits(file, *label, Where(*chest, "Chest", "spawnedItemTypes") + " (shown by '" + label->Owner().Path() + "')", text);
            }
            for (const char* message : {ChestManager::NotEnoughEnergyText, ChestManager::ChestEmptyText, ChestManager::BoardFullText}) {
                CheckFits(file, *label, Where(*label, "TextLabel", "text") + " (the chests' message)", message);
            }
        }
    }

    fs::path root_;
    const std::vector<std::string>& logged_;
    std::vector<Fault> faults_;
    std::map<std::string, fs::path> files_;  // by relative path, in byte order
    std::set<std::string> unreadable_;
    std::vector<std::pair<std::string, std::shared_ptr<Engine::Asset>>> assets_;
    std::vector<std::pair<std::string, Engine::SceneObject*>> templates_;
    std::vector<std::pair<std::string, std::unique_ptr<Engine::Scene>>> scenes_;
    std::map<std::string, const MergeItemVariantDataAsset*> types_;
    // The ids item type files declare, loaded or not: a type whose file is faulty is not unknown.
    std::set<std::string> declaredTypes_;
    // Which chests produce what is known only when every scene loaded.
    bool allScenesLoaded_ = true;
};

}  // namespace

std::vector<Fault> Check(const fs::path& root) {
    // The runner's own class, which its demo scene uses.
    if (!Engine::ComponentRegistry::Find("DemoController")) {
        Engine::ComponentRegistry::Register<DemoController>("DemoController");
    }
    // Errors the loaders log rather than throw (a resource listed twice, a refused path) are
    // faults too; kept off standard error so the output is the list of faults alone.
    struct LogGuard {
        std::vector<std::string> errors;
        int sink;
        LogGuard() {
            sink = Engine::Log::AddSink([this](Engine::LogLevel level, const std::string& message) {
                if (level == Engine::LogLevel::Error) {
                    errors.push_back(message);
                }
            });
            Engine::Log::SetEchoToStandardError(false);
        }
        ~LogGuard() {
            Engine::Log::RemoveSink(sink);
            Engine::Log::SetEchoToStandardError(true);
        }
        LogGuard(const LogGuard&) = delete;
        LogGuard& operator=(const LogGuard&) = delete;
    } log;
    Checker checker(root, log.errors);
    checker.Run();
    checker.AddLogged(log.errors);
    return checker.Faults();
}

int Run(const fs::path& root, std::ostream& out) {
    const std::vector<Fault> faults = Check(root);
    for (const Fault& fault : faults) {
        out << fault.file << ": " << (fault.field.empty() ? "" : fault.field + ": ") << fault.what << '\n';
    }
    if (faults.empty()) {
        out << root.string() << ": no faults found\n";
        return 0;
    }
    out << root.string() << ": " << faults.size() << " fault(s) found\n";
    return 1;
}

}  // namespace Validate
