/*
 * Turns the words of the command line into a RunnerOptions or one fault message. Describe
 * registers the options on a CLI11 parser, bound to a RunnerOptions and a Values; Parse runs that
 * parser, then looks for repeats and empty values, copies over the numbers that were given and
 * asks Contradiction about combinations. HelpText sets up the same parser just to print it, so the
 * help lists the options that Parse accepts. The first fault found ends the parse.
 */
#include "RunnerOptions.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace {

// The folder a file would be written into must exist, so the run fails before it starts rather
// than losing its result at the end.
bool ParentExists(const std::string& file) {
    // A bare name such as "out.json" has an empty parent and goes into the current folder;
    // "runs/out.json" needs "runs" to be a directory.
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (parent.empty()) {
        return true;
    }
    std::error_code ignored;
    // The error_code overload turns a failed lookup into false instead of an exception.
    return std::filesystem::is_directory(parent, ignored);
}

/// A decimal whole number in [least, most], checked by the parser with a message that says so.
CLI::Validator WholeNumber(std::int64_t least, std::int64_t most) {
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    // The lambda holds copies of the bounds and the text because the parser calls it after this
    // function has returned.
    return CLI::Validator(
        [least, most, range](std::string& text) -> std::string {
            std::int64_t value = 0;
            const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            // The digit test comes first and turns away signs, decimals and hex, so "-3", "1.5"
            // and "0x10" fail whatever the cast would make of them. A number too long for 64 bits
            // passes that test but fails here. Both bounds are allowed values.
            if (!digits || !CLI::detail::lexical_cast(text, value) || value < least || value > most) {
                return "needs a whole number from " + range + ", found '" + text + "'";
            }
            // An empty text tells CLI11 that the value is accepted; anything else becomes the
            // error.
            return {};
        },
        "N in [" + range + "]");
}

// A run longer than this many frames (about 190 days at 60 per second) is a typing mistake.
constexpr std::int64_t MostFrames = 1'000'000'000;

// A frame longer than this is a typing mistake (seconds for milliseconds), not a frame.
constexpr double LongestFrameTime = 10.0;

// Plain text that no code here reads: a new script command, file location or exit status has to be
// added by hand.
const char* const Footer =
    "Input scripts: one command a line; blank lines and lines starting with # are\n"
    "skipped; positions are canvas pixels (1080 x 1920, origin bottom-left, y up).\n"
    "  wait N | down X Y [ID] | move X Y [ID] | up X Y [ID] | tap X Y\n"
    "  drag X1 Y1 X2 Y2 STEPS | spawn TYPE LEVEL X Y [locked] | pause | resume | quit\n"
    "  back (the phone's back button, Escape on a desktop: closes what is open)\n"
    "\n"
    "Files: the log is merge-board.log in the state directory ($XDG_STATE_HOME/merge-board,\n"
    "else ~/.local/state/merge-board), or in --data-dir when one is given. The saved game is\n"
    "progress.json in the data directory; one that cannot be read is set aside beside it.\n"
    "\n"
    "Exit status: 0 for a clean run, 2 for a bad option or input-script line, 1 when\n"
    "content cannot be loaded (or no window can be opened).";

/// The values the parser fills in; options that were not given stay unset in RunnerOptions.
struct Values {
    // These starting values never reach RunnerOptions, since Parse copies a member only when its
    // option was given.
    std::uint32_t Seed = 0;
    double FrameTime = 0.0;
    std::int64_t Frames = 0;
};

// The parser keeps references to options and values and writes through them while parsing, so both
// must outlive its use.
void Describe(CLI::App& app, RunnerOptions& options, Values& values) {
    app.description("Plays Merge Board in a window, or runs it without one for tests and bug reports.");
    // This flag makes the parser throw CallForVersion. Parse drops the text given here and main
    // prints its own, so the two must be kept alike.
    app.set_version_flag("--version", std::string("merge-board ") + MB_VERSION, "print the version and exit");
    app.footer(Footer);
    app.get_formatter()->column_width(24);
    // Every option once: a second one is more likely a mistake than an override.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);

    // An option takes over the defaults in force when it is added, so the policy above has to be
    // set before this first one.
    app.add_flag("--headless", options.Headless,
                 "no window and no rendering; frames run as fast as they can");
    app.add_flag("--offscreen", options.Offscreen, "render every frame without a display (software renderer)");
    // Bound straight to a std::optional, which stays unset when the option is absent; no detour
    // through Values is needed.
    app.add_option("--scene", options.Scene,
                   "the scene to open (default: the game scene, or the demo scene while there is none)")
        ->type_name("NAME");
    // The upper bound, 4294967295, is the largest value the 32-bit seed can hold.
    app.add_option("--seed", values.Seed, "seed the shared random generator with N")
        ->type_name("N")
        ->check(WholeNumber(0, std::numeric_limits<std::uint32_t>::max()));
    app.add_option("--frame-time", values.FrameTime,
                   "fixed frame time in seconds (default 1/60 with --headless and --offscreen, real time "
                   "in the window)")
        ->type_name("S")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double seconds = 0.0;
                // Written as !(seconds > 0.0) so that NaN, which fails every comparison, is
                // refused along with zero and negatives; infinity fails the upper bound.
                if (!CLI::detail::lexical_cast(text, seconds) || !(seconds > 0.0) || seconds > LongestFrameTime) {
                    // The 10 here and in "(0, 10]" is written out, so both texts must follow a
                    // change of LongestFrameTime.
                    return "needs seconds above 0 and at most 10 (for example 0.016667), found '" + text + "'";
                }
                return {};
            },
            "S in (0, 10]"));
    app.add_option("--frames", values.Frames, "quit after N frames")
        ->type_name("N")
        ->check(WholeNumber(0, MostFrames));
    app.add_option("--replay", options.Replay,
                   "play an input script; without a window the run quits after its last line")
        ->type_name("FILE");
    app.add_option("--record", options.Record, "write the run's input as an input script")->type_name("FILE");
    app.add_option("--screenshot", options.Screenshot, "save the last rendered frame as PNG when the run ends")
        ->type_name("FILE");
    app.add_option("--dump-state", options.DumpState, "write the game state as JSON when the run ends")
        ->type_name("FILE");
    app.add_option("--data-dir", options.DataDir,
                   "where the preference store, the saved game and the log file live (default: the "
                   "user's data directory, and the state directory for the log)")
        ->type_name("DIR");
    app.add_option("--content", options.Content,
                   "the resources folder to load (default: $MB_CONTENT_DIR, else the installed or built-in one)")
        ->type_name("DIR");
    app.add_flag("--continue", options.ContinueGame,
                 "restore the saved game and keep saving it, also with --headless, --offscreen and --replay "
                 "(which otherwise neither read nor write it)");
    app.add_flag("--new-game", options.NewGame, "start over: the saved game is set aside, not deleted");
    app.add_flag("--verbose", options.Verbose,
                 "every log line on the terminal too (by default the terminal shows only what stops the run "
                 "or needs the player; the log file has everything)");
    app.add_flag("--watch", options.Watch,
                 "reload content files as they change while the game runs (on by default in a window run "
                 "without --replay, off otherwise)");
}

/// CLI11 says "--frames: Value -3 not in range ..."; the runner's messages start "option --frames".
std::string Message(const CLI::Error& error) {
    std::string text = error.what();
    // Only a text that begins with the dashes gets the prefix; one that mentions an option further
    // on stays as it is.
    if (text.rfind("--", 0) == 0) {
        text = "option " + text;
    }
    return text + " (see --help)";
}

/// Options that cannot go together, or a file option whose folder is missing; none when all fit.
std::optional<std::string> Contradiction(const RunnerOptions& options) {
    // The tests run in order and return at the first hit, so a command line with two conflicts
    // reports one at a time.
    if (options.Headless && options.Offscreen) {
        return "options --headless and --offscreen exclude each other (--headless renders nothing)";
    }
    if (options.Headless && options.Screenshot) {
        return "option --screenshot needs rendering: use --offscreen (or a window) instead of --headless";
    }
    // The three files the run writes; --replay is left out because it is read. Options that were
    // not given are skipped.
    for (const auto& [option, file] :
         {std::pair{"--record", options.Record}, std::pair{"--screenshot", options.Screenshot},
          std::pair{"--dump-state", options.DumpState}}) {
        if (file && !ParentExists(*file)) {
            return std::string("option ") + option + ": the folder of '" + *file + "' does not exist";
        }
    }
    // Recording over the script being replayed would destroy the input. The paths are compared
    // element by element as written, without looking at the disk, so "runs//a.txt" equals
    // "runs/a.txt".
    if (options.Record && options.Replay &&
        std::filesystem::path(*options.Record) == std::filesystem::path(*options.Replay)) {
        return "options --record and --replay name the same file '" + *options.Record + "'";
    }
    return std::nullopt;
}

}  // namespace

std::string RunnerOptions::HelpText() {
    // Nothing is parsed here; these two exist only because Describe needs something to bind to.
    RunnerOptions options;
    Values values;
    CLI::App app("", "merge-board");
    Describe(app, options, values);
    return app.help();
}

// Faults in the arguments come back as a Failure. With Help or Version set the later checks have
// not run, so a caller must test those two before using anything else, as main does.
RunnerOptions::ParseResult RunnerOptions::Parse(const std::vector<std::string>& arguments) {
    RunnerOptions options;
    Values values;
    CLI::App app("", "merge-board");
    Describe(app, options, values);
    // CLI11 reads the words back to front.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // CallForHelp and CallForVersion are CLI::Error types themselves, so they must be caught
    // first; otherwise --help would come back as a failure.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.Help = true;
        return options;
    } catch (const CLI::CallForVersion&) {
        options.Version = true;
        return options;
    } catch (const CLI::Error& parseError) {
        return ParseResult::Failure(Message(parseError));
    }
    // Catches any repeat the parser let through, by counting the values each option collected.
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() > 1) {
            return ParseResult::Failure("option " + option->get_name() + " is given twice");
        }
    }
    // get_option throws for an unregistered name and no catch surrounds these calls, so the names
    // must match those in Describe.
    auto given = [&](const char* name) { return app.get_option(name)->count() > 0; };
    for (const char* name : {"--scene", "--replay", "--record", "--screenshot", "--dump-state", "--data-dir",
                             "--content"}) {
        // An explicit empty value, as in --scene "", is reported instead of passing for a name or
        // path.
        if (given(name) && app.get_option(name)->as<std::string>().empty()) {
            return ParseResult::Failure(std::string("option ") + name + " needs a value, found an empty one");
        }
    }
    // Testing for presence, not for the value, keeps an explicit --seed 0 or --frames 0 distinct
    // from an option left out.
    if (given("--seed")) {
        options.Seed = values.Seed;
    }
    if (given("--frame-time")) {
        options.FrameTime = static_cast<float>(values.FrameTime);
    }
    if (given("--frames")) {
        options.Frames = values.Frames;
    }
    // Comes last because it needs the filled options, with empty file names already ruled out.
    if (const std::optional<std::string> fault = Contradiction(options)) {
        return ParseResult::Failure(*fault);
    }
    return options;
}
