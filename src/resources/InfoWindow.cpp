#include "resources/InfoWindow.h"

#include "engine/content/Registry.h"

void InfoWindow::Describe(Engine::ClassBuilder<InfoWindow>& c) {
    c.Field("defaultDisplay", &InfoWindow::defaultDisplay)
        .Field("infoDisplay", &InfoWindow::infoDisplay)
        .Field("textInfo", &InfoWindow::textInfo)
        .Required()
        .Operation("DisplayInfo", &InfoWindow::DisplayInfo)
        .Operation("OnSelectedMergeItem", &InfoWindow::OnSelectedMergeItem);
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
}

std::string InfoWindow::TextFor(const MergeItemInfo& info) {
    std::string text = info.Description.empty() ? info.ItemType.ItemId() : info.Description;
    text += "\nLevel " + std::to_string(info.Level + 1);
    if (info.IsLocked && info.IsLocked()) {
        text += "\n(Locked. Unlock by merging)";
    }
    return text;
}

void InfoWindow::OnSelectedMergeItem(const MergeItemInfo& info) { DisplayInfo(TextFor(info)); }

bool InfoWindow::IsShowingInfo() const {
    const Engine::SceneObject* view = infoDisplay.Get();
    return view != nullptr && view->IsShownSelf();
}
