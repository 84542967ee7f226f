/*
 * Holds a label's text and style and reports a change only when a value really differs. The
 * setters share one pattern: Assign compares and stores, and Changed is called if it returned
 * true. The tables at the top give the alignment values their text names.
 */
#include "engine/ui/TextLabel.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace Engine {

const std::vector<std::pair<HorizontalAlignment, std::string>>& EnumNames<HorizontalAlignment>::Values() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<std::pair<HorizontalAlignment, std::string>> values{
        {HorizontalAlignment::Left, "Left"},
        {HorizontalAlignment::Center, "Center"},
        {HorizontalAlignment::Right, "Right"},
    };
    return values;
}

const std::vector<std::pair<VerticalAlignment, std::string>>& EnumNames<VerticalAlignment>::Values() {
    static const std::vector<std::pair<VerticalAlignment, std::string>> values{
        {VerticalAlignment::Top, "Top"},
        {VerticalAlignment::Middle, "Middle"},
        {VerticalAlignment::Bottom, "Bottom"},
    };
    return values;
}

namespace {
// Returns true only if the stored value was replaced; setting the same value again therefore costs
// a comparison and no Changed call.
template <class T>
bool Assign(T& field, T value) {
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}
}  // namespace

void TextLabel::OnCreated() {
    // The described fields are bound directly to the members, so a size can arrive without passing
    // SetFontSize; this check covers it, NaN included.
    if (!(fontSize > 0.0f)) {
        Log::Warning("TextLabel on '" + Owner().Path() + "': fontSize must be greater than 0, found " +
                     std::to_string(fontSize) + "; using 36");
        fontSize = 36.0f;
        Changed();
    }
}

void TextLabel::SetText(std::string value) {
    if (Assign(text, std::move(value))) {
        Changed();
    }
}

void TextLabel::SetFontSize(float value) {
    // A size that is not a positive number would make the renderer fail on every frame.
    if (!(value > 0.0f)) {
        // The fallback here is 1, not the 36 used at creation, and it is applied before the
        // comparison: setting -5 and then 0 stores 1 once and reports one change at most.
        value = 1.0f;
    }
    if (Assign(fontSize, value)) {
        Changed();
    }
}

void TextLabel::SetColor(Engine::Color value) {
    if (Assign(color, value)) {
        Changed();
    }
}

void TextLabel::SetHorizontalAlignment(Engine::HorizontalAlignment value) {
    if (Assign(horizontalAlignment, value)) {
        Changed();
    }
}

void TextLabel::SetVerticalAlignment(Engine::VerticalAlignment value) {
    if (Assign(verticalAlignment, value)) {
        Changed();
    }
}

void TextLabel::SetWrap(bool value) {
    if (Assign(wrap, value)) {
        Changed();
    }
}

void TextLabel::Describe(ClassBuilder<TextLabel>& c) {
    // These names are the ones the fields are known by in the registry, so renaming one here
    // breaks data that uses the old name.
    c.Field("text", &TextLabel::text)
            .Field("fontSize", &TextLabel::fontSize)
            .Field("color", &TextLabel::color)
            .Field("horizontalAlignment", &TextLabel::horizontalAlignment)
            .Field("verticalAlignment", &TextLabel::verticalAlignment)
            .Field("wrap", &TextLabel::wrap)
            .Field("takesPointerHits", &TextLabel::takesPointerHits);
}

}  // namespace Engine
