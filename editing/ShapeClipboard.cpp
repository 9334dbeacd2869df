#include "editing/ShapeClipboard.h"

#include <new>
#include <string>

#include "import/SvgImporter.h"

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/Services.h"

namespace {

constexpr int kMebiShift = 20;


std::vector<std::pair<std::string, ClipboardPictureWriter>>& PictureForms() {
    static std::vector<std::pair<std::string, ClipboardPictureWriter>> forms;
    return forms;
}

}  // namespace

CShapeClipboard& AppClipboard() {
    static CShapeClipboard clipboard;
    return clipboard;
}

void SetClipboardPictureForms(std::vector<std::pair<std::string, ClipboardPictureWriter>> forms) {
    PictureForms() = std::move(forms);
}

std::vector<std::uint8_t> ShapesToBytes(const CShapeList& shapes, const CZarvoDoc& from) {
    CArchive ar;
    CZarvoDoc::WriteDrawing(ar, from.m_nWidth, from.m_nHeight, from.m_crBackground, from.m_bTransparent, shapes);
    return ar.Bytes();
}

void PublishShapes(const CShapeList& shapes, const CZarvoDoc& from) {
    std::vector<ClipboardForm> forms;
    std::vector<std::uint8_t> records = ShapesToBytes(shapes, from);
    // The pictures are made from the records, the shapes as they were at the copy, and
    // only when a program asks for them.
    auto copied = std::make_shared<const std::vector<std::uint8_t>>(records);
    forms.emplace_back(kShapesMimeType, std::move(records));
    for (const auto& [mimeType, writer] : PictureForms())
        forms.emplace_back(mimeType, ClipboardForm::Maker([copied, writer = writer]() -> std::vector<std::uint8_t> {
                               CShapeList shapes;
                               std::string problem;
                               if (!ShapesFromBytes(*copied, shapes, problem)) return {};
                               return writer(shapes);
                           }));
    AfxServices().clipboard->SetData(forms);
}

bool ShapesFromBytes(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem) {
    out.RemoveAll();
    CArchive ar{bytes};
    CDrawingContents contents;
    // Outside input: a kind we do not know makes the whole payload damaged, never a question.
    try {
        CZarvoDoc::ReadDrawing(ar, contents, nullptr);
    } catch (const std::bad_alloc&) {
        ar.Fail("there is not enough memory to paste it");
    }
    if (ar.Failed()) {
        const std::string reason = ar.FailReason().empty() ? "the data is damaged" : ar.FailReason();
        problem = ar.OverBudget() ? reason : "the shapes on the clipboard are damaged, " + reason;
        return false;
    }
    for (const ShapePtr& shape : contents.frontToBack) out.AddTail(shape);
    return true;
}

bool ShapesFromSvg(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem) {
    out.RemoveAll();
    CSvgImporter importer;
    if (!importer.Import(bytes)) {
        problem = importer.Problem();
        return false;
    }
    for (const ShapePtr& shape : importer.Contents().frontToBack) out.AddTail(shape);
    return true;
}

bool TakeShapesFromDesktop(std::string& problem) {
    IClipboardService& desktop = *AfxServices().clipboard;
    if (desktop.OwnsData()) return true;
    std::vector<std::uint8_t> bytes;
    bool svg = false;
    switch (desktop.GetData(kShapesMimeType, bytes, kMaxPasteBytes)) {
    case ClipboardRead::tooLarge:
        problem = "the shapes on the clipboard take more than " + std::to_string(kMaxPasteBytes >> kMebiShift) +
                  " MiB, the most Zarvo pastes";
        return false;
    case ClipboardRead::taken: break;
    case ClipboardRead::none:
        // A copy in another drawing program: its shapes, as File > Import reads them.
        switch (desktop.GetData(kSvgMimeType, bytes, kMaxSvgBytes)) {
        case ClipboardRead::none: return true;
        case ClipboardRead::tooLarge:
            problem = "the picture on the clipboard takes more than " + std::to_string(kMaxSvgBytes >> kMebiShift) +
                      " MiB, the most Zarvo imports";
            return false;
        case ClipboardRead::taken: svg = true; break;
        }
        break;
    }
    CShapeList shapes;
    if (svg) {
        if (!ShapesFromSvg(bytes, shapes, problem)) return false;
    } else if (!ShapesFromBytes(bytes, shapes, problem)) {
        return false;
    }
    CShapeClipboard& clipboard = AppClipboard();
    clipboard.m_shapes = shapes;
    clipboard.m_pCutBy = nullptr;
    return true;
}
