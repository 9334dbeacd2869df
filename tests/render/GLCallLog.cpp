/*
 * Stands in for the OpenGL and GLU entry points and turns the drawing calls into lines of text in
 * one process-wide vector. The gl* functions build their line with Call, Num and EnumName and pass
 * it to Record, which appends it while recording is on. The log, the recording flag, the texture
 * counter, the stencil answer and the last mipmap pixels are plain globals without a lock. Clear
 * empties the log alone, so the other values carry over from one test to the next in the same
 * process.
 */
#include "render/GLCallLog.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

std::vector<std::string> g_calls;
std::vector<std::uint8_t> g_mipmapSource;
bool g_recording = true;
// Starts at 1 because OpenGL reserves name 0 for "no texture". Clear does not reset it, so a test
// has to read the name it was given instead of expecting 1.
GLuint g_nextTexture = 1;
int g_stencilBits = 0;

// A value without a case comes out as its decimal number. Constants that share a value share a
// name too: 0 prints as GL_ZERO even where the caller wrote GL_POINTS.
std::string EnumName(GLenum e) {
    switch (e) {
    case GL_POLYGON: return "GL_POLYGON";
    case GL_LINE_LOOP: return "GL_LINE_LOOP";
    case GL_LINE_STRIP: return "GL_LINE_STRIP";
    case GL_TEXTURE_2D: return "GL_TEXTURE_2D";
    case GL_LINE_STIPPLE: return "GL_LINE_STIPPLE";
    case GL_PROJECTION: return "GL_PROJECTION";
    case GL_MODELVIEW: return "GL_MODELVIEW";
    case GL_TEXTURE_WRAP_S: return "GL_TEXTURE_WRAP_S";
    case GL_TEXTURE_WRAP_T: return "GL_TEXTURE_WRAP_T";
    case GL_UNPACK_ALIGNMENT: return "GL_UNPACK_ALIGNMENT";
    case GL_BGR_EXT: return "GL_BGR_EXT";
    case GL_UNSIGNED_BYTE: return "GL_UNSIGNED_BYTE";
    case GL_COLOR_BUFFER_BIT: return "GL_COLOR_BUFFER_BIT";
    case GL_DEPTH_BUFFER_BIT: return "GL_DEPTH_BUFFER_BIT";
    case GL_STENCIL_BUFFER_BIT: return "GL_STENCIL_BUFFER_BIT";
    case GL_STENCIL_TEST: return "GL_STENCIL_TEST";
    case GL_TRIANGLE_FAN: return "GL_TRIANGLE_FAN";
    case GL_ALWAYS: return "GL_ALWAYS";
    case GL_EQUAL: return "GL_EQUAL";
    case GL_KEEP: return "GL_KEEP";
    case GL_INVERT: return "GL_INVERT";
    case GL_ZERO: return "GL_ZERO";
    case GL_MODULATE: return "GL_MODULATE";
    default: return GLCallLog::Num(e);
    }
}

// Checks the flag itself because Note comes straight here without a check of its own.
void Record(std::string entry) {
    if (g_recording) g_calls.push_back(std::move(entry));
}

}  // namespace

namespace GLCallLog {

std::vector<std::string>& Calls() { return g_calls; }
void Clear() { g_calls.clear(); }
void SetRecording(bool on) { g_recording = on; }
void SetStencilBits(int bits) { g_stencilBits = bits; }
void Note(const std::string& entry) { Record(entry); }
const std::vector<std::uint8_t>& LastMipmapSource() { return g_mipmapSource; }

std::string Num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// A float widens to double without loss, so Num sees its exact value. An empty list gives
// "name()".
std::string Call(const std::string& name, std::initializer_list<double> args) {
    std::string s = name + "(";
    bool first = true;
    for (double a : args) {
        if (!first) s += ", ";
        s += Num(a);
        first = false;
    }
    return s + ")";
}

}  // namespace GLCallLog

using GLCallLog::Call;

// The definitions below take the place of the driver's entry points for this executable.

void GLAPIENTRY glBegin(GLenum mode) {
    // The flag is tested before the text is built; Record's own check would come only after the
    // string had been allocated.
    if (g_recording) Record("glBegin(" + EnumName(mode) + ")");
}
void GLAPIENTRY glEnd() {
    if (g_recording) Record("glEnd()");
}
void GLAPIENTRY glVertex2fv(const GLfloat* v) {
    // Logs the two values, not the pointer, so the caller may reuse its array at once.
    if (g_recording) Record(Call("glVertex2fv", {v[0], v[1]}));
}
void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    if (g_recording) Record(Call("glTexCoord2f", {s, t}));
}
void GLAPIENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    if (g_recording) Record(Call("glColor3f", {r, g, b}));
}
void GLAPIENTRY glLineWidth(GLfloat width) {
    if (g_recording) Record(Call("glLineWidth", {width}));
}
void GLAPIENTRY glLineStipple(GLint factor, GLushort pattern) {
    if (g_recording) Record(Call("glLineStipple", {double(factor), double(pattern)}));
}
void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    if (g_recording) Record("glBindTexture(" + EnumName(target) + ", " + GLCallLog::Num(texture) + ")");
}
void GLAPIENTRY glEnable(GLenum cap) {
    if (g_recording) Record("glEnable(" + EnumName(cap) + ")");
}
void GLAPIENTRY glDisable(GLenum cap) {
    if (g_recording) Record("glDisable(" + EnumName(cap) + ")");
}
void GLAPIENTRY glClear(GLbitfield mask) {
    if (!g_recording) return;
    std::string bits;
    // The names come out in this fixed order, however the caller combined the bits, and a mask
    // with none of the three gives "glClear()".
    for (GLbitfield bit : {GLbitfield(GL_COLOR_BUFFER_BIT), GLbitfield(GL_DEPTH_BUFFER_BIT),
                           GLbitfield(GL_STENCIL_BUFFER_BIT)})
        if (mask & bit) bits += (bits.empty() ? "" : " | ") + EnumName(bit);
    Record("glClear(" + bits + ")");
}
void GLAPIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    if (g_recording) Record(Call("glClearColor", {r, g, b, a}));
}
void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    if (g_recording) Record(Call("glViewport", {double(x), double(y), double(w), double(h)}));
}
void GLAPIENTRY glMatrixMode(GLenum mode) {
    if (g_recording) Record("glMatrixMode(" + EnumName(mode) + ")");
}
void GLAPIENTRY glLoadIdentity() {
    if (g_recording) Record("glLoadIdentity()");
}
void GLAPIENTRY glFlush() {
    if (g_recording) Record("glFlush()");
}
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    // Names are handed out even while recording is off, so the caller still gets distinct non-zero
    // textures.
    for (GLsizei i = 0; i < n; ++i) textures[i] = g_nextTexture++;
    if (g_recording) Record(Call("glGenTextures", {double(n)}));
}
void GLAPIENTRY glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    if (g_recording)
        Record("glTexParameterf(" + EnumName(target) + ", " + EnumName(name) + ", " +
               (value == GL_REPEAT ? std::string("GL_REPEAT") : GLCallLog::Num(value)) + ")");
}
void GLAPIENTRY glPixelStoref(GLenum name, GLfloat value) {
    if (g_recording) Record("glPixelStoref(" + EnumName(name) + ", " + GLCallLog::Num(value) + ")");
}
void GLAPIENTRY gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    if (g_recording) Record(Call("gluOrtho2D", {left, right, bottom, top}));
}
GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, const void* data) {
    constexpr int kBytesPerPixel = 3;
    constexpr int kAlignment = 4;
    // Rounds the row up to a multiple of 4: width 16 gives 48 bytes and stays 48, width 5 gives 15
    // and becomes 16.
    const int stride = (width * kBytesPerPixel + kAlignment - 1) / kAlignment * kAlignment;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copied whether or not recording is on. It reads stride * height bytes, so the last row needs
    // its padding as well.
    g_mipmapSource.assign(bytes, bytes + stride * height);
    if (g_recording)
        Record("gluBuild2DMipmaps(" + EnumName(target) + ", " + GLCallLog::Num(components) + ", " +
               GLCallLog::Num(width) + ", " + GLCallLog::Num(height) + ", " + EnumName(format) + ", " +
               EnumName(type) + ")");
    // Zero is GLU's success code.
    return 0;
}
void GLAPIENTRY glTexEnvi(GLenum, GLenum, GLint value) {
    if (g_recording) Record("glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, " + EnumName(GLenum(value)) + ")");
}
void GLAPIENTRY glGetIntegerv(GLenum name, GLint* values) {
    // A query, not a drawing step: answered, not recorded.
    values[0] = name == GL_STENCIL_BITS ? g_stencilBits : 0;
}
void GLAPIENTRY glStencilMask(GLuint mask) {
    // A mask of all ones has more than nine digits, so it reads "4.2949673e+09" in the log.
    if (g_recording) Record(Call("glStencilMask", {double(mask)}));
}
void GLAPIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (g_recording)
        Record("glStencilFunc(" + EnumName(func) + ", " + GLCallLog::Num(ref) + ", " + GLCallLog::Num(mask) + ")");
}
void GLAPIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum pass) {
    if (g_recording) Record("glStencilOp(" + EnumName(fail) + ", " + EnumName(zfail) + ", " + EnumName(pass) + ")");
}
void GLAPIENTRY glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    if (g_recording) Record(Call("glColorMask", {double(r), double(g), double(b), double(a)}));
}
