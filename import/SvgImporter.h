#pragma once
// Reads SVG drawings from other programs into Zarvo's shapes. The XML is parsed by
// libxml2 with every network and external-entity load off, and the SVG by SVG++; what
// Zarvo cannot hold is left out and counted, so the caller can tell the user once.
#include <cstdint>
#include <span>
#include <string>

#include "document/ZarvoDoc.h"

/// Largest SVG accepted, before and after gzip decompression.
inline constexpr std::size_t kMaxSvgBytes = std::size_t(64) << 20;
/// Most elements an SVG may hold, counting each `use` as the copies it makes.
inline constexpr std::int64_t kMaxSvgElements = 1000000;
/// Most vertices the imported shapes may hold together, after curves are flattened.
inline constexpr std::int64_t kMaxSvgVertices = 4000000;
/// Deepest nesting of elements, `use` copies included.
inline constexpr int kMaxSvgDepth = 256;
/// Farthest a flattened curve strays from the true one, in canvas pixels. The chords
/// lie inside a convex curve, so this is also how much a round shape shrinks: a sixteenth
/// keeps that out of sight when a small drawing is exported large.
inline constexpr double kSvgFlatness = 1.0 / 16.0;

/// What was left out of an import, for the one message that tells the user.
struct CSvgLeftOut {
    std::int64_t texts = 0;
    std::int64_t images = 0;
    std::int64_t gradients = 0;
    std::int64_t patterns = 0;
    std::int64_t filters = 0;
    std::int64_t masks = 0;
    std::int64_t clipPaths = 0;
    std::int64_t markers = 0;
    std::int64_t opacities = 0;
    /// Paths with holes that had to be split into one shape per part.
    std::int64_t splitPaths = 0;
    bool Any() const;
};

class CSvgImporter {
public:
    /// Reads SVG text, or gzip-compressed SVG. On failure Problem() says why in one line
    /// (with the line of the file where the parser stopped) and nothing is kept.
    bool Import(std::span<const std::uint8_t> bytes);

    /// The drawing: the canvas from the SVG's size, a transparent background, the shapes.
    CDrawingContents& Contents() { return m_contents; }
    const CSvgLeftOut& LeftOut() const { return m_leftOut; }
    const std::string& Problem() const { return m_problem; }
    /// "Imported 1,204 shapes; left out 3 text elements, 1 image."
    std::string Summary() const;

    /// True when the bytes look like SVG (or gzip, which .svgz files are) rather than
    /// a Zarvo drawing: the start of the file decides, not its name.
    static bool LooksLikeSvg(std::span<const std::uint8_t> bytes);

private:
    CDrawingContents m_contents;
    CSvgLeftOut m_leftOut;
    std::string m_problem;
};

/// Reads a colour as SVG writes one ("#rgb", "#rrggbb", "rgb(...)", a name), through
/// SVG++; false for anything else.
bool ParseSvgColour(const std::string& text, COLORREF& colour);
