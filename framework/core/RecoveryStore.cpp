#include "framework/core/RecoveryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "framework/core/SafeFile.h"

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupOtherBits = 077;
constexpr const char* kInfoHeader = "zarvo-recovery-info 1";
constexpr const char* kDrawingSuffix = ".zrv";
constexpr const char* kInfoSuffix = ".info";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kOpenListSuffix = ".open";
constexpr const char* kOpenListHeader = "zarvo-open-files 1";
/// A list of open files is a path a line; this holds thousands of them.
constexpr std::size_t kMaxOpenListBytes = 1024 * 1024;
constexpr const char* kStateFolder = "/.local/state";
constexpr const char* kRecoverySubfolder = "/zarvo/recovery";
/// An info file is a few short lines; anything larger is not one of ours.
constexpr std::size_t kMaxInfoBytes = 64 * 1024;
constexpr std::size_t kSessionRandomDigits = 16;
constexpr int kLockAttempts = 4;
constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr int kHexBase = 16;

std::string Escape(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

bool ParseInt(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    std::int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool ParseUnsigned(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool AllOf(std::string_view text, int (*pred)(int)) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

int IsLowerHex(int c) { return std::isxdigit(c) && !std::isupper(c) ? 1 : 0; }

/// "PID-RANDOM", as MakeSessionName writes it.
bool IsSessionName(std::string_view name) {
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view random = name.substr(dash + 1);
    return AllOf(name.substr(0, dash), ::isdigit) && random.size() == kSessionRandomDigits && AllOf(random, IsLowerHex);
}

bool ProcessIsAlive(const std::string& session) {
    std::int64_t pid = 0;
    if (!ParseInt(std::string_view(session).substr(0, session.find('-')), pid) || pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string MakeSessionName() {
    std::random_device source;
    std::string random;
    while (random.size() < kSessionRandomDigits) {
        char digits[2 * sizeof(unsigned)] = {};
        const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), source(), kHexBase);
        (void)ec;
        random.append(digits, end);
    }
    random.resize(kSessionRandomDigits);
    return std::to_string(::getpid()) + "-" + random;
}

/// The session a file of the folder belongs to, or empty. Covers the lock, the copies,
/// their infos and the temporaries the safe writer leaves when it is interrupted.
std::string SessionOfFile(const std::string& name) {
    std::string_view stem = name;
    if (!stem.empty() && stem.front() == '.') stem.remove_prefix(1);
    stem = stem.substr(0, stem.find('.'));
    if (IsSessionName(stem)) return std::string(stem);
    const auto dash = stem.rfind('-');
    if (dash == std::string_view::npos || !AllOf(stem.substr(dash + 1), ::isdigit)) return {};
    const std::string_view session = stem.substr(0, dash);
    return IsSessionName(session) ? std::string(session) : std::string();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

/// Reads a small regular file without following a link; false when it is anything else.
bool ReadSmallFile(const std::string& path, std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!ReadFileWhole(path, bytes, problem, ReadFileOptions{.followLinks = false, .maxBytes = kMaxInfoBytes}))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

/// Makes every missing folder on the way to `path`, private, as the state folders are.
/// The errno of the first one that could not be made, or 0: why the folder is missing.
int MakeFolders(const std::string& path) {
    int failure = 0;
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST && failure == 0) failure = errno;
        if (slash == std::string::npos) break;
    }
    return failure;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

std::string FormatRecoveryInfo(const RecoveryCopyInfo& info) {
    std::string text = std::string(kInfoHeader) + "\n";
    text += "path=" + Escape(info.originalPath) + "\n";
    text += "title=" + Escape(info.title) + "\n";
    text += "pid=" + std::to_string(info.pid) + "\n";
    text += "time=" + std::to_string(info.copyTime) + "\n";
    if (info.hasOriginalStat) {
        text += "original-mtime-ns=" + std::to_string(info.originalMtimeNs) + "\n";
        text += "original-size=" + std::to_string(info.originalSize) + "\n";
    }
    if (info.hasContent) {
        text += "content-size=" + std::to_string(info.contentSize) + "\n";
        text += "content-hash=" + std::to_string(info.contentHash) + "\n";
    }
    return text;
}

bool ParseRecoveryInfo(std::string_view text, RecoveryCopyInfo& info) {
    info = RecoveryCopyInfo{};
    const auto firstEnd = text.find('\n');
    if (text.substr(0, firstEnd) != kInfoHeader) return false;
    bool hasMtime = false;
    bool hasSize = false;
    bool hasContentSize = false;
    bool hasContentHash = false;
    std::size_t start = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "path") info.originalPath = Unescape(value);
        else if (key == "title") info.title = Unescape(value);
        else if (key == "pid") ParseInt(value, info.pid);
        else if (key == "time") ParseInt(value, info.copyTime);
        else if (key == "original-mtime-ns") hasMtime = ParseInt(value, info.originalMtimeNs);
        else if (key == "original-size") hasSize = ParseInt(value, info.originalSize);
        else if (key == "content-size") hasContentSize = ParseInt(value, info.contentSize);
        else if (key == "content-hash") hasContentHash = ParseUnsigned(value, info.contentHash);
    }
    info.hasOriginalStat = hasMtime && hasSize;
    info.hasContent = hasContentSize && hasContentHash;
    // A path that no file can have is not taken: the drawing is offered as untitled.
    if (!info.originalPath.empty() &&
        (info.originalPath.front() != '/' || info.originalPath.find('\0') != std::string::npos))
        info.originalPath.clear();
    return true;
}

std::uint64_t RecoveryContentHash(std::span<const std::uint8_t> drawing) {
    constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
    constexpr std::uint64_t kFnvPrime = 1099511628211ull;
    std::uint64_t hash = kFnvOffset;
    for (const std::uint8_t byte : drawing) hash = (hash ^ byte) * kFnvPrime;
    return hash;
}

bool InfoNamesContent(const RecoveryCopyInfo& info, std::span<const std::uint8_t> drawing) {
    return info.hasContent && info.contentSize == static_cast<std::int64_t>(drawing.size()) &&
           info.contentHash == RecoveryContentHash(drawing);
}

void RecordOriginal(RecoveryCopyInfo& info, const std::string& path) {
    struct stat st {};
    info.hasOriginalStat = !path.empty() && ::stat(path.c_str(), &st) == 0;
    info.originalMtimeNs = info.hasOriginalStat ? st.st_mtim.tv_sec * kNanosPerSecond + st.st_mtim.tv_nsec : 0;
    info.originalSize = info.hasOriginalStat ? st.st_size : 0;
}

bool OriginalChangedSince(const RecoveryCopyInfo& info) {
    if (info.originalPath.empty()) return false;
    RecoveryCopyInfo now;
    RecordOriginal(now, info.originalPath);
    // Gone, or there now without having been there when the edits began.
    if (!now.hasOriginalStat || !info.hasOriginalStat) return true;
    return now.originalMtimeNs != info.originalMtimeNs || now.originalSize != info.originalSize;
}

int TakeLockFile(const std::string& path, bool create) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), flags, kPrivateFileMode);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        // Whoever held it may have removed the file before letting go; then our lock is
        // on a name nobody else sees, and the file at `path` is taken afresh.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

std::string CRecoveryStore::DefaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base folder variables must hold absolute paths; a relative one is ignored.
    if (state && state[0] == '/') return std::string(state) + kRecoverySubfolder;
    // Without a home there is no folder: Open then says so instead of using "/".
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + kStateFolder + kRecoverySubfolder;
}

CRecoveryStore::CRecoveryStore(std::string folder) : m_strFolder(std::move(folder)) {
    while (m_strFolder.size() > 1 && m_strFolder.back() == '/') m_strFolder.pop_back();
}

CRecoveryStore::~CRecoveryStore() { Close(); }

bool CRecoveryStore::CheckFolder(int madeError) {
    struct stat st {};
    if (::lstat(m_strFolder.c_str(), &st) != 0) {
        // The folder is missing because making it failed: that failure is the reason
        // (a read-only file system, say), not the absence it left.
        const int reason = madeError != 0 ? madeError : errno;
        m_strProblem = "The recovery folder " + m_strFolder + " cannot be made (" + DescribeError(reason) +
                       "); unsaved work is not protected.";
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        m_strProblem = "The recovery folder " + m_strFolder + " is a symbolic link; unsaved work is not protected.";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_strProblem = "The recovery folder " + m_strFolder + " is not a folder; unsaved work is not protected.";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        m_strProblem = "The recovery folder " + m_strFolder + " belongs to another user; unsaved work is not protected.";
        return false;
    }
    // Our own folder, opened up by hand or by an old umask: the copies are private.
    if ((st.st_mode & kGroupOtherBits) != 0 && ::chmod(m_strFolder.c_str(), kFolderMode) != 0) {
        m_strProblem = "The recovery folder " + m_strFolder + " cannot be made private; unsaved work is not protected.";
        return false;
    }
    return true;
}

bool CRecoveryStore::Open() {
    if (IsOpen()) return true;
    m_strProblem.clear();
    if (m_strFolder.empty() || m_strFolder.front() != '/') {
        m_strProblem = "No folder for recovery copies was found; unsaved work is not protected.";
        return false;
    }
    if (!CheckFolder(MakeFolders(m_strFolder))) return false;
    m_strSession = MakeSessionName();
    m_nLockFd = TakeLockFile(LockPathOf(m_strSession), true);
    if (m_nLockFd < 0) {
        m_strProblem = "The recovery folder " + m_strFolder + " cannot be written (" + DescribeError(errno) +
                       "); unsaved work is not protected.";
        m_strSession.clear();
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m_nLockFd, 0) == 0) {
        const ssize_t written = ::pwrite(m_nLockFd, pid.data(), pid.size(), 0);
        (void)written;  // the pid is for people; the lock itself is what counts
    }
    return true;
}

std::string CRecoveryStore::LockPathOf(const std::string& session) const {
    return m_strFolder + "/" + session + kLockSuffix;
}

std::string CRecoveryStore::DrawingPathOf(unsigned slot) const {
    return m_strFolder + "/" + m_strSession + "-" + std::to_string(slot) + kDrawingSuffix;
}

std::string CRecoveryStore::InfoPathOf(unsigned slot) const {
    return m_strFolder + "/" + m_strSession + "-" + std::to_string(slot) + kInfoSuffix;
}

bool CRecoveryStore::WriteCopy(unsigned slot, std::span<const std::uint8_t> drawing, const RecoveryCopyInfo& info,
                               int& error) const {
    if (!IsOpen()) {
        error = EBADF;
        return false;
    }
    const SafeFileOptions options{kPrivateFileMode, false};
    RecoveryCopyInfo named = info;
    named.hasContent = true;
    named.contentSize = static_cast<std::int64_t>(drawing.size());
    named.contentHash = RecoveryContentHash(drawing);
    const std::string text = FormatRecoveryInfo(named);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Both are written whole before either takes its name: a full disk or a failed write
    // leaves the previous pair. Over a previous pair the drawing takes its name first, so
    // a crash between the two names leaves the new drawing with the old info, which then
    // does not name it (see InfoNamesContent) but still tells its path and title. The
    // first copy of a slot has no info yet: its info goes first, so that its drawing
    // never appears without one; an info alone is never offered.
    CSafeFileWriter drawingWriter;
    CSafeFileWriter infoWriter;
    if (!drawingWriter.Prepare(DrawingPathOf(slot), drawing, error, options) ||
        !infoWriter.Prepare(InfoPathOf(slot), std::span<const std::uint8_t>(bytes, text.size()), error, options))
        return false;
    struct stat st {};
    const bool hasInfo = ::lstat(InfoPathOf(slot).c_str(), &st) == 0;
    if (!hasInfo) return infoWriter.Commit(error) && drawingWriter.Commit(error);
    return drawingWriter.Commit(error) && infoWriter.Commit(error);
}

void CRecoveryStore::RemoveCopy(unsigned slot) const {
    if (!IsOpen()) return;
    ::unlink(DrawingPathOf(slot).c_str());
    ::unlink(InfoPathOf(slot).c_str());
}

std::vector<RecoveryCopy> CRecoveryStore::ClaimEndedCopies() {
    std::vector<RecoveryCopy> copies;
    if (!IsOpen()) return copies;
    std::map<std::string, std::vector<std::string>> filesOf;
    for (const std::string& name : FolderEntries(m_strFolder)) {
        const std::string session = SessionOfFile(name);
        if (!session.empty() && session != m_strSession) filesOf[session].push_back(name);
    }
    for (const auto& [sessionOfFiles, names] : filesOf) {
        // A named copy: older compilers cannot capture a structured binding.
        const std::string& session = sessionOfFiles;
        if (std::any_of(m_claims.begin(), m_claims.end(), [&](const Claim& c) { return c.session == session; }))
            continue;
        int fd = TakeLockFile(LockPathOf(session), false);
        // A session whose lock file someone deleted is taken for live while its pid
        // runs: a reused pid only delays the offer, a wrong guess would give away the
        // copies of a running editor.
        if (fd < 0 && errno == ENOENT && !ProcessIsAlive(session)) fd = TakeLockFile(LockPathOf(session), true);
        if (fd < 0) continue;  // its editor is still running, or another one has claimed it
        m_claims.push_back({session, fd});
        for (const std::string& name : names) {
            if (name.front() == '.' || !EndsWith(name, kDrawingSuffix)) continue;
            RecoveryCopy copy;
            copy.session = session;
            copy.drawingPath = m_strFolder + "/" + name;
            copy.infoPath = copy.drawingPath.substr(0, copy.drawingPath.size() - std::strlen(kDrawingSuffix)) + kInfoSuffix;
            struct stat st {};
            if (::lstat(copy.drawingPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            copy.fileTime = st.st_mtim.tv_sec;
            std::string text;
            copy.hasInfo = ReadSmallFile(copy.infoPath, text) && ParseRecoveryInfo(text, copy.info);
            if (!copy.hasInfo) {
                copy.info = RecoveryCopyInfo{};
                copy.info.copyTime = copy.fileTime;
            }
            copies.push_back(std::move(copy));
        }
    }
    return copies;
}

void CRecoveryStore::RemoveClaimed(const RecoveryCopy& copy) {
    const bool claimed = std::any_of(m_claims.begin(), m_claims.end(),
                                     [&](const Claim& c) { return c.session == copy.session; });
    if (!claimed) return;
    ::unlink(copy.drawingPath.c_str());
    ::unlink(copy.infoPath.c_str());
}

void CRecoveryStore::EndSession(const std::string& session, int fd) const {
    std::vector<std::string> mine;
    bool copyLeft = false;
    for (const std::string& name : FolderEntries(m_strFolder)) {
        if (SessionOfFile(name) != session) continue;
        mine.push_back(name);
        copyLeft |= name.front() != '.' && EndsWith(name, kDrawingSuffix);
    }
    // A session with copies keeps its lock file: the next start finds it unlocked. One
    // without goes entirely, strays first and the lock last, while it is still held, so
    // nobody takes a lock on a name that is going away.
    if (!copyLeft) {
        const std::string lockName = session + kLockSuffix;
        for (const std::string& name : mine)
            if (name != lockName) ::unlink((m_strFolder + "/" + name).c_str());
        ::unlink(LockPathOf(session).c_str());
    }
    ::close(fd);
}

void CRecoveryStore::ReleaseClaims() {
    for (const Claim& claim : m_claims) EndSession(claim.session, claim.fd);
    m_claims.clear();
}

void CRecoveryStore::Close() {
    ReleaseClaims();
    if (m_nLockFd < 0) return;
    EndSession(m_strSession, m_nLockFd);
    m_nLockFd = -1;
}

std::string CRecoveryStore::OpenListPathOf(const std::string& session) const {
    return m_strFolder + "/" + session + kOpenListSuffix;
}

bool CRecoveryStore::SessionIsLive(const std::string& session) const {
    const int fd = ::open(LockPathOf(session).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT && ProcessIsAlive(session);
    // A shared probe fails exactly while the session holds its exclusive lock.
    const bool live = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return live;
}

void CRecoveryStore::PublishOpenFiles(const std::vector<std::string>& paths) {
    if (!IsOpen() || paths == m_publishedOpen) return;
    std::string text = std::string(kOpenListHeader) + "\n";
    for (const std::string& path : paths) text += Escape(path) + "\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    int error = 0;
    const SafeFileOptions options{kPrivateFileMode, false};
    if (WriteFileSafely(OpenListPathOf(m_strSession), std::span<const std::uint8_t>(bytes, text.size()), error, options))
        m_publishedOpen = paths;
}

std::vector<std::int64_t> CRecoveryStore::OpenElsewhere(const std::string& path) const {
    std::vector<std::int64_t> pids;
    if (!IsOpen()) return pids;
    for (const std::string& name : FolderEntries(m_strFolder)) {
        if (name.front() == '.' || !EndsWith(name, kOpenListSuffix)) continue;
        const std::string session = SessionOfFile(name);
        if (session.empty() || session == m_strSession || name != session + kOpenListSuffix) continue;
        std::vector<std::uint8_t> bytes;
        std::string problem;
        if (!ReadFileWhole(m_strFolder + "/" + name, bytes, problem,
                           ReadFileOptions{.followLinks = false, .maxBytes = kMaxOpenListBytes}))
            continue;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::size_t start = 0;
        bool headerSeen = false;
        bool listed = false;
        while (start < text.size() && !listed) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            if (!headerSeen) {
                if (line != kOpenListHeader) break;
                headerSeen = true;
            } else {
                listed = Unescape(line) == path;
            }
            start = end + 1;
        }
        // The liveness probe last: it is the dearest step, and most lists do not name the file.
        if (!listed || !SessionIsLive(session)) continue;
        std::int64_t pid = 0;
        if (ParseInt(std::string_view(session).substr(0, session.find('-')), pid)) pids.push_back(pid);
    }
    return pids;
}
