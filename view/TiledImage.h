#pragma once
// The drawing's image drawn in tiles on several OpenGL contexts, a thread each, then
// joined: byte for byte the picture RenderDrawingImage makes on one context. The export
// does not use it: on the software renderer the threads must take turns (TiledImage.cpp),
// so it is kept for the measurements that say so.
//
// Every context draws at the whole image's size with the same projection, and a scissor
// keeps it to its tile, so each pixel is rasterised from exactly the vertices, the rules
// and the order of the one-context picture. A tile draws only the shapes whose drawn box
// meets it, bottom of the stack first; a shape left out cannot reach the tile's pixels.
// Small tiles keep each context's queue of unrasterised work, and so its memory, short.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shapes/Shape.h"
#include "view/DrawingImage.h"

class CShape;
class CZarvoDoc;
class IGLBinding;

class CTiledImage {
public:
    /// Makes the binding one thread draws through, its one surface `width` x `height`
    /// pixels. Called on that thread, once per thread.
    using BindingMaker = std::function<std::unique_ptr<IGLBinding>(int width, int height)>;

    /// Plans the image of `doc` at `scale` in square tiles of `tileSize` pixels (the last
    /// ones in a row or column smaller). The plan holds the document's shapes by address:
    /// the document must not change until the image is drawn.
    CTiledImage(const CZarvoDoc& doc, double scale, int tileSize);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetTileCount() const { return int(m_tiles.size()); }
    /// The shapes tile `tile` draws, bottom of the stack first. Tiles go along the rows
    /// from the image's bottom-left corner.
    const std::vector<CShape*>& GetTileShapes(int tile) const { return m_tiles[std::size_t(tile)].shapes; }

    /// Draws every tile on `workers` threads, each on a context of its own from
    /// `makeBinding`. False when a context could not be made or a tile could not be read
    /// back; `out` is then incomplete.
    bool Render(int workers, const BindingMaker& makeBinding, DrawingPixels& out) const;

private:
    /// Pixels as OpenGL counts them, from the image's bottom-left; right and top excluded.
    struct Tile {
        int left = 0;
        int bottom = 0;
        int right = 0;
        int top = 0;
        std::vector<CShape*> shapes;
    };

    /// Draws the tiles the shared counter hands out until none is left, on a context of
    /// its own; false when any step fails.
    bool RenderTiles(const BindingMaker& makeBinding, std::atomic<int>& next, DrawingPixels& out) const;
    bool RenderTile(const Tile& tile, const ShapeFillPattern& pattern, std::vector<std::uint8_t>& rows,
                    DrawingPixels& out) const;

    const CZarvoDoc& m_doc;
    double m_dScale;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<Tile> m_tiles;
};

/// The side of a tile in pixels: small enough that a context's queue stays short and the
/// threads share the work evenly, large enough that few shapes are drawn twice.
inline constexpr int kImageTilePixels = 256;
