#pragma once

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

/// Copies a label's current text to the system clipboard, replacing what was there; bound in the
/// scene to a button.
class CopyTextToClipboard : public Engine::Component {
public:
    void OnRequestCopyToClipboard();

    static void Describe(Engine::ClassBuilder<CopyTextToClipboard>& c);

private:
    Engine::Ref<Engine::TextLabel> textComponent;
};
