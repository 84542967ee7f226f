#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/automation/ScriptError.h"
#include "engine/core/InputTarget.h"
#include "engine/core/Math.h"

namespace Engine {

/// An input script: one command a line, read whole before the run starts so a bad line stops the
/// run before anything happens. Blank lines and lines starting with '#' are skipped; numbers are
/// decimal. Positions are canvas pixels.
///
///   wait N                    let N frames pass
///   down X Y [ID]             pointer ID (default 0) goes down
///   move X Y [ID]             pointer ID moves
///   up X Y [ID]               pointer ID goes up
///   tap X Y                   down, one frame, up, one frame
///   drag X1 Y1 X2 Y2 STEPS    down, one frame, STEPS moves along the line one frame each, up, one frame
///   pause / resume / quit
///   NAME WORDS...             an extra command registered with ScriptCommands
class InputScript {
public:
    enum class Kind { Wait, Down, Move, Up, Tap, Drag, Pause, Resume, Quit, Extra };

    // Bounds no test script needs to reach; past them a number is a typing mistake, and the
    // player would allocate or loop without end. Long runs are written as several wait lines.
    static constexpr int MaxWaitFrames = 100000;
    static constexpr int MaxDragSteps = 100000;
    /// All drags of one script together (each step is held in memory while the script plays).
    static constexpr long long MaxTotalDragSteps = 1000000;
    static constexpr int MaxPointerId = 255;
    static constexpr std::size_t MaxLineBytes = 1000;
    static constexpr std::size_t MaxFileBytes = 8 * 1024 * 1024;

    struct Command {
        Kind kind = Kind::Wait;
        ScriptLine line;
        int frames = 0;      ///< wait
        int pointerId = 0;   ///< down, move, up
        Vector2 from{};      ///< down, move, up, tap, drag
        Vector2 to{};        ///< drag
        int steps = 0;       ///< drag
    };

    /// Reads a script; `source` names it in messages. Throws ScriptError naming the source, the
    /// line number and the line.
    static InputScript Parse(const std::string& text, const std::string& source);
    /// Reads a script file; throws ScriptError when it cannot be read or has a bad line.
    static InputScript Load(const std::filesystem::path& file);

    const std::string& Source() const { return source_; }
    const std::vector<Command>& Commands() const { return commands_; }

    /// "SOURCE:LINE: \"TEXT\": WHAT", the form of every script message.
    static std::string Describe(const std::string& source, const ScriptLine& line, const std::string& what);

    /// A number as scripts write it: integers without a fraction, others with up to two decimals.
    static std::string FormatNumber(float value);

private:
    std::string source_;
    std::vector<Command> commands_;
};

}  // namespace Engine
