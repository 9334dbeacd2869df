#pragma once
#include <cstdint>
#include <vector>
// The window side of a frame, view or dialog, as the logic sees it. A CWnd may have no
// platform window at all (tests, headless export); then it has no screen position and
// ClientToScreen leaves points unchanged.
#include "framework/core/CmdTarget.h"
#include "framework/core/Types.h"

/// Which scroll bar of a window.
enum : int { SB_HORZ = 0, SB_VERT = 1 };

/// A scroll bar's state: positions run from nMin to nMax - nPage + 1; a bar whose page
/// covers the whole range is not needed.
struct SCROLLINFO {
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
    friend bool operator==(const SCROLLINFO&, const SCROLLINFO&) = default;
};

/// What the platform window behind a CWnd offers.
struct IWindowHost {
    virtual ~IWindowHost() = default;
    virtual POINT ClientToScreen(POINT client) const = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Invalidate() = 0;
    /// Windows without scroll bars ignore it.
    virtual void SetScrollInfo(int /*bar*/, const SCROLLINFO& /*info*/) {}
    /// Draws the window's picture once as if its client area were `width` x `height` and
    /// gives the pixels: 4 bytes (red, green, blue, alpha) each, row 0 at the top. The
    /// window keeps its own size. False where a window cannot.
    virtual bool PictureAtSize(int /*width*/, int /*height*/, std::vector<std::uint8_t>& /*rgba*/) { return false; }
};

class CWnd : public CCmdTarget {
public:
    ~CWnd() override = default;

    void SetHost(IWindowHost* host) { m_pHost = host; }
    IWindowHost* GetHost() const { return m_pHost; }

    POINT ClientToScreen(POINT client) const { return m_pHost ? m_pHost->ClientToScreen(client) : client; }
    RECT ClientToScreen(const RECT& r) const;
    void ShowWindow() { if (m_pHost) m_pHost->Show(); }
    bool IsWindowVisible() const { return m_pHost && m_pHost->IsVisible(); }
    void Invalidate() { if (m_pHost) m_pHost->Invalidate(); }
    void SetScrollInfo(int bar, const SCROLLINFO& info) { if (m_pHost) m_pHost->SetScrollInfo(bar, info); }

private:
    IWindowHost* m_pHost = nullptr;
};
