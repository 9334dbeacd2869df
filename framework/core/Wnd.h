#pragma once
// The window side of a frame, view or dialog, as the logic sees it. A CWnd may have no
// platform window at all (tests, headless export); then it has no screen position and
// ClientToScreen leaves points unchanged.
#include "framework/core/CmdTarget.h"
#include "framework/core/Types.h"

/// What the platform window behind a CWnd offers.
struct IWindowHost {
    virtual ~IWindowHost() = default;
    virtual POINT ClientToScreen(POINT client) const = 0;
    virtual void Show() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Invalidate() = 0;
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

private:
    IWindowHost* m_pHost = nullptr;
};
