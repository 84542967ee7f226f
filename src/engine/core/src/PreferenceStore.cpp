#include "engine/core/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Excerpt.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Result.h"

namespace Engine {
namespace {

using Json = nlohmann::json;
using Value = std::variant<std::int32_t, float, std::string>;

constexpr const char* FileName = "preferences.json";
// One section per kind, so a value reads back as the kind it was stored as.
constexpr const char* IntSection = "ints";
constexpr const char* FloatSection = "floats";
constexpr const char* StringSection = "strings";

struct StoreState {
    std::mutex mutex;
    bool loaded = false;
    std::filesystem::path file;
    std::map<std::string, Value> values;
    bool dirty = false;
    // A bad file that could not be set aside is not written over; changes stay in memory.
    bool writeBlocked = false;
};

StoreState& State() {
    static StoreState state;
    return state;
}

const char* KindName(const Value& value) {
    switch (value.index()) {
        case 0: return "an integer";
        case 1: return "a float";
        default: return "a string";
    }
}

std::string ErrnoText(int error) { return std::strerror(error); }

/// The whole file, or the reason it cannot be read; nothing when it does not exist.
struct FileRead {
    bool exists = false;
    std::string content;
    std::string error;
};

FileRead ReadWholeFile(const std::filesystem::path& path) {
    FileRead result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            result.exists = true;
            result.error = "cannot be opened: " + ErrnoText(errno);
        }
        return result;
    }
    result.exists = true;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = "cannot be read: " + ErrnoText(errno);
            break;
        }
        if (count == 0) {
            break;
        }
        result.content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return result;
}

std::optional<std::int32_t> AsInt32(const Json& value) {
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(highest) ? std::optional(static_cast<std::int32_t>(number))
                                                              : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= lowest && number <= highest ? std::optional(static_cast<std::int32_t>(number)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<float> AsFiniteFloat(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    // Checked as a double first: narrowing an out-of-range double to float is undefined.
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(number);
}

/// A value for a message: a bounded excerpt. A list or record is named, not written out: one
/// nested thousands deep would take as deep a recursion to print.
std::string Brief(const Json& value) {
    if (value.is_array()) {
        return "a list";
    }
    if (value.is_object()) {
        return "a record";
    }
    return Excerpt(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

/// Parses the store file; returns the reason it is unusable, or nothing.
std::optional<std::string> Parse(const std::string& content, std::map<std::string, Value>& values) {
    Json root;
    try {
        root = Json::parse(content);
    } catch (const Json::exception& error) {
        // Every failure of the parse (a number too large for a double is out_of_range, not a
        // parse_error): the file is set aside rather than lost at the next write.
        return std::string("is not valid JSON (") + Excerpt(error.what(), 200) + ")";
    }
    if (!root.is_object()) {
        return std::string("does not hold a JSON object at the top");
    }
    for (const auto& [section, entries] : root.items()) {
        if (section != IntSection && section != FloatSection && section != StringSection) {
            return "has an unknown section \"" + Excerpt(section) + "\" (expected \"ints\", \"floats\" and \"strings\")";
        }
        if (!entries.is_object()) {
            return "has a section \"" + Excerpt(section) + "\" that is not an object";
        }
        for (const auto& [key, value] : entries.items()) {
            const std::string place = "the key '" + Excerpt(key) + "' in \"" + section + "\"";
            if (values.count(key)) {
                return "has " + place + " that is also in another section";
            }
            if (section == IntSection) {
                std::optional<std::int32_t> number = AsInt32(value);
                if (!number) {
                    return "has " + place + " that is not a 32-bit integer: " + Brief(value);
                }
                values[key] = *number;
            } else if (section == FloatSection) {
                std::optional<float> number = AsFiniteFloat(value);
                if (!number) {
                    return "has " + place + " that is not a finite float: " + Brief(value);
                }
                values[key] = *number;
            } else {
                if (!value.is_string()) {
                    return "has " + place + " that is not a string: " + Brief(value);
                }
                values[key] = value.get<std::string>();
            }
        }
    }
    return std::nullopt;
}

/// Moves a bad store file out of the way as <file>.bad-<n>, the first n not taken.
Result<std::filesystem::path> SetAside(const std::filesystem::path& file) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path candidate = file;
        candidate += ".bad-" + std::to_string(n);
        std::error_code exists;
        if (std::filesystem::exists(std::filesystem::symlink_status(candidate, exists))) {
            continue;
        }
        if (::rename(file.c_str(), candidate.c_str()) != 0) {
            return Result<std::filesystem::path>::Failure(ErrnoText(errno));
        }
        return candidate;
    }
    return Result<std::filesystem::path>::Failure("every name up to .bad-9999 is taken");
}

void LoadLocked(StoreState& state) {
    state.loaded = true;
    state.values.clear();
    state.dirty = false;
    state.writeBlocked = false;
    state.file = Platform::DataDirectory() / FileName;

    FileRead read = ReadWholeFile(state.file);
    if (!read.exists) {
        return;
    }
    std::optional<std::string> problem;
    if (!read.error.empty()) {
        problem = read.error;
    } else {
        problem = Parse(read.content, state.values);
    }
    if (!problem) {
        return;
    }
    state.values.clear();
    const Result<std::filesystem::path> movedTo = SetAside(state.file);
    if (movedTo) {
        Log::Error("The preference store '" + state.file.string() + "' " + *problem + "; it is set aside as '" +
                   movedTo->string() + "' and the store starts empty.");
    } else {
        state.writeBlocked = true;
        Log::Error("The preference store '" + state.file.string() + "' " + *problem +
                   "; it cannot be set aside (" + movedTo.Error().what() +
                   "), so it is left as it is and preferences are kept in memory only.");
    }
}

StoreState& Loaded() {
    StoreState& state = State();
    if (!state.loaded) {
        LoadLocked(state);
    }
    return state;
}

Json ToJson(const std::map<std::string, Value>& values) {
    Json root = {{IntSection, Json::object()}, {FloatSection, Json::object()}, {StringSection, Json::object()}};
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            root[IntSection][key] = *number;
        } else if (const auto* real = std::get_if<float>(&value)) {
            root[FloatSection][key] = *real;
        } else {
            root[StringSection][key] = std::get<std::string>(value);
        }
    }
    return root;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

/// Writes the whole store to a temporary file beside the store and renames it over the store.
bool WriteLocked(StoreState& state) {
    if (state.writeBlocked) {
        return false;
    }
    const std::string text = ToJson(state.values).dump(2) + "\n";
    std::filesystem::path temporary = state.file;
    temporary += ".tmp";

    std::error_code directoryError;
    std::filesystem::create_directories(state.file.parent_path(), directoryError);

    auto fail = [&](const std::string& what) {
        Log::Error("Cannot write the preference store '" + state.file.string() + "': " + what +
                   "; the previous file is kept and the change is held in memory.");
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail("cannot create '" + temporary.string() + "': " + ErrnoText(errno));
    }
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("cannot write '" + temporary.string() + "': " + ErrnoText(error));
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("cannot write '" + temporary.string() + "': " + ErrnoText(error));
    }
    if (::rename(temporary.c_str(), state.file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("cannot rename '" + temporary.string() + "' over it: " + ErrnoText(error));
    }
    // The rename itself reaches the disk with the directory.
    const int directory = ::open(state.file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    state.dirty = false;
    return true;
}

void Store(const std::string& key, Value value) {
    std::lock_guard lock(State().mutex);
    StoreState& state = Loaded();
    auto it = state.values.find(key);
    if (it != state.values.end() && it->second == value) {
        return;
    }
    state.values[key] = std::move(value);
    state.dirty = true;
    WriteLocked(state);
}

template <class T>
T Fetch(const char* operation, const std::string& key, const T& defaultValue) {
    std::lock_guard lock(State().mutex);
    StoreState& state = Loaded();
    auto it = state.values.find(key);
    if (it == state.values.end()) {
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    Log::Warning(std::string("PreferenceStore::") + operation + ": the key '" + key + "' holds " +
                 KindName(it->second) + ", not " + KindName(Value(defaultValue)) + "; answering the default.");
    return defaultValue;
}

}  // namespace

std::int32_t PreferenceStore::GetInt(const std::string& key, std::int32_t defaultValue) {
    return Fetch<std::int32_t>("GetInt", key, defaultValue);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) {
    return Fetch<float>("GetFloat", key, defaultValue);
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
    return Fetch<std::string>("GetString", key, defaultValue);
}

void PreferenceStore::SetInt(const std::string& key, std::int32_t value) { Store(key, value); }

void PreferenceStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("PreferenceStore::SetFloat: the key '" + key + "' cannot hold " + std::to_string(value) +
                     "; only finite floats can be stored. The store is unchanged.");
        return;
    }
    Store(key, value);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    // The file is JSON, which holds UTF-8 text only; key and value are checked alike.
    try {
        (void)Json(Json::object({{key, value}})).dump();
    } catch (const Json::type_error&) {
        Log::Warning("PreferenceStore::SetString: the key '" + key +
                     "' or its value is not UTF-8 text and cannot be stored. The store is unchanged.");
        return;
    }
    Store(key, value);
}

bool PreferenceStore::HasKey(const std::string& key) {
    std::lock_guard lock(State().mutex);
    return Loaded().values.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(State().mutex);
    StoreState& state = Loaded();
    if (state.values.erase(key) != 0) {
        state.dirty = true;
        WriteLocked(state);
    }
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(State().mutex);
    StoreState& state = Loaded();
    state.values.clear();
    state.dirty = true;
    WriteLocked(state);
}

bool PreferenceStore::Save() {
    std::lock_guard lock(State().mutex);
    StoreState& state = Loaded();
    if (!state.dirty) {
        return !state.writeBlocked;
    }
    return WriteLocked(state);
}

void PreferenceStore::Reload() {
    std::lock_guard lock(State().mutex);
    State().loaded = false;
    State().values.clear();
    State().dirty = false;
    State().writeBlocked = false;
}

std::filesystem::path PreferenceStore::FilePath() { return Platform::DataDirectory() / FileName; }

}  // namespace Engine
