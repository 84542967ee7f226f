#include "progress/GameParts.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace {

std::vector<GamePart>& Parts() {
    static std::vector<GamePart> parts;
    return parts;
}

/// "text", with line breaks shown as \n, for the validator's lines.
std::string ShownText(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return "\"" + shown + "\"";
}

}  // namespace

std::string ContentView::Where(const Engine::Component& component, const std::string& className,
                               const std::string& field) {
    return "object '" + component.Owner().Path() + "': " + className + "." + field;
}

std::optional<ContentFault> ContentView::TextFault(const std::string& file, const Engine::TextLabel& label,
                                                   const std::string& field, const std::string& text) const {
    if (text.empty()) {
        return std::nullopt;
    }
    const Engine::Vector2 rect = label.Owner().Size();
    const TextSize size = MeasureText(text, label.FontSize(), label.Wrap() ? rect.x : 0.0f);
    if (size.width <= rect.x && size.height <= rect.y) {
        return std::nullopt;
    }
    return ContentFault{file, field,
                        "the text " + ShownText(text) + " at font size " + std::to_string(std::lround(label.FontSize())) +
                            " needs about " + std::to_string(std::lround(size.width)) + " x " +
                            std::to_string(std::lround(size.height)) + " pixels; its label is " +
                            std::to_string(std::lround(rect.x)) + " x " + std::to_string(std::lround(rect.y))};
}

namespace GameParts {

void Register(GamePart part) {
    std::vector<GamePart>& parts = Parts();
    for (GamePart& known : parts) {
        if (known.name == part.name) {
            known = std::move(part);
            return;
        }
    }
    parts.push_back(std::move(part));
}

void Unregister(const std::string& name) {
    std::erase_if(Parts(), [&](const GamePart& part) { return part.name == name; });
}

const std::vector<GamePart>& All() { return Parts(); }

std::vector<const SavePart*> SaveParts() {
    std::vector<const SavePart*> members;
    for (const GamePart& part : Parts()) {
        for (const SavePart& member : part.save) {
            members.push_back(&member);
        }
    }
    return members;
}

void PayTimeAway(Engine::Scene& scene, double seconds) {
    for (const GamePart& part : Parts()) {
        if (part.payTimeAway) {
            part.payTimeAway(scene, std::max(seconds, 0.0));
        }
    }
}

nlohmann::json PositionOf(const Engine::SceneObject& object) {
    const Engine::Vector3 world = object.WorldPosition();
    return nlohmann::json::array({Engine::RoundToHundredths(world.x), Engine::RoundToHundredths(world.y)});
}

nlohmann::json ButtonPosition(const Engine::Scene& scene, const Engine::Component* target, const std::string& operation) {
    for (const Engine::Button* button : AllInScene<Engine::Button>(scene)) {
        for (const Engine::SceneEventBinding& binding : button->onClickEvent.bindings) {
            if (binding.target.Get() == target && binding.operation == operation) {
                return PositionOf(button->Owner());
            }
        }
    }
    return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace GameParts
