#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Zelk::Tenjin {

/// The attribution API key comes from the app's configuration, never from code or content: the
/// environment variable MB_ATTRIBUTION_KEY, else the first line of the file "attribution.key" in
/// the data directory. A key is 32 characters of upper-case letters and digits. The value is
/// never written to the log.
class AttributionKey {
public:
    AttributionKey() = delete;

    static constexpr const char* EnvironmentVariable = "MB_ATTRIBUTION_KEY";
    static constexpr const char* FileName = "attribution.key";

    /// The configured key when it is valid. Otherwise none, with one warning per run that says
    /// where the key was looked for and what is wrong, without the value.
    static std::optional<std::string> Get();

    static bool IsValid(const std::string& key);
    /// The file looked in: the data directory's "attribution.key".
    static std::filesystem::path KeyFile();
    /// Reads the configuration again at the next Get (tests).
    static void ResetForTests();
    /// Get answers this from now on, without reading the configuration or warning (tests).
    static void SetForTests(std::optional<std::string> key);
};

}  // namespace Zelk::Tenjin
