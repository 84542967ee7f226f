/*
 * Keeps typed key-value preferences in memory and mirrors them to a JSON file with one section per
 * kind. The first access loads the file through Loaded and LoadLocked; getters then answer from
 * the map, while each effective change rewrites the whole file at once. All of this shares one
 * state under one mutex, and the helpers named Locked, as well as Loaded, expect the caller to
 * hold it. A file that cannot be used is set aside, or, if that fails, left untouched while
 * writing stays blocked. Save retries a write that failed earlier, and Reload makes the next
 * access read the file again.
 */
#include "engine/core/PreferenceStore.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/Excerpt.h"
#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Result.h"
#include "engine/core/Utf8.h"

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
    std::mutex Mutex;
    // Means that a load was attempted, not that it succeeded; Reload clears it to force another.
    bool Loaded = false;
    std::filesystem::path File;
    // One flat map for all kinds, so a key has exactly one value and one kind at a time.
    std::map<std::string, Value> Values;
    // True while the map holds changes that have not reached the file.
    bool Dirty = false;
    // A bad file that could not be set aside is not written over; changes stay in memory.
    bool WriteBlocked = false;
};

StoreState& State() {
    static StoreState state;
    return state;
}

const char* KindName(const Value& value) {
    // The case numbers follow the order of the types in the Value variant and must change with it.
    switch (value.index()) {
        case 0: return "an integer";
        case 1: return "a float";
        default: return "a string";
    }
}

// Gives nothing for numbers outside 32 bits and for numbers written as floats: 2147483647 is
// accepted, 2147483648 and 3.0 are not.
std::optional<std::int32_t> AsInt32(const Json& value) {
    constexpr auto Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto Highest = std::numeric_limits<std::int32_t>::max();
    // The JSON library also counts unsigned numbers as integers, so this test has to come first.
    // Otherwise a huge unsigned value would be read as a signed one and could wrap into range.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(Highest) ? std::optional(static_cast<std::int32_t>(number))
                                                              : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= Lowest && number <= Highest ? std::optional(static_cast<std::int32_t>(number)) : std::nullopt;
    }
    return std::nullopt;
}

// Integers are accepted too, so a hand-written 3 loads as 3.0f. A value such as 1e39 is a valid
// double but beyond the float range, and gives nothing.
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
    // The replace handler substitutes bytes that are not UTF-8, where the default one would throw
    // while a message is being built.
    return Excerpt(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

/// Parses the store file; returns the reason it is unusable, or nothing.
std::optional<std::string> Parse(const std::string& content, const std::filesystem::path& file,
                                 std::map<std::string, Value>& values) {
    Json root;
    try {
        // The engine's one reader: a key twice in a record, nesting past its bound, a text that is
        // not UTF-8 or a number past a double make a bad file, set aside rather than lost.
        root = JsonReader::Parse(content, file.string());
    } catch (const JsonSyntaxError& error) {
        return "is not valid JSON (" + Excerpt(error.Where(), 200) + ")";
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
            // Sections are separate objects in the file but share one map here, so a key in both
            // "ints" and "floats" would silently overwrite the first value. It makes the file
            // unusable instead.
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
    // Success. The earlier returns may leave entries from before the problem in values, and the
    // caller has to discard them.
    return std::nullopt;
}

// Resets the state and fills it from the file. It always ends with a usable store, possibly an
// empty one, and reports problems through the log only.
void LoadLocked(StoreState& state) {
    // Set before reading, so a bad file is handled and reported once rather than on each access.
    state.Loaded = true;
    state.Values.clear();
    state.Dirty = false;
    state.WriteBlocked = false;
    // Resolved once per load; later writes go to this path even if the data directory setting
    // changes, until a Reload.
    state.File = Platform::DataDirectory() / FileName;

    Result<std::string, Files::ReadError> read = Files::Read(state.File, PreferenceStore::MaxFileBytes);
    // No file yet is the normal first run: the store starts empty, unblocked and without a
    // message.
    if (!read && read.Error().Problem() == Files::ReadProblem::Missing) {
        return;
    }
    // Either the parse problem or the read error's own detail. Both are worded to follow the file
    // name in the messages below.
    const std::optional<std::string> problem = read ? Parse(*read, state.File, state.Values) : read.Error().Detail();
    if (!problem) {
        return;
    }
    // Parse may have stored some entries before it met the problem; a half-loaded store must not
    // pass for the real one.
    state.Values.clear();
    const Result<std::filesystem::path> movedTo = Files::SetAside(state.File, "bad");
    if (movedTo) {
        Log::Error("The preference store '" + state.File.string() + "' " + *problem + "; it is set aside as '" +
                   movedTo->string() + "' and the store starts empty.");
    } else {
        // From here on WriteLocked refuses to write, which protects the only copy of the
        // unreadable file.
        state.WriteBlocked = true;
        Log::Error("The preference store '" + state.File.string() + "' " + *problem +
                   "; it cannot be set aside (" + movedTo.Error().what() +
                   "), so it is left as it is and preferences are kept in memory only.");
    }
}

StoreState& Loaded() {
    StoreState& state = State();
    if (!state.Loaded) {
        LoadLocked(state);
    }
    return state;
}

// Builds all three sections even when they are empty. A float is widened to a double, which holds
// it exactly, so 0.1f is written as 0.10000000149011612 and loads back as the same float.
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

/// The store's file text: sections in a fixed order, keys sorted, two spaces of indent.
std::string ToText(const std::map<std::string, Value>& values) { return ToJson(values).dump(2) + "\n"; }

/// Writes the whole store over its file, atomically; on failure the previous file stays and the
/// values stay in memory, to be written by the next change or Save.
bool WriteLocked(StoreState& state, const std::string& text) {
    // Dirty is left alone here, so changes made while blocked still count as unsaved and Save
    // keeps answering false.
    if (state.WriteBlocked) {
        return false;
    }
    std::error_code directoryError;
    std::filesystem::create_directories(state.File.parent_path(), directoryError);
    // The early return on failure skips the reset of Dirty below, and that is what lets a later
    // Save try again.
    if (const Result<void, Files::WriteError> written = Files::WriteAtomically(state.File, text); !written) {
        Log::Error("Cannot write the preference store '" + state.File.string() + "': " + written.Error().Reason() +
                   "; the previous file is kept and the change is held in memory.");
        return false;
    }
    state.Dirty = false;
    return true;
}

// For callers that do not have the file text yet. Store needs the text for its size check and
// passes it on rather than building it twice.
bool WriteLocked(StoreState& state) { return WriteLocked(state, ToText(state.Values)); }

/// Keys and texts are JSON texts in the file, which holds UTF-8 only.
bool StorableText(const char* operation, const std::string& key, const std::string* value) {
    if (IsValidUtf8(key) && (value == nullptr || IsValidUtf8(*value))) {
        return true;
    }
    Log::Warning(std::string("PreferenceStore::") + operation + ": the key '" + Excerpt(key) + "'" +
                 (value ? " or its value" : "") + " is not UTF-8 text and cannot be stored. The store is unchanged.");
    return false;
}

// The common path of the setters: skip an equal value, apply the change, check the size of the
// resulting file, then write it or roll back.
void Store(const char* operation, const std::string& key, Value value) {
    std::lock_guard lock(State().Mutex);
    StoreState& state = Loaded();
    auto it = state.Values.find(key);
    // Saves a file write when nothing changes. Variants are equal only if they hold the same kind,
    // so storing the float 1 over the integer 1 does go through and changes the key's kind.
    if (it != state.Values.end() && it->second == value) {
        return;
    }
    // Kept for the rollback below; it stays empty when the key is new, which tells the rollback to
    // erase rather than restore.
    std::optional<Value> previous;
    if (it != state.Values.end()) {
        previous = std::move(it->second);
    }
    state.Values[key] = std::move(value);
    // The size is known only once the full text exists, so the change is made in the map first and
    // undone if the text is too long.
    std::string text = ToText(state.Values);
    // The store never writes a file it would refuse to read back.
    if (text.size() > PreferenceStore::MaxFileBytes) {
        if (previous) {
            state.Values[key] = std::move(*previous);
        } else {
            state.Values.erase(key);
        }
        Log::Warning(std::string("PreferenceStore::") + operation + ": the key '" + Excerpt(key) +
                     "' cannot take this value: the store's file would be " + std::to_string(text.size()) +
                     " bytes, more than the " + std::to_string(PreferenceStore::MaxFileBytes) +
                     " it may have. The store is unchanged.");
        return;
    }
    // Set before writing, so that a failed or blocked write leaves the change marked as unsaved.
    state.Dirty = true;
    WriteLocked(state, text);
}

// T has to be one of the three types in Value, and the match is exact: an integer 5 read through
// GetFloat is not converted but gives a warning and the default. A missing key gives the default
// silently.
template <class T>
T Fetch(const char* operation, const std::string& key, const T& defaultValue) {
    std::lock_guard lock(State().Mutex);
    StoreState& state = Loaded();
    auto it = state.Values.find(key);
    if (it == state.Values.end()) {
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    Log::Warning(std::string("PreferenceStore::") + operation + ": the key '" + Excerpt(key) + "' holds " +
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

void PreferenceStore::SetInt(const std::string& key, std::int32_t value) {
    if (StorableText("SetInt", key, nullptr)) {
        Store("SetInt", key, value);
    }
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    // JSON has no notation for NaN or infinity. The library would write null, which Parse refuses,
    // and the whole file would be set aside at the next load.
    if (!std::isfinite(value)) {
        Log::Warning("PreferenceStore::SetFloat: the key '" + Excerpt(key) + "' cannot hold " + std::to_string(value) +
                     "; only finite floats can be stored. The store is unchanged.");
        return;
    }
    if (StorableText("SetFloat", key, nullptr)) {
        Store("SetFloat", key, value);
    }
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    if (StorableText("SetString", key, &value)) {
        Store("SetString", key, value);
    }
}

// True for a key of any kind, so a getter of another kind can still answer its default.
bool PreferenceStore::HasKey(const std::string& key) {
    std::lock_guard lock(State().Mutex);
    return Loaded().Values.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(State().Mutex);
    StoreState& state = Loaded();
    // erase returns the number of entries removed, so deleting an absent key does not touch the
    // file.
    if (state.Values.erase(key) != 0) {
        state.Dirty = true;
        WriteLocked(state);
    }
}

void PreferenceStore::DeleteAll() {
    std::lock_guard lock(State().Mutex);
    StoreState& state = Loaded();
    // The file is not removed but rewritten with three empty sections, even if the store was
    // already empty.
    state.Values.clear();
    state.Dirty = true;
    WriteLocked(state);
}

bool PreferenceStore::Save() {
    std::lock_guard lock(State().Mutex);
    StoreState& state = Loaded();
    if (!state.Dirty) {
        // With nothing unsaved there is no write. The answer is still false when writing is
        // blocked, because later changes could not reach the file.
        return !state.WriteBlocked;
    }
    return WriteLocked(state);
}

// Drops the memory copy, including changes that were never written. The next access runs
// LoadLocked, which also picks up a new data directory and decides afresh whether writing is
// blocked.
void PreferenceStore::Reload() {
    std::lock_guard lock(State().Mutex);
    State().Loaded = false;
    State().Values.clear();
    State().Dirty = false;
    State().WriteBlocked = false;
}

// Worked out from the current data directory at each call, without loading the store.
// DataDirectory creates the directory if needed, so asking for the path can touch the disk.
std::filesystem::path PreferenceStore::FilePath() { return Platform::DataDirectory() / FileName; }

}  // namespace Engine
