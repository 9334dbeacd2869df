#pragma once
// The folder of recovery copies. Each running editor is one session: a lock file held
// with flock for the session's life tells a live session from an ended one, and every
// copy carries the session's name, so no session ever takes another live one's copies.
//
// Files in the folder, for session S (the pid and a random part) and copy number N:
//   S.lock      the session's lock; its text is the pid
//   S-N.zrv     the drawing, in the normal file format
//   S-N.info    what the copy is of: "key=value" lines (see FormatRecoveryInfo)
//   S.open      the files the session has open, one path a line, for other editors to see
//
// The open files are told here and not in lock files beside the drawings: the session's
// lock already tells a live editor from one that crashed, so no stale mark is ever left,
// and nothing is written into the user's folders (which may be read-only or shared).
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What a copy is of. Read back from a file that anyone could have written.
struct RecoveryCopyInfo {
    std::string originalPath;  ///< empty for an untitled drawing
    std::string title;
    std::int64_t pid = 0;
    std::int64_t copyTime = 0;  ///< seconds since the epoch
    /// The original file as it was when the edits began (open or last save).
    bool hasOriginalStat = false;
    std::int64_t originalMtimeNs = 0;
    std::int64_t originalSize = 0;
    /// The drawing this info was written beside: its size and hash. The info is written
    /// after its drawing, so a crash or a failed write between the two leaves a drawing
    /// whose info does not name it; its time is then the drawing file's own.
    bool hasContent = false;
    std::int64_t contentSize = 0;
    std::uint64_t contentHash = 0;
};

/// The hash an info keeps of its drawing (64-bit FNV-1a).
std::uint64_t RecoveryContentHash(std::span<const std::uint8_t> drawing);
/// True when `info` names exactly these drawing bytes.
bool InfoNamesContent(const RecoveryCopyInfo& info, std::span<const std::uint8_t> drawing);

std::string FormatRecoveryInfo(const RecoveryCopyInfo& info);
/// Reads what FormatRecoveryInfo wrote; unknown keys and malformed numbers are skipped.
/// False when the text is not an info file at all.
bool ParseRecoveryInfo(std::string_view text, RecoveryCopyInfo& info);

/// The original's state now against what the info recorded: true when its size or
/// modification time differ or it is gone. False for untitled drawings.
bool OriginalChangedSince(const RecoveryCopyInfo& info);
/// Fills the original-file fields of `info` from the file at `path` as it is now.
void RecordOriginal(RecoveryCopyInfo& info, const std::string& path);

/// A copy left by an ended session.
struct RecoveryCopy {
    std::string session;
    std::string drawingPath;
    std::string infoPath;
    bool hasInfo = false;  ///< false: the info is missing or unreadable; the drawing is still offered
    RecoveryCopyInfo info;
    std::int64_t fileTime = 0;  ///< the drawing's modification time, when the info has none
};

class CRecoveryStore {
public:
    /// $XDG_STATE_HOME/zarvo/recovery, or ~/.local/state/zarvo/recovery when the variable
    /// is unset or not an absolute path.
    static std::string DefaultFolder();

    explicit CRecoveryStore(std::string folder);
    /// Gives up the claims and ends the session; copies left behind stay for the next start.
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    /// Makes the folder (mode 0700) and takes this session's lock. A folder that is a
    /// symbolic link, not a folder, or owned by another user is refused: false, and
    /// Problem() says why in a sentence for the status bar.
    bool Open();
    bool IsOpen() const { return m_nLockFd >= 0; }
    const std::string& Problem() const { return m_strProblem; }
    const std::string& Folder() const { return m_strFolder; }
    const std::string& Session() const { return m_strSession; }

    std::string DrawingPathOf(unsigned slot) const;
    std::string InfoPathOf(unsigned slot) const;
    /// Writes copy `slot` safely (mode 0600): both files are written whole first, then
    /// they take their names, the drawing before the info (which names the drawing's
    /// content) once the slot has a pair, so a failed write leaves the previous pair as
    /// it was. Safe to call from another thread
    /// than the others, as long as one slot is written by one thread at a time. On
    /// failure `error` holds the errno.
    bool WriteCopy(unsigned slot, std::span<const std::uint8_t> drawing, const RecoveryCopyInfo& info,
                   int& error) const;
    void RemoveCopy(unsigned slot) const;

    /// The copies of every session whose process has ended. Each such session is claimed
    /// (its lock held) until ReleaseClaims, so another editor starting now skips it.
    std::vector<RecoveryCopy> ClaimEndedCopies();
    /// Deletes one copy of a claimed session.
    void RemoveClaimed(const RecoveryCopy& copy);
    /// Lets go of the claimed sessions; a session with no copy left loses its lock file
    /// and any stray file of it.
    void ReleaseClaims();

    /// Says which files this session has open (absolute, canonical paths) to the other
    /// editors. Written only when the list changed since the last call.
    void PublishOpenFiles(const std::vector<std::string>& paths);
    /// The process ids of the other running editors that have `path` (absolute,
    /// canonical) open; empty when none has.
    std::vector<std::int64_t> OpenElsewhere(const std::string& path) const;

    /// Ends the session now (what the destructor does).
    void Close();

private:
    struct Claim {
        std::string session;
        int fd = -1;
    };

    std::string LockPathOf(const std::string& session) const;
    std::string OpenListPathOf(const std::string& session) const;
    /// True while the session's editor runs: its lock is held (probed without taking it
    /// for long, so a starting editor's claim is not kept waiting).
    bool SessionIsLive(const std::string& session) const;
    /// Lets go of a session's lock; a session without copies loses all its files.
    void EndSession(const std::string& session, int fd) const;
    /// `madeError`: the errno of the first folder that could not be made, or 0.
    bool CheckFolder(int madeError);

    std::string m_strFolder;
    std::string m_strSession;
    std::string m_strProblem;
    int m_nLockFd = -1;
    std::vector<Claim> m_claims;
    std::vector<std::string> m_publishedOpen;
};

/// Takes the lock file at `path` with flock, without waiting: the descriptor, or -1 with
/// errno set (EWOULDBLOCK: another holder has it; ENOENT: no such file and `create` was
/// false). The lock is on the file that is at `path` now, not on one that was removed
/// while we waited.
int TakeLockFile(const std::string& path, bool create);
