#pragma once
// One picture of a view's client area kept in a texture: the kept frame, a gesture's
// pictures and the handles of a selection all keep theirs this way. OpenGL 1.1 has no
// textures of any size, so the picture sits in the corner of a power-of-two texture
// where the driver has nothing better; it is filled from the framebuffer (or from
// memory) and drawn back one texel per pixel at a whole-pixel offset, which keeps every
// pixel exact.
#include <cstdint>

/// Sets a projection of one unit per pixel over a client area of `width` x `height`.
void ProjectClientPixels(int width, int height);
/// The size of a texture that holds a client area of `width` x `height` in its corner in
/// the current context; false when the context has none that large.
bool ClientTextureSize(int width, int height, int& texWidth, int& texHeight);

class CKeptTexture {
public:
    /// Makes the texture hold a picture of `width` x `height` in the current context;
    /// false when the context cannot. `lost` is set when the texture had to be made
    /// anew, so that what it held is gone.
    bool Reserve(int width, int height, bool& lost);
    /// The framebuffer's pixels of the whole picture, or of a rectangle of it (the same
    /// place in the picture as in the framebuffer).
    void Capture() const { CaptureRect(0, 0, m_nWidth, m_nHeight); }
    void CaptureRect(int left, int bottom, int width, int height) const;
    /// Pixels of the picture's size from memory, RGBA bottom row first.
    void Upload(const std::uint8_t* rgba) const;
    /// Draws the picture in a client-pixel projection (set by the caller), moved by
    /// (dx, dy) pixels; `coveredOnly` keeps the pixels under it where the picture's alpha
    /// is 0. Leaves texture 0 bound, the environment modulating and texturing on or off
    /// as it found it.
    void Draw(int dx, int dy, bool coveredOnly) const;
    /// Deletes the texture of the current context.
    void Delete();
    /// The texture's context is gone: the name means nothing any more.
    void Forget();
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    std::uint32_t m_texture = 0;
    int m_nTexWidth = 0;
    int m_nTexHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
