#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Engine {

class World;

/// A set of root objects. A scene of the world makes component calls; a detached scene (being
/// loaded, a template store, an authoring-mode file) makes none until the world adopts it.
class Scene {
public:
    Scene(std::string name, int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// May be empty: a scene with an empty name counts as no scene to the framework.
    const std::string& Name() const { return name; }
    int BuildIndex() const { return buildIndex; }
    /// The scene file it came from, or empty.
    const std::string& SourcePath() const { return sourcePath; }
    void SetSourcePath(std::string path) { sourcePath = std::move(path); }

    /// True while the scene belongs to the world and its components receive calls.
    bool MakesCalls() const { return world != nullptr; }
    World* OwnerWorld() const { return world; }

    std::size_t RootCount() const { return roots.size(); }
    SceneObject& Root(std::size_t index) const { return *roots.at(index); }
    std::vector<SceneObject*> RootObjects() const;

    /// A new shown root object (or child of parent, which must be in this scene).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

    /// Destroys every object at once (components get OnDestroyed when the scene makes calls).
    void DestroyAllImmediate();

    /// Moves a root of a detached scene, with everything beneath it, into this scene under `parent`
    /// (or as the last root), keeping its local transform. Makes no component calls: the caller
    /// runs the creation pass once the whole subtree is in place (template instantiation).
    void MoveIn(SceneObject& root, SceneObject* parent = nullptr);

private:
    friend class SceneObject;
    friend class World;

    std::string name;
    int buildIndex;
    std::string sourcePath;
    World* world = nullptr;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

}  // namespace Engine
