#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

template <>
struct EnumNames<HorizontalAlignment> {
    static const std::vector<std::pair<HorizontalAlignment, std::string>>& Values();
};
template <>
struct EnumNames<VerticalAlignment> {
    static const std::vector<std::pair<VerticalAlignment, std::string>>& Values();
};

/// A UI text label: text drawn inside its object's rect in one font size and colour, aligned
/// horizontally and vertically, and wrapped at the rect's width when wrapping is on (lines also
/// break at '\n'). The front end renders the text into a texture and keeps it until Version()
/// changes, so setting the same text again every frame costs nothing.
/// Takes no pointer hits unless told to.
class TextLabel : public Component {
public:
    TextLabel() : Component(ComponentKind::TextLabel) {}
    const std::string& Text() const { return text; }
    void SetText(std::string value);
    /// SetText for a text held elsewhere (a buffer of the caller's): the label's own storage is
    /// reused, so a text that changes every second allocates nothing once it has had its room.
    void AssignText(std::string_view value);
    /// Canvas pixels.
    float FontSize() const { return fontSize; }
    void SetFontSize(float value);
    Engine::Color Color() const { return color; }
    void SetColor(Engine::Color value);
    Engine::HorizontalAlignment HorizontalAlignment() const { return horizontalAlignment; }
    void SetHorizontalAlignment(Engine::HorizontalAlignment value);
    Engine::VerticalAlignment VerticalAlignment() const { return verticalAlignment; }
    void SetVerticalAlignment(Engine::VerticalAlignment value);
    bool Wrap() const { return wrap; }
    void SetWrap(bool value);
    bool TakesPointerHits() const { return takesPointerHits; }
    void SetTakesPointerHits(bool value) { takesPointerHits = value; }

    /// Changes whenever the text or its style (size, colour, alignment, wrapping) changes; starts
    /// at 1, so a renderer that starts from 0 renders once.
    std::uint64_t Version() const { return version; }

    static void Describe(ClassBuilder<TextLabel>&);

protected:
    void OnCreated() override;

private:
    /// The text or its style changed: rendered again, and drawn again.
    void Changed() {
        ++version;
        MarkCanvasChanged();
    }

    std::string text;
    float fontSize = 36.0f;
    Engine::Color color{0.0f, 0.0f, 0.0f, 1.0f};
    Engine::HorizontalAlignment horizontalAlignment = Engine::HorizontalAlignment::Center;
    Engine::VerticalAlignment verticalAlignment = Engine::VerticalAlignment::Middle;
    bool wrap = true;
    bool takesPointerHits = false;
    std::uint64_t version = 1;
};

}  // namespace Engine
