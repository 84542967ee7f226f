/*
 * Puts one label's text on the system clipboard and confirms it through a second, optional label.
 * A copy request saves the confirming label's own text and sets a deadline on the unscaled clock.
 * The frame callback, or the button being hidden, then puts that text back.
 */
#include "resources/CopyTextToClipboard.h"

#include <algorithm>

#include "engine/content/Registry.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

void CopyTextToClipboard::Describe(Engine::ClassBuilder<CopyTextToClipboard>& c) {
    c.Field("textComponent", &CopyTextToClipboard::textComponent)
        .Required()
        .Field("feedbackLabel", &CopyTextToClipboard::feedbackLabel)
        .Field("feedbackSeconds", &CopyTextToClipboard::feedbackSeconds)
        .Operation("OnRequestCopyToClipboard", &CopyTextToClipboard::OnRequestCopyToClipboard);
}

void CopyTextToClipboard::OnRequestCopyToClipboard() {
    Engine::Platform::SetClipboardText(textComponent->Text());
    ShowCopied();
}

void CopyTextToClipboard::ShowCopied() {
    Engine::TextLabel* label = feedbackLabel.Get();
    if (!label) {
        return;
    }
    // Saved only on the first copy of a run: on a repeat the label already reads CopiedText, and
    // saving that would lose its own text for good.
    if (!showsCopied) {
        labelText = label->Text();
        showsCopied = true;
    }
    label->SetText(CopiedText);
    // Real time: the moment is the player's, whatever the game's time scale.
    copiedUntil = WorldTime().UnscaledTime + static_cast<double>(std::max(feedbackSeconds, 0.0f));
}

void CopyTextToClipboard::RestoreLabel() {
    showsCopied = false;
    if (Engine::TextLabel* label = feedbackLabel.Get()) {
        label->SetText(labelText);
    }
}

void CopyTextToClipboard::OnEveryFrame() {
    if (showsCopied && WorldTime().UnscaledTime >= copiedUntil) {
        RestoreLabel();
    }
}

void CopyTextToClipboard::OnHidden() {
    if (showsCopied) {
        RestoreLabel();
    }
}

// With copiedUntil at 10.5 and the clock at 10.0 this gives 0.5; a deadline already past gives 0,
// not a negative wait.
double CopyTextToClipboard::NextFrameDue() const {
    return showsCopied ? std::max(copiedUntil - WorldTime().UnscaledTime, 0.0) : NeverDue;
}
