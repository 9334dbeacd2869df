#pragma once
// Drawings as another editor would save them, for tests that put files on disk or
// offers on the clipboard behind the editor's back.
#include <QByteArray>

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "shapes/ShapeFactory.h"

/// A 640 x 480 white drawing of `lines` horizontal lines, in file bytes.
inline QByteArray DrawingOfLines(int lines) {
    CShapeList shapes;
    for (int i = 0; i < lines; ++i) {
        ShapePtr line = CreateShape(SHAPE_LINE);
        line->AddPoint(10, 10 + 10 * i);
        line->AddPoint(100, 10 + 10 * i);
        line->RecalcBounds();
        shapes.AddHead(line);
    }
    CArchive ar;
    CZarvoDoc::WriteDrawing(ar, 640, 480, 0x00FFFFFF, false, shapes);
    return QByteArray(reinterpret_cast<const char*>(ar.Bytes().data()), qsizetype(ar.Bytes().size()));
}
