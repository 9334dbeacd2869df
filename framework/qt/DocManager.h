#pragma once
// The document manager: the registered templates, File New and File Open with the open
// dialog, the save prompt, Save and Save As with the save dialog, and closing everything.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CMultiDocTemplate;

class CDocManager {
public:
    CDocManager();
    ~CDocManager();

    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);

    void OnFileNew();
    void OnFileOpen();
    /// Opens a file; a document that already shows it is brought forward instead.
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
    /// extension gets the template's. False when cancelled or failed.
    bool DoSave(CDocument* doc, bool replace);
    bool SaveAllModified();
    void CloseAllDocuments();
    /// The document's close step, after SaveModified agreed.
    void CloseDocument(CDocument* doc);

private:
    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    ForeignOpener m_foreignOpener;
    std::string m_foreignFilter;
};
