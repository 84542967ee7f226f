#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

/// The engine log: every message goes to standard error, to the log file once one is open, and to
/// any sinks (tests capture the log this way). Callable from any thread.
class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Errors written since the start of the run (or the last ResetErrorCount).
    static std::size_t ErrorCount();
    static void ResetErrorCount();

    /// Appends to this file from now on; returns false (and logs why) when it cannot be opened.
    /// Each line in the file starts with its UTC time. The file never grows much past
    /// `capBytes`: when it reaches that, its older half is dropped.
    static bool OpenFile(const std::string& path, std::size_t capBytes = DefaultFileCap);
    /// A line for the log file only (a run's header), not echoed nor counted.
    static void FileLine(std::string_view text);
    static constexpr std::size_t DefaultFileCap = 4 * 1024 * 1024;
    static void CloseFile();

    /// Standard error output can be silenced (tests that expect errors keep their output quiet).
    static void SetEchoToStandardError(bool echo);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    static const char* LevelName(LogLevel level);
};

}  // namespace Engine
