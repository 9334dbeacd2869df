#include "app/DrawingImport.h"

#include <filesystem>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditAction.h"
#include "framework/core/FrameTarget.h"
#include "framework/core/SafeFile.h"
#include "framework/core/Services.h"
#include "framework/qt/MultiDocTemplate.h"
#include "import/SvgImporter.h"
#include "view/ZarvoView.h"

namespace {

const char* const kErrorCaption = "Error";
const char* const kImportCaption = "Import";

/// Reads and imports; false with the message shown when the file is not usable.
bool ReadSvg(CWnd* owner, const std::string& path, const std::vector<std::uint8_t>& bytes, CSvgImporter& importer) {
    if (importer.Import(bytes)) return true;
    AfxShowMessage(owner, "Cannot open \"" + path + "\": " + importer.Problem() + ".", kErrorCaption,
                   MB_OK | MB_ICONERROR);
    return false;
}

void TellWhatWasLeftOut(CWnd* owner, const CSvgImporter& importer) {
    if (importer.LeftOut().Any()) AfxShowMessage(owner, importer.Summary(), kImportCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

CDocument* OpenSvgDrawing(CMultiDocTemplate& docTemplate, const std::string& path, bool& handled) {
    handled = false;
    std::vector<std::uint8_t> bytes;
    std::string problem;
    // A file that cannot be read is the template's to report, as for any drawing.
    if (!ReadFileWhole(path, bytes, problem) || !CSvgImporter::LooksLikeSvg(bytes)) return nullptr;
    handled = true;
    CSvgImporter importer;
    if (!ReadSvg(nullptr, path, bytes, importer)) return nullptr;
    CDrawingContents& contents = importer.Contents();
    // The new drawing takes the SVG's canvas, as an opened file gives the next one its size.
    CFrameTarget& frame = AfxGetMainTarget();
    frame.m_nNewDocWidth = contents.width;
    frame.m_nNewDocHeight = contents.height;
    auto* doc = dynamic_cast<CZarvoDoc*>(docTemplate.OpenDocumentFile(std::string()));
    if (!doc) return nullptr;
    doc->m_crBackground = contents.background;
    doc->m_bTransparent = contents.transparent;
    doc->m_shapes.AddHeadKeepOrder(contents.frontToBack);
    doc->SetTitle(std::filesystem::path(path).stem().string());
    // Not yet a Zarvo file: closing asks to save it, and Save asks for a name.
    doc->SetModifiedFlag(true);
    doc->NotifyChanged(DOC_SHAPES_ADDED | DOC_BACKGROUND_CHANGED);
    TellWhatWasLeftOut(nullptr, importer);
    return doc;
}

bool ImportSvgFile(CWnd* owner, CZarvoView& view, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!ReadFileWhole(path, bytes, problem)) {
        AfxShowMessage(owner, "Cannot open \"" + path + "\": " + problem + ".", kErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    CSvgImporter importer;
    if (!ReadSvg(owner, path, bytes, importer)) return false;
    const CDrawingContents& contents = importer.Contents();
    if (contents.frontToBack.empty()) {
        TellWhatWasLeftOut(owner, importer);
        return false;
    }
    // The add step of Paste: the selection joins the drawing at the front, as one record.
    view.m_selection.RemoveAll();
    for (const ShapePtr& shape : contents.frontToBack) view.m_selection.AddTail(shape);
    view.RecordAction(EDIT_ADD, 0.0, 0.0, {}, {});
    TellWhatWasLeftOut(owner, importer);
    return true;
}
