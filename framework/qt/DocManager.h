#pragma once
// The document manager: the registered templates, File New and File Open with the open
// dialog, the save prompt, Save and Save As with the save dialog, and closing everything.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDiskChangeMonitor;
class CDocument;
class CMultiDocTemplate;
class CQtFileWatcher;

class CDocManager {
public:
    CDocManager();
    ~CDocManager();

    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);

    void OnFileNew();
    void OnFileOpen();
    /// Opens a file; a document that already shows it is brought forward instead. A file
    /// another running editor has open is opened only when the user says so.
    CDocument* OpenDocumentFile(const std::string& path);
    std::vector<CDocument*> Documents() const;

    /// Opens files the templates do not read, such as drawings of other programs: it sets
    /// `handled` when the file is its own, and returns the document or null.
    using ForeignOpener = std::function<CDocument*(const std::string& path, bool& handled)>;
    /// The opener, and the Open dialog's filter for its files ("SVG images (*.svg)").
    void SetForeignOpener(ForeignOpener opener, const std::string& filter);

    /// Asks whether to save a modified document: true when it may close.
    bool SaveModified(CDocument* doc);
    bool DoFileSave(CDocument* doc);
    /// Save As: asks for a name (the template's files, or all); a name typed without an
    /// extension gets the template's. False when cancelled or failed. Saving over the
    /// document's own file, when someone else changed that file since this document read
    /// or wrote it, first asks: Overwrite, Save As or Cancel.
    bool DoSave(CDocument* doc, bool replace);
    bool SaveAllModified();
    void CloseAllDocuments();
    /// The document's close step, after SaveModified agreed.
    void CloseDocument(CDocument* doc);

    /// Follows the files of the open documents on disk and tells the other editors which
    /// are open here. Cheap when nothing changed; run after opens, saves and closes.
    void SyncFiles();

    /// The process ids of other running editors that have a file (canonical path) open.
    std::function<std::vector<std::int64_t>(const std::string& path)> m_openElsewhere;
    /// The canonical paths of the files open here, whenever they may have changed.
    std::function<void(const std::vector<std::string>& paths)> m_onOpenFiles;
    /// A sentence for the status bar.
    std::function<void(const std::string& text)> m_onNotice;

private:
    void OnDiskChange(CDocument* doc, int state);

    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    std::unique_ptr<CQtFileWatcher> m_pWatcher;
    std::unique_ptr<CDiskChangeMonitor> m_pDiskMonitor;
    ForeignOpener m_foreignOpener;
    std::string m_foreignFilter;
};
