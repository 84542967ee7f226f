/*
 * Turns a C++ type into a resource path by demangling its runtime name and dropping the
 * namespaces, then loads the asset or template found there.
 */
#include "Zelk/ZelkResourcesHelper.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Zelk {

std::string ZelkResourcesHelper::ShortName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Template arguments are kept whole; only the namespaces of the class itself go.
    const std::size_t angle = name.find('<');
    // The search runs backwards from the '<': in A::B<C::D> it finds the colons at index 1 and
    // gives B<C::D>, where a search from the end would give D>.
    const std::size_t colons = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

std::shared_ptr<Engine::Asset> ZelkResourcesHelper::LoadObject(std::type_index type) {
    return Engine::Resources::LoadAsset(ResourcePath(type), typeid(Engine::Asset));
}

Engine::SceneObject* ZelkResourcesHelper::LoadSceneObject(std::type_index type) {
    return Engine::Resources::LoadTemplate(ResourcePath(type));
}

}  // namespace Zelk
