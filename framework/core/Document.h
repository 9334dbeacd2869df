#pragma once
// The framework's document: title, path, modified flag, its views, and the open and
// save machinery around the document's own Serialize.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/CmdTarget.h"
#include "framework/core/Signal.h"

class CArchive;
class CView;

/// What tells one file on disk from another without reading it: whoever writes the file,
/// or puts another in its place, changes at least one of these.
struct CFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const CFileIdentity&) const = default;
    /// The identity of the regular file `path` names (links followed); false when there is none.
    static bool Of(const std::string& path, CFileIdentity& out);
};

/// The file at a document's path against the one the document last read or wrote.
enum class DiskFileState {
    unknown,  ///< the document has no file, or never read or wrote one
    same,     ///< the same bytes (a touched file with the same content counts as the same)
    changed,  ///< someone else wrote other bytes there
    gone,     ///< no file is there any more
};

/// A digest of file content, to tell a touched file from a rewritten one.
std::uint64_t ContentDigest(const std::uint8_t* data, std::size_t size);

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    /// Base step: empties the contents and clears the modified flag.
    virtual bool OnNewDocument();
    /// Base step: reads the whole file, runs Serialize in load mode and reports a file
    /// that cannot be read (or a load that failed) with a message titled "Zarvo". Only a
    /// regular file is opened; a pipe, a folder or a device is refused at once. A load
    /// that Serialize abandons (CArchive::Abandon) fails without a message. A failed
    /// open leaves the path, the title and the modified flag as they were.
    virtual bool OnOpenDocument(const std::string& path);
    /// Runs Serialize in store mode and writes the bytes to a temporary file in the
    /// target's folder, flushed and renamed over the target only when complete; the old
    /// file is left intact on any failure, which is reported titled "Zarvo". A path that
    /// is a symbolic link updates the file it points to and stays a link. On success the
    /// path becomes the document's and the modified flag is cleared; Serialize itself
    /// leaves the flag alone, so that a copy taken through it does not count as a save.
    virtual bool OnSaveDocument(const std::string& path);
    /// Base step: asks the owner (the document manager) to destroy the frames, views
    /// and the document itself. Without an owner nothing more happens.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar) = 0;

    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) {
        m_bModified = modified;
        if (modified) NoteContentsChanged();
    }
    /// Told at every change of the contents and every SetModifiedFlag(true), so a
    /// watcher (the recovery copies) hears of an edit even while the flag stays set.
    CSignal<>& ContentsChanged() { return m_contentsChanged; }

    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetPathName() const { return m_strPathName; }
    /// Sets the path and, as the title, its file name.
    void SetPathName(const std::string& path);

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }

    /// Compares the file at the document's path with the one it last read or wrote. The
    /// file is read only when its identity differs; if its bytes are still ours, its new
    /// identity is taken as the document's, so a touch is looked at once.
    DiskFileState CheckDiskFile();
    /// The document stands for the file at its path as it was when `identity` was taken;
    /// without a digest any other identity counts as a change. A recovered drawing takes
    /// over its original this way, as the original was when the edits began. An inode
    /// of 0 is not compared.
    void SetDiskFile(const CFileIdentity& identity, std::optional<std::uint64_t> digest);
    /// What the window says about the file on disk: changed or gone once someone else
    /// changed it, same again after an open or a save.
    DiskFileState GetDiskNote() const { return m_nDiskNote; }
    void SetDiskNote(DiskFileState note) { m_nDiskNote = note; }

    /// Counts successful saves; lets views tell whether something happened since.
    unsigned GetSaveCount() const { return m_nSaveCount; }

    /// Shows a failed open's or save's report to the user; empty, the report is only
    /// kept (GetLastError), for a caller without a user (the headless export). Set to a
    /// message box titled "Zarvo" at first.
    std::function<void(const std::string&)> m_showError;

    /// Who destroys the document on close (the document manager); may be empty.
    std::function<void(CDocument*)> m_onClose;

    /// The one report of the last failed open or save, the whole message ("Cannot open
    /// "a.zrv": the file does not exist."); empty after a success. It was shown to the
    /// user, except for a load the user abandoned.
    const std::string& GetLastError() const { return m_strLastError; }

protected:
    /// Reports a read or write problem titled "Zarvo" and keeps it as the last error.
    void ReportError(const std::string& message);
    void NoteContentsChanged() { m_contentsChanged.Emit(); }

private:
    std::string m_strTitle;
    std::string m_strPathName;
    bool m_bModified = false;
    std::vector<CView*> m_views;
    unsigned m_nSaveCount = 0;
    CSignal<> m_contentsChanged;
    std::string m_strLastError;
    /// The file this document last read or wrote, while the document's path is
    /// m_strDiskPath; another path (a new name) knows nothing of its file.
    std::string m_strDiskPath;
    CFileIdentity m_diskIdentity;
    std::optional<std::uint64_t> m_diskDigest;
    DiskFileState m_nDiskNote = DiskFileState::same;
};
