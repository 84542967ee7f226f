#pragma once

/// Implemented by components that want the time the player spent away (see IdleTimeManager).
class IIdleTimeListener {
public:
    virtual ~IIdleTimeListener() = default;
    /// The time spent away, in seconds with fractions; main thread.
    virtual void OnRecoverFromIdle(double seconds) = 0;
};
