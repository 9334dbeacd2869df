// libFuzzer entry for the SVG importer. The input is the file itself, SVG text or gzip.
//
// Besides what the sanitizers catch, every import that succeeds must give a drawing the
// document accepts: a canvas within the limits, and shapes within the vertex limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "import/SvgImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CSvgImporter importer;
    if (!importer.Import(std::span<const std::uint8_t>(data, size))) {
        if (importer.Problem().empty()) std::abort();
        return 0;
    }
    const CDrawingContents& contents = importer.Contents();
    if (contents.width < kMinCanvasSize || contents.width > kMaxCanvasSize || contents.height < kMinCanvasSize ||
        contents.height > kMaxCanvasSize)
        std::abort();
    std::int64_t vertices = 0;
    for (const ShapePtr& shape : contents.frontToBack) vertices += shape->m_vertices.GetCount();
    if (vertices > kMaxSvgVertices) std::abort();
    return 0;
}
