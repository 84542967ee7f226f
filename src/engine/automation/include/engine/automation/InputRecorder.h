#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace Engine {

/// Writes the input of a run in the input-script format, so replaying the file reproduces the
/// run: pointer lines, back, pause, resume, quit and the extra commands, with `wait` lines for the
/// frames between them. Each line reaches the file as it is written (Files::Appender), so a run
/// that dies keeps what happened until then.
class InputRecorder {
public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Starts a new file; the error names it when it cannot be written.
    Result<> Open(const std::filesystem::path& file);
    bool IsOpen() const { return out.IsOpen(); }

    /// A line that takes effect at the start of the frame after `framesCompleted` frames.
    void Write(std::int64_t framesCompleted, const std::string& line);
    void PointerLine(std::int64_t framesCompleted, const char* command, int pointerId, Vector2 position);

    /// Lets the recording cover the run's last frames, then closes the file.
    void Finish(std::int64_t framesCompleted);

private:
    /// The wait lines that bring the recording up to `framesCompleted`, added to `text`.
    void CatchUp(std::int64_t framesCompleted, std::string& text);
    /// Writes `text`; a failure is logged and stops the recording.
    void Put(const std::string& text);
    Files::Appender out;
    std::int64_t cursor = 0;
    /// The last pointer line, kept so the next one reuses its room.
    std::string pointerLine;
    // What one Write hands to the file, kept so its room is reused.
    std::string written;
};

}  // namespace Engine
