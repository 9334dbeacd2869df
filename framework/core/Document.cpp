#include "framework/core/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/Archive.h"
#include "framework/core/SafeFile.h"
#include "framework/core/Services.h"
#include "framework/core/View.h"

namespace {

constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kNoMemoryProblem = "there is not enough memory to open it";

std::string SaveProblem(int error) { return DescribeWriteError(error); }

}  // namespace

bool CFileIdentity::Of(const std::string& path, CFileIdentity& out) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    constexpr std::int64_t kNanosPerSecond = 1000000000;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * kNanosPerSecond + st.st_mtim.tv_nsec;
    return true;
}

std::uint64_t ContentDigest(const std::uint8_t* data, std::size_t size) {
    // FNV-1a: enough to tell a rewrite from a touch; nobody forges our own files.
    constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t digest = kOffsetBasis;
    for (std::size_t i = 0; i < size; ++i) digest = (digest ^ data[i]) * kPrime;
    return digest ^ size;
}

CDocument::CDocument() : m_showError([](const std::string& message) { AfxMessageBox(message, MB_OK | MB_ICONERROR); }) {}

CDocument::~CDocument() {
    // The views outlive nothing of ours; they must not call back into a dead document.
    for (CView* view : m_views) {
        view->m_pDocument = nullptr;
        view->OnDocumentDetached(this);
    }
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    m_strLastError.clear();
    std::vector<std::uint8_t> bytes;
    std::string problem;
    // Taken before the read: a write that comes during it makes the file differ later.
    CFileIdentity identity;
    const bool identified = CFileIdentity::Of(path, identity);
    bool read = false;
    // Memory running out is a refused file like any other, never the end of the program;
    // a load gathers its shapes apart, so what it made goes with the exception.
    try {
        read = ReadFileWhole(path, bytes, problem);
    } catch (const std::bad_alloc&) {
        problem = kNoMemoryProblem;
    }
    if (!read) {
        ReportError("Cannot open \"" + FileNameOf(path) + "\": " + problem + ".");
        return false;
    }
    DeleteContents();
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    try {
        Serialize(ar);
    } catch (const std::bad_alloc&) {
        ar.Fail(kNoMemoryProblem);
    }
    if (ar.Failed()) {
        const std::string reason = ar.FailReason().empty() ? "the file is damaged" : ar.FailReason();
        const std::string message = "Cannot open \"" + FileNameOf(path) + "\": " + reason + ".";
        // The user stopped the load and needs no report of it; the reason is kept all
        // the same, for callers that have no user to ask (the headless export).
        if (ar.Abandoned()) m_strLastError = message;
        else ReportError(message);
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    m_strDiskPath = identified ? path : std::string();
    m_diskIdentity = identity;
    m_diskDigest = ContentDigest(bytes.data(), bytes.size());
    m_nDiskNote = DiskFileState::same;
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    m_strLastError.clear();
    const std::string name = FileNameOf(path);
    auto fail = [&](const std::string& problem) {
        ReportError("Cannot save \"" + name + "\": " + problem + ".");
        return false;
    };

    CArchive ar;
    Serialize(ar);
    if (ar.Failed()) return fail(ar.FailReason().empty() ? "the drawing could not be written" : ar.FailReason());

    // A link is saved through: the checks below are about the file it finally names.
    std::string target;
    int linkError = 0;
    if (!ResolveLinkTarget(path, target, linkError)) {
        if (linkError == ENOENT) return fail("it is a link to \"" + target + "\", in a folder that does not exist");
        if (linkError == ELOOP) return fail("it is a link that leads round in a circle");
        return fail(SaveProblem(linkError));
    }
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) return fail("a folder of that name is in the way");
    if (targetExists && !S_ISREG(existing.st_mode)) return fail("something that is not a file is in the way");
    // Replacing a read-only file by rename would succeed; its owner marked it to be kept.
    if (targetExists && (existing.st_mode & kAnyWriteBit) == 0) return fail("the file is read-only");
    if (targetExists && ::access(target.c_str(), W_OK) != 0)
        return fail(errno == EROFS ? SaveProblem(EROFS) : "you are not allowed to change the file");

    int error = 0;
    if (!WriteFileSafely(path, ar.Bytes(), error)) return fail(SaveProblem(error));

    // The document keeps the name the user chose, the link and not its target.
    SetPathName(path);
    SetModifiedFlag(false);
    ++m_nSaveCount;
    m_strDiskPath = CFileIdentity::Of(path, m_diskIdentity) ? path : std::string();
    m_diskDigest = ContentDigest(ar.Bytes().data(), ar.Bytes().size());
    m_nDiskNote = DiskFileState::same;
    return true;
}

DiskFileState CDocument::CheckDiskFile() {
    if (m_strPathName.empty() || m_strPathName != m_strDiskPath) return DiskFileState::unknown;
    CFileIdentity now;
    if (!CFileIdentity::Of(m_strPathName, now)) return DiskFileState::gone;
    CFileIdentity known = m_diskIdentity;
    if (known.inode == 0) {
        known.device = now.device;
        known.inode = now.inode;
    }
    if (now == known) return DiskFileState::same;
    // A different size is a different content: no need to read it.
    if (!m_diskDigest || now.size != known.size) return DiskFileState::changed;
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!ReadFileWhole(m_strPathName, bytes, problem)) return DiskFileState::changed;
    if (ContentDigest(bytes.data(), bytes.size()) != *m_diskDigest) return DiskFileState::changed;
    m_diskIdentity = now;
    return DiskFileState::same;
}

void CDocument::SetDiskFile(const CFileIdentity& identity, std::optional<std::uint64_t> digest) {
    m_strDiskPath = m_strPathName;
    m_diskIdentity = identity;
    m_diskDigest = digest;
}

void CDocument::OnCloseDocument() {
    if (m_onClose) {
        // The owner may destroy this document: nothing of it is touched afterwards.
        auto onClose = m_onClose;
        onClose(this);
    }
}

void CDocument::SetPathName(const std::string& path) {
    m_strPathName = path;
    SetTitle(FileNameOf(path));
}

void CDocument::AddView(CView* view) {
    if (!view || view->m_pDocument == this) return;
    if (view->m_pDocument) view->m_pDocument->RemoveView(view);
    m_views.push_back(view);
    view->m_pDocument = this;
    view->OnDocumentAttached();
}

void CDocument::RemoveView(CView* view) {
    if (!view) return;
    const auto found = std::find(m_views.begin(), m_views.end(), view);
    if (found == m_views.end()) return;
    m_views.erase(found);
    view->m_pDocument = nullptr;
    view->OnDocumentDetached(this);
}

void CDocument::ReportError(const std::string& message) {
    m_strLastError = message;
    if (m_showError) m_showError(message);
}
