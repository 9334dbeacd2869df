#pragma once
// What documents expect of the main frame: a window that takes posted notices and
// the pending canvas size of the next new document. The real main frame implements it;
// tests use CNoticeQueue, which only collects.
#include <cstdint>
#include <deque>
#include <memory>

enum : unsigned {
    WM_USER = 0x0400,
    WM_DOC_CLOSED = WM_USER + 1,   ///< 1025
    WM_DOC_LOADED = WM_USER + 2,   ///< 1026
    WM_DOC_CREATED = WM_USER + 3,  ///< 1027
};

struct CPostedNotice {
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class CFrameTarget {
public:
    virtual ~CFrameTarget() = default;
    /// Queues a notice; it is handled after the current command has returned, never at once.
    virtual void PostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) = 0;

    std::int32_t m_nNewDocWidth = 640;
    std::int32_t m_nNewDocHeight = 480;

    /// Held weakly by the notices of documents the frame listens to: it goes with the
    /// frame, so a document that outlives it tells nobody.
    const std::shared_ptr<const bool> m_pListening = std::make_shared<const bool>(true);
};

/// A frame target that only keeps what was posted, for tests and headless runs.
class CNoticeQueue : public CFrameTarget {
public:
    void PostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override {
        m_posted.push_back({message, wParam, lParam});
    }
    std::deque<CPostedNotice> m_posted;
};

/// The main frame in force; documents post to it. Never null: a CNoticeQueue stands in
/// until the application installs its frame.
CFrameTarget& AfxGetMainTarget();
void AfxSetMainTarget(CFrameTarget* target);  ///< null restores the stand-in
