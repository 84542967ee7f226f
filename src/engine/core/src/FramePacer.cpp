/*
 * Decides how long each frame's step is and how the loop passes the time until the next one.
 * BeginFrame and EndFrame alternate, with WaitWhilePaused in place of frames. Time spent waiting
 * for events is kept out of the next step and, except during a pause, is owed to whoever calls
 * TakeWaited.
 */
#include "engine/core/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

FramePacer::FramePacer(Hooks hooks, double framePeriod, double longestFrame)
    : hooks(std::move(hooks)), framePeriod(framePeriod), longestFrame(longestFrame) {}

double FramePacer::TakeWaited() { return std::exchange(owed, 0.0); }

float FramePacer::BeginFrame() {
    const double now = hooks.Now();
    double frameTime = framePeriod;
    // The first frame has no predecessor to measure from, so it gets the nominal period.
    if (!first) {
        const double real = now - frameStart - excluded;
        frameTime = std::clamp(std::isfinite(real) ? real : 0.0, 0.0, longestFrame);
    }
    first = false;
    frameStart = now;
    excluded = 0.0;
    return static_cast<float>(frameTime);
}

void FramePacer::EndFrame(bool changed, double due) {
    const double now = hooks.Now();
    const double spent = now - frameStart - excluded;
    due = std::isnan(due) ? 0.0 : std::max(due, 0.0);
    // With a period of 0.016 and 0.010 spent, something due in 0.005 sleeps the remaining 0.006,
    // while something due in 0.5 waits for an event.
    if (changed || due <= framePeriod - spent) {
        // Vsync paces most windows; this keeps one without it from spinning.
        lastChoice = Choice::Sleep;
        lastAsked = std::max(framePeriod - spent, 0.0);
        if (lastAsked > 0.0) {
            hooks.Sleep(lastAsked);
        }
        return;
    }
    lastChoice = Choice::WaitForEvent;
    lastAsked = due;
    hooks.waitForEvent(due);
    const double waited = std::max(hooks.Now() - now, 0.0);
    // The same wait is counted twice on purpose: owed goes to TakeWaited, and excluded keeps it
    // out of the next step.
    owed += waited;
    excluded += waited;
}

void FramePacer::WaitWhilePaused() {
    const double before = hooks.Now();
    lastChoice = Choice::WaitForEvent;
    lastAsked = Forever;
    hooks.waitForEvent(Forever);
    // Not added to owed, so paused time is not handed out later.
    excluded += std::max(hooks.Now() - before, 0.0);
}

}  // namespace Engine
