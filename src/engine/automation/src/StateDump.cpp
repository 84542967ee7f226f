/*
 * Builds a JSON snapshot of a world: the frame count, a flat list of the active scene's objects,
 * the error count and whatever the registered sections return. Sections sit in one process-wide
 * list guarded by a mutex, in order of first registration. Build copies that list and then calls
 * the sections on the copy.
 */
#include "engine/automation/StateDump.h"

#include <cmath>
#include <mutex>
#include <utility>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Engine {
namespace {

struct Sections {
    std::mutex Mutex;
    std::vector<std::pair<std::string, StateDump::Section>> Entries;
};

// Constructed on first use, so a static initialiser in another source file can register a section
// whatever the initialisation order.
Sections& TheSections() {
    static Sections sections;
    return sections;
}

// Build writes these keys itself: a section named "frame" or "objects" would overwrite the
// engine's value, and one named "errors" would be overwritten.
bool IsEngineKey(const std::string& key) { return key == "frame" || key == "errors" || key == "objects"; }

// Adds a parent before its children, depth first, into one flat list; hidden objects are listed
// too.
void AddObject(const SceneObject& object, StateDump::Json& list) {
    const Vector3 position = object.WorldPosition();
    list.push_back({
        {"path", object.Path()},
        {"shown", object.IsShown()},
        {"pos", {StateDump::Round(position.X), StateDump::Round(position.Y)}},
        {"size", {StateDump::Round(object.Width()), StateDump::Round(object.Height())}},
    });
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        AddObject(object.Child(i), list);
    }
}

}  // namespace

double StateDump::Round(float value) { return RoundToHundredths(value); }

void StateDump::Register(const std::string& key, Section section) {
    if (IsEngineKey(key)) {
        Log::Warning("State dump key '" + key + "' belongs to the engine and cannot be replaced");
        return;
    }
    Sections& sections = TheSections();
    std::lock_guard lock(sections.Mutex);
    // A known key keeps its place and gets the new function, so keys stay unique.
    for (auto& entry : sections.Entries) {
        if (entry.first == key) {
            entry.second = std::move(section);
            return;
        }
    }
    sections.Entries.emplace_back(key, std::move(section));
}

void StateDump::Unregister(const std::string& key) {
    Sections& sections = TheSections();
    std::lock_guard lock(sections.Mutex);
    std::erase_if(sections.Entries, [&](const auto& entry) { return entry.first == key; });
}

std::vector<std::string> StateDump::SectionKeys() {
    Sections& sections = TheSections();
    std::lock_guard lock(sections.Mutex);
    std::vector<std::string> keys;
    for (const auto& entry : sections.Entries) {
        keys.push_back(entry.first);
    }
    return keys;
}

StateDump::Json StateDump::Objects(const Scene& scene) {
    Json list = Json::array();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        AddObject(scene.Root(i), list);
    }
    return list;
}

StateDump::Json StateDump::Build(World& world) {
    Json dump = Json::object();
    dump["frame"] = world.Time().FrameCount;
    dump["objects"] = Objects(world.ActiveScene());

    // The sections run on a copy, outside the lock: the mutex is not recursive, so a section
    // calling Register or Unregister would otherwise deadlock.
    std::vector<std::pair<std::string, Section>> entries;
    {
        Sections& sections = TheSections();
        std::lock_guard lock(sections.Mutex);
        entries = sections.Entries;
    }
    for (auto& entry : entries) {
        // Named members, not a structured binding: clang 14 cannot capture those in a lambda.
        const std::string& key = entry.first;
        Section& section = entry.second;
        // Stays empty if the section does not finish, and the key is then left out.
        std::optional<Json> value;
        // Named captures: C++20 lets a lambda capture a structured binding, clang 14 does not yet.
        GuardedCall([&key = key] { return "state dump section '" + key + "'"; },
                    [&, &section = section] { value = section(world); });
        if (value) {
            dump[key] = std::move(*value);
        }
    }
    // Read last, so errors logged while the sections ran are counted.
    dump["errors"] = Log::ErrorCount();
    return dump;
}

}  // namespace Engine
