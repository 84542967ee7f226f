#pragma once

#include <cstddef>
#include <functional>

#include "engine/core/CallbackList.h"

namespace Engine {

class Component;

/// The phone's back button (Escape on a desktop). Each press closes one thing, the innermost of
/// those open: what can be closed joins with its place in the closing order (smaller closes
/// first; among equals the one that joined last), a question whether it is open now and its
/// close. A press asks them in that order and hands itself to the first one open, which keeps
/// it also when it closes nothing (a full-screen advert that cannot be skipped yet keeps the
/// press from the panels beneath it). With nothing open a press does nothing.
///
/// Presses reach it through the UI event system, in order with the pointer input of their
/// frame. Main thread.
class BackButton {
public:
    /// Joins for as long as the subscription lives and `owner` exists (its destruction ends the
    /// entry too).
    [[nodiscard]] static Subscription Join(const Component& owner, int order, std::function<bool()> isOpen,
                                           std::function<void()> close);

    /// One press: closes the innermost open entry. False when nothing was open.
    static bool Press();

    /// Entries joined now (whose owners still exist).
    static std::size_t JoinedCount();
};

}  // namespace Engine
