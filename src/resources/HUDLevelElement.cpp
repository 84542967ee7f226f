/*
 * Shows a player level as a number and a bar, driven only by progress events. The number and the
 * bar each remember what they last showed, so an event that changes one leaves the other alone.
 */
#include "resources/HUDLevelElement.h"

#include <string>

#include "engine/content/Registry.h"

void HUDLevelElement::Describe(Engine::ClassBuilder<HUDLevelElement>& c) {
    c.Field("levelText", &HUDLevelElement::levelText)
        .Required()
        .Field("barTrack", &HUDLevelElement::barTrack)
        .Required()
        .Field("barFill", &HUDLevelElement::barFill)
        .Required()
        .Operation("OnLevelProgress", &HUDLevelElement::OnLevelProgress);
}

void HUDLevelElement::OnLevelProgress(const PlayerLevelInfo& info) {
    if (info.Level != shownLevel) {
        shownLevel = info.Level;
        if (Engine::TextLabel* label = levelText.Get()) {
            label->SetText(std::to_string(info.Level));
        }
    }
    const float fraction = info.Fraction();
    // shownFraction starts at -1, outside the range of a fraction, so the first event sizes the
    // bar even at 0.
    if (fraction == shownFraction) {
        return;
    }
    shownFraction = fraction;
    const Engine::SceneObject* track = barTrack.Get();
    Engine::SceneObject* fill = barFill.Get();
    if (!track || !fill) {
        return;
    }
    // The fill sits in the track's parent space: from the track's left edge, as wide as the fraction.
    const Engine::Vector2 size = track->Size();
    const Engine::Vector3 at = track->LocalPosition();
    const float width = size.X * fraction;
    fill->SetShown(width > 0.0f);
    fill->SetSize({width, size.Y});
    // Positions are centres: a track 100 wide at X 20 with a fraction of 0.25 gives a fill 25 wide
    // at 20 - 50 + 12.5 = -17.5.
    fill->SetLocalPosition({at.X - size.X / 2.0f + width / 2.0f, at.Y, at.Z});
}
