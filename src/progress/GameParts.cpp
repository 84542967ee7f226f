/*
 * Keeps the list of registered parts and passes the game's shared requests on to them. Register
 * and Unregister change the list; SaveParts, PayTimeAway and ShowContent walk it in its order,
 * skipping hooks a part left empty. The rest words content faults for the validator, measuring a
 * text against its label, and finds positions for the state dump.
 */
#include "progress/GameParts.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace {

// Built on first use, so a part can be registered even during static initialization, whatever the
// order of the source files.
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
    // A width of 0 asks for no wrapping, so a label that does not wrap is measured on its full
    // line length.
    const TextSize size = MeasureText(text, label.FontSize(), label.Wrap() ? rect.X : 0.0f);
    // An exact fit passes. A wrapped text of 180 x 60 in a label of 200 x 40 fails on its height
    // alone.
    if (size.Width <= rect.X && size.Height <= rect.Y) {
        return std::nullopt;
    }
    return ContentFault{file, field,
                        "the text " + ShownText(text) + " at font size " + std::to_string(std::lround(label.FontSize())) +
                            " needs about " + std::to_string(std::lround(size.Width)) + " x " +
                            std::to_string(std::lround(size.Height)) + " pixels; its label is " +
                            std::to_string(std::lround(rect.X)) + " x " + std::to_string(std::lround(rect.Y))};
}

namespace GameParts {

void Register(GamePart part) {
    std::vector<GamePart>& parts = Parts();
    for (GamePart& known : parts) {
        // Replacing in place keeps the part's position, which sets the order of the save members
        // and of the calls below.
        if (known.Name == part.Name) {
            known = std::move(part);
            return;
        }
    }
    parts.push_back(std::move(part));
}

void Unregister(const std::string& name) {
    std::erase_if(Parts(), [&](const GamePart& part) { return part.Name == name; });
}

const std::vector<GamePart>& All() { return Parts(); }

std::vector<const SavePart*> SaveParts() {
    std::vector<const SavePart*> members;
    for (const GamePart& part : Parts()) {
        for (const SavePart& member : part.Save) {
            // These pointers lead into the registered parts, so a later Register or Unregister can
            // leave them dangling; use the result before the list changes.
            members.push_back(&member);
        }
    }
    return members;
}

void PayTimeAway(Engine::Scene& scene, double seconds) {
    for (const GamePart& part : Parts()) {
        if (part.PayTimeAway) {
            // A negative time is passed on as 0: the part is still called, but never with less
            // than 0 seconds.
            part.PayTimeAway(scene, std::max(seconds, 0.0));
        }
    }
}

void ShowContent(Engine::Scene& scene) {
    for (const GamePart& part : Parts()) {
        if (part.ShowContent) {
            part.ShowContent(scene);
        }
    }
}

nlohmann::json PositionOf(const Engine::SceneObject& object) {
    const Engine::Vector3 world = object.WorldPosition();
    return nlohmann::json::array({Engine::RoundToHundredths(world.X), Engine::RoundToHundredths(world.Y)});
}

nlohmann::json ButtonPosition(const Engine::Scene& scene, const Engine::Component* target, const std::string& operation) {
    for (const Engine::Button* button : AllInScene<Engine::Button>(scene)) {
        for (const Engine::SceneEventBinding& binding : button->onClickEvent.Bindings) {
            // Both the target object and the operation name must match. The first such button in
            // hierarchy order wins, hidden ones included.
            if (binding.Target.Get() == target && binding.Operation == operation) {
                return PositionOf(button->Owner());
            }
        }
    }
    return nullptr;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace GameParts
