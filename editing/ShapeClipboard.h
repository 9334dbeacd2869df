#pragma once
// The application's clipboard of shapes. It belongs to the application, not to a view:
// Copy or Cut in any window, Paste in any other. The shapes stay shared references
// (ShapeList.h), so the clipboard stays usable whatever the windows do with them.
//
// Copy also puts the shapes on the desktop's clipboard: as our own records (a drawing in
// the file format), so another Zarvo can paste them, and as pictures other programs take.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "shapes/ShapeList.h"

class CZarvoDoc;

/// The desktop clipboard form of our own shape records.
inline constexpr const char* kShapesMimeType = "application/x-zarvo-shapes";
/// Other drawing programs' copies, which Paste reads when no shapes of ours are offered.
inline constexpr const char* kSvgMimeType = "image/svg+xml";
/// The most bytes of records a paste takes from another program, checked before they are
/// copied: a paste is a handful of shapes, and any program may offer the form. It is far
/// above any drawing a user copies and a quarter of what a file may hold.
inline constexpr std::size_t kMaxPasteBytes = std::size_t(256) << 20;

class CShapeClipboard {
public:
    /// The shapes, front first.
    CShapeList m_shapes;
    /// The history (a view) whose Cut filled the clipboard; only that view may put the
    /// very same shapes back. Compared, never followed.
    const void* m_pCutBy = nullptr;

    void Clear() {
        m_shapes.RemoveAll();
        m_pCutBy = nullptr;
    }
};

/// The one clipboard of this process.
CShapeClipboard& AppClipboard();

/// Makes one picture form of copied shapes for the desktop clipboard, or no bytes when it
/// cannot. It runs when a program asks for the form, on copies of the shapes as copied.
using ClipboardPictureWriter = std::function<std::vector<std::uint8_t>(const CShapeList& shapes)>;
/// The picture forms Copy offers beside the records (the application registers them).
void SetClipboardPictureForms(std::vector<std::pair<std::string, ClipboardPictureWriter>> forms);

/// Puts `shapes` of the drawing `from` on the desktop clipboard in every form.
void PublishShapes(const CShapeList& shapes, const CZarvoDoc& from);
/// Our records as bytes: a drawing of `from`'s size holding just `shapes`.
std::vector<std::uint8_t> ShapesToBytes(const CShapeList& shapes, const CZarvoDoc& from);
/// Reads records another process put on the clipboard, with every check of a file
/// open; false with `problem`, a phrase for the user, when they are damaged or would
/// outgrow the memory budget (then `out` is empty).
bool ShapesFromBytes(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem);
/// Reads the shapes of an SVG another program copied; false with `problem` set.
bool ShapesFromSvg(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem);

/// Makes shapes of one form another program offers; false with `problem`, a phrase for
/// the user, when the bytes are damaged.
using PasteReader = std::function<bool(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem)>;
/// The forms Paste takes from other programs besides our own records and SVG, tried
/// after them in this order, each within kMaxPasteBytes. The application registers
/// their readers once at start.
void SetPasteForms(std::vector<std::pair<std::string, PasteReader>> forms);

/// Paste follows the desktop clipboard. While this process owns it, the application
/// clipboard is what was copied here. When another program owns it, the application
/// clipboard becomes the shapes of the first form that program offers which Paste takes
/// (our records, then SVG, then the forms SetPasteForms gave), or nothing: what was
/// copied here before is never pasted again. False with `problem` when that form is
/// damaged, larger than its limit (kMaxPasteBytes, kMaxSvgBytes) or past the memory
/// budget; the clipboard is empty then.
bool TakeShapesFromDesktop(std::string& problem);
/// True when Paste has something to paste, without fetching any bytes.
bool CanPasteFromDesktop();
