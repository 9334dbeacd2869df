/*
 * Moves shapes between the clipboard of this process and that of the desktop. A copy turns the
 * shapes into archive bytes at once, and the picture forms read those bytes back when they are
 * asked for. A paste first asks who owns the desktop clipboard: if it is this process, the shapes
 * held here stand, otherwise they are dropped and the first offered form in the table is read in
 * their place. The readers share one contract: they empty the output first, fill it only after a
 * complete read, and explain a failure in `problem`.
 */
#include "editing/ShapeClipboard.h"

#include <new>
#include <string>

#include "import/SvgImporter.h"

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/Services.h"

namespace {

constexpr int kMebiShift = 20;


// The list is built on the first call, so a caller that runs during static initialization still
// finds it ready.
std::vector<std::pair<std::string, ClipboardPictureWriter>>& PictureForms() {
    static std::vector<std::pair<std::string, ClipboardPictureWriter>> forms;
    return forms;
}

}  // namespace

CShapeClipboard& AppClipboard() {
    static CShapeClipboard clipboard;
    return clipboard;
}

// Replaces the whole list. Pictures already published keep working, because each maker holds its
// own copy of its writer.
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
    // The records may be moved away only now that `copied` has its own copy of them; the makers
    // below read that one.
    forms.emplace_back(kShapesMimeType, std::move(records));
    // All makers share the one `copied` buffer, which lives as long as the last of them.
    for (const auto& [mimeType, writer] : PictureForms())
        forms.emplace_back(mimeType, ClipboardForm::Maker([copied, writer = writer]() -> std::vector<std::uint8_t> {
                               CShapeList shapes;
                               std::string problem;
                               // A maker can only return bytes, so a failed read becomes an empty
                               // result and its reason is dropped.
                               if (!ShapesFromBytes(*copied, shapes, problem)) return {};
                               return writer(shapes);
                           }));
    AfxServices().clipboard->SetData(forms);
}

bool ShapesFromBytes(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem) {
    out.RemoveAll();
    CArchive ar{bytes};
    // The drawing is read into a separate object, so a read that fails halfway leaves no shapes in
    // `out`.
    CDrawingContents contents;
    // Outside input: a kind we do not know makes the whole payload damaged, never a question.
    try {
        CZarvoDoc::ReadDrawing(ar, contents, nullptr);
    } catch (const std::bad_alloc&) {
        ar.Fail("there is not enough memory to paste it");
    }
    if (ar.Failed()) {
        const std::string reason = ar.FailReason().empty() ? "the data is damaged" : ar.FailReason();
        // The budget's text is a full explanation by itself; another reason follows the prefix, as
        // in "the shapes on the clipboard are damaged, the file ends before the drawing it
        // announces is complete".
        problem = ar.OverBudget() ? reason : "the shapes on the clipboard are damaged, " + reason;
        return false;
    }
    // Appending in front-to-back order keeps the front shape at the head, as m_shapes expects.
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

namespace {

struct PasteForm {
    std::string mimeType;
    PasteReader reader;
    std::size_t maxBytes;
    /// What the form holds, for the message that it is too large.
    const char* what;
    /// What Zarvo does with it, for the same message.
    const char* takes;
};

std::vector<PasteForm>& ForeignPasteForms() {
    static std::vector<PasteForm> forms;
    return forms;
}

/// Our own records first, then a drawing program's SVG, then the forms SetPasteForms
/// gave, in their order.
std::vector<PasteForm> PasteForms() {
    std::vector<PasteForm> forms{
        {kShapesMimeType, ShapesFromBytes, kMaxPasteBytes, "the shapes on the clipboard take", "pastes"},
        {kSvgMimeType, ShapesFromSvg, kMaxSvgBytes, "the picture on the clipboard takes", "imports"},
    };
    forms.insert(forms.end(), ForeignPasteForms().begin(), ForeignPasteForms().end());
    return forms;
}

}  // namespace

void SetPasteForms(std::vector<std::pair<std::string, PasteReader>> forms) {
    // Clearing first makes a second call replace the earlier forms instead of adding to them.
    ForeignPasteForms().clear();
    for (auto& [mimeType, reader] : forms)
        ForeignPasteForms().push_back(
            {std::move(mimeType), std::move(reader), kMaxPasteBytes, "the shapes on the clipboard take", "pastes"});
}

bool TakeShapesFromDesktop(std::string& problem) {
    IClipboardService& desktop = *AfxServices().clipboard;
    // The shapes and m_pCutBy stay untouched here, so a paste after a cut in this process still
    // knows which view made the cut.
    if (desktop.OwnsData()) return true;
    // Another program owns the clipboard: what was copied here before is gone with it.
    CShapeClipboard& clipboard = AppClipboard();
    // Clearing before anything is read means every failure below leaves the clipboard empty. It
    // also resets m_pCutBy, so foreign shapes are not taken for a view's own cut.
    clipboard.Clear();
    for (const PasteForm& form : PasteForms()) {
        std::vector<std::uint8_t> bytes;
        switch (desktop.GetData(form.mimeType, bytes, form.maxBytes)) {
        // This continues the loop with the next form, while the break under `taken` leaves only
        // the switch.
        case ClipboardRead::none: continue;
        case ClipboardRead::tooLarge:
            // For the records the limit is 256 << 20 bytes, and shifting back by 20 gives "the
            // shapes on the clipboard take more than 256 MiB, the most Zarvo pastes".
            problem = std::string(form.what) + " more than " + std::to_string(form.maxBytes >> kMebiShift) +
                      " MiB, the most Zarvo " + form.takes;
            return false;
        case ClipboardRead::taken: break;
        }
        CShapeList shapes;
        // A form that is offered but cannot be read ends the paste; later forms are not tried as a
        // substitute.
        if (!form.reader(bytes, shapes, problem)) return false;
        clipboard.m_shapes = shapes;
        return true;
    }
    // No known form was offered. That is no error: the result is true with an empty clipboard and
    // `problem` unchanged.
    return true;
}

bool CanPasteFromDesktop() {
    IClipboardService& desktop = *AfxServices().clipboard;
    if (desktop.OwnsData()) return !AppClipboard().m_shapes.IsEmpty();
    // This asks only whether a form is offered, so a paste can still fail on its size or content.
    for (const PasteForm& form : PasteForms())
        if (desktop.HasData(form.mimeType)) return true;
    return false;
}
