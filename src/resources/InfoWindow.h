#pragma once

#include <algorithm>
#include <string>

#include "engine/core/CallbackList.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "merge/MergeItemInfo.h"

/// The info panel: a default view until the first text, then the last text shown (the selected
/// item's name, level and lock state, or a chest's message). The selected item's description goes
/// with the item: when it leaves the board (OnSelectionCleared, bound in the scene to the item
/// selection's selectionClearedEvent) the default view returns, unless another text has replaced
/// the description since.
///
/// A message (DisplayMessage: a chest's refusal, a drop that cannot merge) is short-lived: it goes
/// after `messageSeconds` of real time or at the next touch on the board, whichever comes first,
/// and the default view returns, so "Not enough energy" never stays while the energy is back.
class InfoWindow : public Engine::Component {
public:
    /// Raised with each text the panel shows, after it shows (the sell button hears here that the
    /// panel moved on from the item it offers).
    Engine::CallbackList<const std::string&> InfoDisplayedAction;

    /// Hides the default view and shows `info`.
    void DisplayInfo(const std::string& info);
    /// Shows `message` as DisplayInfo does, until messageSeconds pass or the board is touched.
    void DisplayMessage(const std::string& message);
    /// Bound to the board input's touch-down: a message shown goes.
    void OnTouchDown(Engine::SceneObject* touched);
    /// A message shows (not a description or a lasting text).
    bool IsShowingMessage() const { return showingMessage; }
    float MessageSeconds() const { return messageSeconds; }
    /// Name (description, else the type's id), "\nLevel " and level + 1, and
    /// "\n(Locked. Unlock by merging)" while the item is locked.
    void OnSelectedMergeItem(const MergeItemInfo& info);
    /// The selected item has left the board: the default view again if the panel still describes it.
    void OnSelectionCleared();
    /// Shows the default view and no text.
    void ShowDefaultView();
    /// The text shown is the selected item's description.
    bool DescribesSelection() const { return describesSelection; }

    /// The text for an item, as OnSelectedMergeItem shows it.
    static std::string TextFor(const MergeItemInfo& info);

    /// The information view is shown (not the default one).
    bool IsShowingInfo() const;
    Engine::TextLabel* TextInfo() const { return textInfo.Get(); }

    bool WantsEveryFrame() const override { return true; }
    /// While a message shows, when it goes; never otherwise.
    double NextFrameDue() const override { return showingMessage ? std::max(messageLeft, 0.0f) : NeverDue; }

    static void Describe(Engine::ClassBuilder<InfoWindow>& c);

protected:
    void OnCreated() override;
    void OnEveryFrame() override;

private:
    void AnnounceDisplayed(const std::string& info);

    Engine::Ref<Engine::SceneObject> defaultDisplay;
    Engine::Ref<Engine::SceneObject> infoDisplay;
    Engine::Ref<Engine::TextLabel> textInfo;
    bool describesSelection = false;
    float messageSeconds = 4.0f;
    bool showingMessage = false;
    float messageLeft = 0.0f;
};
