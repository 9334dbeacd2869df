#pragma once
// An OpenGL binding without any display: an EGL surfaceless context (desktop OpenGL,
// compatibility profile) that renders into a framebuffer object of a fixed size. Export
// and the pixel tests draw through it with the same render pass as the editor's windows.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/GLBinding.h"

class COffscreenGLBinding : public IGLBinding {
public:
    /// The drawing surface is `width` x `height` pixels; a size below 1 gives no surface.
    COffscreenGLBinding(int width, int height);
    ~COffscreenGLBinding() override;
    COffscreenGLBinding(const COffscreenGLBinding&) = delete;
    COffscreenGLBinding& operator=(const COffscreenGLBinding&) = delete;

    /// Sets up the process's display (loading and starting the driver, a good part of a
    /// small export's time) on a thread of its own, so that it runs while the caller reads
    /// the drawing; the first binding made meanwhile waits for it. The caller joins the
    /// thread, which is not joinable when it could not be started.
    static std::thread StartDisplay();

    /// Null when there is no EGL display or the size is not drawable.
    GLSurface* GetSurface() override;
    bool SetPixelFormat(GLSurface* surface, const GLPixelFormatRequest& request) override;
    GLContext* CreateContext(GLSurface* surface) override;
    /// Binds the context's framebuffer object, creating it at the first call.
    bool MakeCurrent(GLSurface* surface, GLContext* context) override;
    void DoneCurrent() override;
    void DeleteContext(GLContext* context) override;
    void ReleaseSurface(GLSurface* surface) override;
    /// Nothing is shown; waits until the frame is complete so it can be read or timed.
    void SwapBuffers(GLSurface* surface) override;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    /// The frame last presented (or, before any, the current context's): 3 bytes (red, green, blue)
    /// per pixel, image row 0 = the top row. False when no context has drawn.
    bool ReadPixels(std::vector<std::uint8_t>& rgb);

    /// Why the last failing step failed, for messages.
    const std::string& GetProblem() const { return m_strProblem; }

    struct Context;

private:
    bool Fail(const std::string& problem);
    bool EnsureFramebuffer(Context& context);
    /// This binding's context that is current on the thread, if any.
    Context* CurrentContext() const;

    int m_nWidth;
    int m_nHeight;
    void* m_display = nullptr;  ///< EGLDisplay, one for the whole process
    std::vector<std::unique_ptr<Context>> m_contexts;
    Context* m_pLastDrawn = nullptr;
    std::string m_strProblem;
};
