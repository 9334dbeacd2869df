#include "framework/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr const char* kTempSuffix = ".XXXXXX";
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

bool WriteFileSafely(const std::string& linkOrPath, std::span<const std::uint8_t> bytes, int& error,
                     const SafeFileOptions& options) {
    // A rename over a link would replace the link and leave the real file as it was.
    std::string path;
    if (!ResolveLinkTarget(linkOrPath, path, error)) return false;
    struct stat existing {};
    const bool targetExists = ::stat(path.c_str(), &existing) == 0;

    // Beside the target, so that the rename stays on one file system and replaces the
    // old file in one step.
    const std::string folder = FolderOf(path);
    std::string temp = folder + "/." + FileNameOf(path) + kTempSuffix;
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back('\0');
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) {
        error = errno;
        return false;
    }
    temp = tempName.data();

    bool ok = WriteAll(fd, bytes, error);
    // The new file takes the old one's owner and group where we may give them (as root,
    // or a group of our own); otherwise it stays ours, as any new file would be.
    if (ok && targetExists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) (void)::fchown(fd, uid_t(-1), existing.st_gid);
    }
    if (ok && ::fchmod(fd, TargetMode(targetExists ? &existing : nullptr, options)) != 0) {
        ok = false;
        error = errno;
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself durable; a folder that cannot be synced does not undo the write.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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
