#pragma once

namespace Zelk::Serialization {

/// Where a binary stream comes from or goes to; surrogates are registered per context.
enum class StreamingContextStates {
    CrossProcess = 0x01,
    CrossMachine = 0x02,
    File = 0x04,
    Persistence = 0x08,
    Remoting = 0x10,
    Other = 0x20,
    Clone = 0x40,
    CrossAppDomain = 0x80,
    All = 0xFF,
};

struct StreamingContext {
    StreamingContextStates State = StreamingContextStates::All;

    /// True when the two contexts share a state (All matches every context).
    bool Matches(StreamingContext other) const {
        return (static_cast<int>(State) & static_cast<int>(other.State)) != 0;
    }
};

}  // namespace Zelk::Serialization
