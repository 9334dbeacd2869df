#pragma once
// The handles of a large selection, put together in memory and drawn as one picture.
// Tens of thousands of handles cost a software renderer far more as quads and lines than
// as one texture, and every handle of one size whose vertex lies on a whole pixel has the
// same pixels: those OpenGL gives one handle, read back once (the stamp) and copied to
// each handle's place, later handles over earlier ones as the one-by-one drawing leaves
// them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "view/KeptTexture.h"

class CShape;

class CHandleImage {
public:
    /// A handle's centre in client pixels, y upward.
    struct Centre {
        int x = 0;
        int y = 0;
    };

    /// Whether the stamp of handles of half-size `handleSize` is taken.
    bool HasStamp(int handleSize) const { return m_bStamp && m_nStampSize == handleSize; }
    /// Draws one handle of `shape` on a cleared corner of the client area and keeps its
    /// pixels. Overwrites the corner, so it comes before anything of the frame is drawn;
    /// false when the framebuffer keeps no alpha to tell the handle's pixels by.
    bool TakeStamp(CShape& shape, int clientWidth, int clientHeight);
    /// Draws the stamp at each of `centres`, in that order, over a client area of
    /// `width` x `height` in a client-pixel projection (set by the caller); false when
    /// the context cannot keep the picture.
    bool Draw(const std::vector<Centre>& centres, int width, int height);
    /// The pixels a stamp of handles of half-size `handleSize` reaches from its centre,
    /// each way.
    static int ReachOf(int handleSize);
    void Delete();
    /// The context is gone.
    void Forget();

private:
    /// A row of the stamp's covered pixels.
    struct Run {
        int dx = 0;
        int dy = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Run> m_runs;
    bool m_bStamp = false;
    int m_nStampSize = 0;
    std::vector<std::uint32_t> m_pixels;
    /// Where each run starts from its centre's pixel, in the picture being drawn.
    std::vector<std::ptrdiff_t> m_runStarts;
    CKeptTexture m_texture;
};
