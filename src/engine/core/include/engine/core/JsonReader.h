#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/ContentError.h"

namespace Engine {

/// Text that is not JSON the reader accepts. what() is "LABEL: malformed JSON: line L, column C:
/// WHAT"; Where() is the part after the label's "malformed JSON: ", for a message that names the
/// file in words of its own.
class JsonSyntaxError : public ContentError {
public:
    JsonSyntaxError(const std::string& label, std::size_t line, std::size_t column, const std::string& what);
    const std::string& Where() const { return where_; }

private:
    std::string where_;
};

/// The one JSON reader of the tree (content, clips, saves, the serializers, the preference
/// store), strict and fast: standard JSON only, texts checked as UTF-8, a key given twice in one
/// record is an error, and nesting is bounded. Errors are ContentErrors that name the file and
/// give the line and column.
class JsonReader {
public:
    /// Parses `text`; `fileLabel` names it in error messages. Throws JsonSyntaxError.
    static nlohmann::json Parse(std::string_view text, const std::string& fileLabel);
    /// Reads and parses a file of at most `mostBytes` bytes; a missing, unreadable, too large or
    /// malformed file throws ContentError naming it.
    static nlohmann::json ReadFile(const std::filesystem::path& file, std::uintmax_t mostBytes);

    /// A value for a message: its JSON text cut to about 80 bytes, never raw control bytes.
    static std::string Brief(const nlohmann::json& value);

    /// Records and lists nested deeper than this are refused: the one bound on nesting, also of
    /// what the serializers read and write and of the objects of a scene file.
    static constexpr int MaxDepth = 512;
};

}  // namespace Engine
