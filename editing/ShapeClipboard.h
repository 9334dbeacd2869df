#pragma once
// The application's clipboard of shapes. It belongs to the application, not to a view:
// Copy or Cut in any window, Paste in any other. The shapes stay shared references
// (ShapeList.h), so the clipboard stays usable whatever the windows do with them.
#include "shapes/ShapeList.h"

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
