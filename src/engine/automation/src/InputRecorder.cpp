/*
 * Turns live input into a script that InputScript can read back: an event becomes one command
 * line, preceded by the `wait` lines that bring the recording up to the event's frame. `cursor`
 * counts the frames already written as waits, so callers pass frame counts that do not go
 * backwards. Once an append fails the file is closed, and later lines are dropped.
 */
#include "engine/automation/InputRecorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"

namespace Engine {

Result<> InputRecorder::Open(const std::filesystem::path& file) {
    auto created = Files::Appender::Create(file);
    if (!created) {
        return Result<>::Failure(file.string() + ": cannot write the recording (" + created.Error().Reason() + ")");
    }
    out = std::move(created).Value();
    cursor = 0;
    if (const auto written = out.Append("# input recorded by merge-board; replay with --replay\n"); !written) {
        (void)out.Close();
        return Result<>::Failure(file.string() + ": cannot write the recording (" + written.Error().Reason() + ")");
    }
    return Result<>::Success();
}

void InputRecorder::CatchUp(std::int64_t framesCompleted, std::string& text) {
    // A wait line holds at most the scripts' bound; longer runs are split over several lines.
    constexpr std::int64_t Most = InputScript::MaxWaitFrames;
    // From cursor 0 to frame 250000 this writes waits of 100000, 100000 and 50000. When the count
    // equals the cursor nothing is written, so events of one frame follow each other without a
    // wait.
    while (framesCompleted > cursor) {
        const std::int64_t frames = std::min(framesCompleted - cursor, Most);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, frames).ptr;
        text += "wait ";
        text.append(digits, end);
        text += '\n';
        cursor += frames;
    }
}

void InputRecorder::Put(const std::string& text) {
    if (const auto written = out.Append(text); !written) {
        Log::Error("Could not write to the input recording; it stops here (" + written.Error().Reason() + ")");
        (void)out.Close();
    }
}

void InputRecorder::Write(std::int64_t framesCompleted, const std::string& line) {
    if (!out.IsOpen()) {
        return;
    }
    // Cleared before `line` is added, so `line` must not refer to this same buffer; PointerLine
    // therefore builds its text in a separate one.
    written.clear();
    CatchUp(framesCompleted, written);
    written += line;
    written += '\n';
    Put(written);
}

void InputRecorder::PointerLine(std::int64_t framesCompleted, const char* command, int pointerId, Vector2 position) {
    // Every step of a drag comes here: without a recording there is nothing to format, and with
    // one the line is built in a buffer that keeps its room, so a step allocates nothing.
    if (!IsOpen()) {
        return;
    }
    pointerLine.assign(command);
    pointerLine += ' ';
    pointerLine += InputScript::FormatNumber(position.X);
    pointerLine += ' ';
    pointerLine += InputScript::FormatNumber(position.Y);
    // Pointer 0 is what the parser assumes when the ID is left out.
    if (pointerId != 0) {
        char id[16];
        const auto written = std::to_chars(id, id + sizeof id, pointerId);
        pointerLine += ' ';
        pointerLine.append(id, written.ptr);
    }
    Write(framesCompleted, pointerLine);
}

void InputRecorder::Finish(std::int64_t framesCompleted) {
    if (!out.IsOpen()) {
        return;
    }
    std::string text;
    // Frames after the last event are kept as waits, so a replay runs as long as the recorded run.
    CatchUp(framesCompleted, text);
    if (!text.empty()) {
        Put(text);
    }
    if (const auto closed = out.Close(); !closed) {
        Log::Error("Could not write to the input recording at its end (" + closed.Error().Reason() + ")");
    }
}

}  // namespace Engine
