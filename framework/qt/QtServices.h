#pragma once
// The desktop services of framework/core on Qt Widgets: message boxes, pointer
// confinement, popup menus from menu resources, the colour chooser and the save-file dialog.
#include <QPoint>

#include "framework/core/Services.h"

class CQtServices : public IMessageBoxService,
                    public IPointerService,
                    public IPopupMenuService,
                    public IColorDialogService,
                    public IClipboardService,
                    public IFileDialogService {
public:
    int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, unsigned type) override;
    int AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                  const std::vector<std::string>& buttons, int defaultButton, int cancelButton) override;
    void ClipCursor(const RECT& screenRect) override;
    void ReleaseCursor() override;
    unsigned TrackPopupMenu(const MenuResource& popup, POINT screen, CWnd* owner) override;
    bool ChooseColor(CWnd* owner, COLORREF initial, COLORREF& chosen) override;
    void SetData(const std::vector<ClipboardForm>& forms) override;
    ClipboardRead GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes,
                          std::size_t maxBytes) override;
    bool HasData(const std::string& mimeType) override;
    bool OwnsData() override;
    bool GetSaveFileName(CWnd* owner, const std::string& title, const std::vector<FileFilter>& filters,
                         const std::string& suggested, std::string& chosen, int& filter) override;

    /// Keeps a global pointer position inside the confinement; true when it had to move.
    /// The pointer itself is put back there, so it cannot leave while a drag lasts.
    static bool Confine(QPoint& global);
    static bool IsConfined();
};
