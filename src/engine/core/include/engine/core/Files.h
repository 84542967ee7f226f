#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/ContentError.h"
#include "engine/core/Result.h"

namespace Engine {

/// Whole files read and written safely: the one place the engine, the game, the runner and the
/// tool read a file whole, replace one, or move a bad one out of the way. Nothing here logs; every
/// error names the file and says what is wrong, and the caller decides what to report.
class Files {
public:
    /// Why a file could not be read.
    enum class ReadProblem { Missing, NotAFile, TooLarge, Unreadable };

    class ReadError : public ContentError {
    public:
        ReadError(const std::filesystem::path& file, ReadProblem problem, std::string detail, std::uintmax_t size);
        ReadProblem Problem() const { return problem; }
        /// What is wrong, without the file: "does not exist", "cannot be read: ...", "is N bytes, ...".
        const std::string& Detail() const { return detail; }
        /// The file's size, for TooLarge.
        std::uintmax_t Size() const { return size; }

    private:
        ReadProblem problem;
        std::string detail;
        std::uintmax_t size;
    };

    /// Why a file could not be written: what() is "Cannot write 'FILE': REASON".
    class WriteError : public ContentError {
    public:
        WriteError(const std::filesystem::path& file, std::string reason);
        /// What went wrong, without the file.
        const std::string& Reason() const { return reason; }

    private:
        std::string reason;
    };

    /// The whole of a regular file of at most `mostBytes` bytes. The size is checked before anything
    /// is allocated, so a huge or endless file costs nothing.
    static Result<std::string, ReadError> Read(const std::filesystem::path& file, std::uintmax_t mostBytes);

    /// Replaces `file` with `bytes` so that a process killed, a disk filled or a write failing at
    /// any moment leaves the previous file whole or the new one, never a mix: the bytes go to a
    /// temporary file in the same folder (.NAME.XXXXXX), which is flushed to the disk and renamed
    /// over the file, and then the folder is flushed so the rename lasts too. Temporary files that
    /// a killed earlier write left behind are removed first. A new file gets the mode 0644, a
    /// replaced one keeps its own. The folder must exist.
    static Result<void, WriteError> WriteAtomically(const std::filesystem::path& file, std::string_view bytes);

    /// Moves `file` aside as NAME.LABEL-N (progress.json.bad-1, preferences.json.old-3), N the
    /// first number no file has. Nothing that exists is ever overwritten or deleted, also when
    /// another process takes a name at the same moment. Returns where it went.
    static Result<std::filesystem::path> SetAside(const std::filesystem::path& file, const std::string& label);

    /// A file written as it grows (a recording): every Append reaches the file at once, so a run
    /// that dies keeps what it wrote until then. Move-only; closing flushes it to the disk.
    class Appender {
    public:
        Appender() = default;
        Appender(Appender&& other) noexcept;
        Appender& operator=(Appender&& other) noexcept;
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        ~Appender();

        /// Starts `file` empty (replacing what it held).
        static Result<Appender, WriteError> Create(const std::filesystem::path& file);

        bool IsOpen() const { return descriptor >= 0; }
        /// Writes all of `bytes`; the error names the file.
        Result<void, WriteError> Append(std::string_view bytes);
        /// Flushes to the disk and closes; the error names the file.
        Result<void, WriteError> Close();

    private:
        std::filesystem::path file;
        int descriptor = -1;
    };

    /// For tests: the step of WriteAtomically at which every write fails from now on with the
    /// system error `error` (ENOSPC for a full disk, EIO), as if the disk had said so; a write
    /// failing at Write has put half its bytes down first. None turns the fault off.
    enum class WriteStep { None, Create, Write, Sync, Rename, SyncFolder };
    static void FailWritesForTests(WriteStep step, int error);
};

}  // namespace Engine
