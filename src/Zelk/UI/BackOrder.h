#pragma once

#include <functional>
#include <utility>

#include "engine/ui/BackButton.h"

namespace Zelk::UI {

/// What the phone's back button (Escape on a desktop) closes, innermost first: a press closes the
/// first of these that is open, and with none open it does nothing. Something new that the back
/// button closes takes its place in this list and joins with one line when it is created:
///
///     backButton = Zelk::UI::JoinBackButton(*this, Zelk::UI::BackOrder::SettingsPanel,
///                                           [this] { return IsShown(); }, [this] { Close(); });
enum class BackOrder : int {
    /// A full-screen advert: its skip, where it allows one (it keeps the press while it does not).
    AdvertScreen = 0,
    /// The panel a chest tap without energy opens.
    OutOfEnergyPanel,
    SettingsPanel,
    MissionBoard,
    /// The shop view: back to the board.
    ShopView,
};

/// Engine::BackButton::Join at the place `order` names.
[[nodiscard]] inline Engine::Subscription JoinBackButton(const Engine::Component& owner, BackOrder order,
                                                         std::function<bool()> isOpen, std::function<void()> close) {
    return Engine::BackButton::Join(owner, static_cast<int>(order), std::move(isOpen), std::move(close));
}

}  // namespace Zelk::UI
