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
/// another kind or the allocation fails. The object and its count share one block: for
/// the many small shapes of a large drawing the second block would cost a fifth again.
template <class T>
std::shared_ptr<CShape> Allocate(const CShape* source) {
    if (source && typeid(*source) != typeid(T)) return nullptr;
    try {
        if (!source) return std::make_shared<T>();
        return std::make_shared<T>(static_cast<const T&>(*source));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<CShape> AllocateKind(int kind, const CShape* source) {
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
    return AllocateKind(kind, source);
}
