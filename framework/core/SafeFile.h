#pragma once
// The one rule by which Zarvo writes a file: the bytes go to an unnamed temporary file in
// the target's folder, are flushed to the disk, and only then is the file given the
// target's name (or a fresh name renamed over an old target), and the folder synced. A
// failure at any step leaves the old file as it was, and a crash leaves no stray file.
// Where the file system has no unnamed files, the temporary is named ".NAME.XXXXXX" and
// held locked while it lives; the next write into that folder removes those left behind.
// A target that is a symbolic link is followed to the file it finally names, so that the
// real file is updated and the link stays a link.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct SafeFileOptions {
    /// Permission bits of a file that does not exist yet, before the umask. An existing
    /// target keeps its own permission bits.
    mode_t newFileMode = 0666;
    /// False for private files (recovery copies): newFileMode is taken as it stands.
    bool applyUmask = true;
};

/// One write by the rule above in two steps, so that several files can be written whole
/// before any of them takes its name: Prepare writes and flushes the bytes, Commit gives
/// them the target's name. A writer destroyed or prepared again before its Commit leaves
/// the target as it was. Each step returns false with `error` set to the errno.
class CSafeFileWriter {
public:
    CSafeFileWriter() = default;
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    bool Prepare(const std::string& path, std::span<const std::uint8_t> bytes, int& error,
                 const SafeFileOptions& options = {});
    bool Commit(int& error);
    /// Drops what Prepare wrote.
    void Abandon();

private:
    bool Fail(int& error, int cause);

    std::string m_strGiven;  ///< the path as the caller gave it
    std::string m_strPath;
    std::string m_strFolder;
    std::string m_strName;
    std::string m_strTemp;  ///< the temporary's name, while it has one
    int m_nFd = -1;
    bool m_bNamed = false;
    bool m_bTargetExists = false;
};

/// Writes `bytes` to `path` by the rule above. On failure returns false with `error` set
/// to the errno of the step that failed; nothing at `path` has changed then.
bool WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes, int& error,
                     const SafeFileOptions& options = {});

/// Removes the temporaries a dead writer left in `folder`: our name pattern for the
/// target `ownName` or a file of the kinds Zarvo writes, owned by us and not locked by a
/// writer at work.
void RemoveStaleTemporaries(const std::string& folder, const std::string& ownName);

/// The steps of WriteFileSafely a test can make fail. At `unnamed`, EOPNOTSUPP stands for
/// a file system without unnamed files: the writer takes the named way instead.
enum class SafeWriteStep { open, unnamed, write, sync, rename };
/// For tests: asked at each step of a write to `path` (as given); a non-zero errno fails
/// that step as the system would.
using SafeWriteFault = std::function<int(SafeWriteStep step, const std::string& path)>;
void SetSafeWriteFault(SafeWriteFault fault);

/// Follows `path` through its chain of symbolic links to the name it finally stands for,
/// in `target`. A path that is no link is its own target, whether it exists or not. A
/// dangling link's target is the name it points to, accepted only when that name's folder
/// exists (false, ENOENT, otherwise); a chain that does not end gives false with ELOOP.
/// On failure `target` holds the last name reached.
bool ResolveLinkTarget(const std::string& path, std::string& target, int& error);

struct ReadFileOptions {
    /// False for the recovery folder's own files: a link put in their place is refused.
    bool followLinks = true;
    /// A larger file is refused before a byte is read. The default, 1 GiB, is what a
    /// desktop can be sure to hold once as bytes and once as shapes.
    std::uint64_t maxBytes = std::uint64_t(1) << 30;
};

/// Reads the whole of a regular file into `bytes`; false with `problem` saying why, in
/// words for the user. A pipe, a device or a folder is refused before it can block the
/// open or the reads.
bool ReadFileWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem,
                   const ReadFileOptions& options = {});

/// The system's text for an errno, starting in lower case to follow a colon.
std::string DescribeError(int error);
/// Why a file could not be written, in words for the user: the disk is full, the folder
/// is on a read-only file system, you are not allowed, the folder does not exist.
std::string DescribeWriteError(int error);
