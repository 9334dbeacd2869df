#pragma once
// Builders for the call sequences the drawing code must produce, in the log's text form.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/Types.h"
#include "render/GLCallLog.h"
#include "shapes/PointF.h"

using Seq = std::vector<std::string>;

inline constexpr float kByteToFloat = 0.003921569f;

inline std::string ColorOf(COLORREF c) {
    return GLCallLog::Call("glColor3f", {float(GetRValue(c)) * kByteToFloat, float(GetGValue(c)) * kByteToFloat,
                                         float(GetBValue(c)) * kByteToFloat});
}
inline std::string Color(float r, float g, float b) { return GLCallLog::Call("glColor3f", {r, g, b}); }
inline std::string Vertex(float x, float y) { return GLCallLog::Call("glVertex2fv", {x, y}); }
inline std::string LineWidth(float w) { return GLCallLog::Call("glLineWidth", {w}); }
inline std::string Unbind() { return "glBindTexture(GL_TEXTURE_2D, 0)"; }

inline void Append(Seq& to, const Seq& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Seq Figure(const std::string& mode, const std::vector<CPointF>& points) {
    Seq s{"glBegin(" + mode + ")"};
    for (const CPointF& p : points) s.push_back(Vertex(p.x, p.y));
    s.push_back("glEnd()");
    return s;
}

/// One handle square of half side h centred on (x, y).
inline Seq HandleCalls(float x, float y, float h) {
    const std::vector<CPointF> corners{{x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
    Seq s{Unbind(), Color(0, 0, 1)};
    Append(s, Figure("GL_POLYGON", corners));
    s.push_back(Color(0, 0, 0));
    s.push_back(LineWidth(1));
    Append(s, Figure("GL_LINE_LOOP", corners));
    return s;
}

/// The vertex of a logged "glVertex2fv(x, y)" entry; false for any other entry.
inline bool ParseVertex(const std::string& entry, float& x, float& y) {
    return std::sscanf(entry.c_str(), "glVertex2fv(%f, %f)", &x, &y) == 2;
}
