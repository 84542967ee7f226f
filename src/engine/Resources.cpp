/*
 * Finds assets and templates under one root folder by a path without its ending, and keeps them in
 * one shared State until the cache is cleared. Loading by path looks in the cache, checks the
 * path, tries the data-asset file and then the file kinds in order; listing a folder picks
 * matching files and loads them the same way. Loads nest, since a file may refer to further
 * assets, and LoadScope drops what was cached when the outermost load fails. Templates are owned
 * by a separate scene, so the maps hold plain pointers to them.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "engine/ContentError.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace Engine {
namespace {

constexpr const char* DataAssetEnding = ".asset.json";
constexpr const char* TemplateEnding = ".template.json";

struct FileKind {
    std::string ending;
    std::string kindName;
};

void ReleaseAssets(std::map<std::string, std::shared_ptr<Asset>>& assets);

struct State {
    std::filesystem::path root;
    // The key has no ending, so "ui/coin.asset.json" and "ui/coin.png" share the key "ui/coin" and
    // only one of them can be cached.
    std::map<std::string, std::shared_ptr<Asset>> assets;
    std::map<std::string, SceneObject*> templates;
    // The reverse of templates, for TemplatePathOf; both maps must be changed together.
    std::unordered_map<const SceneObject*, std::string> templatePaths;
    // Templates live here, outside the world: they make no component calls.
    std::unique_ptr<Scene> store = std::make_unique<Scene>("Templates");
    // The order is the priority: when "coin.png" and "coin.svg" both exist, the path "coin" loads
    // the first.
    std::vector<FileKind> fileKinds{{".png", "Sprite"}, {".svg", "Sprite"}, {".clip.json", "AnimationClip"}};

    // Loads in progress: templates being read (a template that needs itself is an error), and what
    // the outermost load has cached so far, forgotten again when it fails.
    std::set<std::string> templatesLoading;
    int depth = 0;
    std::vector<std::string> newAssets;
    std::vector<std::string> newTemplates;

    // Passes the map in rather than letting ReleaseAssets call Current(), because the shared State
    // is already being destroyed here.
    ~State() { ReleaseAssets(assets); }
};

/// Answers none for every reference: reading a field's default value through it resets the field.
class NoReferences final : public ReadContext, public WriteContext {
public:
    [[noreturn]] void Fail(const std::string& what) const override { throw ContentError(what); }
    SceneObject* ResolveObject(const Json&) override { return nullptr; }
    Component* ResolveComponent(const Json&, const std::type_info&, bool (*)(const Component&)) override {
        return nullptr;
    }
    std::shared_ptr<Asset> ResolveAsset(const Json&, const std::type_info&) override { return nullptr; }
    void PushField(const std::string&) override {}
    void PopField() override {}
    Json ObjectRef(const SceneObject*) override { return nullptr; }
    Json ComponentRef(const Component*) override { return nullptr; }
    Json AssetRef(const Asset*) override { return nullptr; }
};

/// Assets may refer to each other in a ring, which shared ownership alone would never free: before
/// the cache lets go, every data asset's fields go back to their defaults.
void ReleaseAssets(std::map<std::string, std::shared_ptr<Asset>>& assets) {
    NoReferences none;
    for (auto& [path, asset] : assets) {
        const AssetClass* info = AssetRegistry::FindByType(typeid(*asset));
        // Without a factory there is no fresh object to take defaults from, and without fields
        // there is nothing to reset.
        if (!info || !info->factory || info->fields.empty()) {
            continue;
        }
        const std::shared_ptr<Asset> fresh = info->factory();
        for (const FieldInfo& field : info->fields) {
            // Each field has its own try, so one failure does not keep the remaining fields from
            // being reset.
            try {
                // Writes the default from a fresh object as JSON and reads it into the old one.
                // References are written as null and resolve to null, which is what cuts the ring.
                field.read(info->toObject(asset.get()), field.write(info->toObject(fresh.get()), none), none);
            } catch (const std::exception&) {
                // A default that cannot be read back keeps its value; at worst a ring stays.
            }
        }
    }
    // Drops the cache's share only: an asset still held elsewhere lives on, but with its fields at
    // their defaults.
    assets.clear();
}

State& Current() {
    // Built on first use, so it is ready even when called while other statics are being
    // initialised.
    static State state;
    return state;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ForgetTemplate(const std::string& path) {
    State& state = Current();
    auto it = state.templates.find(path);
    if (it == state.templates.end()) {
        return;
    }
    SceneObject* root = it->second;
    // Both map entries go before the object is destroyed, so neither map is left with a dangling
    // pointer.
    state.templatePaths.erase(root);
    state.templates.erase(it);
    root->DestroyImmediate();
}

/// Counts nested loads; when the outermost one fails, everything it cached is forgotten, so no
/// asset or template is left holding a half-read one.
class LoadScope {
public:
    LoadScope() { ++Current().depth; }
    ~LoadScope() {
        State& state = Current();
        // A template that loads an asset takes depth from 0 to 1 to 2 and back; only the step to 0
        // cleans up, so the inner load's entries stay listed until the outer result is known.
        if (--state.depth == 0) {
            if (!succeeded_) {
                std::map<std::string, std::shared_ptr<Asset>> failed;
                for (const auto& path : state.newAssets) {
                    if (auto it = state.assets.find(path); it != state.assets.end()) {
                        // Moves the entry out of the cache, so ReleaseAssets resets only the
                        // assets of this failed load and leaves earlier ones untouched.
                        failed.insert(state.assets.extract(it));
                    }
                }
                ReleaseAssets(failed);
                for (const auto& path : state.newTemplates) {
                    ForgetTemplate(path);
                }
            }
            // Emptied after success too, or a later failure would forget assets that had loaded
            // well.
            state.newAssets.clear();
            state.newTemplates.clear();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    // Must be called as the last step of a load; leaving the scope without it, as an exception
    // does, counts as failure.
    void Succeeded() { succeeded_ = true; }

private:
    bool succeeded_ = false;
};

// Judges the text of the path without touching the disk. Backslashes are refused because they
// separate folders on some platforms only.
bool PathIsSafe(const std::string& relativePath) {
    if (relativePath.find('\0') != std::string::npos || relativePath.find('\\') != std::string::npos) {
        return false;
    }
    const std::filesystem::path path(relativePath);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (const auto& part : path) {
        // Compares whole parts, so "a..b" passes, while "a/../b" is refused even though it would
        // end up inside the folder.
        if (part == "..") {
            return false;
        }
    }
    return true;
}

bool IsFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload makes a file that cannot be examined count as absent instead of
    // throwing.
    return std::filesystem::is_regular_file(file, error);
}

const AssetClass& FileKindClass(const FileKind& kind, const std::filesystem::path& file) {
    // Looked up by name at load time, so AddFileKind may name a class that is registered later, as
    // long as that happens before such a file is read.
    const AssetClass* info = AssetRegistry::Find(kind.kindName);
    if (!info || !info->loadFile) {
        throw ContentError(file.string() + ": no asset kind '" + kind.kindName + "' is registered to read " +
                           kind.ending + " files");
    }
    return *info;
}

/// The kind named by a data-asset file, and its fields.
const AssetClass& DataAssetClass(const Json& document, const std::filesystem::path& file) {
    const std::string label = file.string();
    if (!document.is_object()) {
        throw ContentError(label + ": expected {\"kind\": name, \"fields\": {...}}, found " + document.dump().substr(0, 80));
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "kind" && it.key() != "fields") {
            throw ContentError(label + ": unknown key '" + it.key() + "' (expected kind, fields)");
        }
    }
    auto kind = document.find("kind");
    if (kind == document.end() || !kind->is_string()) {
        throw ContentError(label + ": the \"kind\" of the asset is missing or not a text");
    }
    const AssetClass* info = AssetRegistry::Find(kind->get<std::string>());
    if (!info) {
        throw ContentError(label + ": unknown asset kind '" + kind->get<std::string>() + "'");
    }
    // A class with loadFile reads its own format, and one without a factory cannot be created here
    // to have its fields filled.
    if (info->loadFile || !info->factory) {
        throw ContentError(label + ": assets of kind '" + info->name + "' cannot be data assets");
    }
    // Leaving out "fields" is allowed and keeps the defaults; only a value that is not an object
    // is an error.
    if (auto fields = document.find("fields"); fields != document.end() && !fields->is_object()) {
        throw ContentError(label + ": field 'fields': expected a record of fields, found " + fields->dump().substr(0, 80));
    }
    return *info;
}

std::shared_ptr<Asset> LoadDataAsset(const std::string& path, const std::filesystem::path& file) {
    const Json document = SceneFile::ReadJsonFile(file);
    const AssetClass& info = DataAssetClass(document, file);
    std::shared_ptr<Asset> asset = info.factory();
    asset->SetPath(path);
    // Cached before its fields are read, so assets that refer to each other find one another.
    State& state = Current();
    // If reading the fields then throws, the half-read asset is in the cache; its entry in
    // newAssets lets the LoadScope opened by LoadAsset remove it.
    state.assets[path] = asset;
    state.newAssets.push_back(path);
    if (auto fields = document.find("fields"); fields != document.end()) {
        SceneFile::ReadAssetFields(info, info.toObject(asset.get()), *fields, file.string());
    }
    return asset;
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    // Cached paths are relative to the old root, so they would name the wrong files under the new
    // one.
    ClearCache();
    Current().root = root;
}

const std::filesystem::path& Resources::Root() { return Current().root; }

// Template pointers handed out earlier are invalid afterwards, and assets still held by callers
// have had their registered fields reset.
void Resources::ClearCache() {
    State& state = Current();
    ReleaseAssets(state.assets);
    // The maps do not own the templates; the store does, and destroys them last.
    state.templates.clear();
    state.templatePaths.clear();
    state.store->DestroyAllImmediate();
}

void Resources::AddFileKind(const std::string& ending, const std::string& kindName) {
    auto& kinds = Current().fileKinds;
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const FileKind& kind) { return kind.ending == ending; });
    if (it != kinds.end()) {
        // Replacing the kind keeps the ending's place in the priority order; a new ending goes to
        // the back.
        it->kindName = kindName;
    } else {
        kinds.push_back({ending, kindName});
    }
}

// Returns an empty path when refused and does not check that the file exists. The ending is
// appended, not swapped: "ui/coin.big" with ".png" gives "ui/coin.big.png" under the root.
std::filesystem::path Resources::Resolve(const std::string& relativePath, const std::string& ending) {
    const State& state = Current();
    if (state.root.empty()) {
        Log::Error("Resources: no resources folder is set; cannot load '" + relativePath + "'");
        return {};
    }
    if (!PathIsSafe(relativePath)) {
        Log::Error("Resources: the path '" + relativePath + "' is refused: it would leave the resources folder");
        return {};
    }
    return state.root / (relativePath + ending);
}

// The requested kind plays no part here: the result is whatever the path holds, so a caller that
// needs an exact type must compare it, as LoadAllAssets does.
std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, const std::type_info& /*kind*/) {
    State& state = Current();
    if (auto it = state.assets.find(path); it != state.assets.end()) {
        return it->second;
    }
    // Checks the path once with no ending, so a refused path is logged one time instead of once
    // for each file kind.
    const std::filesystem::path base = Resolve(path, "");
    if (base.empty() || path.empty()) {
        return nullptr;
    }
    LoadScope scope;
    std::shared_ptr<Asset> asset;
    const std::filesystem::path dataFile = Resolve(path, DataAssetEnding);
    if (IsFile(dataFile)) {
        asset = LoadDataAsset(path, dataFile);
    } else {
        for (const FileKind& kind : state.fileKinds) {
            const std::filesystem::path file = Resolve(path, kind.ending);
            if (IsFile(file)) {
                asset = FileKindClass(kind, file).loadFile(file.string());
                asset->SetPath(path);
                // Cached only after the loader has returned, unlike a data asset, which is cached
                // before its fields are read.
                state.assets[path] = asset;
                state.newAssets.push_back(path);
                break;
            }
        }
    }
    // Also reached when no file matched: a missing asset is a null result, not a failed load.
    scope.Succeeded();
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllAssets(const std::string& folder, const std::type_info& kind) {
    std::vector<std::shared_ptr<Asset>> found;
    std::string prefix = folder;
    // Turns "ui/" into "ui"; an empty folder name lists the whole resources folder.
    while (!prefix.empty() && prefix.back() == '/') {
        prefix.pop_back();
    }
    const std::filesystem::path base = Resolve(prefix, "");
    if (base.empty()) {
        return found;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(base, error)) {
        return found;
    }
    // Asking for the base class Asset means every kind; another type is matched exactly, so
    // derived classes are not included.
    const bool anyKind = std::type_index(kind) == std::type_index(typeid(Asset));

    // Asset paths (relative, without ending) with the ending each file has; sorted by path bytes.
    std::map<std::string, std::vector<std::string>> candidates;
    const std::filesystem::path root = Root();
    for (auto it = std::filesystem::recursive_directory_iterator(
             base, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        const std::string relative = std::filesystem::relative(it->path(), root, error).generic_string();
        if (error) {
            continue;
        }
        if (EndsWith(relative, DataAssetEnding)) {
            // Cuts the 11 characters of the ending: "ui/coin.asset.json" becomes "ui/coin", the
            // same key that LoadAsset uses.
            candidates[relative.substr(0, relative.size() - std::strlen(DataAssetEnding))].push_back(DataAssetEnding);
            continue;
        }
        for (const FileKind& fileKind : Current().fileKinds) {
            if (EndsWith(relative, fileKind.ending) && relative.size() > fileKind.ending.size()) {
                candidates[relative.substr(0, relative.size() - fileKind.ending.size())].push_back(fileKind.ending);
                break;
            }
        }
    }
    if (error) {
        Log::Error("Resources: cannot list the folder '" + folder + "': " + error.message());
    }

    // Files are collected before loading starts, so the result follows path order and a path with
    // several endings is loaded once.
    for (const auto& [path, endings] : candidates) {
        State& state = Current();
        if (!anyKind) {
            // Skip files that cannot be of the kind without reading more than their kind.
            if (auto cached = state.assets.find(path); cached != state.assets.end()) {
                if (std::type_index(typeid(*cached->second)) == std::type_index(kind)) {
                    found.push_back(cached->second);
                }
                continue;
            }
            // The same priority as loading by path: a data asset first, then the file kinds in order.
            const bool isData = std::find(endings.begin(), endings.end(), DataAssetEnding) != endings.end();
            if (isData) {
                const std::filesystem::path file = Resolve(path, DataAssetEnding);
                const AssetClass& info = DataAssetClass(SceneFile::ReadJsonFile(file), file);
                if (info.type != std::type_index(kind)) {
                    continue;
                }
            } else {
                bool matches = false;
                for (const FileKind& fileKind : state.fileKinds) {
                    if (std::find(endings.begin(), endings.end(), fileKind.ending) != endings.end()) {
                        const AssetClass* info = AssetRegistry::Find(fileKind.kindName);
                        matches = info && info->type == std::type_index(kind);
                        // Stops at the first kind that has a file, matching or not, because
                        // LoadAsset would pick that same file.
                        break;
                    }
                }
                if (!matches) {
                    continue;
                }
            }
        }
        if (std::shared_ptr<Asset> asset = LoadAsset(path, kind)) {
            // Compares the loaded object's real type, since the checks above went only by the
            // registered class.
            if (anyKind || std::type_index(typeid(*asset)) == std::type_index(kind)) {
                found.push_back(std::move(asset));
            }
        }
    }
    return found;
}

SceneObject* Resources::LoadTemplate(const std::string& path) {
    State& state = Current();
    if (auto it = state.templates.find(path); it != state.templates.end()) {
        return it->second;
    }
    const std::filesystem::path file = Resolve(path, TemplateEnding);
    if (file.empty() || path.empty() || !IsFile(file)) {
        return nullptr;
    }
    // A template enters the cache only once complete, so a request for one still being read means
    // a cycle: A needs B and B needs A reaches this line at the second A.
    if (state.templatesLoading.count(path)) {
        throw ContentError(file.string() + ": the template refers to itself (through {\"template\": \"" + path +
                           "\"}); refer to its own objects by id instead");
    }
    LoadScope scope;
    state.templatesLoading.insert(path);
    SceneObject* root = nullptr;
    try {
        root = &SceneFile::LoadTemplate(file, *state.store);
    } catch (...) {
        // Without this, a later attempt at the same path would be reported as a template referring
        // to itself.
        state.templatesLoading.erase(path);
        throw;
    }
    state.templatesLoading.erase(path);
    state.templates[path] = root;
    state.templatePaths[root] = path;
    // Listed so that an enclosing load that fails afterwards also removes this template.
    state.newTemplates.push_back(path);
    scope.Succeeded();
    return root;
}

std::string Resources::TemplatePathOf(const SceneObject& object) {
    const State& state = Current();
    auto it = state.templatePaths.find(&object);
    // Only template roots are recorded, so a child of a template or an object in a live scene
    // gives an empty text.
    return it == state.templatePaths.end() ? std::string() : it->second;
}

}  // namespace Engine
