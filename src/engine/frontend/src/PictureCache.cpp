#include "engine/frontend/PictureCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/content/Limits.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// "MBPIC", a line end and a DOS end-of-file, as PNG does: a file moved through a text filter or
// cut at its first bytes no longer reads as an entry.
constexpr unsigned char Magic[8] = {'M', 'B', 'P', 'I', 'C', '\r', '\n', 0x1a};
// Raised when the layout of an entry changes.
constexpr std::uint32_t FormatRevision = 1;
constexpr const char* EntryEnding = ".pic";
constexpr const char* TemporaryMark = ".tmp-";

// The header, in this order, little-endian (the file is read by the machine that wrote it, but
// the order is fixed anyway):
//   0  magic (8)            8  revision (4)        12 width (4)      16 height (4)   20 zero (4)
//   24 content hash (16)    40 pixels hash (8)     48 version hash (8)
//   56 version text (64, zero padded, for people reading the folder)
//   120 hash of bytes 0..119 (8)
constexpr std::size_t VersionTextBytes = 64;
static_assert(56 + VersionTextBytes + 8 == PictureCache::HeaderBytes);

void Put32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void Put64(unsigned char* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint32_t Get32(const unsigned char* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

std::uint64_t Get64(const unsigned char* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

std::size_t PixelBytes(const PictureCache::Key& key) {
    return static_cast<std::size_t>(key.Width) * static_cast<std::size_t>(key.Height) * 4;
}

void MakeHeader(unsigned char* header, const PictureCache::Key& key, std::uint64_t pixelsHash,
                std::uint64_t versionHash, const std::string& version) {
    std::memset(header, 0, PictureCache::HeaderBytes);
    std::memcpy(header, Magic, sizeof Magic);
    Put32(header + 8, FormatRevision);
    Put32(header + 12, static_cast<std::uint32_t>(key.Width));
    Put32(header + 16, static_cast<std::uint32_t>(key.Height));
    Put64(header + 24, key.ContentLow);
    Put64(header + 32, key.ContentHigh);
    Put64(header + 40, pixelsHash);
    Put64(header + 48, versionHash);
    std::memcpy(header + 56, version.data(), std::min(version.size(), VersionTextBytes - 1));
    Put64(header + 120, XXH3_64bits(header, 120));
}

bool ValidSize(const PictureCache::Key& key) {
    // An entry is a picture the renderer may make: the same bound as a picture file's.
    return key.Width > 0 && key.Height > 0 && key.Width <= Limits::MaxPictureSide &&
           key.Height <= Limits::MaxPictureSide;
}

/// Writes all of `count` bytes; false (errno set) otherwise.
bool WriteAll(int fd, const struct iovec* parts, int partCount) {
    std::size_t total = 0;
    for (int i = 0; i < partCount; ++i) {
        total += parts[i].iov_len;
    }
    // One call normally takes all of it; a short write is finished piece by piece.
    const ssize_t written = ::writev(fd, parts, partCount);
    if (written < 0) {
        return false;
    }
    std::size_t done = static_cast<std::size_t>(written);
    if (done == total) {
        return true;
    }
    for (int i = 0; i < partCount; ++i) {
        const auto* base = static_cast<const unsigned char*>(parts[i].iov_base);
        std::size_t length = parts[i].iov_len;
        if (done >= length) {
            done -= length;
            continue;
        }
        base += done;
        length -= done;
        done = 0;
        while (length > 0) {
            const ssize_t count = ::write(fd, base, length);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                if (count == 0) {
                    errno = ENOSPC;
                }
                return false;
            }
            base += count;
            length -= static_cast<std::size_t>(count);
        }
    }
    return true;
}

}  // namespace

std::filesystem::path PictureCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "merge-board";
    }
    const char* home = std::getenv("HOME");
    if (home && *home && std::filesystem::path(home).is_absolute()) {
        return std::filesystem::path(home) / ".cache" / "merge-board";
    }
    return {};
}

PictureCache::PictureCache(std::filesystem::path folder, std::string version)
    : folder(std::move(folder)), version(std::move(version)),
      versionHash(XXH3_64bits(this->version.data(), this->version.size())) {}

PictureCache::~PictureCache() {
    if (folderFd >= 0) {
        ::close(folderFd);
    }
}

PictureCache::Key PictureCache::KeyFor(const std::string& source, const void* bytes, std::size_t size, int width,
                                       int height) {
    const XXH128_hash_t hash = XXH3_128bits(bytes, size);
    return Key{source, hash.low64, hash.high64, width, height};
}

std::filesystem::path PictureCache::EntryFile(const Key& key) const {
    // Named by the picture file and the size, so a changed picture or a new version of the program
    // replaces its entry instead of adding one beside it.
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d%s",
                  static_cast<unsigned long long>(XXH3_64bits(key.Source.data(), key.Source.size())), key.Width,
                  key.Height, EntryEnding);
    return folder / name;
}

void PictureCache::Warn(const std::string& what) {
    if (warned) {
        return;
    }
    warned = true;
    Log::Warning("Picture cache '" + folder.string() + "': " + what);
}

bool PictureCache::Usable() {
    if (!opened) {
        opened = true;
        readable = OpenFolder();
        writable = readable;
    }
    return readable;
}

bool PictureCache::OpenFolder() {
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Warn(std::string("cannot make the folder: ") + std::strerror(errno) + "; pictures are rasterized in memory");
        return false;
    }
    // The folder itself is never a link: a link could lead the cache to read or write elsewhere.
    folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        Warn(std::string(errno == ELOOP || errno == ENOTDIR ? "not a folder (a link, or a file)" : std::strerror(errno)) +
             "; pictures are rasterized in memory");
        return false;
    }
    struct stat info {};
    if (::fstat(folderFd, &info) != 0 || info.st_uid != ::geteuid()) {
        Warn("the folder belongs to another user; pictures are rasterized in memory");
        ::close(folderFd);
        folderFd = -1;
        return false;
    }
    return true;
}

bool PictureCache::Read(const Key& key, std::uint8_t* pixels) {
    if (!ValidSize(key) || !Usable()) {
        return false;
    }
    const std::string name = EntryFile(key).filename().string();
    // No links, and nothing that could block (a pipe put in the folder).
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            Warn("the entry '" + name + "' is a link; it is not followed, and the picture is rasterized again");
        } else if (errno != ENOENT) {
            Warn("cannot read the entry '" + name + "': " + std::strerror(errno));
        }
        return false;
    }
    const std::size_t pixelBytes = PixelBytes(key);
    struct stat info {};
    bool hit = false;
    const char* problem = nullptr;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::uintmax_t>(info.st_size) != HeaderBytes + pixelBytes) {
        // Cut short by a full disk or a crash, or not an entry at all.
        problem = static_cast<std::uintmax_t>(info.st_size) < HeaderBytes + pixelBytes ? "cut short" : "too long";
    } else {
        unsigned char header[HeaderBytes];
        struct iovec parts[2] = {{header, HeaderBytes}, {pixels, pixelBytes}};
        const ssize_t count = ::readv(fd, parts, 2);
        if (count != static_cast<ssize_t>(HeaderBytes + pixelBytes)) {
            problem = "cut short";
        } else if (std::memcmp(header, Magic, sizeof Magic) != 0 || Get64(header + 120) != XXH3_64bits(header, 120)) {
            problem = "not a picture entry";
        } else if (Get32(header + 8) != FormatRevision || Get64(header + 48) != versionHash ||
                   Get64(header + 24) != key.ContentLow || Get64(header + 32) != key.ContentHigh) {
            // Stale: made by another version, or from the picture before it changed. Expected after
            // an update or an edit, so not reported.
        } else if (Get32(header + 12) != static_cast<std::uint32_t>(key.Width) ||
                   Get32(header + 16) != static_cast<std::uint32_t>(key.Height)) {
            problem = "of another size than its name says";
        } else if (Get64(header + 40) != XXH3_64bits(pixels, pixelBytes)) {
            problem = "damaged (its pixels do not match their checksum)";
        } else {
            hit = true;
        }
    }
    ::close(fd);
    if (problem) {
        Warn("the entry '" + name + "' is " + problem + "; the picture is rasterized again and the entry rewritten");
    }
    return hit;
}

void PictureCache::RemoveLeftovers() {
    // Temporary files of runs killed while they wrote: named ".<entry>.tmp-<pid>-<random>". Only
    // those of processes that are gone are removed; a running game may be writing its own.
    leftoversChecked = true;
    const int fd = ::dup(folderFd);
    if (fd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::size_t mark = name.find(TemporaryMark);
        if (name.empty() || name[0] != '.' || mark == std::string::npos) {
            continue;
        }
        const long pid = std::strtol(name.c_str() + mark + std::strlen(TemporaryMark), nullptr, 10);
        if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) {
            continue;
        }
        ::unlinkat(folderFd, name.c_str(), 0);
    }
    ::closedir(listing);
}

bool PictureCache::Write(const Key& key, const std::uint8_t* pixels) {
    if (!ValidSize(key) || !Usable() || !writable) {
        return false;
    }
    if (!leftoversChecked) {
        RemoveLeftovers();
    }
    const std::string name = EntryFile(key).filename().string();
    static std::random_device device;
    const std::string temporary =
        "." + name + TemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(device());
    const int fd = ::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        writable = false;
        Warn(std::string("cannot write to the folder: ") + std::strerror(errno) +
             "; pictures are rasterized in memory");
        return false;
    }
    const std::size_t pixelBytes = PixelBytes(key);
    unsigned char header[HeaderBytes];
    MakeHeader(header, key, XXH3_64bits(pixels, pixelBytes), versionHash, version);
    struct iovec parts[2] = {{header, HeaderBytes}, {const_cast<std::uint8_t*>(pixels), pixelBytes}};
    // No fsync: a cache may lose an entry in a crash; one cut short is found by its size.
    bool written = WriteAll(fd, parts, 2);
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
        written = false;
    }
    if (!written || ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) != 0) {
        const int error = written ? errno : writeError;
        ::unlinkat(folderFd, temporary.c_str(), 0);
        writable = false;
        Warn(std::string("cannot write to the folder: ") + std::strerror(error) +
             "; pictures are rasterized in memory");
        return false;
    }
    return true;
}

}  // namespace Engine
