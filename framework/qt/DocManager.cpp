/*
 * Opens, saves and closes documents through the registered templates, and asks the user where an
 * open or save could lose work. The templates keep the documents, and the manager gathers them
 * afresh whenever it needs the list. Opening a path goes through OpenDocumentFile and saving
 * through DoSave; a completed save or a fresh open ends in SyncFiles, which updates the disk
 * monitor and reports the open paths. The first template added is the default: it makes new
 * documents, opens paths and gives the extension for typed names.
 */
#include "framework/qt/DocManager.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

#include "framework/core/DiskChangeMonitor.h"
#include "framework/core/Document.h"
#include "framework/core/Services.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/MultiDocTemplate.h"
#include "framework/qt/QtFileWatcher.h"
#include "framework/qt/QtWindowHost.h"
#include "framework/qt/WinApp.h"

namespace {

const QString kAllFiles = QStringLiteral("All files (*)");

// The values follow the order of the buttons passed to AfxAskChoice: Overwrite 0, Save As 1,
// Cancel 2. Change both together, or a click would mean another answer.
enum SaveConflictAnswer { kOverwrite, kSaveAs, kCancelSave };
enum OpenElsewhereAnswer { kOpenAnyway, kCancelOpen };

/// The templates' own filters ("Name (*.ext)", from the template string) and then all files.
QStringList NameFilters(const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates) {
    QStringList filters;
    for (const auto& t : templates) {
        const std::string name = t->GetDocString(CMultiDocTemplate::filterName);
        if (!name.empty()) filters << QString::fromStdString(name);
    }
    // Must stay last: OnFileOpen inserts the foreign filter just before the final entry.
    filters << kAllFiles;
    return filters;
}

/// The extension a name typed without one gets, without its dot; empty when none is set.
QString DefaultSuffix(const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates) {
    if (templates.empty()) return QString();
    QString ext = QString::fromStdString(templates.front()->GetDocString(CMultiDocTemplate::filterExt));
    // ".zrv" becomes "zrv"; an extension set without a dot stays as it is.
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    return ext;
}

// Callers hold just the document, not the template that made it, so each template is asked for its
// frames.
void UpdateTitles(const std::vector<std::unique_ptr<CMultiDocTemplate>>& templates, CDocument* doc) {
    for (const auto& t : templates)
        for (CMDIChildWnd* frame : t->FramesOf(doc)) frame->OnUpdateFrameTitle();
}

/// Files opened and saved by name go first in File > Recent Files.
void NoteRecentFile(const CDocument* doc) {
    CWinApp* app = AfxGetApp();
    if (app && doc && !doc->GetPathName().empty()) app->AddToRecentFileList(doc->GetPathName());
}

// Gives one spelling per file, with links and ".." resolved, so that paths can be compared as
// text. Qt returns an empty canonical path for a file that does not exist; the absolute path then
// stands in.
QString Canonical(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

CDocManager::CDocManager() = default;
CDocManager::~CDocManager() = default;

void CDocManager::SyncFiles() {
    // The watcher needs the event loop's thread, so it is made with the first document
    // (the headless export never gets one).
    if (!m_pDiskMonitor && QCoreApplication::instance()) {
        m_pWatcher = std::make_unique<CQtFileWatcher>();
        // The monitor gets a function, not a list, so it can ask for the documents open at that
        // moment.
        m_pDiskMonitor = std::make_unique<CDiskChangeMonitor>(*m_pWatcher, [this] { return Documents(); });
        m_pDiskMonitor->m_onChanged = [this](CDocument* doc, DiskFileState state) { OnDiskChange(doc, int(state)); };
    }
    if (m_pDiskMonitor) m_pDiskMonitor->Sync();
    if (!m_onOpenFiles) return;
    std::vector<std::string> paths;
    for (CDocument* doc : Documents())
        if (!doc->GetPathName().empty()) paths.push_back(Canonical(doc->GetPathName()).toStdString());
    // std::unique drops only neighbouring duplicates, so the sort must come first: b, a, b becomes
    // a, b, b and then a, b.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    m_onOpenFiles(paths);
}

// The state arrives as an int and is cast back here. Titles are refreshed even when nobody listens
// for notices.
void CDocManager::OnDiskChange(CDocument* doc, int state) {
    UpdateTitles(m_templates, doc);
    const std::string what = DiskFileState(state) == DiskFileState::gone ? "was removed from the disk"
                                                                          : "was changed on the disk by another program";
    if (m_onNotice) m_onNotice("\"" + doc->GetTitle() + "\" " + what + ".");
}

void CDocManager::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate) {
    m_templates.push_back(std::move(docTemplate));
}

std::vector<CDocument*> CDocManager::Documents() const {
    std::vector<CDocument*> docs;
    for (const auto& t : m_templates) {
        const std::vector<CDocument*> made = t->Documents();
        docs.insert(docs.end(), made.begin(), made.end());
    }
    return docs;
}

void CDocManager::OnFileNew() {
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(std::string());
}

void CDocManager::OnFileOpen() {
    QFileDialog dialog(CQtWindowHost::ParentFor(nullptr), QStringLiteral("Open"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList filters = NameFilters(m_templates);
    // With two template filters the list holds 3 entries, so the foreign filter goes in at index 2
    // and "All files" moves to 3. NameFilters never returns an empty list, so the index cannot be
    // negative.
    if (!m_foreignFilter.empty()) filters.insert(filters.size() - 1, QString::fromStdString(m_foreignFilter));
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenDocumentFile(dialog.selectedFiles().front().toStdString());
}

// The order matters: a document already open here is brought forward, then the foreign opener may
// claim the path, then other processes are checked, and only then does the first template open it.
// Null means there is no template, the user cancelled, or the opening gave no document.
CDocument* CDocManager::OpenDocumentFile(const std::string& path) {
    if (m_templates.empty()) return nullptr;
    // The same file twice would give two documents that overwrite each other's saves.
    const QString wanted = Canonical(path);
    for (const auto& t : m_templates) {
        for (CDocument* doc : t->Documents()) {
            if (doc->GetPathName().empty() || Canonical(doc->GetPathName()) != wanted) continue;
            const auto frames = t->FramesOf(doc);
            if (!frames.empty() && frames.front()->mdiArea()) frames.front()->mdiArea()->setActiveSubWindow(frames.front());
            NoteRecentFile(doc);
            return doc;
        }
    }
    // Another program's drawing becomes a new untitled one, which no other editor can have open.
    if (m_foreignOpener) {
        // The flag tells "not my kind of file" from "mine, but it failed": once handled is true,
        // even a null document ends the open here.
        bool handled = false;
        CDocument* doc = m_foreignOpener(path, handled);
        if (handled) {
            SyncFiles();
            return doc;
        }
    }
    if (m_openElsewhere) {
        const std::vector<std::int64_t> pids = m_openElsewhere(wanted.toStdString());
        if (!pids.empty()) {
            const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
            const std::string text = "\"" + name + "\" is open in another Zarvo (process " + std::to_string(pids.front()) +
                                     "). If both save it, one overwrites the other's changes.";
            // Any answer other than Open Anyway leaves the file unopened.
            if (AfxAskChoice(text, {"Open Anyway", "Cancel"}, kCancelOpen, kCancelOpen) != kOpenAnyway) return nullptr;
        }
    }
    CDocument* doc = m_templates.front()->OpenDocumentFile(path);
    // The document may be null after a failed open; NoteRecentFile then does nothing.
    NoteRecentFile(doc);
    SyncFiles();
    return doc;
}

void CDocManager::SetForeignOpener(ForeignOpener opener, const std::string& filter) {
    m_foreignOpener = std::move(opener);
    m_foreignFilter = filter;
}

// True means the caller may go on, not that the document was saved: answering No also gives true.
// After Yes the save decides, so a cancelled Save As dialog stops the caller too.
bool CDocManager::SaveModified(CDocument* doc) {
    if (!doc || !doc->IsModified()) return true;
    const int answer = AfxMessageBox("Save changes to " + doc->GetTitle() + "?", MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) return DoFileSave(doc);
    return true;
}

bool CDocManager::DoFileSave(CDocument* doc) {
    if (!doc) return false;
    const std::string& path = doc->GetPathName();
    // A named file that no longer exists needs no new name and is written again at its old path.
    const QFileInfo info(QString::fromStdString(path));
    // An untitled drawing, or one whose file became read-only, gets a name first.
    const bool needName = path.empty() || (info.exists() && !info.isWritable());
    return DoSave(doc, needName);
}

// False covers both a cancelled dialog and a failed write. A name chosen in the dialog skips the
// disk check below, which concerns the document's present file.
bool CDocManager::DoSave(CDocument* doc, bool askName) {
    if (!doc) return false;
    std::string path = doc->GetPathName();
    if (askName || path.empty()) {
        QFileDialog dialog(CQtWindowHost::ParentFor(nullptr), QStringLiteral("Save As"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(NameFilters(m_templates));
        // The dialog adds the extension before it checks for a file to overwrite, so
        // "drawing" asks about replacing drawing.zrv, not about a file nobody will write.
        dialog.setDefaultSuffix(DefaultSuffix(m_templates));
        if (path.empty()) dialog.selectFile(QString::fromStdString(doc->GetTitle()));
        else dialog.selectFile(QString::fromStdString(path));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().front().toStdString();
    } else if (doc->CheckDiskFile() == DiskFileState::changed) {
        // Someone else's edits are in the file: replacing them unasked loses their work.
        const std::string text = "\"" + doc->GetTitle() +
                                 "\" was changed on the disk by another program since it was opened or saved here. "
                                 "Overwrite those changes with this drawing?";
        const int answer = AfxAskChoice(text, {"Overwrite", "Save As\u2026", "Cancel"}, kSaveAs, kCancelSave);
        // The second call asks for a name and so takes the dialog branch; it cannot come back to
        // this question.
        if (answer == kSaveAs) return DoSave(doc, true);
        if (answer != kOverwrite) return false;
    }
    // Titles, recent files and the monitor are updated after a successful write, when the document
    // may have a new path.
    if (!doc->OnSaveDocument(path)) return false;
    UpdateTitles(m_templates, doc);
    NoteRecentFile(doc);
    SyncFiles();
    return true;
}

// Stops at the first refusal. With three modified documents and Cancel on the second, the first
// keeps its answer and the third is never asked about.
bool CDocManager::SaveAllModified() {
    for (CDocument* doc : Documents())
        if (!SaveModified(doc)) return false;
    return true;
}

// Asks nothing itself; SaveAllModified is the step that offers to save, so it has to come before.
void CDocManager::CloseAllDocuments() {
    for (const auto& t : m_templates) t->CloseAllDocuments();
}

void CDocManager::CloseDocument(CDocument* doc) {
    if (doc) doc->OnCloseDocument();
    // Runs after the close, so that the list is gathered without the closed document; doc is not
    // used again here.
    SyncFiles();
}
