#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Engine {

/// The persistent key-value store of integers, floats and strings, kept in one file,
/// preferences.json, in the platform's data directory.
///
/// The file is read at the first use, by the engine's JSON reader. Every change is written through
/// at once, atomically (Files::WriteAtomically), so a crash never leaves a half-written store: the
/// file holds either the previous content or the new. A store file that cannot be read or parsed
/// (a key given twice in a record among the faults) is reported in the log and set aside as
/// preferences.json.bad-<n> before a new one is written; it is never silently overwritten. What
/// the store writes it always reads back: a value it could not read back is refused when set.
/// Callable from any thread.
class PreferenceStore {
public:
    /// The value under key, or defaultValue when there is none. A key that holds another kind of
    /// value answers defaultValue too, with a warning.
    static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    /// Stores the value under key, replacing whatever the key held (of any kind). A float that is
    /// not finite, a key or string that is not UTF-8, or a value that would make the file larger
    /// than MaxFileBytes cannot be stored: refused with a warning.
    static void SetInt(const std::string& key, std::int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    /// Writes what is not on disk yet (after a failed write); true when the file is up to date.
    static bool Save();

    /// Forgets what is held in memory; the next use reads the file of the data directory again
    /// (after the data directory changed, and in tests).
    static void Reload();

    /// The store's file in the current data directory.
    static std::filesystem::path FilePath();

    /// The largest store file read (a larger one is a bad file) and written.
    static constexpr std::uintmax_t MaxFileBytes = 16 * 1024 * 1024;
};

}  // namespace Engine
