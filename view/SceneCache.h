#pragma once
// Pictures of a view's client area kept in textures while a gesture goes on, so that a
// motion frame redraws only the shapes that move. OpenGL 1.1 has no textures of any
// size, so each picture sits in the corner of a power-of-two texture; it is filled by
// glCopyTexSubImage2D and drawn back one texel per pixel, which keeps the pixels exact.
#include <cstdint>

class CSceneCache {
public:
    /// The frame up to the lowest shape that moves, and the shapes above the highest one
    /// drawn on a ground of alpha 0.
    enum Layer : int { LAYER_BELOW = 0, LAYER_ABOVE = 1 };
    static constexpr int kLayers = 2;

    /// Makes the textures hold a client area of `width` x `height` in the current
    /// context; false when the context cannot, and the caller draws full frames.
    bool Reserve(int width, int height);
    /// The client area's pixels as drawn so far become the layer's picture. Leaves
    /// texture 0 bound, as the shapes' outlines expect.
    void Capture(Layer layer) const;
    /// Draws the layer over the client area in a client-pixel projection (set by the
    /// caller); the above layer only where a shape was drawn on it. Leaves texture 0
    /// bound, the texture environment modulating and texturing on or off as it found it.
    void Draw(Layer layer) const;
    /// Deletes the textures of the current context.
    void Delete();
    /// The textures' context is gone: the names mean nothing any more.
    void Forget();

private:
    std::uint32_t m_textures[kLayers] = {};
    int m_nTexWidth = 0;
    int m_nTexHeight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
