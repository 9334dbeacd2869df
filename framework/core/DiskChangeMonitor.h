#pragma once
// Notices when the file an open document stands for is changed on disk by someone else
// (another program, another Zarvo) and says so once per change. The watching itself is
// the platform's (IFileWatcher); the decisions are made here, without a window system.
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Document.h"

/// Hears of changes to files and folders on disk.
struct IFileWatcher {
    virtual ~IFileWatcher() = default;
    /// Watches exactly these paths (files and folders) from now on.
    virtual void SetPaths(const std::vector<std::string>& paths) = 0;
    /// Told with the watched path that changed.
    std::function<void(const std::string& path)> m_onChange;
};

class CDiskChangeMonitor {
public:
    using DocumentList = std::function<std::vector<CDocument*>()>;

    /// `documents` lists the open documents; it is asked at every sync and every change.
    CDiskChangeMonitor(IFileWatcher& watcher, DocumentList documents);
    ~CDiskChangeMonitor();
    CDiskChangeMonitor(const CDiskChangeMonitor&) = delete;
    CDiskChangeMonitor& operator=(const CDiskChangeMonitor&) = delete;

    /// Watches the files of the open documents and their folders (a file replaced by a
    /// rename is seen through its folder). Cheap when nothing was opened, saved or closed.
    void Sync();
    /// Checks every document whose file or folder is `path`.
    void OnPathChanged(const std::string& path);

    /// Told once when a document's file was changed by someone else, and once when it was
    /// removed; again only after the document was saved. The document's disk note says
    /// the same until then.
    std::function<void(CDocument* doc, DiskFileState state)> m_onChanged;

private:
    struct Followed {
        CDocument* doc = nullptr;
        std::string path;
        unsigned saveCount = 0;
        DiskFileState reported = DiskFileState::same;
    };

    Followed& Follow(CDocument* doc);
    void Check(Followed& f);

    IFileWatcher& m_watcher;
    DocumentList m_documents;
    std::vector<Followed> m_followed;
    std::vector<std::string> m_watched;
};

/// The folder part of a path ("/a/b.zrv" gives "/a"; a bare name gives ".").
std::string FolderOfPath(const std::string& path);
