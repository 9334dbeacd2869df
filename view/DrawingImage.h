#pragma once
// The drawing's own picture: the canvas alone, as the document holds it, with no border,
// handles, band, zoom or scroll. Export, Print and the screenshot share these helpers;
// none of them needs a window system.
#include <cstdint>
#include <string>
#include <vector>

class CZarvoDoc;

/// Pixels with row 0 at the top, 4 bytes (red, green, blue, alpha) per pixel.
struct DrawingPixels {
    int width = 0;
    int height = 0;
    /// False when the background is transparent: alpha is 0 wherever no shape painted.
    bool opaque = true;
    std::vector<std::uint8_t> rgba;
};

/// The image's size in pixels at `scale` (1: one pixel per canvas unit); at least 1 x 1.
void DrawingImageSize(const CZarvoDoc& doc, double scale, int& width, int& height);

/// Draws the background and the shapes of `doc` into the framebuffer of the current
/// OpenGL context, which must be at least DrawingImageSize pixels, with the canvas at
/// the framebuffer's lower-left corner, and reads the picture back. At scale 1 the
/// shapes' pixels are exactly those of the view at 100 %. False when the picture cannot be
/// read back.
bool RenderDrawingImage(const CZarvoDoc& doc, double scale, DrawingPixels& out);

/// Loads the program's pattern into `texture` of the current context, repeating in both
/// directions, as the view's paper and the texture fills use it. False without a pattern.
bool LoadPatternTexture(unsigned texture, int& width, int& height);

/// Reads the current framebuffer's rectangle (`left`, `bottom` in OpenGL's pixel
/// coordinates, y upward) into `out`, row 0 at the top; the part outside the framebuffer
/// of `bufferWidth` x `bufferHeight` is left out.
bool ReadFramebuffer(int left, int bottom, int width, int height, int bufferWidth, int bufferHeight,
                     DrawingPixels& out);

/// Encodes the pixels as PNG: RGB when opaque, RGBA otherwise. False with `problem` set
/// when libpng fails.
bool EncodePng(const DrawingPixels& pixels, std::vector<std::uint8_t>& png, std::string& problem);
