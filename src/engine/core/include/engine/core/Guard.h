#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {

/// The engine boundary: runs one call (a component call, a callback, a scene-event listener) and
/// turns an escaping exception into an error in the engine log, so the frame and the remaining
/// listeners go on. Returns false when the call threw.
/// `where` is a text, or a callable that makes one (so the hot path builds no string).
template <class W, class F>
bool GuardedCall(W&& where, F&& call) {
    auto describe = [&]() -> std::string {
        if constexpr (std::is_invocable_v<W>) {
            return std::string(where());
        } else {
            return std::string(where);
        }
    };
    try {
        std::forward<F>(call)();
        return true;
    } catch (const std::exception& error) {
        Log::Error(describe() + ": " + error.what());
    } catch (...) {
        Log::Error(describe() + ": unknown exception");
    }
    return false;
}

}  // namespace Engine
