#include "framework/core/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr const char* kTempSuffix = ".XXXXXX";
constexpr std::size_t kTempRandomChars = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kLinkAttempts = 16;
constexpr const char* kDescriptorFolder = "/proc/self/fd";
/// An unnamed file is no one's until it is linked; its final mode is set before that.
constexpr mode_t kPrivateTempMode = 0600;
/// The files Zarvo writes; a stray temporary of one of them in a folder is ours.
constexpr const char* kOurExtensions[] = {".zrv", ".png", ".svg"};
/// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kMebiShift = 20;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (put == 0) {
            error = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

mode_t TargetMode(const struct stat* existing, const SafeFileOptions& options) {
    if (existing) return existing->st_mode & kPermissionBits;
    if (!options.applyUmask) return options.newFileMode & kPermissionBits;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return options.newFileMode & ~mask & kPermissionBits;
}

/// The text of the link at `link`; false with `error` set when it cannot be read.
bool ReadLink(const std::string& link, std::string& text, int& error) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t got = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (got < 0) {
        error = errno;
        return false;
    }
    if (static_cast<std::size_t>(got) >= buffer.size()) {
        error = ENAMETOOLONG;
        return false;
    }
    text.assign(buffer.data(), static_cast<std::size_t>(got));
    return true;
}

}  // namespace

bool ResolveLinkTarget(const std::string& path, std::string& target, int& error) {
    error = 0;
    target = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = errno;
                return false;
            }
            // Nothing of that name: a plain new file, or the end of a dangling link. The
            // kernel resolves the folder itself, links in it included.
            if (hop == 0) return true;
            struct stat folder {};
            if (::stat(FolderOf(target).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
                error = ENOENT;
                return false;
            }
            return true;
        }
        if (!S_ISLNK(st.st_mode)) return true;
        std::string next;
        if (!ReadLink(target, next, error)) return false;
        // A relative link is read from the folder that holds it; the text is joined, not
        // tidied, so that ".." passes through linked folders as the kernel would take it.
        target = (!next.empty() && next.front() == '/') ? next : FolderOf(target) + "/" + next;
    }
    error = ELOOP;
    return false;
}

namespace {

/// The test hook, when set: asked at each step, a non-zero answer fails the step.
SafeWriteFault g_fault;

int Injected(SafeWriteStep step, const std::string& path) { return g_fault ? g_fault(step, path) : 0; }

/// The name of the link the kernel keeps for an open descriptor.
std::string DescriptorPath(int fd) { return std::string(kDescriptorFolder) + "/" + std::to_string(fd); }

/// A file system without O_TMPFILE says so with one of these; anything else is a real
/// failure of the folder (read-only, full, not ours).
bool TmpFileUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

/// The characters mkstemp puts in place of the Xs.
bool IsTempChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

/// True for a name our writer gives a temporary: "." + a target's name + "." + six
/// characters, where the target is `ownName` or a file of the kinds we write.
bool IsOurTempName(const std::string& name, const std::string& ownName) {
    const std::size_t suffix = std::strlen(kTempSuffix);
    if (name.size() < 2 + suffix || name.front() != '.' || name[name.size() - suffix] != '.') return false;
    if (!std::all_of(name.end() - long(suffix) + 1, name.end(), IsTempChar)) return false;
    const std::string target = name.substr(1, name.size() - 1 - suffix);
    if (target == ownName) return true;
    std::string lower = target;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* extension : kOurExtensions) {
        const std::size_t n = std::strlen(extension);
        if (lower.size() > n && lower.compare(lower.size() - n, n, extension) == 0) return true;
    }
    return false;
}

}  // namespace

void SetSafeWriteFault(SafeWriteFault fault) { g_fault = std::move(fault); }

void RemoveStaleTemporaries(const std::string& folder, const std::string& ownName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsOurTempName(entry->d_name, ownName)) stale.push_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : stale) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A writer holds its temporary locked until it is renamed: one we can lock was
        // left by a writer that died, and is ours to remove only if it is our user's.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat named {};
            if (::lstat(path.c_str(), &named) == 0 && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
                ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

namespace {

/// Makes a named temporary beside the target, locked against the sweep above while it
/// lives; -1 with `error` set on failure.
int MakeNamedTemp(const std::string& folder, const std::string& name, std::string& temp, int& error) {
    std::string pattern = folder + "/." + name + kTempSuffix;
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    temp = tempName.data();
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

/// Gives the unnamed file at `fd` the fresh name `temp` beside the target (locked: the
/// lock is on the file, and the descriptor holds it). False with `error` on failure.
bool LinkFreshName(int fd, const std::string& folder, const std::string& name, std::string& temp, int& error) {
    std::random_device source;
    for (int attempt = 0; attempt < kLinkAttempts; ++attempt) {
        std::string suffix;
        while (suffix.size() < kTempRandomChars) suffix += kTempAlphabet[source() % (sizeof kTempAlphabet - 1)];
        temp = folder + "/." + name + "." + suffix;
        if (::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) {
            error = errno;
            return false;
        }
    }
    error = EEXIST;
    return false;
}

}  // namespace

CSafeFileWriter::~CSafeFileWriter() { Abandon(); }

void CSafeFileWriter::Abandon() {
    if (m_nFd < 0) return;
    if (m_bNamed) ::unlink(m_strTemp.c_str());
    ::close(m_nFd);
    m_nFd = -1;
}

bool CSafeFileWriter::Fail(int& error, int cause) {
    error = cause;
    Abandon();
    return false;
}

bool CSafeFileWriter::Prepare(const std::string& linkOrPath, std::span<const std::uint8_t> bytes, int& error,
                              const SafeFileOptions& options) {
    Abandon();
    error = 0;
    m_strGiven = linkOrPath;
    // A rename over a link would replace the link and leave the real file as it was.
    if (!ResolveLinkTarget(linkOrPath, m_strPath, error)) return false;
    struct stat existing {};
    m_bTargetExists = ::stat(m_strPath.c_str(), &existing) == 0;

    // Beside the target, so that the rename stays on one file system and replaces the
    // old file in one step. An unnamed file leaves nothing behind whenever we stop; where
    // the file system has none, a named one does, and the next write here sweeps it.
    m_strFolder = FolderOf(m_strPath);
    m_strName = FileNameOf(m_strPath);
    RemoveStaleTemporaries(m_strFolder, m_strName);
    m_bNamed = false;
    const mode_t mode = TargetMode(m_bTargetExists ? &existing : nullptr, options);
    if (const int fault = Injected(SafeWriteStep::open, m_strGiven)) return Fail(error, fault);
    // An unnamed file is linked through its descriptor's name under /proc.
    if (const int fault = Injected(SafeWriteStep::unnamed, m_strGiven)) errno = fault;
    else if (::access(kDescriptorFolder, F_OK) != 0) errno = EOPNOTSUPP;
    else m_nFd = ::open(m_strFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateTempMode);
    if (m_nFd < 0 && !TmpFileUnsupported(errno)) return Fail(error, errno);
    // Locked for its whole life, so that the sweep of another writer never takes the
    // fresh name it may get before the rename.
    if (m_nFd >= 0) (void)::flock(m_nFd, LOCK_EX | LOCK_NB);
    if (m_nFd < 0) {
        m_nFd = MakeNamedTemp(m_strFolder, m_strName, m_strTemp, error);
        if (m_nFd < 0) return false;
        m_bNamed = true;
    }

    if (!WriteAll(m_nFd, bytes, error)) return Fail(error, error);
    if (const int fault = Injected(SafeWriteStep::write, m_strGiven)) return Fail(error, fault);
    // The new file takes the old one's owner and group where we may give them (as root,
    // or a group of our own); otherwise it stays ours, as any new file would be.
    if (m_bTargetExists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        if (::fchown(m_nFd, existing.st_uid, existing.st_gid) != 0) (void)::fchown(m_nFd, uid_t(-1), existing.st_gid);
    }
    if (::fchmod(m_nFd, mode) != 0) return Fail(error, errno);
    if (::fsync(m_nFd) != 0) return Fail(error, errno);
    if (const int fault = Injected(SafeWriteStep::sync, m_strGiven)) return Fail(error, fault);
    return true;
}

bool CSafeFileWriter::Commit(int& error) {
    error = 0;
    if (m_nFd < 0) {
        error = EBADF;
        return false;
    }
    // The unnamed file takes the target's name at once when there is none yet; over an
    // old file it is linked to a fresh name first, as link cannot replace, and renamed.
    bool placed = false;
    if (!m_bNamed) {
        if (!m_bTargetExists &&
            ::linkat(AT_FDCWD, DescriptorPath(m_nFd).c_str(), AT_FDCWD, m_strPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
            placed = true;
        else if (!m_bTargetExists && errno != EEXIST)
            return Fail(error, errno);
        else if (LinkFreshName(m_nFd, m_strFolder, m_strName, m_strTemp, error))
            m_bNamed = true;
        else
            return Fail(error, error);
    }
    if (!placed) {
        if (const int fault = Injected(SafeWriteStep::rename, m_strGiven)) return Fail(error, fault);
        if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) return Fail(error, errno);
    }
    // The name is the target's now: nothing to remove any more. The lock goes with the
    // descriptor, only once the temporary has its final name.
    m_bNamed = false;
    const int closed = ::close(m_nFd);
    m_nFd = -1;
    if (closed != 0) {
        error = errno;
        return false;
    }
    // Makes the rename itself durable; a folder that cannot be synced does not undo the write.
    const int dirFd = ::open(m_strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, int& error,
                     const SafeFileOptions& options) {
    CSafeFileWriter writer;
    return writer.Prepare(path, bytes, error, options) && writer.Commit(error);
}

std::string DescribeWriteError(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EFBIG: return "the file is larger than the disk allows";
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case EACCES:
    case EPERM: return "you are not allowed to write to that folder";
    case EROFS: return "the folder is read-only";
    default: return DescribeError(error);
    }
}

std::string DescribeError(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

namespace {

std::string OpenProblem(int error) {
    switch (error) {
    case ENOENT: return "the file does not exist";
    case EACCES:
    case EPERM: return "you are not allowed to read it";
    case EISDIR: return "it is a folder, not a file";
    default: return DescribeError(error);
    }
}

/// Why something that is not a plain file cannot be opened as a drawing.
std::string NotAFileProblem(mode_t mode) {
    if (S_ISDIR(mode)) return OpenProblem(EISDIR);
    if (S_ISFIFO(mode)) return "it is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

}  // namespace

bool ReadFileWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem,
                   const ReadFileOptions& options) {
    const bool followLinks = options.followLinks;
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        problem = OpenProblem(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = NotAFileProblem(st.st_mode);
        return false;
    }
    // The name may have been given to a pipe since the check: the open must not wait for
    // a writer, and the descriptor is checked again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        problem = OpenProblem(errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = NotAFileProblem(st.st_mode);
        ::close(fd);
        return false;
    }
    if (std::uint64_t(st.st_size) > options.maxBytes) {
        problem = "the file is larger than " +
                  (options.maxBytes >> kMebiShift ? std::to_string(options.maxBytes >> kMebiShift) + " MiB"
                                                  : std::to_string(options.maxBytes) + " bytes") +
                  ", the most Zarvo opens";
        ::close(fd);
        return false;
    }
    bytes.clear();
    bytes.reserve(std::size_t(st.st_size) + kReadChunk);
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + kReadChunk);
        const ssize_t got = ::read(fd, bytes.data() + used, kReadChunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = "the file could not be read (" + DescribeError(errno) + ")";
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    ::close(fd);
    return true;
}
