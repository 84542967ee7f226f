#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/JsonSyntaxError.h"

namespace Engine {

/// Reads all JSON (content, clips, saves, preferences) strictly and fast: standard JSON
/// only, texts checked as UTF-8, a key given twice in one record is an error, and nesting is
/// bounded. Errors are ContentErrors that name the file and give the line and column.
class JsonReader {
public:
    /// Parses `text`; `fileLabel` names it in error messages (a JsonSyntaxError).
    static nlohmann::json Parse(std::string_view text, const std::string& fileLabel);
    /// Reads and parses a file of at most `mostBytes` bytes; a missing, unreadable, too large or
    /// malformed file throws ContentError naming it.
    static nlohmann::json ReadFile(const std::filesystem::path& file, std::uintmax_t mostBytes);

    /// A value for a message: its JSON text cut to about 80 bytes, never raw control bytes.
    static std::string Brief(const nlohmann::json& value);

    /// Records and lists nested deeper than this are refused (the one bound, the serializers' too).
    static constexpr int MaxDepth = 512;
};

}  // namespace Engine
