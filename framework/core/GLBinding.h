#pragma once
// The OpenGL window binding a view draws through: a drawing surface, a pixel format,
// a rendering context, making it current, presenting the back buffer. The Qt window
// implements it for the editor (one context per view); framework/offscreen implements it
// without any display for export and pixel tests. The render pass is the same for both.

struct GLSurface;  ///< opaque drawing surface (what a device context is elsewhere)
struct GLContext;  ///< opaque rendering context

struct GLPixelFormatRequest {
    bool rgba = true;
    bool doubleBuffer = true;
    bool drawToWindow = true;
    bool stereo = true;
    int colorBits = 16;
    int depthBits = 16;
};

class IGLBinding {
public:
    virtual ~IGLBinding() = default;
    /// The window's drawing surface, or null when there is none.
    virtual GLSurface* GetSurface() = 0;
    /// Chooses the closest format the platform offers and sets it; false when none.
    virtual bool SetPixelFormat(GLSurface* surface, const GLPixelFormatRequest& request) = 0;
    virtual GLContext* CreateContext(GLSurface* surface) = 0;
    virtual bool MakeCurrent(GLSurface* surface, GLContext* context) = 0;
    /// Makes no context current.
    virtual void DoneCurrent() = 0;
    virtual void DeleteContext(GLContext* context) = 0;
    virtual void ReleaseSurface(GLSurface* surface) = 0;
    virtual void SwapBuffers(GLSurface* surface) = 0;
};
