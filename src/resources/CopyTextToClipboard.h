#pragma once

#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"

/// Copies a label's current text to the system clipboard, replacing what was there; bound in the
/// scene to a button.
///
/// The button says it did: feedbackLabel (optional, the button's own label) reads CopiedText for
/// feedbackSeconds of real time, then its own text returns. A copy while it says so starts the
/// moment again.
class CopyTextToClipboard : public Engine::Component {
public:
    static constexpr const char* CopiedText = "Copied";

    void OnRequestCopyToClipboard();

    /// The button says CopiedText now.
    bool ShowsCopied() const { return showsCopied; }
    Engine::TextLabel* FeedbackLabel() const { return feedbackLabel.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// When the label's own text returns; never while it shows it.
    double NextFrameDue() const override;

    static void Describe(Engine::ClassBuilder<CopyTextToClipboard>& c);

protected:
    void OnEveryFrame() override;
    /// A button hidden meanwhile (the panel went back to its default view) comes back as it was.
    void OnHidden() override;

private:
    void ShowCopied();
    void RestoreLabel();

    Engine::Ref<Engine::TextLabel> textComponent;
    Engine::Ref<Engine::TextLabel> feedbackLabel;
    float feedbackSeconds = 1.5f;

    bool showsCopied = false;
    std::string labelText;
    double copiedUntil = 0.0;
};
