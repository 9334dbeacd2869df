#include "editing/ShapeClipboard.h"

CShapeClipboard& AppClipboard() {
    static CShapeClipboard clipboard;
    return clipboard;
}
