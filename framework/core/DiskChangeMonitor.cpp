/*
 * Turns path notices from the watcher into reports about open documents whose disk file changed or
 * vanished. A notice first runs Sync, which matches the followed records and watched paths to the
 * open documents, then checks the affected ones. Each record keeps the last reported state, so
 * repeated notices stay quiet until a save resets it.
 */
#include "framework/core/DiskChangeMonitor.h"

#include <algorithm>

std::string FolderOfPath(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

CDiskChangeMonitor::CDiskChangeMonitor(IFileWatcher& watcher, DocumentList documents)
    : m_watcher(watcher), m_documents(std::move(documents)) {
    m_watcher.m_onChange = [this](const std::string& path) { OnPathChanged(path); };
}

// The callback captures this object and must not outlast it; the watcher has to live longer than
// the monitor.
CDiskChangeMonitor::~CDiskChangeMonitor() { m_watcher.m_onChange = nullptr; }

CDiskChangeMonitor::Followed& CDiskChangeMonitor::Follow(CDocument* doc) {
    auto found = std::find_if(m_followed.begin(), m_followed.end(), [doc](const Followed& f) { return f.doc == doc; });
    if (found == m_followed.end()) {
        m_followed.push_back({doc, doc->GetPathName(), doc->GetSaveCount(), DiskFileState::same});
        return m_followed.back();
    }
    // A save (or a new name) makes the file ours again: the next change is news.
    if (found->path != doc->GetPathName() || found->saveCount != doc->GetSaveCount()) {
        *found = {doc, doc->GetPathName(), doc->GetSaveCount(), DiskFileState::same};
    }
    return *found;
}

void CDiskChangeMonitor::Sync() {
    const std::vector<CDocument*> docs = m_documents();
    // Documents that closed are forgotten before anything could follow their pointers.
    std::erase_if(m_followed, [&](const Followed& f) { return std::find(docs.begin(), docs.end(), f.doc) == docs.end(); });
    std::vector<std::string> paths;
    for (CDocument* doc : docs) {
        Follow(doc);
        if (doc->GetPathName().empty()) continue;
        paths.push_back(doc->GetPathName());
        paths.push_back(FolderOfPath(doc->GetPathName()));
    }
    // Sorting makes the comparison independent of document order, and a folder shared by two files
    // is watched once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    if (paths == m_watched) return;
    m_watched = paths;
    m_watcher.SetPaths(m_watched);
}

void CDiskChangeMonitor::OnPathChanged(const std::string& path) {
    Sync();
    for (Followed& f : m_followed) {
        // For /a/b.zrv, a notice about the file itself or about /a leads to a check.
        if (f.path.empty() || (f.path != path && FolderOfPath(f.path) != path)) continue;
        Check(f);
    }
}

void CDiskChangeMonitor::Check(Followed& f) {
    const DiskFileState state = f.doc->CheckDiskFile();
    // Gone after changed is a new state and is told; same leaves the last report standing, so
    // changed, same, changed is told once.
    if ((state != DiskFileState::changed && state != DiskFileState::gone) || state == f.reported) return;
    f.reported = state;
    f.doc->SetDiskNote(state);
    if (m_onChanged) m_onChanged(f.doc, state);
}
