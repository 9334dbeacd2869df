#pragma once
#include <cstdint>
#include <string>

#include "framework/core/Document.h"
#include "framework/core/Types.h"
#include "shapes/ShapeList.h"

/// Canvas sizes a document may have, on each axis. A file outside them is refused.
inline constexpr std::int32_t kMinCanvasSize = 1;
inline constexpr std::int32_t kMaxCanvasSize = 2048;

class CZarvoDoc : public CDocument {
public:
    CZarvoDoc();
    ~CZarvoDoc() override;

    bool OnNewDocument() override;
    void OnCloseDocument() override;

    /// Takes `shape` out of m_shapes; false when it is not there. Every removal counts,
    /// so views can drop shapes from their selection that left the document.
    bool RemoveShape(const CShape* shape);
    /// Grows whenever a shape leaves m_shapes.
    std::uint64_t GetRemovalCount() const { return m_nRemovals; }

    /// Writes the drawing, or reads it into a fresh document. A load that fails leaves
    /// the document as it was and says why through the archive: FailReason, and
    /// Abandoned when the user chose to stop. Storing leaves the modified flag alone.
    void Serialize(CArchive& ar) override;

    /// The user declined to go on loading a file with shapes that cannot be made.
    bool m_bLoadAbandoned = false;
    /// The drawing, head = frontmost. Shapes leave it through RemoveShape (or the list's
    /// own Remove followed by NoteRemoval) so that the removal count stays right.
    CShapeList m_shapes;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    COLORREF m_crBackground = 0x00FFFFFF;
    bool m_bTransparent = true;

    void NoteRemoval() { ++m_nRemovals; }

private:
    bool m_bReadyNoticePosted = false;
    std::uint64_t m_nRemovals = 0;
};
