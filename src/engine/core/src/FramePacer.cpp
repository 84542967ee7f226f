#include "engine/core/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

FramePacer::FramePacer(Hooks hooks, double framePeriod, double longestFrame)
    : hooks_(std::move(hooks)), framePeriod_(framePeriod), longestFrame_(longestFrame) {}

double FramePacer::TakeWaited() { return std::exchange(owed_, 0.0); }

float FramePacer::BeginFrame() {
    const double now = hooks_.now();
    double frameTime = framePeriod_;
    if (!first_) {
        const double real = now - frameStart_ - excluded_;
        frameTime = std::clamp(std::isfinite(real) ? real : 0.0, 0.0, longestFrame_);
    }
    first_ = false;
    frameStart_ = now;
    excluded_ = 0.0;
    return static_cast<float>(frameTime);
}

void FramePacer::EndFrame(bool changed, double due) {
    const double now = hooks_.now();
    const double spent = now - frameStart_ - excluded_;
    due = std::isnan(due) ? 0.0 : std::max(due, 0.0);
    if (changed || due <= framePeriod_ - spent) {
        // Vsync paces most windows; this keeps one without it from spinning.
        lastChoice_ = Choice::Sleep;
        lastAsked_ = std::max(framePeriod_ - spent, 0.0);
        if (lastAsked_ > 0.0) {
            hooks_.sleep(lastAsked_);
        }
        return;
    }
    lastChoice_ = Choice::WaitForEvent;
    lastAsked_ = due;
    hooks_.waitForEvent(due);
    const double waited = std::max(hooks_.now() - now, 0.0);
    owed_ += waited;
    excluded_ += waited;
}

void FramePacer::WaitWhilePaused() {
    const double before = hooks_.now();
    lastChoice_ = Choice::WaitForEvent;
    lastAsked_ = Forever;
    hooks_.waitForEvent(Forever);
    excluded_ += std::max(hooks_.now() - before, 0.0);
}

}  // namespace Engine
