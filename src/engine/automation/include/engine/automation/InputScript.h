#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
///   back                      the phone's back button (Escape on a desktop)
///   pause / resume / quit
///   NAME WORDS...             an extra command registered with ScriptCommands
class InputScript {
public:
    enum class Kind : std::uint8_t { Wait, Down, Move, Up, Tap, Drag, Back, Pause, Resume, Quit, Extra };

    // Bounds no test script needs to reach; past them a number is a typing mistake, and the
    // player would allocate or loop without end. Long runs are written as several wait lines.
    static constexpr int MaxWaitFrames = 100000;
    static constexpr int MaxDragSteps = 100000;
    /// All drags of one script together: more is hours of dragging, a typing mistake.
    static constexpr long long MaxTotalDragSteps = 1000000;
    static constexpr int MaxPointerId = 255;
    static constexpr std::size_t MaxLineBytes = 1000;
    static constexpr std::size_t MaxFileBytes = 8 * 1024 * 1024;

    /// One command line, held in 32 bytes: a script of a million lines is held in about 40 MB
    /// with its text. The line's words are kept only as its place in the script's text.
    struct Command {
        Engine::InputScript::Kind Kind = Kind::Wait;
        std::uint8_t PointerId = 0;  ///< down, move, up
        std::uint16_t TextLength = 0;
        std::uint32_t TextOffset = 0;
        std::int32_t Number = 0;  ///< the 1-based line number
        union {
            std::int32_t Frames = 0;  ///< wait
            std::int32_t Steps;       ///< drag
        };
        Vector2 From{};  ///< down, move, up, tap, drag
        Vector2 To{};    ///< drag
    };

    /// Reads a script; `source` names it in messages. Throws ScriptError naming the source, the
    /// line number and the line.
    static InputScript Parse(std::string text, const std::string& source);
    /// Reads a script file; throws ScriptError when it cannot be read or has a bad line.
    static InputScript Load(const std::filesystem::path& file);

    const std::string& Source() const { return source; }
    const std::vector<Command>& Commands() const { return commands; }
    /// The command's line as written, without surrounding blanks.
    std::string_view Text(const Command& command) const;
    /// The command's line split into words (made on each call: for extra commands and messages).
    ScriptLine LineOf(const Command& command) const;
    /// The memory the script holds: its commands and its text.
    std::size_t HeldBytes() const;

    /// "SOURCE:LINE: \"TEXT\": WHAT", the form of every script message.
    static std::string Describe(const std::string& source, const ScriptLine& line, const std::string& what);

    /// A number as scripts write it: integers without a fraction, others with up to two decimals.
    static std::string FormatNumber(float value);

private:
    std::string source;
    std::string text;
    std::vector<Command> commands;
};

}  // namespace Engine
