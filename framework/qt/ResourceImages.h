#pragma once
// The program's pictures: tool bar buttons (16 x 15) and the application and document
// icons, drawn once at start-up so that no image files travel with the program. The
// installed icon files are drawn by the same code at build time.
#include <QIcon>
#include <QImage>

class CResourceImages {
public:
    /// The button image of a tool bar command; a null icon for commands without one.
    static QIcon ToolButton(unsigned command);
    /// Icon resource 128 (application) or 129 (document).
    static QIcon Icon(unsigned id);
    /// Icon resource 128 or 129 drawn at `size` x `size` pixels; transparent for any other.
    /// Paints into an image only, so it needs no application object.
    static QImage IconImage(unsigned id, int size);
};
