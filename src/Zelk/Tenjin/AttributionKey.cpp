/*
 * Finds the attribution key once and keeps the answer, found or not, for later calls. The first
 * Get reads the environment variable or, when that is unset or empty, the key file; the text is
 * trimmed and then checked. A failure is logged without the value and stored as no key. The test
 * entry points work on the same stored state, either clearing it or filling it directly.
 */
#include "Zelk/Tenjin/AttributionKey.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace Zelk::Tenjin {
namespace {

struct KeyState {
    // Kept apart from Key, since an empty Key may also mean that the search was made and found
    // nothing.
    bool Resolved = false;
    std::optional<std::string> Key;
};

KeyState& State() {
    static KeyState state;
    return state;
}

std::string TrimBlanks(std::string text) {
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    // Both ends are inclusive, hence the + 1: for " AB\r" begin is 1 and end is 2, giving two
    // characters.
    return text.substr(begin, end - begin + 1);
}

std::optional<std::string> Resolve() {
    const std::string refused = "; attribution is off for this run.";
    // An empty variable counts as unset and the file is tried. One holding only blanks passes this
    // test, trims to nothing and is refused below, without falling back to the file.
    if (const char* fromEnvironment = std::getenv(AttributionKey::EnvironmentVariable);
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        const std::string key = TrimBlanks(fromEnvironment);
        if (!AttributionKey::IsValid(key)) {
            Engine::Log::Warning(std::string("Tenjin: the attribution API key in ") +
                                 AttributionKey::EnvironmentVariable +
                                 " is not 32 characters of upper-case letters and digits" + refused);
            return std::nullopt;
        }
        return key;
    }
    const std::filesystem::path file = AttributionKey::KeyFile();
    std::ifstream in(file);
    if (!in) {
        Engine::Log::Warning(std::string("Tenjin: no attribution API key is configured (set ") +
                             AttributionKey::EnvironmentVariable + " or write it to '" + file.string() + "')" +
                             refused);
        return std::nullopt;
    }
    std::string line;
    // An empty file leaves `line` empty, which the check below refuses. Trimming also drops the
    // '\r' of a Windows line ending.
    std::getline(in, line);
    const std::string key = TrimBlanks(line);
    if (!AttributionKey::IsValid(key)) {
        Engine::Log::Warning("Tenjin: the attribution API key in '" + file.string() +
                             "' is not 32 characters of upper-case letters and digits" + refused);
        return std::nullopt;
    }
    return key;
}

}  // namespace

bool AttributionKey::IsValid(const std::string& key) {
    if (key.size() != 32) {
        return false;
    }
    for (const char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::filesystem::path AttributionKey::KeyFile() { return Engine::Platform::DataDirectory() / FileName; }

std::optional<std::string> AttributionKey::Get() {
    KeyState& state = State();
    if (!state.Resolved) {
        state.Key = Resolve();
        // Set after a failed search too, so the warning is not repeated at each Get.
        state.Resolved = true;
    }
    return state.Key;
}

void AttributionKey::ResetForTests() { State() = KeyState{}; }

void AttributionKey::SetForTests(std::optional<std::string> key) {
    State().Key = std::move(key);
    State().Resolved = true;
}

}  // namespace Zelk::Tenjin
