#include "shapes/ShapeFactory.h"

#include <new>
#include <typeinfo>

#include "shapes/EllipseShape.h"
#include "shapes/LineShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectShape.h"

namespace {

/// Fresh, or a copy of a source of exactly this class; null when the source is of
/// another kind or the allocation fails.
template <class T>
CShape* Allocate(const CShape* source) {
    if (!source) return new (std::nothrow) T();
    if (typeid(*source) != typeid(T)) return nullptr;
    return new (std::nothrow) T(static_cast<const T&>(*source));
}

CShape* AllocateKind(int kind, const CShape* source) {
    if (source && source->m_nKind != kind) return nullptr;
    switch (kind) {
        case SHAPE_LINE: return Allocate<CLineShape>(source);
        case SHAPE_POLYLINE: return Allocate<CPolylineShape>(source);
        case SHAPE_RECTANGLE: return Allocate<CRectShape>(source);
        case SHAPE_POLYGON: return Allocate<CPolygonShape>(source);
        case SHAPE_ELLIPSE: return Allocate<CEllipseShape>(source);
        default: return nullptr;
    }
}

}  // namespace

std::shared_ptr<CShape> CreateShape(int kind, const CShape* source) {
    CShape* shape = AllocateKind(kind, source);
    if (!shape) return nullptr;
    return std::shared_ptr<CShape>(shape);
}
