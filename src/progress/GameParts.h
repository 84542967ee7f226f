#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Asset;
class Component;
class TextLabel;
}  // namespace Engine

namespace Zelk::Serialization {
class JsonContext;
class JsonWriter;
}  // namespace Zelk::Serialization

// The seams between the game's subsystems and the code that serves them all. Each subsystem
// (the board and its items, the resources, the energy and chests, the missions, the shop view, the
// adverts, attribution) describes, in a file next to its own code, a GamePart: its members of the
// saved game, its sections of the runner's state dump, its checks of the content for `validate`
// and what time away does to it. The game's registration registers each part once; the progress
// keeper, the runner's hooks and the validator walk what is registered and name no subsystem.
//
// A part needs nothing of the runner: a dump section fills a JSON value, and the game's top
// registers it with the state dump.

/// A fault of the content, as `validate` prints it: FILE: FIELD: WHAT.
struct ContentFault {
    std::string File;   ///< relative to the resources folder
    std::string Field;  ///< the object, component and field, or the entry of an asset
    std::string What;

    bool operator==(const ContentFault&) const = default;
};

/// The size in canvas pixels of a text as a label draws it.
struct TextSize {
    float Width = 0.0f;
    float Height = 0.0f;
};

/// The resources folder as `validate` loaded it, for the parts' checks: its files, what each
/// holds, the assets, scenes and templates that loaded, and the game's font to measure texts with.
class ContentView {
public:
    using LoadedAssets = std::vector<std::pair<std::string, std::shared_ptr<Engine::Asset>>>;

    virtual ~ContentView() = default;

    /// Every regular file of the folder, by its path relative to the folder, in byte order.
    virtual const std::map<std::string, std::filesystem::path>& Files() const = 0;
    /// The JSON a .json file of the folder holds as written; null for any other file and for one
    /// that does not read.
    virtual const nlohmann::json* FileJson(const std::string& relative) const = 0;
    /// The data assets that loaded, with their files.
    virtual const LoadedAssets& Assets() const = 0;
    /// The root objects of the scenes (each scene's roots in order) and of the templates that
    /// loaded, with their files.
    virtual std::vector<std::pair<std::string, Engine::SceneObject*>> Roots(bool scenes, bool templates) const = 0;
    /// Whether every scene of the folder loaded (what the scenes hold is known only then).
    virtual bool AllScenesLoaded() const = 0;
    /// The size a text takes in the game's font at `fontSize`, wrapped at `wrapWidth` when that is
    /// above 0, as the renderer draws it.
    virtual TextSize MeasureText(const std::string& text, float fontSize, float wrapWidth) const = 0;

    /// The loaded assets of a kind, with their files.
    template <class T>
    std::vector<std::pair<std::string, std::shared_ptr<T>>> AssetsOf() const {
        std::vector<std::pair<std::string, std::shared_ptr<T>>> found;
        for (const auto& [file, asset] : Assets()) {
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) {
                found.emplace_back(file, typed);
            }
        }
        return found;
    }

    /// Every component of a class in the loaded scenes and/or templates (hidden objects too), with
    /// its file.
    template <class T>
    std::vector<std::pair<std::string, T*>> ComponentsOf(bool scenes, bool templates) const {
        std::vector<std::pair<std::string, T*>> found;
        for (const auto& [file, root] : Roots(scenes, templates)) {
            for (T* component : root->template GetComponentsInChildren<T>(true)) {
                found.emplace_back(file, component);
            }
        }
        return found;
    }

    /// "object 'PATH': CLASS.FIELD", the field of a fault about a component.
    static std::string Where(const Engine::Component& component, const std::string& className, const std::string& field);

    /// A fault under `file` and `field` when `text` does not fit the label at its font size (wrapped
    /// at its width when it wraps), else none.
    std::optional<ContentFault> TextFault(const std::string& file, const Engine::TextLabel& label,
                                          const std::string& field, const std::string& text) const;
};

/// One member of the saved game, kept by one subsystem. Made by MakeSavePart (progress/SavePart.h)
/// from a record the framework's reflection JSON serializer writes; the record travels here as a
/// std::any of that record.
struct SavePart {
    /// The member's name in the save.
    std::string Key;
    /// The save version that brought the member in: a save of an earlier version lacks it, and
    /// then the new game's state of this part stands.
    std::int32_t SinceVersion = 1;
    /// The record as the scene holds it now.
    std::function<std::any(const Engine::Scene& scene)> Capture;
    /// Why the record cannot be put into this scene with this content, or empty.
    std::function<std::string(const std::any& record, const Engine::Scene& scene)> Check;
    /// Puts the checked record into the scene in place of what its start made.
    std::function<void(const std::any& record, Engine::Scene& scene)> Apply;
    std::function<void(const std::any& record, Zelk::Serialization::JsonWriter& out,
                       Zelk::Serialization::JsonContext& context)>
        Write;
    std::function<std::any(const nlohmann::json& in, Zelk::Serialization::JsonContext& context)> Read;
};

/// One section of the runner's state dump: fills `out` and answers true while its part of the
/// game exists in the scene; false leaves the key out.
struct DumpSection {
    std::string Key;
    std::function<bool(const Engine::Scene& scene, nlohmann::json& out)> Fill;
};

/// One subsystem's seams. Every member but the name may be left empty.
struct GamePart {
    /// What the subsystem is, for messages and tests ("board", "energy and chests").
    std::string Name{};
    /// Its members of the saved game, in the order the save holds them.
    std::vector<SavePart> Save{};
    /// Its sections of the state dump.
    std::vector<DumpSection> Dump{};
    /// Every fault of the content it finds (not only the first). Parts check in the order they
    /// were registered, after the folder's files, references and loads are checked.
    std::function<std::vector<ContentFault>(const ContentView& content)> CheckContent{};
    /// Lets this much time away (seconds, 0 or more) run off the part as play time would, and
    /// announces what changes as play does: a restart from a save and a return from the
    /// background both pay through it.
    std::function<void(Engine::Scene& scene, double seconds)> PayTimeAway{};
    /// Live editing: data assets were read again in place while the game runs and the catalogues
    /// loaded anew. Makes what the part shows follow the new content (names, pictures, values,
    /// offers), keeping the player's state.
    std::function<void(Engine::Scene& scene)> ShowContent{};
};

namespace GameParts {

/// Adds a part at the end, or replaces the part of the same name in its place (registering the
/// game's classes again changes nothing). Main thread, before the game runs.
void Register(GamePart part);
/// Takes a part out (tests).
void Unregister(const std::string& name);
/// The parts in the order registered.
const std::vector<GamePart>& All();
/// Every save member of every part, in the save's order (the parts' order, then each part's).
std::vector<const SavePart*> SaveParts();

/// Pays time away to every part that time runs off (energy, chests): what a restart and a return
/// from the background both pay.
void PayTimeAway(Engine::Scene& scene, double seconds);

/// Tells every part that the content changed under the running scene (GamePart::ShowContent).
void ShowContent(Engine::Scene& scene);

// ---- lookups the parts share ----

/// The first component of the class in the scene, in hierarchy order; shown objects only unless
/// `includeHidden`.
template <class T>
T* FindInScene(const Engine::Scene& scene, bool includeHidden = false) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        if (T* found = scene.Root(i).GetComponentInChildren<T>(includeHidden)) {
            return found;
        }
    }
    return nullptr;
}

/// The scene's component of the class that a part keeps state in (the first in hierarchy order,
/// hidden objects included), or none. Remembered while it lives in that scene, since a save asks
/// for the same few components every few seconds and the board's items make the tree large.
/// Main thread.
template <class T>
T* Find(const Engine::Scene& scene) {
    static Engine::Ref<T> remembered;
    if (T* known = remembered.Get();
        known && &known->Owner().OwnerScene() == &scene && known->Owner().template GetComponent<T>() == known) {
        return known;
    }
    T* found = FindInScene<T>(scene, true);
    remembered.Reset(found);
    return found;
}

/// Every component of the class in the scene, hidden objects included, in hierarchy order.
template <class T>
std::vector<T*> AllInScene(const Engine::Scene& scene) {
    std::vector<T*> all;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        for (T* found : scene.Root(i).GetComponentsInChildren<T>(true)) {
            all.push_back(found);
        }
    }
    return all;
}

/// [x, y] of an object's world position, in canvas pixels rounded to hundredths.
nlohmann::json PositionOf(const Engine::SceneObject& object);
/// The position of the button whose click runs `operation` on `target` (null without one).
nlohmann::json ButtonPosition(const Engine::Scene& scene, const Engine::Component* target, const std::string& operation);

/// 'text', for messages.
std::string Quoted(const std::string& text);

}  // namespace GameParts
