#include "engine/content/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "engine/content/Registry.h"
#include "engine/content/SceneFile.h"
#include "engine/core/JsonReader.h"
#include "engine/core/ContentError.h"
#include "engine/core/Excerpt.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Engine {
namespace {

constexpr const char* DataAssetEnding = ".asset.json";
constexpr const char* TemplateEnding = ".template.json";

struct FileKind {
    std::string ending;
    std::string kindName;
};

void ReleaseAssets(std::map<std::string, std::shared_ptr<Asset>>& assets);

using Lookup = std::pair<std::string, std::type_index>;

struct State {
    std::filesystem::path root;
    // Loaded assets by file (path and ending), and the answers given by path and kind.
    std::map<std::string, std::shared_ptr<Asset>> assets;
    std::map<Lookup, std::shared_ptr<Asset>> lookups;
    std::map<std::string, SceneObject*> templates;
    std::unordered_map<const SceneObject*, std::string> templatePaths;
    // Templates live here, outside the world: they make no component calls.
    std::unique_ptr<Scene> store = std::make_unique<Scene>("Templates");
    std::vector<FileKind> fileKinds{{".png", "Sprite"}, {".svg", "Sprite"}, {".clip.json", "AnimationClip"}};
    // Folders of the resources folder as they resolve (the root among them), so a file that is no
    // link is placed without resolving its whole path again; forgotten with the cache.
    std::unordered_map<std::string, std::filesystem::path> resolvedFolders;

    // Loads in progress: templates being read (a template that needs itself is an error), and what
    // the outermost load has cached so far, forgotten again when it fails.
    std::set<std::string> templatesLoading;
    int depth = 0;
    std::vector<std::string> newAssets;
    std::vector<std::string> newTemplates;

    ~State() {
        lookups.clear();
        ReleaseAssets(assets);
    }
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
        const Asset& held = *asset;
        const AssetClass* info = AssetRegistry::FindByType(typeid(held));
        if (!info || !info->factory || info->fields.empty()) {
            continue;
        }
        const std::shared_ptr<Asset> fresh = info->factory();
        for (const FieldInfo& field : info->fields) {
            try {
                field.read(info->toObject(asset.get()), field.write(info->toObject(fresh.get()), none), none);
            } catch (const std::exception&) {
                // A default that cannot be read back keeps its value; at worst a ring stays.
            }
        }
    }
    assets.clear();
}

// Never destroyed: at exit the class descriptions that release assets may already be gone, and the
// process is ending anyway. ClearCache() lets go of everything while the program still runs.
State& Current() {
    static State* state = new State;
    return *state;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ForgetTemplate(const std::string& path) {
    State& state = Current();
    auto it = state.templates.find(path);
    if (it == state.templates.end()) {
        return;
    }
    SceneObject* root = it->second;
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
        if (--state.depth == 0) {
            if (!succeeded_) {
                std::map<std::string, std::shared_ptr<Asset>> failed;
                for (const auto& path : state.newAssets) {
                    if (auto it = state.assets.find(path); it != state.assets.end()) {
                        failed.insert(state.assets.extract(it));
                    }
                }
                state.lookups.clear();
                ReleaseAssets(failed);
                for (const auto& path : state.newTemplates) {
                    ForgetTemplate(path);
                }
            }
            state.newAssets.clear();
            state.newTemplates.clear();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    void Succeeded() { succeeded_ = true; }

private:
    bool succeeded_ = false;
};

bool PathIsSafe(const std::string& relativePath) {
    if (relativePath.find('\0') != std::string::npos || relativePath.find('\\') != std::string::npos) {
        return false;
    }
    const std::filesystem::path path(relativePath);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (const auto& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

/// The folder resolved (links followed), remembered; empty when it cannot be.
const std::filesystem::path& ResolvedFolder(const std::filesystem::path& folder) {
    auto& known = Current().resolvedFolders;
    auto found = known.find(folder.native());
    if (found == known.end()) {
        std::error_code error;
        std::filesystem::path resolved = std::filesystem::canonical(folder, error);
        found = known.emplace(folder.native(), error ? std::filesystem::path() : std::move(resolved)).first;
    }
    return found->second;
}

/// Whether a file of the folder is there to read: false when nothing is at the path; a
/// ContentError naming the path as written and the resolved one when something is there that
/// cannot be read as a file (a folder, a link loop, a dangling link, a link out of the folder).
bool IsFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto entry = std::filesystem::symlink_status(file, error);
    if (error || entry.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    const std::filesystem::path& root = Current().root;
    // The common case, a regular file that is no link, resolves as its folder does.
    if (entry.type() == std::filesystem::file_type::regular) {
        const std::filesystem::path& folder = ResolvedFolder(file.parent_path());
        const std::filesystem::path& base = ResolvedFolder(root);
        if (!folder.empty() && !base.empty()) {
            const auto [rootEnd, folderAt] = std::mismatch(base.begin(), base.end(), folder.begin(), folder.end());
            if (rootEnd == base.end()) {
                return true;
            }
        }
        // Outside the folder, or not resolvable: the full check below says which.
    }
    // Lexical: resolving the path is what may fail here.
    std::string written = file.lexically_relative(root).generic_string();
    if (written.empty() || written.rfind("..", 0) == 0) {
        written = file.string();
    }
    auto fail = [&](const std::string& why, const std::filesystem::path& resolved) {
        throw ContentError("Resources: '" + written + "' (" + resolved.string() + "): " + why);
    };
    const auto target = std::filesystem::status(file, error);
    if (error) {
        fail(error.value() == ELOOP ? "a loop of symbolic links" : "cannot be read: " + error.message(), file);
    }
    if (target.type() == std::filesystem::file_type::not_found) {
        fail("a symbolic link to nothing (" + std::filesystem::read_symlink(file, error).string() + ")", file);
    }
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error) {
        fail("cannot be resolved: " + error.message(), file);
    }
    if (target.type() == std::filesystem::file_type::directory) {
        fail("a folder where a file should be", resolved);
    }
    if (target.type() != std::filesystem::file_type::regular) {
        fail("not a regular file", resolved);
    }
    const std::filesystem::path& base = ResolvedFolder(root);
    if (!base.empty()) {
        const auto [rootEnd, fileAt] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
        if (rootEnd != base.end()) {
            fail("a link that leaves the resources folder " + base.string(), resolved);
        }
    }
    return true;
}

const AssetClass& FileKindClass(const FileKind& kind, const std::filesystem::path& file) {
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
        throw ContentError(label + ": expected {\"kind\": name, \"fields\": {...}}, found " + JsonReader::Brief(document));
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "kind" && it.key() != "fields") {
            throw ContentError(label + ": unknown key '" + Excerpt(it.key(), 40) + "' (expected kind, fields)");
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
    if (info->loadFile || !info->factory) {
        throw ContentError(label + ": assets of kind '" + info->name + "' cannot be data assets");
    }
    if (auto fields = document.find("fields"); fields != document.end() && !fields->is_object()) {
        throw ContentError(label + ": field 'fields': expected a record of fields, found " + JsonReader::Brief(*fields));
    }
    return *info;
}

void Remember(const std::string& key, const std::shared_ptr<Asset>& asset) {
    State& state = Current();
    state.assets[key] = asset;
    state.newAssets.push_back(key);
}

std::shared_ptr<Asset> LoadFile(const std::string& path, const std::string& ending, const std::filesystem::path& file) {
    if (ending == DataAssetEnding) {
        const Json document = SceneFile::ReadJsonFile(file);
        const AssetClass& info = DataAssetClass(document, file);
        std::shared_ptr<Asset> asset = info.factory();
        asset->SetPath(path);
        // Cached before its fields are read, so assets that refer to each other find one another.
        Remember(path + ending, asset);
        if (auto fields = document.find("fields"); fields != document.end()) {
            SceneFile::ReadAssetFields(info, info.toObject(asset.get()), *fields, file.string());
        }
        return asset;
    }
    for (const FileKind& kind : Current().fileKinds) {
        if (kind.ending == ending) {
            std::shared_ptr<Asset> asset = FileKindClass(kind, file).loadFile(file.string());
            if (!asset) {
                throw ContentError(file.string() + ": the " + kind.kindName + " reader made nothing of the file");
            }
            asset->SetPath(path);
            Remember(path + ending, asset);
            return asset;
        }
    }
    return nullptr;
}

/// File endings to try for a path, best first: the files the wanted kind reads itself, then data
/// assets, then the other file kinds. A picture and a data asset may so share a path.
std::vector<std::string> EndingsFor(const std::type_info& kind) {
    const State& state = Current();
    std::vector<std::string> endings;
    for (const FileKind& fileKind : state.fileKinds) {
        const AssetClass* info = AssetRegistry::Find(fileKind.kindName);
        if (info && info->type == std::type_index(kind)) {
            endings.push_back(fileKind.ending);
        }
    }
    endings.push_back(DataAssetEnding);
    for (const FileKind& fileKind : state.fileKinds) {
        if (std::find(endings.begin(), endings.end(), fileKind.ending) == endings.end()) {
            endings.push_back(fileKind.ending);
        }
    }
    return endings;
}

/// Whether the file may hold an asset of exactly this kind, reading no more than its kind.
bool CanBeOfKind(const std::string& path, const std::string& ending, const std::type_info& kind) {
    const State& state = Current();
    if (auto cached = state.assets.find(path + ending); cached != state.assets.end()) {
        const Asset& held = *cached->second;
        return std::type_index(typeid(held)) == std::type_index(kind);
    }
    if (ending == DataAssetEnding) {
        const std::filesystem::path file = Resources::Resolve(path, ending);
        return DataAssetClass(SceneFile::ReadJsonFile(file), file).type == std::type_index(kind);
    }
    for (const FileKind& fileKind : state.fileKinds) {
        if (fileKind.ending == ending) {
            const AssetClass* info = AssetRegistry::Find(fileKind.kindName);
            return info && info->type == std::type_index(kind);
        }
    }
    return false;
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    ClearCache();
    Current().root = root;
}

const std::filesystem::path& Resources::Root() { return Current().root; }

std::filesystem::path Resources::InstalledRoot(const std::string& programName) {
    // Found from the program itself, so an installed copy works wherever its prefix was moved.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) {
        return {};
    }
    const std::filesystem::path folder = program.parent_path().parent_path() / "share" / programName;
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

void Resources::ClearCache() {
    State& state = Current();
    state.resolvedFolders.clear();
    state.lookups.clear();
    ReleaseAssets(state.assets);
    state.templates.clear();
    state.templatePaths.clear();
    state.store->DestroyAllImmediate();
}

void Resources::AddFileKind(const std::string& ending, const std::string& kindName) {
    auto& kinds = Current().fileKinds;
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const FileKind& kind) { return kind.ending == ending; });
    if (it != kinds.end()) {
        it->kindName = kindName;
    } else {
        kinds.push_back({ending, kindName});
    }
}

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

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, const std::type_info& kind) {
    State& state = Current();
    const Lookup lookup{path, std::type_index(kind)};
    if (auto it = state.lookups.find(lookup); it != state.lookups.end()) {
        return it->second;
    }
    if (path.empty() || Resolve(path, "").empty()) {
        return nullptr;
    }
    LoadScope scope;
    std::shared_ptr<Asset> asset;
    for (const std::string& ending : EndingsFor(kind)) {
        if (auto cached = state.assets.find(path + ending); cached != state.assets.end()) {
            asset = cached->second;
            break;
        }
        const std::filesystem::path file = Resolve(path, ending);
        if (IsFile(file)) {
            asset = LoadFile(path, ending, file);
            break;
        }
    }
    scope.Succeeded();
    if (asset) {
        state.lookups[lookup] = asset;
    }
    return asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllAssets(const std::string& folder, const std::type_info& kind) {
    std::vector<std::shared_ptr<Asset>> found;
    std::string prefix = folder;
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
    const bool anyKind = std::type_index(kind) == std::type_index(typeid(Asset));
    const std::vector<std::string> preference = EndingsFor(kind);

    // Asset paths (relative, without ending) with the endings their files have; sorted by path bytes.
    std::map<std::string, std::vector<std::string>> candidates;
    const std::filesystem::path root = Root();
    // Whether the walked folder is where its path says, no link on the way from the root.
    const bool plainWalk =
        !ResolvedFolder(root).empty() &&
        ResolvedFolder(base) == (prefix.empty() ? ResolvedFolder(root) : ResolvedFolder(root) / prefix);
    for (auto it = std::filesystem::recursive_directory_iterator(
             base, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Something named as an asset that cannot be read as a file is an error, never skipped.
        const std::string name = it->path().filename().string();
        const bool named = std::any_of(preference.begin(), preference.end(), [&](const std::string& ending) {
            return name.size() > ending.size() && EndsWith(name, ending);
        });
        if (!named || !IsFile(it->path())) {
            continue;
        }
        // Found by walking real folders from the root (the walk enters no linked folder), a file
        // that is no link has its path from the root as written; only a link needs resolving.
        std::string relative;
        if (plainWalk && !it->is_symlink(error)) {
            relative = it->path().lexically_relative(root).generic_string();
        } else {
            relative = std::filesystem::relative(it->path(), root, error).generic_string();
            if (error) {
                continue;
            }
        }
        for (const std::string& ending : preference) {
            if (relative.size() > ending.size() && EndsWith(relative, ending)) {
                candidates[relative.substr(0, relative.size() - ending.size())].push_back(ending);
                break;
            }
        }
    }
    if (error) {
        throw ContentError("Resources: cannot list the folder '" + folder + "' (" + base.string() + "): " + error.message());
    }

    for (const auto& [path, endings] : candidates) {
        // The file that loading by path would take for this kind.
        const std::string& ending = *std::find_first_of(preference.begin(), preference.end(), endings.begin(), endings.end());
        if (!anyKind && !CanBeOfKind(path, ending, kind)) {
            continue;
        }
        if (std::shared_ptr<Asset> asset = LoadAsset(path, kind)) {
            const Asset& held = *asset;
            if (anyKind || std::type_index(typeid(held)) == std::type_index(kind)) {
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
        state.templatesLoading.erase(path);
        throw;
    }
    state.templatesLoading.erase(path);
    state.templates[path] = root;
    state.templatePaths[root] = path;
    state.newTemplates.push_back(path);
    scope.Succeeded();
    return root;
}

std::string Resources::TemplatePathOf(const SceneObject& object) {
    const State& state = Current();
    auto it = state.templatePaths.find(&object);
    return it == state.templatePaths.end() ? std::string() : it->second;
}

}  // namespace Engine
