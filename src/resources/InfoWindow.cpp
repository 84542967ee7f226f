/*
 * Switches a panel between a default view and a text view. Every text goes through DisplayInfo,
 * which clears the two flags saying what kind of text is shown; the message and selection paths
 * set their own flag after it. Those flags decide whether a touch, the passing of time or a
 * cleared selection may bring the default view back.
 */
#include "resources/InfoWindow.h"

#include "engine/content/Registry.h"
#include "engine/core/World.h"

void InfoWindow::Describe(Engine::ClassBuilder<InfoWindow>& c) {
    c.Field("defaultDisplay", &InfoWindow::defaultDisplay)
        .Field("infoDisplay", &InfoWindow::infoDisplay)
        .Field("textInfo", &InfoWindow::textInfo)
        .Required()
        .Field("messageSeconds", &InfoWindow::messageSeconds)
        .Operation("DisplayInfo", &InfoWindow::DisplayInfo)
        .Operation("DisplayMessage", &InfoWindow::DisplayMessage)
        .Operation("OnTouchDown", &InfoWindow::OnTouchDown)
        .Operation("OnSelectedMergeItem", &InfoWindow::OnSelectedMergeItem)
        .Operation("OnSelectionCleared", &InfoWindow::OnSelectionCleared);
}

void InfoWindow::OnCreated() {
    if (Engine::SceneObject* view = defaultDisplay.Get()) {
        view->SetShown(true);
    }
    if (Engine::SceneObject* view = infoDisplay.Get()) {
        view->SetShown(false);
    }
}

void InfoWindow::DisplayInfo(const std::string& info) {
    if (Engine::SceneObject* view = defaultDisplay.Get()) {
        view->SetShown(false);
    }
    if (Engine::SceneObject* view = infoDisplay.Get()) {
        view->SetShown(true);
    }
    textInfo->SetText(info);
    describesSelection = false;
    showingMessage = false;
    // Announced last, so listeners find the panel already switched. They run before the callers
    // below set their flag, and so see a message or a description as plain text.
    AnnounceDisplayed(info);
}

void InfoWindow::DisplayMessage(const std::string& message) {
    DisplayInfo(message);
    // Must follow DisplayInfo, which clears this flag; set earlier, it would be lost and the
    // message would stay. A message shown over another starts the full time again.
    showingMessage = true;
    messageLeft = messageSeconds;
}

void InfoWindow::OnTouchDown(Engine::SceneObject*) {
    // The touch comes before what it does: a message it brings replaces the default view again.
    if (showingMessage) {
        ShowDefaultView();
    }
}

void InfoWindow::OnEveryFrame() {
    if (!showingMessage) {
        return;
    }
    messageLeft -= WorldTime().UnscaledDeltaTime;
    if (messageLeft <= 0.0f) {
        ShowDefaultView();
    }
}

void InfoWindow::AnnounceDisplayed(const std::string& info) { InfoDisplayedAction.Raise(info); }

std::string InfoWindow::TextFor(const MergeItemInfo& info) {
    std::string text = info.Description.empty() ? info.ItemType.ItemId() : info.Description;
    // Levels count from 0 in the data and from 1 on the panel: level 0 reads "Level 1".
    text += "\nLevel " + std::to_string(info.Level + 1);
    // IsLocked is a callback that may be unset; calling it empty would throw, and an item without
    // one counts as not locked.
    if (info.IsLocked && info.IsLocked()) {
        text += "\n(Locked. Unlock by merging)";
    }
    return text;
}

void InfoWindow::OnSelectedMergeItem(const MergeItemInfo& info) {
    DisplayInfo(TextFor(info));
    // Set after DisplayInfo for the same reason as the message flag; without it, clearing the
    // selection would leave the old description standing.
    describesSelection = true;
}

void InfoWindow::OnSelectionCleared() {
    if (describesSelection) {
        ShowDefaultView();
    }
}

// Raises no InfoDisplayedAction, so listeners hear of new texts but not of the return to the
// default view. Both flags are cleared, which makes a second call harmless.
void InfoWindow::ShowDefaultView() {
    if (Engine::SceneObject* view = defaultDisplay.Get()) {
        view->SetShown(true);
    }
    if (Engine::SceneObject* view = infoDisplay.Get()) {
        view->SetShown(false);
    }
    textInfo->SetText("");
    describesSelection = false;
    showingMessage = false;
}

// Without an infoDisplay the answer is false, even while textInfo holds a text.
bool InfoWindow::IsShowingInfo() const {
    const Engine::SceneObject* view = infoDisplay.Get();
    return view != nullptr && view->IsShownSelf();
}
