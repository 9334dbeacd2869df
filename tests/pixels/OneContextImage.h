#pragma once
// The drawing's image drawn the plain way: one offscreen context, every shape in order.
#include <gtest/gtest.h>

#include "document/ZarvoDoc.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "view/DrawingImage.h"

/// Fails the calling test (with ASSERT_NO_FATAL_FAILURE) when there is no context.
inline void RenderOneContextImage(const CZarvoDoc& doc, double scale, DrawingPixels& image) {
    int width = 0, height = 0;
    DrawingImageSize(doc, scale, width, height);
    COffscreenGLBinding binding(width, height);
    GLSurface* surface = binding.GetSurface();
    ASSERT_NE(surface, nullptr) << binding.GetProblem();
    ASSERT_TRUE(binding.SetPixelFormat(surface, {})) << binding.GetProblem();
    GLContext* context = binding.CreateContext(surface);
    ASSERT_NE(context, nullptr) << binding.GetProblem();
    ASSERT_TRUE(binding.MakeCurrent(surface, context)) << binding.GetProblem();
    ASSERT_TRUE(RenderDrawingImage(doc, scale, image));
    binding.DeleteContext(context);
}
