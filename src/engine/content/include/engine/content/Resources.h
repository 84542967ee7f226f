#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/SceneObject.h"

namespace Engine {

/// The resources folder: content loaded by path at run time.
///
/// Paths are relative to the folder, use '/', and leave out the file ending:
///   data assets   NAME.asset.json     {"kind": "<registered asset class>", "fields": {...}}
///   templates     NAME.template.json  the scene-file format, one root object
///   scenes        scenes/NAME.scene.json
///   sprites       NAME.png or NAME.svg
///   clips         NAME.clip.json
/// A path that would leave the folder (absolute, or with a ".." part) is refused with an error in
/// the log and answers none, as a missing path does. A file that exists but is malformed throws
/// ContentError naming the file and what is wrong, and a failed load keeps nothing of what it
/// read. Loaded assets and templates are cached for the whole run. Main thread only.
class Resources {
public:
    /// Sets the folder (and forgets the cache); until it is set every load answers none.
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    /// Where an installed copy of a program keeps its resources: <prefix>/share/NAME beside the
    /// program's <prefix>/bin (the build tree has the same shape). Empty when there is no such folder.
    static std::filesystem::path InstalledRoot(const std::string& programName);
    /// Forgets every cached asset and template (tests, tools). Template roots handed out before
    /// are freed: references to them test as none.
    static void ClearCache();

    /// The file for a path of the folder with the given ending, or an empty path when refused
    /// (the refusal is logged as an error).
    static std::filesystem::path Resolve(const std::string& relativePath, const std::string& ending);

    /// The asset at the path, of any registered kind; nullptr when missing or refused.
    static std::shared_ptr<Asset> LoadAsset(const std::string& path, const std::type_info& kind);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }

    /// Every asset of exactly this kind (every asset for Asset itself) under the folder path
    /// ("" = the whole folder), in the order of their paths (byte order), so every machine sees the
    /// same order. Files that cannot be of the kind are not read beyond their kind.
    static std::vector<std::shared_ptr<Asset>> LoadAllAssets(const std::string& folder, const std::type_info& kind);
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> typed;
        for (auto& asset : LoadAllAssets(folder, typeid(T))) {
            if (auto cast = std::dynamic_pointer_cast<T>(asset)) {
                typed.push_back(std::move(cast));
            }
        }
        return typed;
    }

    /// The root object of the template at the path (kept in a store that makes no component
    /// calls); nullptr when missing. Instantiate it to use it.
    static SceneObject* LoadTemplate(const std::string& path);
    /// Whether the folder's file (relative, with its ending) is there to read under the folder's
    /// rules: false when nothing is there (or a reverted reload holds it back, ContentReload); a
    /// ContentError naming it when something is there that cannot be read as a file (a folder, a
    /// link to nothing, a link that leaves the folder).
    static bool FileIsThere(const std::string& relativeFile);

    /// The template path of a stored template root, or empty for other objects.
    static std::string TemplatePathOf(const SceneObject& object);

    /// Asset kinds read from a file of their own (sprites, clips): files with this ending are read
    /// by the loadFile of the registered asset class `kindName`. PNG and SVG files are sprites
    /// ("Sprite"), .clip.json files animation clips ("AnimationClip").
    static void AddFileKind(const std::string& ending, const std::string& kindName);
};

}  // namespace Engine
