#include "resources/CopyTextToClipboard.h"

#include "engine/content/Registry.h"
#include "engine/core/Platform.h"

void CopyTextToClipboard::Describe(Engine::ClassBuilder<CopyTextToClipboard>& c) {
    c.Field("textComponent", &CopyTextToClipboard::textComponent)
        .Required()
        .Operation("OnRequestCopyToClipboard", &CopyTextToClipboard::OnRequestCopyToClipboard);
}

void CopyTextToClipboard::OnRequestCopyToClipboard() { Engine::Platform::SetClipboardText(textComponent->Text()); }
