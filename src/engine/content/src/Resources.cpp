#include "engine/content/Resources.h"
#include "engine/content/ContentReload.h"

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
    std::string Ending;
    std::string KindName;
};

void ReleaseAssets(std::map<std::string, std::shared_ptr<Asset>>& assets);

using Lookup = std::pair<std::string, std::type_index>;

struct State {
    std::filesystem::path Root;
    // Loaded assets by file (path and ending), and the answers given by path and kind.
    std::map<std::string, std::shared_ptr<Asset>> Assets;
    std::map<Lookup, std::shared_ptr<Asset>> Lookups;
    std::map<std::string, SceneObject*> Templates;
    std::unordered_map<const SceneObject*, std::string> TemplatePaths;
    // Templates live here, outside the world: they make no component calls.
    std::unique_ptr<Scene> Store = std::make_unique<Scene>("Templates");
    std::vector<FileKind> FileKinds{{".png", "Sprite"}, {".svg", "Sprite"}, {".clip.json", "AnimationClip"}};
    // Folders of the resources folder as they resolve (the root among them), so a file that is no
    // link is placed without resolving its whole path again; forgotten with the cache.
    std::unordered_map<std::string, std::filesystem::path> ResolvedFolders;

    // Loads in progress: templates being read (a template that needs itself is an error), and what
    // the outermost load has cached so far, forgotten again when it fails.
    std::set<std::string> TemplatesLoading;
    int Depth = 0;
    std::vector<std::string> NewAssets;
    std::vector<std::string> NewTemplates;

    // Live editing: files (relative, with their endings) a reverted reload holds back, which loads
    // treat as missing; and whether a reload is open.
    std::set<std::string> HeldBack;
    bool Reloading = false;

    ~State() {
        Lookups.clear();
        ReleaseAssets(Assets);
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
        if (!info || !info->Factory || info->Fields.empty()) {
            continue;
        }
        const std::shared_ptr<Asset> fresh = info->Factory();
        for (const FieldInfo& field : info->Fields) {
            try {
                field.Read(info->ToObject(asset.get()), field.Write(info->ToObject(fresh.get()), none), none);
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
    auto it = state.Templates.find(path);
    if (it == state.Templates.end()) {
        return;
    }
    SceneObject* root = it->second;
    state.TemplatePaths.erase(root);
    state.Templates.erase(it);
    root->DestroyImmediate();
}

/// Counts nested loads; when the outermost one fails, everything it cached is forgotten, so no
/// asset or template is left holding a half-read one.
class LoadScope {
public:
    LoadScope() { ++Current().Depth; }
    ~LoadScope() {
        State& state = Current();
        if (--state.Depth == 0) {
            if (!succeeded) {
                std::map<std::string, std::shared_ptr<Asset>> failed;
                for (const auto& path : state.NewAssets) {
                    if (auto it = state.Assets.find(path); it != state.Assets.end()) {
                        failed.insert(state.Assets.extract(it));
                    }
                }
                state.Lookups.clear();
                ReleaseAssets(failed);
                for (const auto& path : state.NewTemplates) {
                    ForgetTemplate(path);
                }
            }
            state.NewAssets.clear();
            state.NewTemplates.clear();
        }
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;
    void Succeeded() { succeeded = true; }

private:
    bool succeeded = false;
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
    auto& known = Current().ResolvedFolders;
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
    const std::filesystem::path& root = Current().Root;
    if (!Current().HeldBack.empty() && Current().HeldBack.count(file.lexically_relative(root).generic_string())) {
        return false;
    }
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
    const AssetClass* info = AssetRegistry::Find(kind.KindName);
    if (!info || !info->LoadFile) {
        throw ContentError(file.string() + ": no asset kind '" + kind.KindName + "' is registered to read " +
                           kind.Ending + " files");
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
    if (info->LoadFile || !info->Factory) {
        throw ContentError(label + ": assets of kind '" + info->Name + "' cannot be data assets");
    }
    if (auto fields = document.find("fields"); fields != document.end() && !fields->is_object()) {
        throw ContentError(label + ": field 'fields': expected a record of fields, found " + JsonReader::Brief(*fields));
    }
    return *info;
}

void Remember(const std::string& key, const std::shared_ptr<Asset>& asset) {
    State& state = Current();
    state.Assets[key] = asset;
    state.NewAssets.push_back(key);
}

/// Reads an asset's file through the loader of its ending; none when no loader reads it. With
/// `cache` the asset is remembered under its path, before its fields are read, so assets that
/// refer to each other find one another.
std::shared_ptr<Asset> ReadAssetFile(const std::string& path, const std::string& ending,
                                     const std::filesystem::path& file, bool cache) {
    if (ending == DataAssetEnding) {
        const Json document = SceneFile::ReadJsonFile(file);
        const AssetClass& info = DataAssetClass(document, file);
        std::shared_ptr<Asset> asset = info.Factory();
        asset->SetPath(path);
        if (cache) {
            Remember(path + ending, asset);
        }
        if (auto fields = document.find("fields"); fields != document.end()) {
            SceneFile::ReadAssetFields(info, info.ToObject(asset.get()), *fields, file.string());
        }
        return asset;
    }
    for (const FileKind& kind : Current().FileKinds) {
        if (kind.Ending == ending) {
            std::shared_ptr<Asset> asset = FileKindClass(kind, file).LoadFile(file.string());
            if (!asset) {
                throw ContentError(file.string() + ": the " + kind.KindName + " reader made nothing of the file");
            }
            asset->SetPath(path);
            if (cache) {
                Remember(path + ending, asset);
            }
            return asset;
        }
    }
    return nullptr;
}

std::shared_ptr<Asset> LoadFile(const std::string& path, const std::string& ending, const std::filesystem::path& file) {
    return ReadAssetFile(path, ending, file, true);
}

/// File endings to try for a path, best first: the files the wanted kind reads itself, then data
/// assets, then the other file kinds. A picture and a data asset may so share a path.
std::vector<std::string> EndingsFor(const std::type_info& kind) {
    const State& state = Current();
    std::vector<std::string> endings;
    for (const FileKind& fileKind : state.FileKinds) {
        const AssetClass* info = AssetRegistry::Find(fileKind.KindName);
        if (info && info->Type == std::type_index(kind)) {
            endings.push_back(fileKind.Ending);
        }
    }
    endings.push_back(DataAssetEnding);
    for (const FileKind& fileKind : state.FileKinds) {
        if (std::find(endings.begin(), endings.end(), fileKind.Ending) == endings.end()) {
            endings.push_back(fileKind.Ending);
        }
    }
    return endings;
}

/// Whether the file may hold an asset of exactly this kind, reading no more than its kind.
bool CanBeOfKind(const std::string& path, const std::string& ending, const std::type_info& kind) {
    const State& state = Current();
    if (auto cached = state.Assets.find(path + ending); cached != state.Assets.end()) {
        const Asset& held = *cached->second;
        return std::type_index(typeid(held)) == std::type_index(kind);
    }
    if (ending == DataAssetEnding) {
        const std::filesystem::path file = Resources::Resolve(path, ending);
        return DataAssetClass(SceneFile::ReadJsonFile(file), file).Type == std::type_index(kind);
    }
    for (const FileKind& fileKind : state.FileKinds) {
        if (fileKind.Ending == ending) {
            const AssetClass* info = AssetRegistry::Find(fileKind.KindName);
            return info && info->Type == std::type_index(kind);
        }
    }
    return false;
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
    ClearCache();
    Current().Root = root;
}

const std::filesystem::path& Resources::Root() { return Current().Root; }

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
    state.ResolvedFolders.clear();
    state.Lookups.clear();
    ReleaseAssets(state.Assets);
    state.Templates.clear();
    state.TemplatePaths.clear();
    state.Store->DestroyAllImmediate();
    state.HeldBack.clear();
}

void Resources::AddFileKind(const std::string& ending, const std::string& kindName) {
    auto& kinds = Current().FileKinds;
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const FileKind& kind) { return kind.Ending == ending; });
    if (it != kinds.end()) {
        it->KindName = kindName;
    } else {
        kinds.push_back({ending, kindName});
    }
}

std::filesystem::path Resources::Resolve(const std::string& relativePath, const std::string& ending) {
    const State& state = Current();
    if (state.Root.empty()) {
        Log::Error("Resources: no resources folder is set; cannot load '" + relativePath + "'");
        return {};
    }
    if (!PathIsSafe(relativePath)) {
        Log::Error("Resources: the path '" + relativePath + "' is refused: it would leave the resources folder");
        return {};
    }
    return state.Root / (relativePath + ending);
}

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, const std::type_info& kind) {
    State& state = Current();
    const Lookup lookup{path, std::type_index(kind)};
    if (auto it = state.Lookups.find(lookup); it != state.Lookups.end()) {
        return it->second;
    }
    if (path.empty() || Resolve(path, "").empty()) {
        return nullptr;
    }
    LoadScope scope;
    std::shared_ptr<Asset> asset;
    for (const std::string& ending : EndingsFor(kind)) {
        if (auto cached = state.Assets.find(path + ending); cached != state.Assets.end()) {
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
        state.Lookups[lookup] = asset;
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

namespace {

/// Reads a template's root from its file into the cache under `path`, marked as loading while it
/// reads, so that a template naming itself is refused by the load it starts.
SceneObject* ReadTemplateRoot(State& state, const std::string& path, const std::filesystem::path& file) {
    state.TemplatesLoading.insert(path);
    SceneObject* root = nullptr;
    try {
        root = &SceneFile::LoadTemplate(file, *state.Store);
    } catch (...) {
        state.TemplatesLoading.erase(path);
        throw;
    }
    state.TemplatesLoading.erase(path);
    state.Templates[path] = root;
    state.TemplatePaths[root] = path;
    return root;
}

}  // namespace

SceneObject* Resources::LoadTemplate(const std::string& path) {
    State& state = Current();
    if (auto it = state.Templates.find(path); it != state.Templates.end()) {
        return it->second;
    }
    const std::filesystem::path file = Resolve(path, TemplateEnding);
    if (file.empty() || path.empty() || !IsFile(file)) {
        return nullptr;
    }
    if (state.TemplatesLoading.count(path)) {
        throw ContentError(file.string() + ": the template refers to itself (through {\"template\": \"" + path +
                           "\"}); refer to its own objects by id instead");
    }
    LoadScope scope;
    SceneObject* root = ReadTemplateRoot(state, path, file);
    state.NewTemplates.push_back(path);
    scope.Succeeded();
    return root;
}

bool Resources::FileIsThere(const std::string& relativeFile) {
    const std::filesystem::path file = Resolve(relativeFile, "");
    return !file.empty() && IsFile(file);
}

std::string Resources::TemplatePathOf(const SceneObject& object) {
    const State& state = Current();
    auto it = state.TemplatePaths.find(&object);
    return it == state.TemplatePaths.end() ? std::string() : it->second;
}

}  // namespace Engine

// ---- live editing -------------------------------------------------------------------------------

namespace Engine {

struct ContentReload::State {
    Engine::ContentReload::Sorted Sorted;
    // Assets read again in place, with a copy of what they held before.
    struct Replaced {
        std::shared_ptr<Engine::Asset> Asset;
        std::shared_ptr<Engine::Asset> Before;
    };
    std::vector<Replaced> Replaced;
    // The cache as Begin found it: the files of its assets, and its template roots by path.
    std::set<std::string> AssetFiles;
    std::map<std::string, Ref<SceneObject>> Templates;
    std::vector<std::string> Files;
    bool Open = true;
};

namespace {

/// Which data-asset or file-kind ending a file has (empty for none).
std::string AssetEndingOf(const std::string& file) {
    if (EndsWith(file, DataAssetEnding)) {
        return DataAssetEnding;
    }
    for (const FileKind& kind : Current().FileKinds) {
        if (EndsWith(file, kind.Ending)) {
            return kind.Ending;
        }
    }
    return {};
}

/// A new reading of a loaded asset's file, not cached: what it names resolves through the cache
/// (itself too, to the object being replaced).
std::shared_ptr<Asset> ReadFresh(const std::string& path, const std::string& ending, const std::filesystem::path& file) {
    if (std::shared_ptr<Asset> asset = ReadAssetFile(path, ending, file, false)) {
        return asset;
    }
    throw ContentError(file.string() + ": no loader reads this kind of file");
}

const AssetClass& ClassOf(const Asset& asset, const std::filesystem::path& file) {
    const AssetClass* info = AssetRegistry::FindByType(typeid(asset));
    if (!info || !info->Assign || !info->Factory) {
        throw ContentError(file.string() + ": assets of this kind cannot be read again while the game runs; "
                           "the change shows at the next start");
    }
    return *info;
}

void ReadAssetAgain(ContentReload::State& reload, const std::string& relative, const std::string& ending) {
    State& state = Current();
    const auto cached = state.Assets.find(relative);
    const std::filesystem::path file = Resources::Resolve(relative, "");
    if (!IsFile(file)) {
        reload.Sorted.Gone.push_back(relative);
        return;
    }
    const std::string path = relative.substr(0, relative.size() - ending.size());
    LoadScope scope;
    std::shared_ptr<Asset> fresh = ReadFresh(path, ending, file);
    const Asset& held = *cached->second;
    const Asset& read = *fresh;
    if (typeid(held) != typeid(read)) {
        const AssetClass* was = AssetRegistry::FindByType(typeid(held));
        const AssetClass* now = AssetRegistry::FindByType(typeid(read));
        throw ContentError(
            file.string() + ": its kind changed from " + (was ? was->Name : DemangledName(typeid(held))) + " to " +
            (now ? now->Name : DemangledName(typeid(read))) + "; the game takes a new kind in at its next start");
    }
    const AssetClass& info = ClassOf(held, file);
    std::shared_ptr<Asset> before = info.Factory();
    info.Assign(*before, *cached->second);
    info.Assign(*cached->second, *fresh);
    cached->second->NoteReloaded();
    reload.Replaced.push_back({cached->second, std::move(before)});
    reload.Sorted.Assets.push_back(relative);
    scope.Succeeded();
}

void ReadTemplateAgain(ContentReload::State& reload, const std::string& relative) {
    State& state = Current();
    const std::string path = relative.substr(0, relative.size() - std::string(TemplateEnding).size());
    const std::filesystem::path file = Resources::Resolve(relative, "");
    if (!IsFile(file)) {
        reload.Sorted.Gone.push_back(relative);
        return;
    }
    LoadScope scope;
    ReadTemplateRoot(state, path, file);
    reload.Sorted.Templates.push_back(relative);
    scope.Succeeded();
}

/// Forgets the template roots the cache took in since `before`, and gives it back those.
void RestoreTemplates(const std::map<std::string, Ref<SceneObject>>& before) {
    State& state = Current();
    for (auto it = state.Templates.begin(); it != state.Templates.end();) {
        const auto old = before.find(it->first);
        if (old != before.end() && old->second.Get() == it->second) {
            ++it;
            continue;
        }
        SceneObject* root = it->second;
        state.TemplatePaths.erase(root);
        it = state.Templates.erase(it);
        root->DestroyImmediate();
    }
    for (const auto& [path, root] : before) {
        if (SceneObject* kept = root.Get()) {
            state.Templates[path] = kept;
            state.TemplatePaths[kept] = path;
        }
    }
}

}  // namespace

ContentReload::ContentReload(std::unique_ptr<State> state) : state(std::move(state)) {}
ContentReload::ContentReload(ContentReload&& other) noexcept = default;
ContentReload& ContentReload::operator=(ContentReload&& other) noexcept {
    if (this != &other) {
        if (state && state->Open) {
            Revert();
        }
        state = std::move(other.state);
    }
    return *this;
}

ContentReload::~ContentReload() {
    if (state && state->Open) {
        Revert();
    }
}

const ContentReload::Sorted& ContentReload::Files() const { return state->Sorted; }

ContentReload ContentReload::Begin(const std::vector<std::string>& files) {
    auto& cache = Current();
    if (cache.Reloading) {
        throw std::logic_error("ContentReload::Begin: a reload is open already; commit or revert it first");
    }
    auto reloadState = std::make_unique<State>();
    for (const auto& [file, asset] : cache.Assets) {
        reloadState->AssetFiles.insert(file);
    }
    for (const auto& [path, root] : cache.Templates) {
        reloadState->Templates.emplace(path, Ref<SceneObject>(root));
    }
    reloadState->Files = files;
    ContentReload reload(std::move(reloadState));
    cache.Reloading = true;
    // Folders may have been replaced (by links, too) since they were resolved.
    cache.ResolvedFolders.clear();
    for (const std::string& file : files) {
        cache.HeldBack.erase(file);
    }
    State& open = *reload.state;
    for (const std::string& file : files) {
        const std::string ending = AssetEndingOf(file);
        if (!ending.empty() && cache.Assets.count(file)) {
            ReadAssetAgain(open, file, ending);
        } else if (EndsWith(file, TemplateEnding) &&
                   cache.Templates.count(file.substr(0, file.size() - std::string(TemplateEnding).size()))) {
            ReadTemplateAgain(open, file);
        } else if (!ending.empty() || EndsWith(file, TemplateEnding)) {
            open.Sorted.Unloaded.push_back(file);
        } else if (EndsWith(file, ".scene.json") && file.rfind("scenes/", 0) == 0) {
            open.Sorted.Scenes.push_back(file);
        } else {
            open.Sorted.Others.push_back(file);
        }
    }
    cache.Lookups.clear();
    return reload;
}

void ContentReload::Commit() {
    if (!state || !state->Open) {
        return;
    }
    auto& cache = Current();
    state->Open = false;
    cache.Reloading = false;
    for (const std::string& file : state->Files) {
        cache.HeldBack.erase(file);
    }
    // The replaced template roots: nothing the cache answers refers to them any more.
    for (const auto& [path, old] : state->Templates) {
        const auto now = cache.Templates.find(path);
        SceneObject* root = old.Get();
        if (root && (now == cache.Templates.end() || now->second != root)) {
            cache.TemplatePaths.erase(root);
            root->DestroyImmediate();
        }
    }
    state->Replaced.clear();
}

void ContentReload::Revert() {
    if (!state || !state->Open) {
        return;
    }
    auto& cache = Current();
    state->Open = false;
    cache.Reloading = false;
    for (auto it = state->Replaced.rbegin(); it != state->Replaced.rend(); ++it) {
        const Asset& held = *it->Asset;
        if (const AssetClass* info = AssetRegistry::FindByType(typeid(held)); info && info->Assign) {
            info->Assign(*it->Asset, *it->Before);
            it->Asset->NoteReloaded();
        }
    }
    state->Replaced.clear();
    std::map<std::string, std::shared_ptr<Asset>> taken;
    for (auto it = cache.Assets.begin(); it != cache.Assets.end();) {
        if (state->AssetFiles.count(it->first)) {
            ++it;
        } else {
            auto next = std::next(it);
            taken.insert(cache.Assets.extract(it));
            it = next;
        }
    }
    cache.Lookups.clear();
    ReleaseAssets(taken);
    RestoreTemplates(state->Templates);
    // What the batch brought that the game had not loaded stays out until a reload takes it in.
    for (const std::string& file : state->Files) {
        const std::string ending = AssetEndingOf(file);
        const bool isTemplate = EndsWith(file, TemplateEnding);
        const bool had =
            (!ending.empty() && state->AssetFiles.count(file)) ||
            (isTemplate && state->Templates.count(file.substr(0, file.size() - std::string(TemplateEnding).size())));
        if ((!ending.empty() || isTemplate) && !had) {
            cache.HeldBack.insert(file);
        }
    }
    cache.ResolvedFolders.clear();
}

}  // namespace Engine
