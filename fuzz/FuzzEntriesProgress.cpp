// The saved game's reader, fed the way the game feeds it at start: the text of progress.json.

#include <string>
#include <string_view>

#include "FuzzEntries.h"
#include "progress/GameProgress.h"

namespace Fuzz {

Outcome SaveFileText(std::string_view input) {
    const GameProgress::ReadOutcome read = GameProgress::ReadText(std::string(input));
    if (!read.Progress) {
        if (read.Problem.empty()) {
            throw Fault("a save was refused without saying why");
        }
        return Outcome{false, read.Problem};
    }
    // What the game reads it can write, and what it writes it reads back the same.
    const std::string written = GameProgress::ToText(*read.Progress);
    const GameProgress::ReadOutcome again = GameProgress::ReadText(written);
    if (!again.Progress) {
        throw Fault("the save cannot read back what it wrote: " + again.Problem);
    }
    if (GameProgress::ToText(*again.Progress) != written) {
        throw Fault("the save read back differs from what was written");
    }
    return Outcome{true, {}};
}

}  // namespace Fuzz
