#pragma once
// A document with one view drawn on an offscreen context, for the pixel tests. Only test
// programs that link the view and the offscreen libraries include this header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/FrameTarget.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "support/ScriptedServices.h"
#include "view/ZarvoView.h"

/// Notices posted by the document go nowhere.
class CDiscardNotices : public CFrameTarget {
public:
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

/// Success, or how many pixels of two RGB frames `width` pixels wide differ, with the
/// first of them from the top-left and its colour in both.
inline ::testing::AssertionResult SamePixels(const std::vector<std::uint8_t>& got,
                                             const std::vector<std::uint8_t>& want, int width) {
    constexpr std::size_t kBytesPerPixel = 3;
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "frames of different sizes";
    std::size_t differ = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i + kBytesPerPixel <= got.size(); i += kBytesPerPixel) {
        const bool same = got[i] == want[i] && got[i + 1] == want[i + 1] && got[i + 2] == want[i + 2];
        if (!same && differ++ == 0) first = i;
    }
    if (differ == 0) return ::testing::AssertionSuccess();
    const std::size_t pixel = first / kBytesPerPixel;
    return ::testing::AssertionFailure()
           << differ << " pixels differ; the first at (" << pixel % std::size_t(width) << ", "
           << pixel / std::size_t(width) << ") from the top-left is (" << int(got[first]) << ", "
           << int(got[first + 1]) << ", " << int(got[first + 2]) << "), the other frame has (" << int(want[first])
           << ", " << int(want[first + 1]) << ", " << int(want[first + 2]) << ")";
}

/// The document, its view and the offscreen context the view draws on; public, since
/// tables of steps reach them from outside the fixture.
class COffscreenView : public ::testing::Test {
public:
    /// Adds the view to the document and opens its context on a client area of the given
    /// size; a machine without one fails the test here (call under ASSERT_NO_FATAL_FAILURE).
    void OpenView(int clientWidth, int clientHeight) {
        doc.AddView(&view);
        framebufferWidth = clientWidth;
        framebufferHeight = clientHeight;
        binding = std::make_unique<COffscreenGLBinding>(clientWidth, clientHeight);
        view.SetGLBinding(binding.get());
        view.OnSize(0, clientWidth, clientHeight);
        view.InitGL();
        ASSERT_TRUE(view.m_bGLReady) << binding->GetProblem();
    }
    /// The view's next frame as RGB rows from the top.
    std::vector<std::uint8_t> Frame() {
        view.RenderScene();
        std::vector<std::uint8_t> rgb;
        EXPECT_TRUE(binding->ReadPixels(rgb));
        return rgb;
    }

    /// The part of a frame read back (RGB rows from the top) that is the view's client
    /// area now. A window's framebuffer follows its size; the offscreen one keeps the size
    /// it was opened with, and what lies past a smaller client area is no window's.
    std::vector<std::uint8_t> ClientPart(const std::vector<std::uint8_t>& frame) const {
        constexpr std::size_t kBytesPerPixel = 3;
        const int w = std::min(view.Transform().ClientWidth(), framebufferWidth);
        const int h = std::min(view.Transform().ClientHeight(), framebufferHeight);
        std::vector<std::uint8_t> out;
        if (w <= 0 || h <= 0 || frame.size() != std::size_t(framebufferWidth) * framebufferHeight * kBytesPerPixel)
            return out;
        out.reserve(std::size_t(w) * std::size_t(h) * kBytesPerPixel);
        // OpenGL's client area is the framebuffer's bottom-left corner.
        for (int row = framebufferHeight - h; row < framebufferHeight; ++row) {
            const auto begin = frame.begin() + long(std::size_t(row) * framebufferWidth * kBytesPerPixel);
            out.insert(out.end(), begin, begin + long(std::size_t(w) * kBytesPerPixel));
        }
        return out;
    }

    /// Where canvas point (cx, cy) lies in `v`'s client area, in whole pixels.
    static POINT Client(int cx, int cy, const CZarvoView& v) {
        const CCanvasPoint c = v.Transform().CanvasToClient({double(cx), double(cy)});
        return {int(c.x), int(c.y)};
    }

    ScriptedServices services;
    CZarvoDoc doc;
    std::unique_ptr<COffscreenGLBinding> binding;  // outlives the view, which lets go of it
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    CZarvoView view;
};
