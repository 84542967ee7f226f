#include "RunnerOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

// Whole, non-negative, decimal, fits the type.
template <class T>
bool ReadWhole(const std::string& text, T& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool ReadSeconds(const std::string& text, float& out) {
    bool digits = false;
    bool point = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) {
        return false;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// The folder a file would be written into must exist, so the run fails before it starts rather
// than losing its result at the end.
bool ParentExists(const std::string& file) {
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (parent.empty()) {
        return true;
    }
    std::error_code ignored;
    return std::filesystem::is_directory(parent, ignored);
}

}  // namespace

const char* RunnerOptions::HelpText() {
    return "Usage: merge-board [OPTION]...\n"
           "Plays Merge Board in a window, or runs it without one for tests and bug reports.\n"
           "\n"
           "  --help              print these options and exit\n"
           "  --headless          no window and no rendering; frames run as fast as they can\n"
           "  --offscreen         render every frame without a display (software renderer)\n"
           "  --scene NAME        the scene to open (default: the game scene, or the demo\n"
           "                      scene while there is no game scene)\n"
           "  --seed N            seed the shared random generator with N (0 to 4294967295)\n"
           "  --frame-time S      fixed frame time in seconds (default 1/60 with --headless\n"
           "                      and --offscreen, real time in the window)\n"
           "  --frames N          quit after N frames\n"
           "  --replay FILE       play an input script; without a window the run quits after\n"
           "                      its last line\n"
           "  --record FILE       write the run's input as an input script\n"
           "  --screenshot FILE   save the last rendered frame as PNG when the run ends\n"
           "  --dump-state FILE   write the game state as JSON when the run ends\n"
           "  --data-dir DIR      where the preference store and the log file live\n"
           "                      (default: the user's data directory)\n"
           "\n"
           "Input scripts: one command a line; blank lines and lines starting with # are\n"
           "skipped; positions are canvas pixels (1080 x 1920, origin bottom-left, y up).\n"
           "  wait N | down X Y [ID] | move X Y [ID] | up X Y [ID] | tap X Y\n"
           "  drag X1 Y1 X2 Y2 STEPS | spawn TYPE LEVEL X Y [locked] | pause | resume | quit\n"
           "\n"
           "Exit status: 0 for a clean run, 2 for a bad option or input-script line, 1 when\n"
           "content cannot be loaded (or no window can be opened).\n";
}

std::optional<RunnerOptions> RunnerOptions::Parse(const std::vector<std::string>& arguments, std::string& error) {
    RunnerOptions options;
    std::set<std::string> seen;
    const std::set<std::string> flags{"--help", "--headless", "--offscreen"};
    const std::set<std::string> valued{"--scene",  "--seed",       "--frame-time", "--frames",  "--replay",
                                       "--record", "--screenshot", "--dump-state", "--data-dir"};

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        if (flags.count(name)) {
            if (value) {
                error = "option " + name + " takes no value";
                return std::nullopt;
            }
        } else if (valued.count(name)) {
            if (!value) {
                if (i + 1 >= arguments.size()) {
                    error = "option " + name + " needs a value";
                    return std::nullopt;
                }
                value = arguments[++i];
            }
            if (value->empty()) {
                error = "option " + name + " needs a value, found an empty one";
                return std::nullopt;
            }
        } else if (name.rfind("-", 0) == 0) {
            error = "unknown option '" + name + "' (see --help)";
            return std::nullopt;
        } else {
            error = "unexpected argument '" + name + "' (options start with --; see --help)";
            return std::nullopt;
        }
        if (!seen.insert(name).second) {
            error = "option " + name + " is given twice";
            return std::nullopt;
        }

        if (name == "--help") {
            options.help = true;
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--offscreen") {
            options.offscreen = true;
        } else if (name == "--scene") {
            options.scene = *value;
        } else if (name == "--seed") {
            std::uint32_t seed = 0;
            if (!ReadWhole(*value, seed)) {
                error = "option --seed needs a whole number from 0 to 4294967295, found '" + *value + "'";
                return std::nullopt;
            }
            options.seed = seed;
        } else if (name == "--frame-time") {
            float seconds = 0.0f;
            if (!ReadSeconds(*value, seconds) || !(seconds > 0.0f) || seconds > 10.0f) {
                error = "option --frame-time needs seconds above 0 and at most 10 (for example 0.016667), found '" +
                        *value + "'";
                return std::nullopt;
            }
            options.frameTime = seconds;
        } else if (name == "--frames") {
            std::int64_t frames = 0;
            if (!ReadWhole(*value, frames)) {
                error = "option --frames needs a whole number of frames, found '" + *value + "'";
                return std::nullopt;
            }
            options.frames = frames;
        } else if (name == "--replay") {
            options.replay = *value;
        } else if (name == "--record") {
            options.record = *value;
        } else if (name == "--screenshot") {
            options.screenshot = *value;
        } else if (name == "--dump-state") {
            options.dumpState = *value;
        } else if (name == "--data-dir") {
            options.dataDir = *value;
        }
    }

    if (options.help) {
        return options;
    }
    if (options.headless && options.offscreen) {
        error = "options --headless and --offscreen exclude each other (--headless renders nothing)";
        return std::nullopt;
    }
    if (options.headless && options.screenshot) {
        error = "option --screenshot needs rendering: use --offscreen (or a window) instead of --headless";
        return std::nullopt;
    }
    for (const auto& [option, file] : {std::pair{"--record", options.record}, std::pair{"--screenshot", options.screenshot},
                                        std::pair{"--dump-state", options.dumpState}}) {
        if (file && !ParentExists(*file)) {
            error = std::string("option ") + option + ": the folder of '" + *file + "' does not exist";
            return std::nullopt;
        }
    }
    if (options.record && options.replay && std::filesystem::path(*options.record) == std::filesystem::path(*options.replay)) {
        error = "options --record and --replay name the same file '" + *options.record + "'";
        return std::nullopt;
    }
    return options;
}
