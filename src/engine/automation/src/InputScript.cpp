/*
 * Reads a whole script into compact commands and formats the messages about bad lines. Load
 * applies the file checks and hands the text to Parse, which walks it twice: once to count the
 * command lines, once to split each into words and have ReadCommand check and convert them. A
 * command keeps only an offset and a length into the script's text, so Text and LineOf recover the
 * words on demand. The first bad line throws, so no partly read script reaches the caller.
 */
#include "engine/automation/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string_view>

#include "engine/automation/ScriptCommands.h"
#include "engine/core/ContentError.h"
#include "engine/core/Excerpt.h"

namespace Engine {
namespace {

// Coordinates far outside any canvas are a typing mistake rather than a position.
constexpr double MaxCoordinate = 1.0e6;

// The cast matters: std::isspace is undefined for negative values, which a plain char can hold for
// bytes above 127.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Returns a view into the same characters, never a copy; Parse relies on this to work out a
// command's offset by subtracting pointers.
std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

/// The line's words into `line.Command` and `line.Arguments`, reusing the room they have.
void SplitWords(std::string_view text, ScriptLine& line) {
    std::size_t words = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        const std::size_t begin = at;
        while (at < text.size() && !IsBlank(text[at])) {
            ++at;
        }
        // Only blanks were left, so there is no further word; without this check trailing blanks
        // would add an empty argument.
        if (begin == at) {
            break;
        }
        const std::string_view word = text.substr(begin, at - begin);
        if (words == 0) {
            line.Command.assign(word);
        } else if (words - 1 < line.Arguments.size()) {
            line.Arguments[words - 1].assign(word);
        } else {
            line.Arguments.emplace_back(word);
        }
        ++words;
    }
    if (words == 0) {
        line.Command.clear();
    }
    // Drops arguments left over from a longer line: after a `drag` with five, a `tap` keeps its
    // own two and loses the other three.
    line.Arguments.resize(words > 0 ? words - 1 : 0);
}

/// Calls `visit(number, raw)` for each line of the text, as std::getline splits it.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline ends at the text's end, because find's npos is cut down to
        // the size. Text that ends in a newline gives no extra empty line, and a '\r' before the
        // newline stays in `raw` until it is trimmed.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        visit(++number, text.substr(at, end - at));
        at = end + 1;
    }
}

// Expects trimmed text, so an indented '#' line also counts as a comment. A '#' later in a line is
// an ordinary word, not the start of a comment.
bool IsCommandLine(std::string_view trimmed) { return !trimmed.empty() && trimmed[0] != '#'; }

// Checks and converts the arguments of one line. It holds references, so the source name and the
// line must outlive it. Coordinate and Count index the arguments without a bounds check, so
// ExpectWords has to be called first.
class LineReader {
public:
    LineReader(const std::string& source, const ScriptLine& line) : source(source), line(line) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw ScriptError(InputScript::Describe(source, line, what));
    }

    void ExpectWords(std::size_t least, std::size_t most, const char* usage) const {
        const std::size_t count = line.Arguments.size();
        if (count < least || count > most) {
            Fail("expected \"" + line.Command + (usage[0] ? " " : "") + usage + "\", found " + std::to_string(count) +
                 (count == 1 ? " word" : " words") + " after \"" + line.Command + "\"");
        }
    }

    // Plain decimal: an optional sign, digits, an optional fraction. No exponents, hex, inf or nan.
    float Coordinate(std::size_t index, const char* name) const {
        const std::string& word = line.Arguments[index];
        std::size_t i = 0;
        if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
            ++i;
        }
        bool digits = false;
        bool point = false;
        // Accepts "-.5" and "5.", and stops at the 'e' of "1e3" or at a second point. Checking the
        // characters first matters because strtod alone would also take exponents, hex, inf and
        // nan, and would silently ignore trailing letters.
        for (; i < word.size(); ++i) {
            if (std::isdigit(static_cast<unsigned char>(word[i]))) {
                digits = true;
            } else if (word[i] == '.' && !point) {
                point = true;
            } else {
                Fail(std::string(name) + " must be a decimal number, found \"" + Excerpt(word) + "\"");
            }
        }
        // Catches words such as "-" or ".", which pass the loop without holding a digit.
        if (!digits) {
            Fail(std::string(name) + " must be a decimal number, found \"" + Excerpt(word) + "\"");
        }
        const double value = std::strtod(word.c_str(), nullptr);
        // A line has room for enough digits to overflow a double; strtod then gives infinity,
        // which is refused here along with finite values beyond the limit.
        if (!std::isfinite(value) || std::fabs(value) > MaxCoordinate) {
            Fail(std::string(name) + " is out of range: " + Excerpt(word));
        }
        return static_cast<float>(value);
    }

    int Count(std::size_t index, const char* name, int least, int most) const {
        const std::string& word = line.Arguments[index];
        int value = 0;
        const char* begin = word.data();
        const char* end = word.data() + word.size();
        auto [last, error] = std::from_chars(begin, end, value);
        // from_chars would accept a minus sign, so the first character must be a digit: "-3" and
        // "+3" are both refused as not whole. "12x" fails because reading stops before the end of
        // the word.
        if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0])) || last != end) {
            Fail(std::string(name) + " must be a whole number, found \"" + Excerpt(word) + "\"");
        }
        // Must come before the range checks: on overflow from_chars leaves `value` at 0, so a huge
        // STEPS would otherwise be reported as being below 1.
        if (error == std::errc::result_out_of_range) {
            Fail(std::string(name) + " must be at most " + std::to_string(most) + ", found " + Excerpt(word));
        }
        if (value < least) {
            Fail(std::string(name) + " must be at least " + std::to_string(least) + ", found " + word);
        }
        if (value > most) {
            Fail(std::string(name) + " must be at most " + std::to_string(most) + ", found " + word);
        }
        return value;
    }

private:
    const std::string& source;
    const ScriptLine& line;
};

// Fills in the kind and its numbers only; Parse adds the line number and the text position
// afterwards. Extra commands are looked up after the built-in names, and an unknown word ends in a
// message listing every known command.
InputScript::Command ReadCommand(const std::string& source, const ScriptLine& line) {
    using Kind = InputScript::Kind;
    LineReader reader(source, line);
    InputScript::Command command;
    const std::string& name = line.Command;
    if (name == "wait") {
        reader.ExpectWords(1, 1, "N");
        command.Kind = Kind::Wait;
        command.Frames = reader.Count(0, "N", 0, InputScript::MaxWaitFrames);
    } else if (name == "down" || name == "move" || name == "up") {
        reader.ExpectWords(2, 3, "X Y [ID]");
        command.Kind = name == "down" ? Kind::Down : name == "move" ? Kind::Move : Kind::Up;
        command.From = {reader.Coordinate(0, "X"), reader.Coordinate(1, "Y")};
        // The cast cannot lose anything, since Count has already limited the ID to MaxPointerId,
        // and Parse asserts that this limit fits the field.
        command.PointerId = static_cast<std::uint8_t>(
            line.Arguments.size() > 2 ? reader.Count(2, "ID", 0, InputScript::MaxPointerId) : 0);
    } else if (name == "tap") {
        reader.ExpectWords(2, 2, "X Y");
        command.Kind = Kind::Tap;
        command.From = {reader.Coordinate(0, "X"), reader.Coordinate(1, "Y")};
    } else if (name == "drag") {
        reader.ExpectWords(5, 5, "X1 Y1 X2 Y2 STEPS");
        command.Kind = Kind::Drag;
        command.From = {reader.Coordinate(0, "X1"), reader.Coordinate(1, "Y1")};
        command.To = {reader.Coordinate(2, "X2"), reader.Coordinate(3, "Y2")};
        // Steps shares its storage with Frames, so only the kind tells which one is meaningful.
        // The minimum of 1 keeps ScriptPlayer from dividing by zero when it places the moves.
        command.Steps = reader.Count(4, "STEPS", 1, InputScript::MaxDragSteps);
    } else if (name == "back") {
        reader.ExpectWords(0, 0, "");
        command.Kind = Kind::Back;
    } else if (name == "pause" || name == "resume" || name == "quit") {
        reader.ExpectWords(0, 0, "");
        command.Kind = name == "pause" ? Kind::Pause : name == "resume" ? Kind::Resume : Kind::Quit;
    } else if (const ScriptCommands::Command* extra = ScriptCommands::Find(name)) {
        command.Kind = Kind::Extra;
        // The words are checked here but not stored; when the command is due, LineOf splits the
        // line again. A command without a Check is accepted with whatever words it has.
        if (extra->Check) {
            try {
                extra->Check(line);
            } catch (const ContentError& error) {
                throw ContentError(InputScript::Describe(source, line, error.what()));
            } catch (const std::exception& error) {
                reader.Fail(error.what());
            }
        }
    } else if (const char* missing = ScriptCommands::MissingPartFor(name)) {
        reader.Fail(std::string("cannot run \"") + name + "\": " + missing);
    } else {
        std::string known;
        for (const std::string& candidate : ScriptCommands::Names()) {
            known += (known.empty() ? "" : ", ") + candidate;
        }
        reader.Fail("unknown command \"" + Excerpt(name, 40) + "\" (known commands: " + known + ")");
    }
    return command;
}

}  // namespace

std::string InputScript::Describe(const std::string& source, const ScriptLine& line, const std::string& what) {
    return source + ":" + std::to_string(line.Number) + ": \"" + Excerpt(line.Text) + "\": " + what;
}

std::string InputScript::FormatNumber(float value) {
    // 12.5 prints as "12.50" and becomes "12.5"; 100 prints as "100.00" and becomes "100", because
    // the zeros are stripped only as far as the point. -0.004 rounds to negative zero, prints as
    // "-0.00", shrinks to "-0" and is written as "0".
    const double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    std::string text = buffer;
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

InputScript InputScript::Parse(std::string text, const std::string& source) {
    static_assert(sizeof(Command) <= 32, "a command line is held in 32 bytes");
    static_assert(MaxLineBytes <= std::numeric_limits<std::uint16_t>::max());
    static_assert(MaxPointerId <= std::numeric_limits<std::uint8_t>::max());
    // Offsets are held in 32 bits, so longer text could not be addressed. Load has a far lower
    // limit, but Parse can also be called directly.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw ScriptError(source + ": the input script is " + std::to_string(text.size()) +
                          " bytes, more than a script can have");
    }
    InputScript script;
    script.source = source;
    script.text = std::move(text);
    const std::string_view all = script.text;
    // Counted first, so the commands take their room once rather than growing into twice it.
    std::size_t commandLines = 0;
    ForEachLine(all, [&](int, std::string_view raw) { commandLines += IsCommandLine(Trim(raw)) ? 1 : 0; });
    script.commands.reserve(commandLines);

    // One line object serves the whole pass, so its strings and argument slots are reused instead
    // of being allocated for each line.
    ScriptLine line;
    long long dragSteps = 0;
    ForEachLine(all, [&](int number, std::string_view raw) {
        line.Number = number;
        // Measured before trimming and before comments are skipped, so an overlong comment or
        // blank line is refused too. The limit also ensures that the trimmed length fits
        // TextLength.
        if (raw.size() > MaxLineBytes) {
            line.Text.assign(raw);
            throw ScriptError(Describe(source, line, "the line is " + std::to_string(raw.size()) +
                                                         " bytes long, more than the " + std::to_string(MaxLineBytes) +
                                                         " a script line may have"));
        }
        const std::string_view trimmed = Trim(raw);
        if (!IsCommandLine(trimmed)) {
            return;
        }
        line.Text.assign(trimmed);
        SplitWords(trimmed, line);
        Command command = ReadCommand(source, line);
        command.Number = number;
        // An offset stays right when the script object is moved, whereas a pointer could be left
        // dangling if a short string holds its characters inside itself.
        command.TextOffset = static_cast<std::uint32_t>(trimmed.data() - all.data());
        command.TextLength = static_cast<std::uint16_t>(trimmed.size());
        script.commands.push_back(command);
        if (command.Kind == Kind::Drag) {
            dragSteps += command.Steps;
            // Checked after each drag: ten drags of 100000 steps are accepted, and an eleventh of
            // any length is refused.
            if (dragSteps > MaxTotalDragSteps) {
                throw ScriptError(Describe(source, line, "the drags of the script take more than " +
                                                             std::to_string(MaxTotalDragSteps) +
                                                             " steps together; split it into several scripts"));
            }
        }
    });
    return script;
}

// The view points into this script's text, so it must not outlive the script.
std::string_view InputScript::Text(const Command& command) const {
    return std::string_view(text).substr(command.TextOffset, command.TextLength);
}

ScriptLine InputScript::LineOf(const Command& command) const {
    ScriptLine line;
    line.Number = command.Number;
    line.Text.assign(Text(command));
    // Splitting reads from line.Text while writing only the command and the arguments, so source
    // and destination do not overlap.
    SplitWords(line.Text, line);
    return line;
}

std::size_t InputScript::HeldBytes() const {
    return sizeof(InputScript) + source.capacity() + text.capacity() + commands.capacity() * sizeof(Command);
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) {
        throw ScriptError(file.string() + ": cannot read the input script: it is a directory");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError(file.string() + ": cannot read the input script (no such file, or not readable)");
    }
    // Checked before reading, so a huge file (or a device) is refused without filling memory.
    std::error_code sizeUnknown;
    const auto size = std::filesystem::file_size(file, sizeUnknown);
    if (!sizeUnknown && size > MaxFileBytes) {
        throw ScriptError(file.string() + ": the input script is " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(MaxFileBytes) + " a script may have");
    }
    if (std::filesystem::exists(file, ignored) && !std::filesystem::is_regular_file(file, ignored)) {
        throw ScriptError(file.string() + ": cannot read the input script: it is not a regular file");
    }
    // Read straight into the text the script keeps, without a copy on the way.
    std::string text;
    // When the size is unknown nothing is reserved, and the limit inside the loop is what bounds
    // the text.
    if (!sizeUnknown) {
        text.reserve(static_cast<std::size_t>(size));
    }
    char chunk[64 * 1024];
    // The last, partial chunk makes read() fail but still leaves a count. A file of 150000 bytes
    // arrives as 65536, 65536 and 18928; the next read gets 0 and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Repeated while reading, because the size may have been unknown or the file may have
        // grown since it was checked.
        if (text.size() > MaxFileBytes) {
            throw ScriptError(file.string() + ": the input script is more than the " + std::to_string(MaxFileBytes) +
                              " bytes a script may have");
        }
    }
    if (in.bad()) {
        throw ScriptError(file.string() + ": cannot read the input script");
    }
    return Parse(std::move(text), file.string());
}

}  // namespace Engine
