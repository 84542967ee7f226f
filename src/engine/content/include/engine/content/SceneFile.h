#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/Registry.h"
#include "engine/core/Scene.h"

namespace Engine {

class World;

/// Scene and template files: one JSON format for both.
///
///   { "objects": [ { "id": 1, "name": "Board", "shown": true, "position": [0, 0, 0], "rotation": 0,
///                    "scale": [1, 1, 1], "size": [100, 100],
///                    "components": [ { "id": 2, "class": "GridManager", "enabled": true,
///                                      "fields": { "width": 7, "tileOriginal": {"component": 5} } } ],
///                    "children": [ ... ] } ] }
///
/// Objects and components share one space of integer ids, unique in the file. A hand-written file
/// may leave out keys with defaults (shown, transform, size, enabled, fields, components,
/// children); the writer writes every key. Field values follow the registry's field kinds;
/// references are {"object": id} and {"component": id} within the file, {"template": path} (a
/// template's root, or the first component of the wanted class on it), {"asset": path}, or null.
/// A template file holds exactly one root object.
///
/// Reading builds a detached scene (no component calls) in two passes: every object and component
/// first, then the fields, so references may point forward. Any fault fails the whole read with a
/// ContentError naming the file, the object, the component class, the field and what is wrong.
class SceneFile {
public:
    /// Reads a scene file into a detached scene called `sceneName`.
    static std::unique_ptr<Scene> Load(const std::filesystem::path& file, const std::string& sceneName);
    /// The same from text; `fileLabel` names the text in error messages.
    static std::unique_ptr<Scene> Parse(const std::string& text, const std::string& fileLabel,
                                        const std::string& sceneName);
    /// For tools that edit content: the file (scene or template) as a detached scene named after
    /// the file. It makes no component calls, and DestroyImmediate edits it; Save writes it back.
    static std::unique_ptr<Scene> LoadForAuthoring(const std::filesystem::path& file);
    /// Reads a template file and moves its one root object into `store` (a detached scene).
    static SceneObject& LoadTemplate(const std::filesystem::path& file, Scene& store);

    /// Writes the scene atomically (Files::WriteAtomically). Ids are
    /// renumbered in pre-order, keys come in a fixed order, so saving what was loaded from a saved
    /// file gives the same bytes. Throws std::runtime_error when the file cannot be written.
    static void Save(const Scene& scene, const std::filesystem::path& file);
    /// Writes `root` and everything beneath it as a template file, atomically.
    static void SaveTemplate(const SceneObject& root, const std::filesystem::path& file);
    /// The text Save and SaveTemplate write; `fileLabel` names the file in warnings.
    static std::string ToText(const Scene& scene, const std::string& fileLabel = "scene");
    static std::string TemplateToText(const SceneObject& root, const std::string& fileLabel = "template");

    /// Reads the fields of a data asset with the same value rules and error messages as scene
    /// files (templates and assets may be referenced; there are no object ids).
    static void ReadAssetFields(const ClassInfo& info, void* object, const Json& fields, const std::string& fileLabel);

    /// Reads and parses a JSON file; a missing, unreadable or malformed file throws ContentError
    /// naming it (with the line and column of a syntax error).
    static Json ReadJsonFile(const std::filesystem::path& file);
    static Json ParseJson(const std::string& text, const std::string& fileLabel);

    /// Makes the world read scenes by name from scenes/NAME.scene.json in the resources folder, and
    /// takes the build's scene list (build indexes) from build.json ({"scenes": ["Game", ...]})
    /// when the folder has one. Throws ContentError for a malformed build.json.
    static void InstallSceneReader(World& world);
};

}  // namespace Engine
