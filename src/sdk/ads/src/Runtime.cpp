/*
 * Runs timed tasks on a worker thread, by the steady clock or, in lock-step, by a virtual clock
 * that moves only through Advance. Loads, initialization and display steps all become entries of
 * one ordered queue. One mutex guards the queue, clock, script, log and display; it is not
 * recursive, so tasks and event callbacks run with it released and may call back in. Methods
 * ending in Locked expect the caller to hold it, the constructor aside. Generation numbers let
 * stale workers and stale display steps notice that they have been replaced.
 */
#include "Runtime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Sdk::Ads {

namespace Detail {
void ReportHandlerFailure(const char* what) {
    std::fprintf(stderr, "ads sdk: an event handler threw: %s\n", what);
    // Note takes the mutex, so this must not be called with it held.
    Runtime::Get().Note(std::string("handler threw: ") + what);
}
}  // namespace Detail

Runtime& Runtime::Get() {
    // Destroyed at exit, which stops the thread before the program ends.
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() { ResetScriptLocked(); }

// The thread must be joined or detached before the member is destroyed, or std::terminate would be
// called.
Runtime::~Runtime() { Shutdown(); }

// Banner gets no script, so starting a display of that format without setting one plays an empty
// list.
void Runtime::ResetScriptLocked() {
    initLatency = 0.1;
    defaultResponse = LoadResponse{};
    responses.clear();
    queued.clear();
    scripts.clear();
    scripts[AdFormat::Interstitial] = StandIn::DefaultDisplayScript(AdFormat::Interstitial);
    scripts[AdFormat::RewardedVideo] = StandIn::DefaultDisplayScript(AdFormat::RewardedVideo);
}

Runtime::Ticks Runtime::ToTicks(double seconds) {
    // 0.1 s becomes 100000000 ticks. Zero, negative and NaN delays all fail the comparison and
    // give 0, so no task is timed in the past.
    return seconds > 0.0 ? static_cast<Ticks>(std::llround(seconds * 1e9)) : 0;
}

Runtime::Ticks Runtime::NowLocked() const {
    if (lockStep) {
        return virtualNow;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch).count();
}

double Runtime::Now() {
    std::lock_guard lock(mutex);
    return static_cast<double>(NowLocked()) / 1e9;
}

bool Runtime::IsWorkerThread() {
    std::lock_guard lock(mutex);
    // After Shutdown workerId is the empty id, which matches no running thread.
    return std::this_thread::get_id() == workerId;
}

void Runtime::Post(double delaySeconds, std::function<void()> task) {
    std::lock_guard lock(mutex);
    // The key sorts by due time, then by posting order: (5, 7) runs before (5, 8). As the sequence
    // number is never reused, no task is lost to an equal key.
    queue.emplace(Key{NowLocked() + ToTicks(delaySeconds), sequence++}, std::move(task));
    WakeWorkerLocked();
}

void Runtime::EnsureWorkerLocked() {
    if (workerAlive) {
        return;
    }
    // The number is raised before the thread starts and is captured by value, so this worker can
    // later tell that it has been replaced. The new thread waits for the mutex until the caller
    // lets go, by which time workerId and workerAlive are set.
    const std::uint64_t generation = ++this->generation;
    worker = std::thread([this, generation] { WorkerLoop(generation); });
    workerId = worker.get_id();
    workerAlive = true;
}

void Runtime::WakeWorkerLocked() {
    // In lock-step nothing runs before an Advance reaches a task, and Advance starts the worker
    // then: a short run (a start-up of one frame) starts no thread, nor waits for one to end.
    if (!lockStep) {
        EnsureWorkerLocked();
    }
    wake.notify_all();
}

bool Runtime::HasDueTaskLocked() const {
    // The map is sorted, so checking the first entry is enough. A task due exactly at the target
    // counts.
    return !queue.empty() && queue.begin()->first.first <= advanceTarget;
}

void Runtime::WorkerLoop(std::uint64_t generation) {
    std::unique_lock lock(mutex);
    while (generation == this->generation) {
        const bool hasTask = !queue.empty();
        const Ticks due = hasTask ? queue.begin()->first.first : 0;
        // In lock-step a task needs an Advance under way that reaches it; otherwise it needs only
        // the real clock to have passed its due time.
        const bool runnable = hasTask && (lockStep ? advancing && due <= advanceTarget : due <= NowLocked());
        if (runnable) {
            if (lockStep && due > virtualNow) {
                // The clock reads the task's own time, so what it schedules is timed from there.
                virtualNow = due;
            }
            // Taken out of the queue before unlocking, because the task may post more work or
            // clear the queue through Shutdown.
            auto task = std::move(queue.begin()->second);
            queue.erase(queue.begin());
            // Keeps Advance waiting while the queue looks empty but this task may still add to it.
            ++running;
            lock.unlock();
            // An exception leaving the thread's function would end the program, so it is reported
            // and the loop goes on.
            try {
                task();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "ads sdk: a task threw: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "ads sdk: a task threw an unknown exception\n");
            }
            // Release what the task holds before taking the lock: its captures may post.
            task = nullptr;
            lock.lock();
            --running;
            idle.notify_all();
            continue;
        }
        if (lockStep) {
            // Tells a waiting Advance that nothing due is left.
            idle.notify_all();
            wake.wait(lock);
        } else if (hasTask) {
            // Sleeps until the first task is due. A notification wakes it sooner, and the loop
            // then looks at the queue afresh, as an earlier task may have arrived.
            wake.wait_until(lock, epoch + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(due)));
        } else {
            wake.wait(lock);
        }
    }
    idle.notify_all();
}

void Runtime::Advance(double seconds) {
    // On the worker the wait below would never end, since the calling task itself keeps `running`
    // above zero.
    if (IsWorkerThread()) {
        throw std::logic_error("StandIn::Advance called on the SDK's own thread");
    }
    std::unique_lock lock(mutex);
    if (!lockStep) {
        return;
    }
    // From 1.0 s, Advance(0.5) runs a task due at 1.2 s with the clock reading 1.2, then leaves
    // the clock at 1.5.
    advanceTarget = virtualNow + ToTicks(seconds);
    if (HasDueTaskLocked()) {
        EnsureWorkerLocked();
        advancing = true;
        wake.notify_all();
        // Tasks posted meanwhile count too if due by the target, so one that keeps reposting
        // itself without delay would hold Advance here. A Shutdown from within a task clears
        // workerAlive and ends the wait.
        idle.wait(lock, [this] { return running == 0 && (!workerAlive || !HasDueTaskLocked()); });
        advancing = false;
    }
    virtualNow = advanceTarget;
}

void Runtime::Shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(mutex);
        ++generation;
        workerAlive = false;
        queue.clear();
        display.reset();
        wake.notify_all();
        idle.notify_all();
        // Moved out so that the join happens without the mutex, which the worker needs in order to
        // leave its loop.
        worker = std::move(this->worker);
        workerId = std::thread::id();
    }
    // No thread was started, or an earlier Shutdown already took it.
    if (!worker.joinable()) {
        return;
    }
    if (worker.get_id() == std::this_thread::get_id()) {
        // Stopped from one of its own tasks: it leaves once that task returns.
        worker.detach();
    } else {
        worker.join();
    }
}

void Runtime::Reset() {
    Shutdown();
    {
        std::lock_guard lock(mutex);
        // The mutex was free after Shutdown, so another thread may have posted since. The
        // generation and sequence counters are not set back, which keeps old numbers from matching
        // new ones.
        queue.clear();
        ResetScriptLocked();
        display.reset();
        log.clear();
        lockStep = false;
        advancing = false;
        virtualNow = 0;
        advanceTarget = 0;
        epoch = Clock::now();
        initialized = false;
        responseCount = 0;
    }
    rewarded.Reset();
}

void Runtime::Note(std::string entry) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(entry));
}

std::vector<std::string> Runtime::CallLog() {
    std::lock_guard lock(mutex);
    return log;
}

void Runtime::ClearCallLog() {
    std::lock_guard lock(mutex);
    log.clear();
}

void Runtime::SetLockStep(bool lockStep) {
    std::lock_guard lock(mutex);
    if (lockStep == this->lockStep) {
        return;
    }
    if (lockStep) {
        // Read before the flag changes, since NowLocked chooses the clock by it. Time goes on from
        // the same value, so due times already in the queue keep their meaning.
        virtualNow = NowLocked();
    } else {
        // With the virtual clock at 3 s the epoch is put 3 s into the past, so the real clock also
        // starts from 3 s.
        epoch = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(virtualNow));
    }
    this->lockStep = lockStep;
    if (!this->lockStep && !queue.empty()) {
        EnsureWorkerLocked();  // tasks posted in lock-step now run by the clock
    }
    wake.notify_all();
}

bool Runtime::IsLockStep() {
    std::lock_guard lock(mutex);
    return lockStep;
}

void Runtime::SetInitializationLatency(double seconds) {
    std::lock_guard lock(mutex);
    initLatency = seconds;
}

void Runtime::SetDefaultResponse(LoadResponse response) {
    std::lock_guard lock(mutex);
    defaultResponse = std::move(response);
}

void Runtime::SetResponse(const std::string& adUnitId, LoadResponse response) {
    std::lock_guard lock(mutex);
    responses[adUnitId] = std::move(response);
}

void Runtime::QueueResponse(const std::string& adUnitId, LoadResponse response) {
    std::lock_guard lock(mutex);
    queued[adUnitId].push_back(std::move(response));
}

LoadResponse Runtime::TakeResponse(const std::string& adUnitId) {
    std::lock_guard lock(mutex);
    if (adUnitId.empty()) {
        // Starting from the default answer keeps its latency, so the refusal arrives as late as a
        // default answer would.
        LoadResponse refused = defaultResponse;
        refused.Succeeds = false;
        refused.Burst = 1;
        refused.FailureMessage = "Invalid request: the ad unit id is empty";
        return refused;
    }
    // Queued answers are used once, in order. When they run out the unit falls back to its
    // standing answer, then to the default.
    if (auto queued = this->queued.find(adUnitId); queued != this->queued.end() && !queued->second.empty()) {
        LoadResponse response = std::move(queued->second.front());
        queued->second.pop_front();
        return response;
    }
    if (auto standing = responses.find(adUnitId); standing != responses.end()) {
        return standing->second;
    }
    return defaultResponse;
}

void Runtime::PostLoad(const std::string& adUnitId,
                       std::function<void(const LoadResponse&, std::shared_ptr<const ResponseInfo>)> finish) {
    // The answer is fixed when the load is asked for; changing the script while it is pending has
    // no effect on it.
    LoadResponse response = TakeResponse(adUnitId);
    std::shared_ptr<const ResponseInfo> info;
    if (response.Succeeds) {
        std::lock_guard lock(mutex);
        info = std::make_shared<const ResponseInfo>(
            ResponseInfo{"standin-response-" + std::to_string(++responseCount), response.MediationAdapterClassName});
    }
    // Copied first because the order in which Post's arguments are evaluated is unspecified, and
    // one of them moves the response.
    const double latency = response.LatencySeconds;
    Post(latency, [response = std::move(response), info = std::move(info), finish = std::move(finish)] {
        finish(response, info);
    });
}

void Runtime::SetDisplayScript(AdFormat format, std::vector<DisplayStep> steps) {
    std::lock_guard lock(mutex);
    scripts[format] = std::move(steps);
}

void Runtime::StartDisplay(AdFormat format, std::string adUnitId, std::function<void(const DisplayStep&)> raise) {
    std::lock_guard lock(mutex);
    Display display;
    display.Generation = ++displayGeneration;
    display.Format = format;
    display.AdUnitId = std::move(adUnitId);
    // A copy, so SetDisplayScript during a display affects only later ones.
    display.Steps = scripts[format];
    display.Raise = std::move(raise);
    Ticks at = NowLocked();
    // Adds up the delays through the first AwaitUserClose, or of the whole script if it has none.
    // The default rewarded script gives 5 s from now.
    for (const auto& step : display.Steps) {
        at += ToTicks(step.DelaySeconds);
        if (step.Event == DisplayEventKind::AwaitUserClose) {
            break;
        }
    }
    display.WaitStartsAt = at;
    const std::uint64_t generation = display.Generation;
    const double firstDelay = display.Steps.empty() ? 0.0 : display.Steps.front().DelaySeconds;
    this->display = std::move(display);
    // Queued directly, as Post would lock the mutex again. The captured generation makes the step
    // do nothing if another display takes over.
    queue.emplace(Key{NowLocked() + ToTicks(firstDelay), sequence++}, [this, generation] { RunStep(generation, 0); });
    WakeWorkerLocked();
}

// Plays one step and then queues the next, so at most one step of a display generation is pending.
void Runtime::RunStep(std::uint64_t generation, std::size_t index) {
    std::function<void(const DisplayStep&)> raise;
    DisplayStep step;
    {
        std::lock_guard lock(mutex);
        if (!display || display->Generation != generation) {
            return;
        }
        if (index >= display->Steps.size()) {
            // A script that never closes ends here, without an event.
            display.reset();
            return;
        }
        step = display->Steps[index];
        if (step.Event == DisplayEventKind::AwaitUserClose) {
            display->Awaiting = true;
            return;
        }
        // Copied because the handler may replace or end the display while the callback is still
        // running.
        raise = display->Raise;
    }
    raise(step);
    std::lock_guard lock(mutex);
    // The handler may have closed, replaced or dropped the display, so it is checked again before
    // going on.
    if (!display || display->Generation != generation) {
        return;
    }
    const bool ends = step.Event == DisplayEventKind::Closed || step.Event == DisplayEventKind::FailedToLoad ||
                      step.Event == DisplayEventKind::FailedToShow;
    if (ends) {
        display.reset();
        return;
    }
    const std::size_t next = index + 1;
    // Past the last step the delay is 0, and the next RunStep clears the display.
    const double delay = next < display->Steps.size() ? display->Steps[next].DelaySeconds : 0.0;
    // No wake-up is needed: this runs on the worker, which looks at the queue again after the
    // task.
    queue.emplace(Key{NowLocked() + ToTicks(delay), sequence++},
                   [this, generation, next] { RunStep(generation, next); });
}

void Runtime::DropDisplay(const std::string& adUnitId, AdFormat format) {
    std::lock_guard lock(mutex);
    // Both must match, so another ad's display stays up. A step still queued finds no display and
    // returns.
    if (display && display->Format == format && display->AdUnitId == adUnitId) {
        display.reset();
    }
}

void Runtime::UserClose() {
    std::lock_guard lock(mutex);
    log.push_back("StandIn.UserClose");
    if (!display) {
        return;
    }
    // The new number cancels the step still queued, so a close works at any point of the script. A
    // second close before the task runs cancels the first, leaving one Closed event.
    const std::uint64_t generation = ++displayGeneration;
    display->Generation = generation;
    queue.emplace(Key{NowLocked(), sequence++}, [this, generation] {
        std::function<void(const DisplayStep&)> raise;
        {
            std::lock_guard inner(mutex);
            if (!display || display->Generation != generation) {
                return;
            }
            raise = std::move(display->Raise);
            // Cleared before the event is raised, so a handler can start the next display without
            // it being wiped afterwards.
            display.reset();
        }
        raise(DisplayStep{DisplayEventKind::Closed, 0.0, {}, 0.0});
    });
    WakeWorkerLocked();
}

DisplayState Runtime::CurrentDisplay() {
    std::lock_guard lock(mutex);
    DisplayState state;
    if (!display) {
        return state;
    }
    state.Showing = true;
    state.Format = display->Format;
    state.AdUnitId = display->AdUnitId;
    state.AwaitingUserClose = display->Awaiting;
    const Ticks left = display->WaitStartsAt - NowLocked();
    // With the wait starting at 15 s and the clock at 12 s this gives 3.0; once waiting, or past
    // that time, it gives 0.
    state.SecondsToEnd = display->Awaiting || left < 0 ? 0.0 : static_cast<double>(left) / 1e9;
    return state;
}

void Runtime::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    double latency = 0.0;
    {
        std::lock_guard lock(mutex);
        log.push_back("MobileAds.Initialize");
        latency = initLatency;
    }
    Post(latency, [this, onComplete = std::move(onComplete)] {
        {
            std::lock_guard lock(mutex);
            // Set before the callback runs, so IsInitialized is already true inside it.
            initialized = true;
            log.push_back("event MobileAds.OnInitializationComplete");
        }
        InitializationStatus status;
        status.AdapterStates["StandInAdapter"] = "Ready";
        // Calling an empty std::function would throw, so a caller may pass none.
        if (onComplete) {
            onComplete(status);
        }
    });
}

bool Runtime::IsInitialized() {
    std::lock_guard lock(mutex);
    return initialized;
}

}  // namespace Sdk::Ads
