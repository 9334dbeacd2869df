#include "framework/core/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr const char* kTempSuffix = ".XXXXXX";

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

}  // namespace

bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, int& error,
                     const SafeFileOptions& options) {
    error = 0;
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
