#include "framework/qt/ToolBar.h"

#include <QAction>

#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/ResourceImages.h"
#include "resources/Resources.h"

bool CToolBar::CreateEx(CMDIFrameWnd* frame, const QString& title, bool visible) {
    if (!frame) return false;
    m_pFrame = frame;
    m_pBar = new QToolBar(title, frame);
    m_pBar->setObjectName(title);
    m_pBar->setMovable(true);
    m_pBar->setFloatable(true);
    m_pBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    frame->addToolBar(Qt::TopToolBarArea, m_pBar);
    m_pBar->setVisible(visible);
    return true;
}

bool CToolBar::LoadToolBar(unsigned id) {
    const ToolBarResource* resource = FindToolBar(id);
    if (!m_pBar || !m_pFrame || !resource) return false;
    m_pBar->setIconSize(QSize(resource->buttonWidth, resource->buttonHeight));
    for (unsigned command : resource->buttons) {
        if (command == 0) {
            m_pBar->addSeparator();
            continue;
        }
        QAction* action = m_pFrame->CommandAction(command);
        action->setIcon(CResourceImages::ToolButton(command));
        m_pBar->addAction(action);
    }
    return true;
}

bool CToolBar::IsWindowVisible() const { return m_pBar && !m_pBar->isHidden(); }
