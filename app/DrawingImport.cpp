#include "app/DrawingImport.h"

#include <filesystem>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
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
    doc->SetBackground(contents.background, contents.transparent);
    doc->InsertShapesAtFront(contents.frontToBack);
    doc->SetTitle(std::filesystem::path(path).stem().string());
    // Not yet a Zarvo file: closing asks to save it, and Save asks for a name.
    doc->SetModifiedFlag(true);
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
    // The add step of Paste: the shapes join the drawing at the front, selected, as one step.
    view.m_edit.AddShapes(contents.frontToBack);
    TellWhatWasLeftOut(owner, importer);
    return true;
}
