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
    out_ = std::move(created).Value();
    cursor_ = 0;
    if (const auto written = out_.Append("# input recorded by merge-board; replay with --replay\n"); !written) {
        (void)out_.Close();
        return Result<>::Failure(file.string() + ": cannot write the recording (" + written.Error().Reason() + ")");
    }
    return Result<>::Success();
}

void InputRecorder::CatchUp(std::int64_t framesCompleted, std::string& text) {
    // A wait line holds at most the scripts' bound; longer runs are split over several lines.
    constexpr std::int64_t most = InputScript::MaxWaitFrames;
    while (framesCompleted > cursor_) {
        const std::int64_t frames = std::min(framesCompleted - cursor_, most);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, frames).ptr;
        text += "wait ";
        text.append(digits, end);
        text += '\n';
        cursor_ += frames;
    }
}

void InputRecorder::Put(const std::string& text) {
    if (const auto written = out_.Append(text); !written) {
        Log::Error("Could not write to the input recording; it stops here (" + written.Error().Reason() + ")");
        (void)out_.Close();
    }
}

void InputRecorder::Write(std::int64_t framesCompleted, const std::string& line) {
    if (!out_.IsOpen()) {
        return;
    }
    written_.clear();
    CatchUp(framesCompleted, written_);
    written_ += line;
    written_ += '\n';
    Put(written_);
}

void InputRecorder::PointerLine(std::int64_t framesCompleted, const char* command, int pointerId, Vector2 position) {
    // Every step of a drag comes here: without a recording there is nothing to format, and with
    // one the line is built in a buffer that keeps its room, so a step allocates nothing.
    if (!IsOpen()) {
        return;
    }
    pointerLine_.assign(command);
    pointerLine_ += ' ';
    pointerLine_ += InputScript::FormatNumber(position.x);
    pointerLine_ += ' ';
    pointerLine_ += InputScript::FormatNumber(position.y);
    if (pointerId != 0) {
        char id[16];
        const auto written = std::to_chars(id, id + sizeof id, pointerId);
        pointerLine_ += ' ';
        pointerLine_.append(id, written.ptr);
    }
    Write(framesCompleted, pointerLine_);
}

void InputRecorder::Finish(std::int64_t framesCompleted) {
    if (!out_.IsOpen()) {
        return;
    }
    std::string text;
    CatchUp(framesCompleted, text);
    if (!text.empty()) {
        Put(text);
    }
    if (const auto closed = out_.Close(); !closed) {
        Log::Error("Could not write to the input recording at its end (" + closed.Error().Reason() + ")");
    }
}

}  // namespace Engine
