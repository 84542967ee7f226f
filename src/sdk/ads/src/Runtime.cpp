#include "Runtime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Sdk::Ads {

namespace Detail {
void ReportHandlerFailure(const char* what) {
    std::fprintf(stderr, "ads sdk: an event handler threw: %s\n", what);
    Runtime::Get().Note(std::string("handler threw: ") + what);
}
}  // namespace Detail

Runtime& Runtime::Get() {
    // Destroyed at exit, which stops the thread before the program ends.
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() { ResetScriptLocked(); }

Runtime::~Runtime() { Shutdown(); }

void Runtime::ResetScriptLocked() {
    initLatency_ = 0.1;
    defaultResponse_ = LoadResponse{};
    responses_.clear();
    queued_.clear();
    scripts_.clear();
    scripts_[AdFormat::Interstitial] = StandIn::DefaultDisplayScript(AdFormat::Interstitial);
    scripts_[AdFormat::RewardedVideo] = StandIn::DefaultDisplayScript(AdFormat::RewardedVideo);
}

Runtime::Ticks Runtime::ToTicks(double seconds) {
    return seconds > 0.0 ? static_cast<Ticks>(std::llround(seconds * 1e9)) : 0;
}

Runtime::Ticks Runtime::NowLocked() const {
    if (lockStep_) {
        return virtualNow_;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch_).count();
}

double Runtime::Now() {
    std::lock_guard lock(mutex_);
    return static_cast<double>(NowLocked()) / 1e9;
}

bool Runtime::IsWorkerThread() {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == workerId_;
}

void Runtime::Post(double delaySeconds, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    queue_.emplace(Key{NowLocked() + ToTicks(delaySeconds), sequence_++}, std::move(task));
    WakeWorkerLocked();
}

void Runtime::EnsureWorkerLocked() {
    if (workerAlive_) {
        return;
    }
    const std::uint64_t generation = ++generation_;
    worker_ = std::thread([this, generation] { WorkerLoop(generation); });
    workerId_ = worker_.get_id();
    workerAlive_ = true;
}

void Runtime::WakeWorkerLocked() {
    // In lock-step nothing runs before an Advance reaches a task, and Advance starts the worker
    // then: a short run (a start-up of one frame) starts no thread, nor waits for one to end.
    if (!lockStep_) {
        EnsureWorkerLocked();
    }
    wake_.notify_all();
}

bool Runtime::HasDueTaskLocked() const {
    return !queue_.empty() && queue_.begin()->first.first <= advanceTarget_;
}

void Runtime::WorkerLoop(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    while (generation == generation_) {
        const bool hasTask = !queue_.empty();
        const Ticks due = hasTask ? queue_.begin()->first.first : 0;
        const bool runnable = hasTask && (lockStep_ ? advancing_ && due <= advanceTarget_ : due <= NowLocked());
        if (runnable) {
            if (lockStep_ && due > virtualNow_) {
                // The clock reads the task's own time, so what it schedules is timed from there.
                virtualNow_ = due;
            }
            auto task = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
            ++running_;
            lock.unlock();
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
            --running_;
            idle_.notify_all();
            continue;
        }
        if (lockStep_) {
            idle_.notify_all();
            wake_.wait(lock);
        } else if (hasTask) {
            wake_.wait_until(lock, epoch_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(due)));
        } else {
            wake_.wait(lock);
        }
    }
    idle_.notify_all();
}

void Runtime::Advance(double seconds) {
    if (IsWorkerThread()) {
        throw std::logic_error("StandIn::Advance called on the SDK's own thread");
    }
    std::unique_lock lock(mutex_);
    if (!lockStep_) {
        return;
    }
    advanceTarget_ = virtualNow_ + ToTicks(seconds);
    if (HasDueTaskLocked()) {
        EnsureWorkerLocked();
        advancing_ = true;
        wake_.notify_all();
        idle_.wait(lock, [this] { return running_ == 0 && (!workerAlive_ || !HasDueTaskLocked()); });
        advancing_ = false;
    }
    virtualNow_ = advanceTarget_;
}

void Runtime::Shutdown() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        workerAlive_ = false;
        queue_.clear();
        display_.reset();
        wake_.notify_all();
        idle_.notify_all();
        worker = std::move(worker_);
        workerId_ = std::thread::id();
    }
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
        std::lock_guard lock(mutex_);
        queue_.clear();
        ResetScriptLocked();
        display_.reset();
        log_.clear();
        lockStep_ = false;
        advancing_ = false;
        virtualNow_ = 0;
        advanceTarget_ = 0;
        epoch_ = Clock::now();
        initialized_ = false;
        responseCount_ = 0;
    }
    rewarded_.Reset();
}

void Runtime::Note(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
}

std::vector<std::string> Runtime::CallLog() {
    std::lock_guard lock(mutex_);
    return log_;
}

void Runtime::ClearCallLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

void Runtime::SetLockStep(bool lockStep) {
    std::lock_guard lock(mutex_);
    if (lockStep == lockStep_) {
        return;
    }
    if (lockStep) {
        virtualNow_ = NowLocked();
    } else {
        epoch_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(virtualNow_));
    }
    lockStep_ = lockStep;
    if (!lockStep_ && !queue_.empty()) {
        EnsureWorkerLocked();  // tasks posted in lock-step now run by the clock
    }
    wake_.notify_all();
}

bool Runtime::IsLockStep() {
    std::lock_guard lock(mutex_);
    return lockStep_;
}

void Runtime::SetInitializationLatency(double seconds) {
    std::lock_guard lock(mutex_);
    initLatency_ = seconds;
}

void Runtime::SetDefaultResponse(LoadResponse response) {
    std::lock_guard lock(mutex_);
    defaultResponse_ = std::move(response);
}

void Runtime::SetResponse(const std::string& adUnitId, LoadResponse response) {
    std::lock_guard lock(mutex_);
    responses_[adUnitId] = std::move(response);
}

void Runtime::QueueResponse(const std::string& adUnitId, LoadResponse response) {
    std::lock_guard lock(mutex_);
    queued_[adUnitId].push_back(std::move(response));
}

LoadResponse Runtime::TakeResponse(const std::string& adUnitId) {
    std::lock_guard lock(mutex_);
    if (adUnitId.empty()) {
        LoadResponse refused = defaultResponse_;
        refused.Succeeds = false;
        refused.Burst = 1;
        refused.FailureMessage = "Invalid request: the ad unit id is empty";
        return refused;
    }
    if (auto queued = queued_.find(adUnitId); queued != queued_.end() && !queued->second.empty()) {
        LoadResponse response = std::move(queued->second.front());
        queued->second.pop_front();
        return response;
    }
    if (auto standing = responses_.find(adUnitId); standing != responses_.end()) {
        return standing->second;
    }
    return defaultResponse_;
}

void Runtime::PostLoad(const std::string& adUnitId,
                       std::function<void(const LoadResponse&, std::shared_ptr<const ResponseInfo>)> finish) {
    LoadResponse response = TakeResponse(adUnitId);
    std::shared_ptr<const ResponseInfo> info;
    if (response.Succeeds) {
        std::lock_guard lock(mutex_);
        info = std::make_shared<const ResponseInfo>(
            ResponseInfo{"standin-response-" + std::to_string(++responseCount_), response.MediationAdapterClassName});
    }
    const double latency = response.LatencySeconds;
    Post(latency, [response = std::move(response), info = std::move(info), finish = std::move(finish)] {
        finish(response, info);
    });
}

void Runtime::SetDisplayScript(AdFormat format, std::vector<DisplayStep> steps) {
    std::lock_guard lock(mutex_);
    scripts_[format] = std::move(steps);
}

void Runtime::StartDisplay(AdFormat format, std::string adUnitId, std::function<void(const DisplayStep&)> raise) {
    std::lock_guard lock(mutex_);
    Display display;
    display.generation = ++displayGeneration_;
    display.format = format;
    display.adUnitId = std::move(adUnitId);
    display.steps = scripts_[format];
    display.raise = std::move(raise);
    Ticks at = NowLocked();
    for (const auto& step : display.steps) {
        at += ToTicks(step.DelaySeconds);
        if (step.Event == DisplayEventKind::AwaitUserClose) {
            break;
        }
    }
    display.waitStartsAt = at;
    const std::uint64_t generation = display.generation;
    const double firstDelay = display.steps.empty() ? 0.0 : display.steps.front().DelaySeconds;
    display_ = std::move(display);
    queue_.emplace(Key{NowLocked() + ToTicks(firstDelay), sequence_++}, [this, generation] { RunStep(generation, 0); });
    WakeWorkerLocked();
}

void Runtime::RunStep(std::uint64_t generation, std::size_t index) {
    std::function<void(const DisplayStep&)> raise;
    DisplayStep step;
    {
        std::lock_guard lock(mutex_);
        if (!display_ || display_->generation != generation) {
            return;
        }
        if (index >= display_->steps.size()) {
            // A script that never closes ends here, without an event.
            display_.reset();
            return;
        }
        step = display_->steps[index];
        if (step.Event == DisplayEventKind::AwaitUserClose) {
            display_->awaiting = true;
            return;
        }
        raise = display_->raise;
    }
    raise(step);
    std::lock_guard lock(mutex_);
    if (!display_ || display_->generation != generation) {
        return;
    }
    const bool ends = step.Event == DisplayEventKind::Closed || step.Event == DisplayEventKind::FailedToLoad ||
                      step.Event == DisplayEventKind::FailedToShow;
    if (ends) {
        display_.reset();
        return;
    }
    const std::size_t next = index + 1;
    const double delay = next < display_->steps.size() ? display_->steps[next].DelaySeconds : 0.0;
    queue_.emplace(Key{NowLocked() + ToTicks(delay), sequence_++},
                   [this, generation, next] { RunStep(generation, next); });
}

void Runtime::DropDisplay(const std::string& adUnitId, AdFormat format) {
    std::lock_guard lock(mutex_);
    if (display_ && display_->format == format && display_->adUnitId == adUnitId) {
        display_.reset();
    }
}

void Runtime::UserClose() {
    std::lock_guard lock(mutex_);
    log_.push_back("StandIn.UserClose");
    if (!display_) {
        return;
    }
    const std::uint64_t generation = ++displayGeneration_;
    display_->generation = generation;
    queue_.emplace(Key{NowLocked(), sequence_++}, [this, generation] {
        std::function<void(const DisplayStep&)> raise;
        {
            std::lock_guard inner(mutex_);
            if (!display_ || display_->generation != generation) {
                return;
            }
            raise = std::move(display_->raise);
            display_.reset();
        }
        raise(DisplayStep{DisplayEventKind::Closed, 0.0, {}, 0.0});
    });
    WakeWorkerLocked();
}

DisplayState Runtime::CurrentDisplay() {
    std::lock_guard lock(mutex_);
    DisplayState state;
    if (!display_) {
        return state;
    }
    state.Showing = true;
    state.Format = display_->format;
    state.AdUnitId = display_->adUnitId;
    state.AwaitingUserClose = display_->awaiting;
    const Ticks left = display_->waitStartsAt - NowLocked();
    state.SecondsToEnd = display_->awaiting || left < 0 ? 0.0 : static_cast<double>(left) / 1e9;
    return state;
}

void Runtime::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    double latency = 0.0;
    {
        std::lock_guard lock(mutex_);
        log_.push_back("MobileAds.Initialize");
        latency = initLatency_;
    }
    Post(latency, [this, onComplete = std::move(onComplete)] {
        {
            std::lock_guard lock(mutex_);
            initialized_ = true;
            log_.push_back("event MobileAds.OnInitializationComplete");
        }
        InitializationStatus status;
        status.AdapterStates["StandInAdapter"] = "Ready";
        if (onComplete) {
            onComplete(status);
        }
    });
}

bool Runtime::IsInitialized() {
    std::lock_guard lock(mutex_);
    return initialized_;
}

}  // namespace Sdk::Ads
