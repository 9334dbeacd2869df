/*
 * Builds a Qt tool bar from a resource that lists command numbers. CreateEx makes and docks the
 * bar and must succeed before LoadToolBar, which fills it with the frame's own actions, so a
 * button shares its state and its trigger with other places that show the same action. When the
 * resource names a double-click command, each button also gets an event filter that sends it.
 */
#include "framework/qt/ToolBar.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>

#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/ResourceImages.h"
#include "resources/Resources.h"

namespace {

/// Sends a command when a button is double-clicked with the left button. The click before
/// it already ran the button's own command; the second press goes no further, so that
/// command does not run again.
class CDoubleClickCommand : public QObject {
public:
    CDoubleClickCommand(CMDIFrameWnd* frame, unsigned command, QObject* parent)
        : QObject(parent), m_pFrame(frame), m_nCommand(command) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pFrame) {
            m_pFrame->CommandAction(m_nCommand)->trigger();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Turns null when the frame is destroyed; a double-click then passes through as an ordinary
    // event.
    QPointer<CMDIFrameWnd> m_pFrame;
    unsigned m_nCommand;
};

}  // namespace

bool CToolBar::CreateEx(CMDIFrameWnd* frame, const QString& title, bool visible) {
    if (!frame) return false;
    m_pFrame = frame;
    m_pBar = new QToolBar(title, frame);
    // QMainWindow tells its tool bars apart by object name when it saves and restores their
    // layout, so titles must differ between bars.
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
        // The icon is set on the shared action, not on the button.
        action->setIcon(CResourceImages::ToolButton(command));
        m_pBar->addAction(action);
        if (resource->doubleClickCommand == 0) continue;
        // The button exists only once the action is in the bar. It is the filter's parent, so the
        // filter is deleted with it.
        if (QWidget* button = m_pBar->widgetForAction(action))
            button->installEventFilter(new CDoubleClickCommand(m_pFrame, resource->doubleClickCommand, button));
    }
    return true;
}

bool CToolBar::IsWindowVisible() const { return m_pBar && !m_pBar->isHidden(); }
