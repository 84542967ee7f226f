#include "resources/CopyTextToClipboard.h"

#include "engine/content/Registry.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

void CopyTextToClipboard::Describe(Engine::ClassBuilder<CopyTextToClipboard>& c) {
    c.Field("textComponent", &CopyTextToClipboard::textComponent)
        .Operation("OnRequestCopyToClipboard", &CopyTextToClipboard::OnRequestCopyToClipboard);
}

void CopyTextToClipboard::OnRequestCopyToClipboard() {
    const Engine::TextLabel* label = textComponent.Get();
    if (!label) {
        Engine::Log::Warning("CopyTextToClipboard on '" + Owner().Path() + "': textComponent is not set");
        return;
    }
    Engine::Platform::SetClipboardText(label->Text());
}
