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
/// open; false with `problem` when they are damaged (then `out` is empty).
bool ShapesFromBytes(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem);
/// The most bytes Paste takes from another program, in any form: far above any drawing
/// a user copies, and a quarter of what a file may hold, since a paste of that size is a
/// mistake or an attack rather than work.
inline constexpr std::size_t kMaxPasteBytes = std::size_t(256) << 20;

/// Makes shapes of one form another program offers; false with `problem` when the bytes
/// are damaged.
using PasteReader = std::function<bool(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem)>;
/// The forms Paste takes from other programs besides our own records, tried after them
/// in this order. Every foreign format (SVG, ...) comes in here, and nowhere else: the
/// application registers its readers once at start.
void SetPasteForms(std::vector<std::pair<std::string, PasteReader>> forms);

/// Paste follows the desktop clipboard. While this process owns it, the application
/// clipboard is what was copied here. When another program owns it, the application
/// clipboard becomes the shapes of the first form that program offers which Paste takes,
/// or nothing: what was copied here before is never pasted again. False with `problem`
/// when that form is damaged or larger than kMaxPasteBytes; the clipboard is empty then.
bool TakeShapesFromDesktop(std::string& problem);
/// True when Paste has something to paste, without fetching any bytes.
bool CanPasteFromDesktop();
