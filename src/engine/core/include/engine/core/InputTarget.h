#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

/// One line of an input script, split into words.
struct ScriptLine {
    /// 1-based line number in its file (0 for lines made by code).
    int Number = 0;
    /// The line as written, without surrounding blanks.
    std::string Text;
    std::string Command;
    std::vector<std::string> Arguments;
};

/// Where input goes: pointer input in canvas pixels (origin bottom-left, y up), the phone's back
/// button, the app going to the background and back, quitting, and the extra script commands that
/// later code registers.
/// The window front end and input scripts both drive the run through one of these, so the runner
/// can record whatever drove it.
class InputTarget {
public:
    virtual ~InputTarget() = default;
    virtual void PointerDown(int pointerId, Vector2 position) = 0;
    virtual void PointerMove(int pointerId, Vector2 position) = 0;
    virtual void PointerUp(int pointerId, Vector2 position) = 0;
    /// The system took the pointer away (a cancelled touch): the press ends where it last was.
    virtual void PointerCancel(int pointerId) = 0;
    /// The phone's back button (Escape on a desktop): closes what is open, innermost first.
    virtual void Back() = 0;
    /// True: the app goes to the background; false: it comes back.
    virtual void Pause(bool paused) = 0;
    virtual void Quit() = 0;
    /// An extra command (ScriptCommands); throws ScriptError when it cannot be carried out.
    virtual void RunCommand(const ScriptLine& line) = 0;
};

}  // namespace Engine
