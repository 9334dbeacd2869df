#pragma once
// A recording OpenGL layer. GLCallLog.cpp defines, in this test executable, every gl* and
// glu* function the drawing code calls; the static libraries' calls resolve to these
// definitions instead of the driver's, and each call appends one line to the log.
#include <cstdint>
#include <string>
#include <vector>

namespace GLCallLog {

/// Every call since the last Clear, one per entry, e.g. "glVertex2fv(100, 25)".
/// Floats are written with 9 significant digits, so equal text means equal floats.
std::vector<std::string>& Calls();
void Clear();
/// While false the layer records nothing (and therefore allocates nothing).
void SetRecording(bool on);
/// Lets a test double of the platform add its own steps in sequence with the GL calls.
void Note(const std::string& entry);

/// What glGetIntegerv(GL_STENCIL_BITS) answers; 0 until set (no stencil buffer).
void SetStencilBits(int bits);

/// The pixels the last gluBuild2DMipmaps call was given (3 bytes per pixel, rows
/// padded to 4 bytes as the unpack alignment says).
const std::vector<std::uint8_t>& LastMipmapSource();

/// Formatting helpers for expected sequences.
std::string Num(double v);
std::string Call(const std::string& name, std::initializer_list<double> args);

}  // namespace GLCallLog
