/*
 * Reads whole files under a size limit, replaces files so that a reader finds either the old
 * content or the new, renames files out of the way, and appends to files held open. The operations
 * work on POSIX calls and hand failures back as results whose text comes from errno, so errno has
 * to be read before any clean-up call can change it. A pair of process-wide atomics lets tests
 * make a chosen step of the atomic write fail.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace Engine {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The fault tests ask for: a step and the error it gives. Read on every write, set rarely.
std::atomic<Files::WriteStep> faultStep{Files::WriteStep::None};
// The errno value that the chosen step reports; it has no effect while faultStep is None.
std::atomic<int> faultError{0};

/// True (with errno set) when the tests want this step to fail.
bool Injected(Files::WriteStep step) {
    // The fault is not used up: the same step fails on every write until another step or None is
    // set.
    if (faultStep.load(std::memory_order_relaxed) != step) {
        return false;
    }
    errno = faultError.load(std::memory_order_relaxed);
    return true;
}

/// Writes all of `bytes` to `descriptor`, across short writes and interruptions; false with errno.
bool WriteAll(int descriptor, std::string_view bytes) {
    // Counts what the system took so far. If 4 of 10 bytes go out in the first call, the next one
    // starts at offset 4 with 6 left. After a failure the earlier bytes stay written, so the
    // caller has to deal with a partial file.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// A bare name such as "save.json" has an empty parent path, which cannot be opened as a folder, so
// "." takes its place.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

/// Removes the temporary files (prefix and mkstemp's six characters) of writes that were killed.
void RemoveLeftTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code listError;
    for (auto it = std::filesystem::directory_iterator(folder, listError);
         !listError && it != std::filesystem::directory_iterator(); it.increment(listError)) {
        const std::string name = it->path().filename().string();
        // Both length and prefix must match. For "save.json" the prefix ".save.json." has 11
        // characters, so only names of 17 that begin with it are removed.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

/// Renames `from` to `to` unless `to` exists (then false with EEXIST). The kernel's no-replace
/// rename makes the check and the move one step; where the file system lacks it, a hard link
/// does the same for a file, and only a folder is checked first and then moved.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These three errors mean that the kernel or the file system does not offer the flag; any
    // other, EEXIST among them, is the real answer and goes to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Reached when the hard link failed for a reason other than a taken name, as it does for a
    // folder. lstat does not follow links, so even a dangling link counts as taken.
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// The base class is initialised before the members, so it copies the detail into its message
// before the detail is moved away. Moving it any earlier would leave the message without its
// reason.
Files::ReadError::ReadError(const std::filesystem::path& file, ReadProblem problem, std::string detail,
                            std::uintmax_t size)
    : ContentError(file.string() + ": the file " + detail),
      problem(problem),
      detail(std::move(detail)),
      size(size) {}

Files::WriteError::WriteError(const std::filesystem::path& file, std::string reason)
    : ContentError("Cannot write '" + file.string() + "': " + reason), reason(std::move(reason)) {}

// Opens first and then asks the descriptor for type and size, so that the checks concern the very
// file that is read, even if the path is given to another one meanwhile.
Result<std::string, Files::ReadError> Files::Read(const std::filesystem::path& file, std::uintmax_t mostBytes) {
    using Outcome = Result<std::string, ReadError>;
    // Not blocking: a pipe or device in the file's place is refused below instead of waited on.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return Outcome(ReadError(file, ReadProblem::Missing, "does not exist", 0));
        }
        return Outcome(ReadError(file, ReadProblem::Unreadable, "cannot be read: " + ErrorText(errno), 0));
    }
    // Callers build the detail text before the call, so errno is already in words when close may
    // overwrite it.
    auto fail = [&](ReadProblem problem, const std::string& detail, std::uintmax_t size = 0) {
        ::close(descriptor);
        return Outcome(ReadError(file, problem, detail, size));
    };
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return fail(ReadProblem::Unreadable, "cannot be read: " + ErrorText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(ReadProblem::NotAFile, S_ISDIR(info.st_mode) ? "cannot be read: it is a folder"
                                                                 : "cannot be read: it is not a regular file");
    }
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    // Checked before the buffer is made, so a huge file costs no memory. A file of exactly
    // mostBytes is accepted.
    if (size > mostBytes) {
        return fail(
            ReadProblem::TooLarge,
            "is " + std::to_string(size) + " bytes, more than the " + std::to_string(mostBytes) + " it may have", size);
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return fail(ReadProblem::Unreadable, "cannot be read: " + ErrorText(errno));
        }
        // The end came before the size that fstat gave; the check after the loop turns this into
        // an error. Bytes added after fstat are not read.
        if (count == 0) {
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    ::close(descriptor);
    if (done != bytes.size()) {
        // It shrank while it was read: another process is writing it in place.
        return Outcome(ReadError(file, ReadProblem::Unreadable, "cannot be read whole", 0));
    }
    return Outcome(std::move(bytes));
}

// Writes a temporary file beside the target, flushes it, renames it over the target and then
// flushes the folder. The order matters: a rename before the flush could leave an empty or partial
// file under the real name after a crash. A failure up to and including the rename removes the
// temporary and leaves the old file as it was.
Result<void, Files::WriteError> Files::WriteAtomically(const std::filesystem::path& file, std::string_view bytes) {
    using Outcome = Result<void, WriteError>;
    const std::filesystem::path folder = FolderOf(file);
    const std::string prefix = "." + file.filename().string() + ".";
    RemoveLeftTemporaries(folder, prefix);

    // A replaced file keeps its mode (a player's 0600 stays private); a new one is 0644.
    mode_t mode = 0644;
    if (struct stat existing{}; ::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Keeps the permission bits together with set-user, set-group and sticky, and drops the
        // file type bits.
        mode = existing.st_mode & 07777;
    }
    // The temporary shares the target's folder because a rename is a single step only within one
    // file system. mkostemp overwrites the six X characters in this string, so later steps use the
    // name it made.
    std::string temporary = (folder / (prefix + "XXXXXX")).string();
    const int descriptor = Injected(WriteStep::Create) ? -1 : ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return Outcome(WriteError(file, "cannot make a temporary file in its folder: " + ErrorText(errno)));
    }
    auto fail = [&](const std::string& reason) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return Outcome(WriteError(file, reason));
    };
    // mkostemp creates the file as 0600 whatever the target had, so the mode is set here, before
    // the file gets its real name.
    if (::fchmod(descriptor, mode) != 0) {
        return fail(ErrorText(errno));
    }
    if (Injected(WriteStep::Write)) {
        // Saved because the half write below, which imitates a disk that fails midway, may change
        // errno.
        const int error = errno;
        (void)WriteAll(descriptor, bytes.substr(0, bytes.size() / 2));
        return fail(ErrorText(error));
    }
    if (!WriteAll(descriptor, bytes)) {
        return fail(ErrorText(errno));
    }
    if (Injected(WriteStep::Sync) || ::fsync(descriptor) != 0) {
        return fail("cannot flush it to the disk: " + ErrorText(errno));
    }
    // Handled apart from fail, which would close the descriptor a second time; by then its number
    // could belong to a file opened by another thread.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Outcome(WriteError(file, ErrorText(error)));
    }
    if (Injected(WriteStep::Rename) || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Outcome(WriteError(file, ErrorText(error)));
    }
    // The rename itself reaches the disk with the folder. A file system that cannot flush a
    // folder (EINVAL) keeps renames in order anyway.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        const bool synced = !Injected(WriteStep::SyncFolder) && ::fsync(directory) == 0;
        const int error = errno;
        ::close(directory);
        if (!synced && error != EINVAL) {
            // The one failure after which the new content is already under the real name, so a
            // caller must not take an error to mean that the old file is still there. A folder
            // that cannot be opened at all is not reported.
            return Outcome(WriteError(file, "the new file is in place, but its folder cannot be flushed to the disk (" +
                                                ErrorText(error) + ")"));
        }
    }
    return Outcome();
}

// Tries numbers from 1 until a name is free: "scene.json" with the label "old" becomes
// "scene.json.old-1", or "scene.json.old-2" if the first is taken. Only a taken name leads to the
// next number; other errors end the search at once.
Result<std::filesystem::path> Files::SetAside(const std::filesystem::path& file, const std::string& label) {
    constexpr int MostNumbers = 100000;
    for (int n = 1; n < MostNumbers; ++n) {
        std::filesystem::path target = file;
        target += "." + label + "-" + std::to_string(n);
        if (RenameWithoutReplacing(file, target)) {
            return target;
        }
        if (errno != EEXIST) {
            return Result<std::filesystem::path>::Failure(ErrorText(errno));
        }
    }
    return Result<std::filesystem::path>::Failure("every name up to ." + label + "-" + std::to_string(MostNumbers - 1) +
                                                  " is taken");
}

// A descriptor of -1 means closed. The source is left with it, so two appenders never close the
// same descriptor.
Files::Appender::Appender(Appender&& other) noexcept
    : file(std::move(other.file)), descriptor(std::exchange(other.descriptor, -1)) {}

Files::Appender& Files::Appender::operator=(Appender&& other) noexcept {
    if (this != &other) {
        (void)Close();
        file = std::move(other.file);
        descriptor = std::exchange(other.descriptor, -1);
    }
    return *this;
}

// A destructor cannot report a failed flush, so a caller who needs to know calls Close first.
Files::Appender::~Appender() { (void)Close(); }

Result<Files::Appender, Files::WriteError> Files::Appender::Create(const std::filesystem::path& file) {
    using Outcome = Result<Appender, WriteError>;
    Appender appender;
    appender.file = file;
    // An existing file is emptied, so appending starts from nothing on each Create.
    appender.descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (appender.descriptor < 0) {
        return Outcome(WriteError(file, ErrorText(errno)));
    }
    return Outcome(std::move(appender));
}

Result<void, Files::WriteError> Files::Appender::Append(std::string_view bytes) {
    using Outcome = Result<void, WriteError>;
    if (descriptor < 0) {
        return Outcome(WriteError(file, "it is closed"));
    }
    // On failure some of the bytes may already be in the file; nothing is rolled back.
    if (!WriteAll(descriptor, bytes)) {
        return Outcome(WriteError(file, ErrorText(errno)));
    }
    return Outcome();
}

// May be called again: a closed appender answers with success.
Result<void, Files::WriteError> Files::Appender::Close() {
    using Outcome = Result<void, WriteError>;
    if (descriptor < 0) {
        return Outcome();
    }
    // The member is cleared before anything can fail, so a failed close is not repeated by the
    // destructor. The local variable hides the member from here on.
    const int descriptor = std::exchange(this->descriptor, -1);
    // EINVAL means that the target, such as a pipe, has no flush, which is no lost data.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    const int syncError = errno;
    // close stands first in the condition so that it runs even when the flush failed. If both
    // fail, the flush error is reported, as it came first.
    if (::close(descriptor) != 0 || !synced) {
        return Outcome(WriteError(file, ErrorText(synced ? errno : syncError)));
    }
    return Outcome();
}

void Files::FailWritesForTests(WriteStep step, int error) {
    faultError.store(error, std::memory_order_relaxed);
    faultStep.store(step, std::memory_order_relaxed);
}

}  // namespace Engine
