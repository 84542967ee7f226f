#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Component;
class Scene;
class SceneObject;

/// The references a component cannot work without, declared in its Describe with
/// ClassBuilder::Required, are the wiring of a scene. They are checked before components are
/// created, and a fault stops the creation with a ContentError naming the object, the component
/// and the field, before any creation call is made:
///  - a scene taken into the world (World::LoadScene, LoadSceneAsync, AdoptScene) is checked whole,
///    hidden objects too, before anything of the world changes;
///  - a template instance (Instantiate), an object shown for the first time and a component added
///    to a shown object of a running scene are checked for the components about to be created.
/// So a scene built in code wires its components while their object is hidden and fails, as a
/// scene file would, when it is shown. Authoring scenes (which make no calls) are not checked.
struct WiringFault {
    std::string ObjectPath;
    std::string ClassName;
    std::string Field;
    /// "not set", "names a component that no longer exists", "names a Button, which is not a ...".
    std::string Reason;

    /// "object 'PATH', component CLASS, field 'FIELD': REASON; CLASS cannot work without it"
    std::string Text() const;
};

/// The faults of one component (none for an unregistered class), in field order.
std::vector<WiringFault> WiringFaultsOf(const Component& component);
/// Every fault of the components at and beneath `root`, hidden objects included, in hierarchy order.
std::vector<WiringFault> WiringFaults(const SceneObject& root);
/// The first fault among the components that showing `root` creates: those not yet created on
/// `root` and on the objects beneath it that are shown by their own flag.
std::optional<WiringFault> FirstFaultToCreate(const SceneObject& root);

/// How messages name a scene: its file, else "scene 'NAME'", else nothing (an untitled scene).
std::string SceneLabel(const Scene& scene);
/// Throws a ContentError "WHERE: " + the first fault's text when the tree has one (hidden objects
/// included); an empty `where` leaves the prefix out.
void CheckWiring(const SceneObject& root, const std::string& where);
/// The same for every root of the scene, named by SceneLabel.
void CheckWiring(const Scene& scene);

}  // namespace Engine
