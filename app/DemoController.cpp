/*
 * A click changes the count, the lamp and the label in ToggleLamp, and the state dump reads the
 * results later through a file-level pointer. OnCreated sets that pointer and registers the
 * section; OnDestroyed takes both away again.
 */
#include "DemoController.h"

#include <string>

#include "engine/automation/StateDump.h"
#include "engine/content/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/AnimationPlayer.h"
#include "engine/ui/TextLabel.h"

using namespace Engine;

namespace {
// The dump section is the demo's; the newest controller answers it.
DemoController* dumped = nullptr;
}  // namespace

void DemoController::Describe(ClassBuilder<DemoController>& c) {
    c.Field("lamp", &DemoController::lamp)
        .Field("counterLabel", &DemoController::counterLabel)
        .Field("spinner", &DemoController::spinner)
        .Operation("ToggleLamp", &DemoController::ToggleLamp);
}

void DemoController::OnCreated() {
    dumped = this;
    // The callback captures nothing and looks the pointer up at each dump, so it answers for
    // whichever controller was created last.
    StateDump::Register("demo", [](World&) -> std::optional<StateDump::Json> {
        if (!dumped) {
            return std::nullopt;
        }
        const SceneObject* lampObject = dumped->lamp.Get();
        return StateDump::Json{{"clicks", dumped->Clicks()}, {"lampOn", lampObject && lampObject->IsShownSelf()}};
    });
    ShowCount();
}

void DemoController::OnDestroyed() {
    // When a second controller has taken over, destroying the first must leave the section in
    // place.
    if (dumped == this) {
        dumped = nullptr;
        StateDump::Unregister("demo");
    }
}

void DemoController::ToggleLamp() {
    // Counted before the lamp is looked up, so a click with no lamp still counts.
    ++clicks;
    if (SceneObject* lampObject = lamp.Get()) {
        lampObject->SetShown(!lampObject->IsShownSelf());
    }
    if (AnimationPlayer* player = spinner.Get()) {
        player->Play();
    }
    ShowCount();
}

void DemoController::ShowCount() {
    if (TextLabel* label = counterLabel.Get()) {
        label->SetText(clicks == 1 ? "1 click" : std::to_string(clicks) + " clicks");
    }
}

