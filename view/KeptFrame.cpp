#include "view/KeptFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>


namespace {

constexpr int kColourParts = 4;
/// Two rectangles become one when their union covers at most 5/4 of their areas.
constexpr long long kJoinNumerator = 5;
constexpr long long kJoinDenominator = 4;

}  // namespace

RECT DamageBox(float minX, float minY, float maxX, float maxY) {
    // A box that is not a number, or far off, may be anywhere: all of the canvas.
    constexpr float kFar = 1.0e7f;
    const auto near = [](float v) { return std::isfinite(v) && std::fabs(v) < kFar; };
    if (!near(minX) || !near(minY) || !near(maxX) || !near(maxY))
        return RECT{-std::int32_t(kFar), -std::int32_t(kFar), std::int32_t(kFar), std::int32_t(kFar)};
    return RECT{std::int32_t(std::floor(minX)), std::int32_t(std::floor(minY)), std::int32_t(std::ceil(maxX)),
                std::int32_t(std::ceil(maxY))};
}

CPixelRect CPixelRect::Union(const CPixelRect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(bottom, o.bottom), std::max(right, o.right), std::max(top, o.top)};
}

CPixelRect CPixelRect::Clipped(const CPixelRect& o) const {
    const CPixelRect r{std::max(left, o.left), std::max(bottom, o.bottom), std::min(right, o.right),
                       std::min(top, o.top)};
    return r.IsEmpty() ? CPixelRect{} : r;
}

void CDamageList::Add(const CPixelRect& rect) {
    if (rect.IsEmpty()) return;
    // A rectangle takes in those whose union with it covers little more than the two,
    // and may then take in more. Others may overlap it: a rectangle drawn twice comes
    // out the same, so only the cost counts.
    CPixelRect joined = rect;
    const auto worthJoining = [](const CPixelRect& a, const CPixelRect& b) {
        const long long both = a.Union(b).Area();
        return both * kJoinDenominator <= (a.Area() + b.Area()) * kJoinNumerator;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < m_rects.size();) {
            if (worthJoining(m_rects[i], joined)) {
                joined = joined.Union(m_rects[i]);
                m_rects[i] = m_rects.back();
                m_rects.pop_back();
                grew = true;
            } else {
                ++i;
            }
        }
    }
    m_rects.push_back(joined);
    if (m_rects.size() > kMaxRects) {
        CPixelRect all;
        for (const CPixelRect& r : m_rects) all = all.Union(r);
        m_rects.assign(1, all);
    }
}

long long CDamageList::Area() const {
    long long area = 0;
    for (const CPixelRect& r : m_rects) area += r.Area();
    return area;
}

bool CKeptFrame::Reserve(int width, int height) {
    bool lost = false;
    if (!m_picture.Reserve(width, height, lost)) return false;
    if (lost) m_bValid = false;
    return true;
}

void CKeptFrame::Capture(const CKeptPlacement& placement, const float colour[4]) {
    m_picture.Capture();
    m_placement = placement;
    std::copy(colour, colour + kColourParts, m_colour);
    m_bValid = true;
}

void CKeptFrame::CaptureRects(const std::vector<CPixelRect>& rects, const float colour[4]) {
    for (const CPixelRect& r : rects) m_picture.CaptureRect(r.left, r.bottom, r.right - r.left, r.top - r.bottom);
    std::copy(colour, colour + kColourParts, m_colour);
}

void CKeptFrame::Draw(int dx, int dy) const { m_picture.Draw(dx, dy, false); }

void CKeptFrame::Delete() {
    m_picture.Delete();
    Forget();
}

void CKeptFrame::Forget() {
    m_bValid = false;
    m_picture.Forget();
}
