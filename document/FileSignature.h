#pragma once
// Tells a file of another kind (a picture, a document, an archive, text) from a drawing by
// its first bytes, so that opening one says what it is instead of reading its bytes as a
// canvas size. A drawing starts with its width, 1 to 2048 as a little-endian int32; no
// signature below can start one.
#include <cstdint>
#include <span>
#include <string>

/// How many leading bytes ForeignFileKind looks at, at most.
inline constexpr std::size_t kSignatureBytes = 512;

/// What the file whose first bytes are `head` is, with its article ("a PNG image"), or
/// empty when it may be a drawing.
std::string ForeignFileKind(std::span<const std::uint8_t> head);
