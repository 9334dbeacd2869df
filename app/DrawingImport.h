#pragma once
// Drawings of other programs in the editor: File > Open of an SVG makes a new untitled
// drawing of its shapes, and File > Import adds them to the active drawing.
#include <string>

class CDocument;
class CMultiDocTemplate;
class CWnd;
class CZarvoView;

/// The Open dialog's filter for the files below.
inline constexpr const char* kSvgOpenFilter = "SVG images (*.svg *.svgz)";

/// Opens `path` when it is an SVG (by its bytes, whatever its name) as a new untitled,
/// modified drawing, so that Save asks where to write it as Zarvo's own file. `handled`
/// is false for any other file, which the template reads as usual.
CDocument* OpenSvgDrawing(CMultiDocTemplate& docTemplate, const std::string& path, bool& handled);

/// Adds the shapes of the SVG file `path` to the view's drawing, frontmost and
/// selected, as one step of its history. A failure or what was left out is shown in a
/// box owned by `owner`. False when nothing was added.
bool ImportSvgFile(CWnd* owner, CZarvoView& view, const std::string& path);
