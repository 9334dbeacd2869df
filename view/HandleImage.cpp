/*
 * Draws many handles as one textured picture instead of one by one. TakeStamp renders a single
 * handle, reads it back and keeps its covered pixels as horizontal runs; Draw copies those runs
 * around each centre into a pixel buffer, uploads it and draws it once. Draw returns false without
 * a stamp, so TakeStamp must have succeeded first, and must again after Delete or Forget.
 */
#include "view/HandleImage.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "shapes/Shape.h"

namespace {

/// Pixels around the handle's own square that the stamp looks at, for a frame drawn
/// past the square's edges.
constexpr int kStampSlack = 2;
constexpr int kColourParts = 4;
constexpr std::size_t kAlphaByte = 3;

/// Copies a run of `count` pixels. A handle's runs are a few pixels long: two copies of
/// a fixed size that overlap in the middle cost less than one of a size known only now.
void CopyRun(std::uint32_t* to, const std::uint32_t* from, std::size_t count) {
    constexpr std::size_t kShort = 4;
    constexpr std::size_t kLong = 8;
    // For a count of 6 the first copy writes pixels 0 to 3 and the second 2 to 5. Counts below 4
    // or above 16 take the plain copy.
    if (count >= kShort && count <= 2 * kShort) {
        std::memcpy(to, from, kShort * sizeof(std::uint32_t));
        std::memcpy(to + count - kShort, from + count - kShort, kShort * sizeof(std::uint32_t));
    } else if (count > kLong && count <= 2 * kLong) {
        std::memcpy(to, from, kLong * sizeof(std::uint32_t));
        std::memcpy(to + count - kLong, from + count - kLong, kLong * sizeof(std::uint32_t));
    } else {
        std::memcpy(to, from, count * sizeof(std::uint32_t));
    }
}

}  // namespace

int CHandleImage::ReachOf(int handleSize) { return handleSize + kStampSlack; }

// Erases the colour buffer and leaves the handle in its lower-left corner, so it has to run before
// the frame's own drawing. A failed call also drops the previous stamp.
bool CHandleImage::TakeStamp(CShape& shape, int clientWidth, int clientHeight) {
    m_bStamp = false;
    m_runs.clear();
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const int size = shape.m_nHandleSize;
    const int reach = ReachOf(size);
    const int side = 2 * reach + 1;
    // Without alpha bits a readback reports full alpha everywhere, and covered pixels could not be
    // told from bare ones. The square must also fit the client area: size 3 gives reach 5 and side
    // 11.
    if (alphaBits <= 0 || size < 0 || side > clientWidth || side > clientHeight) return false;
    GLfloat clear[kColourParts] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Zero alpha marks what the handle leaves bare; the caller's clear colour is put back right
    // after the clear.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    ProjectClientPixels(clientWidth, clientHeight);
    shape.DrawHandle(float(reach), float(reach), 1.0f);
    std::vector<std::uint32_t> box(std::size_t(side) * std::size_t(side));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, box.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            const auto covered = [&](int at) {
                return reinterpret_cast<const std::uint8_t*>(&box[std::size_t(y * side + at)])[kAlphaByte] != 0;
            };
            if (!covered(x)) {
                ++x;
                continue;
            }
            Run run;
            // Offsets count from the handle's centre: at reach 5, a run starting in column 2 gets
            // dx -3.
            run.dx = x - reach;
            run.dy = y - reach;
            for (; x < side && covered(x); ++x) run.pixels.push_back(box[std::size_t(y * side + x)]);
            m_runs.push_back(std::move(run));
        }
    }
    m_bStamp = true;
    m_nStampSize = size;
    return true;
}

bool CHandleImage::Draw(const std::vector<Centre>& centres, int width, int height) {
    bool lost = false;
    if (!m_bStamp || !m_texture.Reserve(width, height, lost)) return false;
    m_pixels.assign(std::size_t(width) * std::size_t(height), 0u);
    // Nearly every stamp lies wholly inside the picture: those go by each run's place
    // from the centre's pixel, with no edge to cut at.
    const int reach = ReachOf(m_nStampSize);
    m_runStarts.clear();
    // Signed, as runs below or left of the centre lie before it: at width 100, dy -2 and dx 3 give
    // -197.
    for (const Run& run : m_runs) m_runStarts.push_back(std::ptrdiff_t(run.dy) * width + run.dx);
    std::uint32_t* const pixels = m_pixels.data();
    for (const Centre& c : centres) {
        if (c.x >= reach && c.x + reach < width && c.y >= reach && c.y + reach < height) {
            std::uint32_t* const at = pixels + (std::ptrdiff_t(c.y) * width + c.x);
            for (std::size_t r = 0; r < m_runs.size(); ++r)
                CopyRun(at + m_runStarts[r], m_runs[r].pixels.data(), m_runs[r].pixels.size());
            continue;
        }
        for (const Run& run : m_runs) {
            const int y = c.y + run.dy;
            if (y < 0 || y >= height) continue;
            const int x0 = c.x + run.dx;
            // A run of 5 pixels at x0 = -2 keeps its pixels 2 to 4, which land in columns 0 to 2.
            const int from = std::max(0, -x0);
            const int to = std::min(int(run.pixels.size()), width - x0);
            if (from >= to) continue;
            std::memcpy(&m_pixels[std::size_t(y) * std::size_t(width) + std::size_t(x0 + from)], &run.pixels[std::size_t(from)],
                        std::size_t(to - from) * sizeof(std::uint32_t));
        }
    }
    m_texture.Upload(reinterpret_cast<const std::uint8_t*>(m_pixels.data()));
    m_texture.Draw(0, 0, true);
    return true;
}

void CHandleImage::Delete() {
    m_texture.Delete();
    Forget();
}

void CHandleImage::Forget() {
    m_texture.Forget();
    m_bStamp = false;
    m_runs.clear();
}
