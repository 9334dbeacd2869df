#include "framework/offscreen/OffscreenGLBinding.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <system_error>

namespace {

constexpr int kBytesPerReadPixel = 4;  // glReadPixels as RGBA
constexpr int kBytesPerRgbPixel = 3;
constexpr GLint kPackAlignment = 1;

/// The surfaceless display is one per process and is never terminated: initialising it
/// loads the driver, which is slow, and unloading the driver at exit would leave its own
/// leftovers unattributable to leak checkers.
EGLDisplay SharedDisplay() {
    static EGLDisplay shared = [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0;
        EGLint minor = 0;
        return eglInitialize(display, &major, &minor) ? display : EGL_NO_DISPLAY;
    }();
    return shared;
}

/// Framebuffer entry points are not part of OpenGL 1.1; they are fetched at run time.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool Load() {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        renderbufferStorage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        return genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer && renderbufferStorage &&
               framebufferRenderbuffer && checkFramebufferStatus;
    }
};

}  // namespace

struct COffscreenGLBinding::Context {
    EGLContext context = EGL_NO_CONTEXT;
    FramebufferApi api;
    GLuint framebuffer = 0;
    GLuint colorBuffer = 0;
    GLuint depthBuffer = 0;
    bool framebufferReady = false;
};

// The surface handed out is the binding itself: it has exactly one, of its fixed size.
// No GLSurface type is defined here, so other bindings in the program may define theirs.
std::thread COffscreenGLBinding::StartDisplay() {
    try {
        return std::thread([] { SharedDisplay(); });
    } catch (const std::system_error&) {
        // The first binding sets the display up itself.
        return {};
    }
}

COffscreenGLBinding::COffscreenGLBinding(int width, int height) : m_nWidth(width), m_nHeight(height) {
    m_display = SharedDisplay();
    if (m_display == EGL_NO_DISPLAY) Fail("no EGL surfaceless display is available");
}

COffscreenGLBinding::~COffscreenGLBinding() {
    while (!m_contexts.empty()) DeleteContext(reinterpret_cast<GLContext*>(m_contexts.back().get()));
}

bool COffscreenGLBinding::Fail(const std::string& problem) {
    m_strProblem = problem;
    return false;
}

GLSurface* COffscreenGLBinding::GetSurface() {
    if (m_display == EGL_NO_DISPLAY) return nullptr;
    if (m_nWidth < 1 || m_nHeight < 1) {
        Fail("the image size is not drawable");
        return nullptr;
    }
    return reinterpret_cast<GLSurface*>(this);
}

bool COffscreenGLBinding::SetPixelFormat(GLSurface* surface, const GLPixelFormatRequest&) {
    // Configless contexts take their format from the framebuffer object: RGBA8 colour and a
    // 24-bit depth buffer with 8 stencil bits, the closest to any request this binding can offer.
    if (surface != reinterpret_cast<GLSurface*>(this)) return Fail("not this binding's surface");
    const char* extensions = eglQueryString(m_display, EGL_EXTENSIONS);
    const std::string list = extensions ? extensions : "";
    if (list.find("EGL_KHR_no_config_context") == std::string::npos &&
        list.find("EGL_MESA_configless_context") == std::string::npos)
        return Fail("EGL cannot create a context without a configuration");
    return true;
}

GLContext* COffscreenGLBinding::CreateContext(GLSurface* surface) {
    if (surface != reinterpret_cast<GLSurface*>(this)) {
        Fail("not this binding's surface");
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("EGL offers no desktop OpenGL");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(m_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        Fail("EGL could not create an OpenGL context");
        return nullptr;
    }
    auto entry = std::make_unique<Context>();
    entry->context = context;
    Context* raw = entry.get();
    m_contexts.push_back(std::move(entry));
    return reinterpret_cast<GLContext*>(raw);
}

bool COffscreenGLBinding::EnsureFramebuffer(Context& c) {
    if (c.framebufferReady) {
        c.api.bindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
        return true;
    }
    if (!c.api.Load()) return Fail("the OpenGL driver has no framebuffer objects");
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (m_nWidth > maxSize || m_nHeight > maxSize) return Fail("the image is larger than the OpenGL driver can draw");
    c.api.genFramebuffers(1, &c.framebuffer);
    c.api.bindFramebuffer(GL_FRAMEBUFFER, c.framebuffer);
    c.api.genRenderbuffers(1, &c.colorBuffer);
    c.api.bindRenderbuffer(GL_RENDERBUFFER, c.colorBuffer);
    c.api.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_nWidth, m_nHeight);
    c.api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.colorBuffer);
    c.api.genRenderbuffers(1, &c.depthBuffer);
    c.api.bindRenderbuffer(GL_RENDERBUFFER, c.depthBuffer);
    // Depth and stencil in one buffer, as the editor's windows have them: Texture fills
    // use the stencil for the even-odd rule.
    c.api.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_nWidth, m_nHeight);
    c.api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, c.depthBuffer);
    if (c.api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Fail("the OpenGL driver could not make a framebuffer of that size");
    // Without a window surface the context draws only where it is told to.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    c.framebufferReady = true;
    return true;
}

bool COffscreenGLBinding::MakeCurrent(GLSurface* surface, GLContext* context) {
    if (surface != reinterpret_cast<GLSurface*>(this) || !context) return Fail("nothing to make current");
    Context& c = *reinterpret_cast<Context*>(context);
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context))
        return Fail("EGL could not make the context current (error " + std::to_string(eglGetError()) + ")");
    if (!EnsureFramebuffer(c)) {
        DoneCurrent();
        return false;
    }
    return true;
}

void COffscreenGLBinding::DoneCurrent() {
    if (m_display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void COffscreenGLBinding::DeleteContext(GLContext* context) {
    Context* c = reinterpret_cast<Context*>(context);
    auto found = std::find_if(m_contexts.begin(), m_contexts.end(), [c](const auto& e) { return e.get() == c; });
    if (found == m_contexts.end()) return;
    if (CurrentContext() == c) DoneCurrent();
    if (m_pLastDrawn == c) m_pLastDrawn = nullptr;
    // The framebuffer, its render buffers and any textures go with the context.
    eglDestroyContext(m_display, c->context);
    m_contexts.erase(found);
}

void COffscreenGLBinding::ReleaseSurface(GLSurface*) {
    // The surface is the binding itself and lives as long as it does.
}

COffscreenGLBinding::Context* COffscreenGLBinding::CurrentContext() const {
    // Another binding may have made its own context current since this one did.
    const EGLContext current = eglGetCurrentContext();
    for (const auto& c : m_contexts)
        if (c->context == current) return c.get();
    return nullptr;
}

void COffscreenGLBinding::SwapBuffers(GLSurface* surface) {
    Context* current = CurrentContext();
    if (surface != reinterpret_cast<GLSurface*>(this) || !current) return;
    glFinish();
    m_pLastDrawn = current;
}

bool COffscreenGLBinding::ReadPixels(std::vector<std::uint8_t>& rgb) {
    Context* c = m_pLastDrawn ? m_pLastDrawn : CurrentContext();
    if (!c) return Fail("nothing has been drawn");
    if (CurrentContext() != c && !MakeCurrent(reinterpret_cast<GLSurface*>(this), reinterpret_cast<GLContext*>(c)))
        return false;
    const std::size_t width = std::size_t(m_nWidth);
    const std::size_t height = std::size_t(m_nHeight);
    std::vector<std::uint8_t> rgba(width * height * kBytesPerReadPixel);
    glPixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL counts rows from the bottom; images count them from the top.
    rgb.resize(width * height * kBytesPerRgbPixel);
    for (std::size_t row = 0; row < height; ++row) {
        const std::uint8_t* src = &rgba[(height - 1 - row) * width * kBytesPerReadPixel];
        std::uint8_t* dst = &rgb[row * width * kBytesPerRgbPixel];
        for (std::size_t x = 0; x < width; ++x) {
            dst[x * kBytesPerRgbPixel + 0] = src[x * kBytesPerReadPixel + 0];
            dst[x * kBytesPerRgbPixel + 1] = src[x * kBytesPerReadPixel + 1];
            dst[x * kBytesPerRgbPixel + 2] = src[x * kBytesPerReadPixel + 2];
        }
    }
    return true;
}
