#pragma once

#include <functional>
#include <limits>

namespace Engine {

/// The timing of a loop that shows the world in a window: how long each frame counts, and how
/// long the loop waits between frames. The clock and the waits are handed in, so a test drives it
/// with a clock of its own.
///
/// After a frame that changed what is shown, or while something is due within a frame period,
/// the next frame comes one frame period after this one began (sleep). After a still frame, with
/// nothing due sooner, the loop waits for the next input event until the moment something is due
/// (World::NextFrameDue), or for good when nothing is. While paused it waits for events only, and
/// runs no frame, until the resume.
///
/// A frame counts the real time since the one before, at most the longest frame, so a stall (a
/// dragged window, a debugger) does not throw the game forward. A wait for input is real time the
/// game must still be paid in full (energy refills as if the frames had run): the loop steps it as
/// a catch-up frame of its own (TakeWaited) before it handles the input that ended the wait, so a
/// glide or an animation that input starts does not leap. A wait while paused is not paid here:
/// the world's resume pays the time away.
class FramePacer {
public:
    static constexpr double Forever = std::numeric_limits<double>::infinity();

    struct Hooks {
        /// Seconds on a steady clock.
        std::function<double()> Now;
        /// Sleeps this long.
        std::function<void(double seconds)> Sleep;
        /// Waits until an event is there to pump, or at most this long (Forever: without end).
        std::function<void(double seconds)> waitForEvent;
    };

    FramePacer(Hooks hooks, double framePeriod, double longestFrame);

    /// The real time waited for input since the last call, which the loop steps before it pumps
    /// the events; 0 when there is none.
    double TakeWaited();
    /// The frame time of the frame that begins now: the frame period for the first one, else the
    /// real time since the last one began, less the waits, at most the longest frame.
    float BeginFrame();
    /// After a frame (stepped and drawn): `changed` says it changed what is shown (or that frames
    /// must follow, a script's for instance); `due` is when the world next needs a frame, in
    /// seconds from now. Sleeps out the frame period, or waits for an event until it is due.
    void EndFrame(bool changed, double due);
    /// While paused: waits for the next event without end, and pays the wait to nobody.
    void WaitWhilePaused();

    /// What the last EndFrame or WaitWhilePaused did (tests, the log).
    enum class Choice { None, Sleep, WaitForEvent };
    Choice LastChoice() const { return lastChoice; }
    /// How long it slept or asked to wait (Forever for good).
    double LastWaitAsked() const { return lastAsked; }

private:
    Hooks hooks;
    double framePeriod;
    double longestFrame;
    bool first = true;
    double frameStart = 0.0;
    double excluded = 0.0;  // waited since the frame began, not part of the next frame
    double owed = 0.0;      // waited for input, to be stepped before the input is handled
    Choice lastChoice = Choice::None;
    double lastAsked = 0.0;
};

}  // namespace Engine
