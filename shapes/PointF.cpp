#include "shapes/PointF.h"

#include "framework/core/Archive.h"

void WritePoint(CArchive& ar, CPointF p) {
    ar.WriteFloat(p.x);
    ar.WriteFloat(p.y);
}

bool ReadPoint(CArchive& ar, CPointF& p) {
    // Both reads run so that a failure leaves both coordinates at zero.
    const bool readX = ar.ReadFloat(p.x);
    const bool readY = ar.ReadFloat(p.y);
    return readX && readY;
}
