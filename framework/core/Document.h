#pragma once
// The framework's document: title, path, modified flag, its views, and the open and
// save machinery around the document's own Serialize.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/CmdTarget.h"
#include "framework/core/Signal.h"

class CArchive;
class CView;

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
};
