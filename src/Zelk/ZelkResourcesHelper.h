#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "engine/content/Resources.h"

namespace Engine {
class SceneObject;
}

namespace Zelk {

/// Where framework templates and data assets live in the resources folder: "Zelk/" followed by
/// the short name (without namespace) of the class, so AdvertSettings loads from
/// Zelk/AdvertSettings and the template of LoadingScreen from Zelk/LoadingScreen.
class ZelkResourcesHelper {
public:
    ZelkResourcesHelper() = default;

    /// The project folder framework content is authored in: "Assets/Resources/Zelk/".
    static std::string ZelkAbsoluteResourcesLocation() { return "Assets/Resources/" + ZelkRelativeResourcesLocation(); }
    /// The same folder inside the resources folder: "Zelk/".
    static std::string ZelkRelativeResourcesLocation() { return "Zelk/"; }

    /// The class's name without namespaces ("LoadingScreen" for Zelk::UI::LoadingScreen).
    static std::string ShortName(std::type_index type);
    /// "Zelk/" + ShortName(type).
    static std::string ResourcePath(std::type_index type) { return ZelkRelativeResourcesLocation() + ShortName(type); }

    /// The data asset of class T at its resource path, or none.
    template <class T>
    static std::shared_ptr<T> LoadObject() {
        return Engine::Resources::Load<T>(ResourcePath(typeid(T)));
    }
    /// The asset of any kind at the resource path of `type`, or none.
    static std::shared_ptr<Engine::Asset> LoadObject(std::type_index type);
    /// The template root at the resource path of `type`, or none.
    static Engine::SceneObject* LoadSceneObject(std::type_index type);
};

}  // namespace Zelk
