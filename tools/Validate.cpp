/*
 * Checks a game's resources folder and returns or prints the faults found, instead of stopping at
 * the first. Check installs a log guard, runs a Checker over the folder, then adds the logged
 * errors that no fault covers yet; Run prints the result and turns it into an exit status. The
 * Checker works in passes that feed each other: it lists the files, parses the JSON and walks its
 * references, loads content through the engine's loaders, and then inspects the loaded objects for
 * wiring, texts and the game parts' own rules. The file map, the parsed JSON and the set of
 * unreadable files are shared between passes, so their order matters.
 */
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
#include "engine/content/AnimationClip.h"
#include "engine/content/Registry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/content/Sprite.h"
#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/frontend/Frontend.h"
#include "engine/frontend/TextMeasure.h"
#include "engine/core/Wiring.h"
#include "engine/ui/TextLabel.h"
#include "progress/GameParts.h"

namespace Validate {

namespace {

namespace fs = std::filesystem;

// ---- the checks --------------------------------------------------------------------------------

bool EndsWith(const std::string& text, const std::string& ending) {
    // The size test must come first: for "a" and ".json" the unsigned subtraction would wrap, and
    // compare would throw on the position.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// The font the game draws its labels with: the one its resources folder ships, else the system's
/// copy the front end names (as the runner chooses).
std::string GameFont(const fs::path& root) {
    std::error_code error;
    // The error_code overload makes a missing or unreadable path count as no shipped font rather
    // than throw.
    if (const fs::path shipped = root / "fonts" / "DejaVuSans.ttf"; fs::is_regular_file(shipped, error)) {
        return shipped.string();
    }
    return Engine::Frontend::FontFile();
}

/// The required references of a loaded scene that cannot be used, every one (the game stops at
/// the first): "object 'PATH': CLASS.FIELD" and why.
std::vector<Fault> SceneWiringFaults(const std::string& file, const Engine::Scene& scene) {
    std::vector<Fault> faults;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (const Engine::WiringFault& fault : Engine::WiringFaults(scene.Root(i))) {
            // Filled in the order file, field, what. A fault on field target of class Hinge in
            // object Door/Hinge gets the field text "object 'Door/Hinge': Hinge.target", the same
            // form the reference walk builds.
            faults.push_back({file, "object '" + fault.ObjectPath + "': " + fault.ClassName + "." + fault.Field,
                              fault.Reason + "; " + fault.ClassName + " cannot work without it"});
        }
    }
    return faults;
}

// Holds everything loaded for as long as the checks run and is itself the view handed to the
// game's parts. Run fills it once; AddLogged comes after it, since it compares against the faults
// and files Run gathered.
class Checker : public ContentView {
public:
    /// `logged` collects the errors the engine logs meanwhile.
    Checker(fs::path root, const std::vector<std::string>& logged) : root(std::move(root)), logged(logged) {}

    // -- what the game's parts see of the folder --

    const std::map<std::string, fs::path>& Files() const override { return files; }
    // Null for a path that is not a .json file in the folder or that could not be parsed.
    // Otherwise the pointer leads into the checker's own map and is good only while the checker
    // lives.
    const Engine::Json* FileJson(const std::string& relative) const override {
        const auto found = json.find(relative);
        return found == json.end() ? nullptr : &found->second;
    }
    const LoadedAssets& Assets() const override { return assets; }
    // Pairs each root object with the relative path of its file, scenes before templates. The
    // pointers are borrowed: scene roots belong to the scenes kept in this checker. The parameters
    // hide the members of the same names, hence the explicit this.
    std::vector<std::pair<std::string, Engine::SceneObject*>> Roots(bool scenes, bool templates) const override {
        std::vector<std::pair<std::string, Engine::SceneObject*>> roots;
        if (scenes) {
            for (const auto& [file, scene] : this->scenes) {
                for (std::size_t i = 0; i < scene->RootCount(); ++i) {
                    roots.emplace_back(file, &scene->Root(i));
                }
            }
        }
        if (templates) {
            roots.insert(roots.end(), this->templates.begin(), this->templates.end());
        }
        return roots;
    }
    bool AllScenesLoaded() const override { return allScenesLoaded; }
    /// With the game's font at the size the label's text is drawn on the reference canvas.
    TextSize MeasureText(const std::string& text, float fontSize, float wrapWidth) const override {
        // Until OpenFont has succeeded there is nothing to measure with, so callers get a default
        // size, not an error.
        if (!font) {
            return {};
        }
        // Sizes are rounded to whole units and kept at 1 or more: 17.6 becomes 18 and 0.3 becomes
        // 1. A wrap width of 0.4 likewise becomes 1, so a tiny positive width is not confused with
        // the 0 passed for widths of zero or less.
        const Engine::TextMeasure::Size size =
            font->Measure(text, std::max(1, static_cast<int>(std::lround(fontSize))),
                           wrapWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(wrapWidth))) : 0);
        return {static_cast<float>(size.Width), static_cast<float>(size.Height)};
    }

    const std::vector<Fault>& Faults() const { return faults; }

    /// Logged errors that no fault found already says, under the file they name (the folder
    /// itself when they name none).
    void AddLogged(const std::vector<std::string>& errors) {
        for (const std::string& message : errors) {
            // Tested in both directions because either text may wrap the other: a log line may
            // carry extra context around a fault, and a picture's fault quotes the log lines that
            // explain it. Messages added by this loop count too, so a repeated one is listed once.
            const bool said = std::any_of(faults.begin(), faults.end(), [&](const Fault& fault) {
                return message.find(fault.What) != std::string::npos || fault.What.find(message) != std::string::npos;
            });
            if (said) {
                continue;
            }
            std::string file = ".";
            for (const auto& [relative, path] : files) {
                // Cut at the first dot, so scenes/intro.scene.json is sought as 'scenes/intro' in
                // quotes, or by its full relative path. The first match in the map's byte order
                // wins.
                const std::string stem = relative.substr(0, relative.find('.'));
                if (message.find("'" + stem + "'") != std::string::npos || message.find(relative) != std::string::npos) {
                    file = relative;
                    break;
                }
            }
            Add(file, "", message);
        }
    }

    // The order is a dependency chain. The root is set before any loader runs, references are
    // walked before loading so that Try can drop the loaders' repeats, scenes are loaded before
    // their wiring is read, and the font is opened before texts are measured. The game's parts
    // come last because they receive this checker as a complete view.
    void Run() {
        std::error_code error;
        // A missing root gives this one fault and ends the run; the later passes would have
        // nothing to read.
        if (!fs::is_directory(root, error)) {
            Add(root.string(), "", "the resources folder does not exist (or is not a folder)");
            return;
        }
        Engine::Resources::SetRoot(root);
        ListFiles();
        for (const auto& [relative, file] : files) {
            if (EndsWith(relative, ".json")) {
                CheckReferences(relative, file);
            }
        }
        CheckBuildList();
        LoadEverything();
        OpenFont();
        for (const auto& [file, scene] : scenes) {
            for (const Fault& fault : SceneWiringFaults(file, *scene)) {
                Add(fault.File, fault.Field, fault.What);
            }
        }
        CheckTexts();
        // What only the game's own parts know of their content, each part's faults all at once.
        for (const GamePart& part : GameParts::All()) {
            if (!part.CheckContent) {
                continue;
            }
            for (const ContentFault& fault : part.CheckContent(*this)) {
                Add(fault.File, fault.Field, fault.What);
            }
        }
    }

private:
    // Drops an exact duplicate of file, field and text, and otherwise keeps the order of
    // discovery. Passes can therefore report the same thing twice without harm.
    void Add(const std::string& file, const std::string& field, const std::string& what) {
        for (const Fault& fault : faults) {
            if (fault.File == file && fault.Field == field && fault.What == what) {
                return;
            }
        }
        faults.push_back({file, field, what});
    }

    /// A ContentError's message names the file already: it becomes the fault as it is.
    void AddError(const std::string& file, const std::string& message) {
        // With root res and file a.json, "res/a.json: bad value" becomes "bad value". A message
        // without that exact prefix is kept whole.
        std::string what = message;
        const std::string full = (root / file).string() + ": ";
        if (what.rfind(full, 0) == 0) {
            what = what.substr(full.size());
        }
        Add(file, "", what);
    }

    void ListFiles() {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error)) {
                // Keys are relative with forward slashes on every platform, which the prefix test
                // for "scenes/" and the lookups by name rely on.
                files.emplace(it->path().lexically_relative(root).generic_string(), it->path());
            }
        }
        if (error) {
            Add(".", "", "the folder cannot be read whole: " + error.message());
        }
    }

    // -- references, read from the files as written, so every missing one is named --

    void CheckReferences(const std::string& relative, const fs::path& file) {
        // After this pass a .json file is either in the parsed map or in the unreadable set, never
        // in both. The build list check and the loaders consult the set, so a file that cannot be
        // parsed is reported once, here.
        Engine::Json json;
        try {
            json = Engine::SceneFile::ReadJsonFile(file);
        } catch (const std::exception& error) {
            AddError(relative, error.what());
            unreadable.insert(relative);
            return;
        }
        // The walk uses the copy held in the map, because the local value has been moved from.
        // References into a std::map stay valid as more files are added.
        const Engine::Json& held = this->json.emplace(relative, std::move(json)).first->second;
        WalkFile(relative, held);
    }

    // Two shapes hold references: a list of objects, walked as a tree, or a plain set of fields.
    // JSON of another shape is still parsed and kept for FileJson, but has nothing to walk.
    void WalkFile(const std::string& relative, const Engine::Json& json) {
        if (!json.is_object()) {
            return;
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
        // A missing or non-string name shows as "?" so the object's children can still be walked
        // and located, as in "Door/?".
        const std::string name = object.contains("name") && object["name"].is_string() ? object["name"].get<std::string>() : "?";
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (auto components = object.find("components"); components != object.end() && components->is_array()) {
            for (const Engine::Json& component : *components) {
                if (!component.is_object() || !component.contains("fields")) {
                    continue;
                }
                const std::string className =
                    component.contains("class") && component["class"].is_string() ? component["class"].get<std::string>() : "?";
                // The prefix ends in a dot on purpose: WalkValue sees it and appends the first
                // field name without adding another.
                WalkValue(file, component["fields"], "object '" + path + "': " + className + ".");
            }
        }
        if (auto children = object.find("children"); children != object.end() && children->is_array()) {
            for (const Engine::Json& child : *children) {
                WalkObject(file, child, path);
            }
        }
    }

    // Descends through arrays and objects while building the field's address. For class Panel on
    // object Menu, fields {"icons": [{"asset": "ui/key"}]} lead to a check of ui/key reported at
    // "object 'Menu': Panel.icons[0]".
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
        // Only an object with a single member, a string under "template" or "asset", is a
        // reference. Anything else, including a larger object that has such a key among others, is
        // walked as ordinary data.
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
        // Refused before touching the disk: joining the root with an absolute path would discard
        // the root, and ".." could climb out of it. The test is for the two dots anywhere, so a
        // name like a..b is refused as well.
        if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos) {
            Add(file, field, "the " + kind + " '" + path + "' is not a path inside the resources folder");
            return;
        }
        std::error_code error;
        // One existing file with any of the endings satisfies the reference; whether it loads is
        // found out later, by its own load.
        for (const std::string& ending : endings) {
            if (fs::is_regular_file(root / (path + ending), error)) {
                return;
            }
        }
        // Lists the candidates for the message: for an asset ui/key it reads "ui/key.png, .svg,
        // .asset.json or .clip.json".
        std::string tried = path + endings.front();
        for (std::size_t i = 1; i < endings.size(); ++i) {
            tried += (i + 1 == endings.size() ? " or " : ", ") + endings[i];
        }
        Add(file, field, "names the " + kind + " '" + path + "', which does not exist (no " + tried + ")");
    }

    void CheckBuildList() {
        const auto found = files.find("build.json");
        if (found == files.end() || unreadable.count("build.json")) {
            return;
        }
        // The lookup with at cannot miss: the file is listed and not unreadable, so
        // CheckReferences has stored it.
        const Engine::Json& json = this->json.at("build.json");
        if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
            return;
        }
        for (std::size_t i = 0; i < json["scenes"].size(); ++i) {
            const Engine::Json& name = json["scenes"][i];
            if (name.is_string() && !files.count("scenes/" + name.get<std::string>() + ".scene.json")) {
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
        // False is returned even when the fault is dropped as a repeat, so a caller learns that
        // the load failed although nothing was added here. The repeats are recognised by the
        // wording of the loaders' messages; if that wording changes, the same fault will show up
        // twice.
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
        for (const auto& entry : files) {
            const std::string& relative = entry.first;
            const fs::path& file = entry.second;
            if (unreadable.count(relative)) {
                continue;
            }
            // Gives the name the loaders expect: ui/key.png becomes ui/key. Call it only with an
            // ending the path is known to have, as the subtraction would wrap on a shorter path.
            const auto without = [&](const std::string& ending) { return relative.substr(0, relative.size() - ending.size()); };
            if (EndsWith(relative, ".png") || EndsWith(relative, ".svg")) {
                // Through the folder's rules (links, refused paths) as the game loads it, then
                // this very file, in case a picture of the other ending shadows it; the loader's
                // bounds (file size, width and height) apply to both.
                Try(relative, [&] {
                    // The log list grows while the loader runs, so remembering its length lets the
                    // fault quote just the errors of this load. AddLogged later finds those lines
                    // inside the fault and does not list them again.
                    const std::size_t before = logged.size();
                    if (!Engine::Resources::LoadAsset(without(relative.substr(relative.size() - 4)), typeid(Engine::Sprite))) {
                        std::string why = "the game cannot load the picture";
                        for (std::size_t i = before; i < logged.size(); ++i) {
                            why += ": " + logged[i];
                        }
                        Add(relative, "", why);
                    }
                    Engine::Sprite::FromFile(file.string());
                });
            } else if (EndsWith(relative, ".clip.json")) {
                Try(relative, [&] { Engine::Resources::LoadAsset(without(".clip.json"), typeid(Engine::AnimationClip)); });
            } else if (EndsWith(relative, ".asset.json")) {
                Try(relative, [&] {
                    // Loaded as the base Asset type, since the file's ending does not tell the
                    // concrete one. A null result is not collected; an error logged for it still
                    // reaches the list through AddLogged.
                    if (auto asset = Engine::Resources::LoadAsset(without(".asset.json"), typeid(Engine::Asset))) {
                        assets.emplace_back(relative, asset);
                    }
                });
            } else if (EndsWith(relative, ".template.json")) {
                Try(relative, [&] {
                    // This root is the loaded template's object and hides the folder path of the
                    // same name. The checker keeps the pointer but never deletes it.
                    if (Engine::SceneObject* root = Engine::Resources::LoadTemplate(without(".template.json"))) {
                        templates.emplace_back(relative, root);
                    }
                });
            } else if (EndsWith(relative, ".scene.json") && relative.rfind("scenes/", 0) == 0) {
                // The compound assignment does not short-circuit, so later scenes are still loaded
                // after one has failed, and a single failure keeps the flag false for good. Scene
                // files outside scenes/ are not loaded here, though their references were walked.
                allScenesLoaded &= Try(relative, [&] {
                    // The scene's name is the last path segment: scenes/cave/deep.scene.json is
                    // loaded as "deep".
                    const std::string name = fs::path(without(".scene.json")).filename().string();
                    scenes.emplace_back(relative, Engine::SceneFile::Load(file, name));
                });
            }
        }
    }

    // -- texts --

    void OpenFont() {
        const std::string file = GameFont(root);
        auto opened = Engine::TextMeasure::Open(file);
        // Reported once against the folder, and the run goes on without a font, so the remaining
        // checks still happen.
        if (!opened) {
            Add(".", "", std::string("the game's font cannot be opened, so no text was measured: ") + opened.Error().what());
            return;
        }
        font = std::move(*opened);
    }

    void CheckTexts() {
        for (const auto& [file, label] : ComponentsOf<Engine::TextLabel>(true, true)) {
            if (auto fault = TextFault(file, *label, Where(*label, "TextLabel", "text"), label->Text())) {
                Add(fault->File, fault->Field, fault->What);
            }
        }
    }

    fs::path root;
    // A reference to the caller's live list, not a copy: the picture check reads errors that
    // arrive during a load. The list must outlive the checker.
    const std::vector<std::string>& logged;
    std::vector<Fault> faults;
    std::map<std::string, fs::path> files;  // by relative path, in byte order
    // Relative paths of JSON files that failed to parse; later passes skip them.
    std::set<std::string> unreadable;
    std::vector<std::pair<std::string, std::shared_ptr<Engine::Asset>>> assets;
    std::vector<std::pair<std::string, Engine::SceneObject*>> templates;
    std::vector<std::pair<std::string, std::unique_ptr<Engine::Scene>>> scenes;
    // The JSON files as written, by relative path.
    std::map<std::string, Engine::Json> json;
    // What the scenes hold is known whole only when every scene loaded.
    bool allScenesLoaded = true;
    // Null until OpenFont succeeds.
    std::unique_ptr<Engine::TextMeasure> font;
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
        std::vector<std::string> Errors;
        int Sink;
        LogGuard() {
            // The sink captures this, so the guard must stay where it was built; that is why
            // copying is deleted below.
            Sink = Engine::Log::AddSink([this](Engine::LogLevel level, const std::string& message) {
                if (level == Engine::LogLevel::Error) {
                    Errors.push_back(message);
                }
            });
            Engine::Log::SetEchoToStandardError(false);
        }
        // Runs on every way out of Check, exceptions included, and removes the sink before the
        // list it writes to is destroyed.
        ~LogGuard() {
            Engine::Log::RemoveSink(Sink);
            Engine::Log::SetEchoToStandardError(true);
        }
        LogGuard(const LogGuard&) = delete;
        LogGuard& operator=(const LogGuard&) = delete;
    } log;
    // Declared after the guard and so destroyed before it, which keeps the error list alive for as
    // long as the checker refers to it.
    Checker checker(root, log.Errors);
    checker.Run();
    checker.AddLogged(log.Errors);
    return checker.Faults();
}

// Writes one line per fault, leaving out the field part when it is empty, then a summary line.
// Returns 0 when there are no faults and 1 otherwise, whatever their number.
int Run(const fs::path& root, std::ostream& out) {
    const std::vector<Fault> faults = Check(root);
    for (const Fault& fault : faults) {
        out << fault.File << ": " << (fault.Field.empty() ? "" : fault.Field + ": ") << fault.What << '\n';
    }
    if (faults.empty()) {
        out << root.string() << ": no faults found\n";
        return 0;
    }
    out << root.string() << ": " << faults.size() << " fault(s) found\n";
    return 1;
}

}  // namespace Validate
