#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/ClassRegistry.h"

namespace Engine {
class Sprite;
}

namespace Zelk::OnlineServices {

/// How one sign-in provider is shown: its name and icon, with the provider's id (0 until set).
/// A record, so lists of providers can be authored in content.
class AuthComponentMeta {
public:
    AuthComponentMeta() = default;
    AuthComponentMeta(std::string displayName, std::shared_ptr<Engine::Sprite> sprite)
        : DisplayName(std::move(displayName)), Sprite(std::move(sprite)) {}

    std::int32_t Id() const { return id; }
    void SetId(std::int32_t value) { id = value; }

    std::string DisplayName;
    std::shared_ptr<Engine::Sprite> Sprite;

    static void Describe(Engine::ClassBuilder<AuthComponentMeta>&);

private:
    std::int32_t id = 0;
};

}  // namespace Zelk::OnlineServices
