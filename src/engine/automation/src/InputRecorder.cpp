#include "engine/automation/InputRecorder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/automation/InputScript.h"
#include "engine/core/Log.h"

namespace Engine {

Result<> InputRecorder::Open(const std::filesystem::path& file) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        return Result<>::Failure(file.string() + ": cannot write the recording (" + std::strerror(errno) + ")");
    }
    out_ << "# input recorded by merge-board; replay with --replay\n";
    out_.flush();
    cursor_ = 0;
    return Result<>::Success();
}

void InputRecorder::CatchUp(std::int64_t framesCompleted) {
    // A wait line holds at most the scripts' bound; longer runs are split over several lines.
    constexpr std::int64_t most = InputScript::MaxWaitFrames;
    while (framesCompleted > cursor_) {
        const std::int64_t frames = std::min(framesCompleted - cursor_, most);
        out_ << "wait " << frames << '\n';
        cursor_ += frames;
    }
}

void InputRecorder::Write(std::int64_t framesCompleted, const std::string& line) {
    if (!out_.is_open()) {
        return;
    }
    CatchUp(framesCompleted);
    out_ << line << '\n';
    out_.flush();
    if (!out_) {
        Log::Error("Could not write to the input recording; it stops here");
        out_.close();
    }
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
    if (!out_.is_open()) {
        return;
    }
    CatchUp(framesCompleted);
    out_.flush();
    out_.close();
}

}  // namespace Engine
