/*
 * Makes the document, its window and its view for New, Open and New Window, and takes them down
 * again. OpenDocumentFile makes the document first, then the window on it, and fills the document
 * last, so a failure at any step has to undo the steps before it. Closing runs the other way: the
 * callback set on each new document leads to DestroyDocument, where the windows go before the
 * document they show. The list in m_docs is the single owner of the documents, so pointers handed
 * out here are valid only until TakeDocument removes their entry.
 */
#include "framework/qt/MultiDocTemplate.h"

#include <algorithm>

#include "framework/core/Document.h"
#include "framework/core/Services.h"
#include "framework/core/View.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/ViewWidget.h"
#include "framework/qt/WinApp.h"
#include "resources/Resources.h"

namespace {

const char* const kCannotCreate = "Failed to create the document window.";

}  // namespace

CMultiDocTemplate::CMultiDocTemplate(unsigned id, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nID(id), m_docFactory(std::move(doc)), m_frameFactory(std::move(frame)), m_viewFactory(std::move(view)) {}

CMultiDocTemplate::~CMultiDocTemplate() { CloseAllDocuments(); }

// Fields of the resource string are separated by newlines. For "Main\nDrawing\nFile", docName (1)
// skips one newline, so start is 5 and end is 12, which gives "Drawing". A field beyond the last
// newline comes back empty.
std::string CMultiDocTemplate::GetDocString(DocStringIndex index) const {
    const std::string all = LoadString(m_nID);
    std::size_t start = 0;
    for (int i = 0; i < int(index); ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    const std::size_t end = all.find('\n', start);
    return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const MenuResource* CMultiDocTemplate::GetMenu() const { return FindMenu(m_nID); }

std::vector<CDocument*> CMultiDocTemplate::Documents() const {
    std::vector<CDocument*> docs;
    docs.reserve(m_docs.size());
    for (const auto& doc : m_docs) docs.push_back(doc.get());
    return docs;
}

CDocument* CMultiDocTemplate::CreateNewDocument() {
    std::unique_ptr<CDocument> doc = m_docFactory();
    if (!doc) return nullptr;
    // The callback captures this template, which is why the destructor closes every document still
    // held.
    doc->m_onClose = [this](CDocument* d) { DestroyDocument(d); };
    m_docs.push_back(std::move(doc));
    return m_docs.back().get();
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* doc) {
    std::unique_ptr<CMDIChildWnd> frame = m_frameFactory();
    if (!frame) return nullptr;
    CMDIFrameWnd* mainFrame = AfxGetApp() ? AfxGetApp()->m_pMainWnd.get() : nullptr;
    if (!frame->Create(mainFrame, this, doc, m_viewFactory())) return nullptr;
    if (mainFrame) mainFrame->SetDocumentMenu(GetMenu());
    // From here the window is Qt's: the MDI area adopts it, DestroyWindow deletes it later.
    return frame.release();
}

std::unique_ptr<CDocument> CMultiDocTemplate::TakeDocument(CDocument* doc) {
    const auto it = std::find_if(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_docs.end()) return nullptr;
    // Moved out before the erase, so the document's destructor runs only after the list no longer
    // has its entry.
    std::unique_ptr<CDocument> taken = std::move(*it);
    m_docs.erase(it);
    return taken;
}

void CMultiDocTemplate::DiscardFailed(CDocument* doc, CMDIChildWnd* frame) {
    // Nothing of a failed New or Open stays: no window, no document, no notice.
    if (frame) frame->DestroyWindow();
    // The returned pointer is dropped at once, which deletes the document here, after its window
    // was told to go.
    TakeDocument(doc);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const std::string& path) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(kCannotCreate, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        DiscardFailed(doc, nullptr);
        AfxMessageBox(kCannotCreate, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // With a count of 2 the search starts at 3; if another open document already has title number
    // 3, this one gets 4.
    if (path.empty()) {
        // The next number no open drawing goes by: a recovered drawing keeps its old title.
        int number = m_nUntitledCount + 1;
        const auto taken = [&](int n) {
            const std::string title = GetDocString(docName) + std::to_string(n);
            return std::any_of(m_docs.begin(), m_docs.end(), [&](const std::unique_ptr<CDocument>& other) {
                return other.get() != doc && other->GetTitle() == title;
            });
        };
        while (taken(number)) ++number;
        doc->SetTitle(GetDocString(docName) + std::to_string(number));
        if (!doc->OnNewDocument()) {
            DiscardFailed(doc, frame);
            return nullptr;
        }
        // Stored only after success, so a failed New does not use up a number.
        m_nUntitledCount = number;
    } else if (!doc->OnOpenDocument(path)) {
        DiscardFailed(doc, frame);
        return nullptr;
    }
    frame->InitialUpdateFrame();
    return doc;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewWindow(CDocument* doc) {
    if (!doc) return nullptr;
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        AfxMessageBox(kCannotCreate, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    frame->InitialUpdateFrame();
    return frame;
}

std::vector<CMDIChildWnd*> CMultiDocTemplate::FramesOf(const CDocument* doc) const {
    std::vector<CMDIChildWnd*> frames;
    if (!doc) return frames;
    for (CView* view : doc->GetViews()) {
        // The view's window sits inside the frame's client area, with the scroll bars.
        CMDIChildWnd* frame = nullptr;
        // Climbs the parent chain from the view's widget to the first child frame; a view without
        // a widget adds nothing.
        for (QWidget* w = CQtWindowHost::WidgetOf(view); w && !frame; w = w->parentWidget())
            frame = dynamic_cast<CMDIChildWnd*>(w);
        if (frame && !frame->IsDestroying()) frames.push_back(frame);
    }
    return frames;
}

void CMultiDocTemplate::DestroyDocument(CDocument* doc) {
    // FramesOf returns its own list, so views leaving the document during the loop do not disturb
    // it.
    for (CMDIChildWnd* frame : FramesOf(doc)) frame->DestroyWindow();
    TakeDocument(doc);
}

bool CMultiDocTemplate::Holds(const CDocument* doc) const {
    return std::any_of(m_docs.begin(), m_docs.end(), [doc](const auto& d) { return d.get() == doc; });
}

void CMultiDocTemplate::CloseAllDocuments() {
    for (CDocument* doc : Documents()) {
        // The loop runs over a snapshot, and closing one document may have removed others. Holds
        // only compares addresses, so a stale pointer is never followed.
        if (!Holds(doc)) continue;
        doc->OnCloseDocument();
        // A document whose close step did not come back to us still goes.
        if (Holds(doc)) DestroyDocument(doc);
    }
}

std::unique_ptr<CView> CMultiDocTemplate::CreateView() const { return m_viewFactory(); }
