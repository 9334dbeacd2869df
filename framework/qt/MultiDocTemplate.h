#pragma once
// The document template: a resource number and the document, frame and view classes.
// It makes all three for New and Open, gives new documents their titles and knows the
// documents it made and their windows.
//
// Who owns what: the template owns its documents, from their making to their close. A
// frame owns its view. A frame belongs to Qt once it is made: the main frame's MDI area
// adopts it as a child window, and DestroyWindow hands it to Qt's deferred delete.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CView;
struct MenuResource;

class CMultiDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CMDIChildWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CMultiDocTemplate(unsigned id, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CMultiDocTemplate();

    /// The template for classes D (document), F (child frame) and V (view).
    template <class D, class F, class V>
    static std::unique_ptr<CMultiDocTemplate> Make(unsigned id) {
        return std::make_unique<CMultiDocTemplate>(
            id, []() -> std::unique_ptr<CDocument> { return std::make_unique<D>(); },
            []() -> std::unique_ptr<CMDIChildWnd> { return std::make_unique<F>(); },
            []() -> std::unique_ptr<CView> { return std::make_unique<V>(); });
    }

    unsigned GetResourceId() const { return m_nID; }
    std::string GetDocString(DocStringIndex index) const;
    const MenuResource* GetMenu() const;

    /// New document (`path` empty) or the document of a file. Null when it failed; then
    /// nothing it made is left.
    CDocument* OpenDocumentFile(const std::string& path);
    /// A new view of the template's class, attached to nothing.
    std::unique_ptr<CView> CreateView() const;
    /// Another window on `doc`, shown and updated.
    CMDIChildWnd* CreateNewWindow(CDocument* doc);

    /// The documents open, in the order they were made.
    std::vector<CDocument*> Documents() const;
    std::vector<CMDIChildWnd*> FramesOf(const CDocument* doc) const;
    /// Destroys the windows of `doc` and the document (the document's close step).
    void DestroyDocument(CDocument* doc);
    /// Closes every document without asking.
    void CloseAllDocuments();

private:
    CMDIChildWnd* CreateNewFrame(CDocument* doc);
    CDocument* CreateNewDocument();
    void DiscardFailed(CDocument* doc, CMDIChildWnd* frame);
    /// Takes `doc` out of the template; the caller's pointer destroys it. Null when the
    /// template does not hold it.
    std::unique_ptr<CDocument> TakeDocument(CDocument* doc);
    bool Holds(const CDocument* doc) const;

    unsigned m_nID;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::vector<std::unique_ptr<CDocument>> m_docs;
    int m_nUntitledCount = 0;
};
