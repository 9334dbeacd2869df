/*
 * Commands and their UI updates reach the document when the view's own handling declines them; a
 * dying view leaves its document.
 */
#include "framework/core/View.h"

#include "framework/core/Document.h"

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::OnCmdMsg(unsigned id) {
    if (CCmdTarget::OnCmdMsg(id)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id);
}

bool CView::OnUpdateCmdMsg(CCmdUI& ui) {
    if (CCmdTarget::OnUpdateCmdMsg(ui)) return true;
    return m_pDocument && m_pDocument->OnUpdateCmdMsg(ui);
}
