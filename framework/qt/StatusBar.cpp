/*
 * Fills the frame's status bar with labels and keeps their text current. Create must come first,
 * since SetIndicators needs the bar; it turns a list of string numbers into one stretching message
 * label and fixed panes on the right. UpdateIndicators then decides each pane's text, asking the X
 * server for lock keys and the frame's command routing for the other panes.
 */
#include "framework/qt/StatusBar.h"

#include <QGuiApplication>
#include <QLabel>
#include <QtGui/qguiapplication_platform.h>

#include "framework/core/CmdTarget.h"
#include "framework/qt/MDIFrameWnd.h"
#include "resources/Resources.h"

// Xlib's macros clash with Qt's names; it comes last and only here.
#include <X11/XKBlib.h>

namespace {

constexpr unsigned kMessagePane = 0;
constexpr int kIndicatorMargin = 6;

const char* LockName(unsigned id) {
    switch (id) {
    case ID_INDICATOR_CAPS: return "Caps Lock";
    case ID_INDICATOR_NUM: return "Num Lock";
    case ID_INDICATOR_SCRL: return "Scroll Lock";
    default: return nullptr;
    }
}

bool LockIsOn(unsigned id) {
    const char* name = LockName(id);
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!name || !display) return false;
    // True asks only for an atom that already exists; a name the X server has not seen gives zero,
    // and the lock counts as off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on;
}

}  // namespace

bool CStatusBar::Create(CMDIFrameWnd* frame) {
    if (!frame) return false;
    m_pFrame = frame;
    m_pBar = frame->statusBar();
    m_pBar->setSizeGripEnabled(true);
    return m_pBar != nullptr;
}

bool CStatusBar::SetIndicators(const std::vector<unsigned>& ids) {
    if (!m_pBar) return false;
    for (unsigned id : ids) {
        if (id == kMessagePane) {
            m_pMessage = new QLabel(QString::fromStdString(LoadString(AFX_IDS_IDLEMESSAGE)), m_pBar);
            m_pMessage->setTextFormat(Qt::PlainText);
            m_pBar->addWidget(m_pMessage, 1);
            continue;
        }
        // The string is the pane's widest text; it sizes the pane.
        const QString text = QString::fromStdString(LoadString(id));
        // A number without a string ends the set-up here; the panes added before it stay in the
        // bar.
        if (text.isEmpty()) return false;
        auto* pane = new QLabel(LockName(id) ? text : QString(), m_pBar);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The width is fixed from the full text, so the bar does not shift when a pane goes blank:
        // a text 40 pixels wide gives a minimum of 52.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 2 * kIndicatorMargin);
        m_pBar->addPermanentWidget(pane);
        m_indicators.emplace_back(id, pane);
    }
    UpdateIndicators();
    return true;
}

void CStatusBar::SetMessageText(const QString& text) {
    if (m_pMessage) m_pMessage->setText(text);
}

QString CStatusBar::MessageText() const { return m_pMessage ? m_pMessage->text() : QString(); }

void CStatusBar::UpdateIndicators() {
    for (auto& [id, pane] : m_indicators) {
        QString text;
        if (LockName(id)) {
            // An unlit pane keeps its place but shows no name.
            if (LockIsOn(id)) text = QString::fromStdString(LoadString(id));
        } else {
            CCmdUI ui(id);
            // Text appears only when a handler answers and also sets one; otherwise the empty
            // string clears what an earlier handler left.
            if (m_pFrame && m_pFrame->RouteUpdate(ui) && ui.m_bTextSet) text = QString::fromStdString(ui.m_strText);
        }
        // Writes only on a change, so a refresh with nothing new leaves the label alone.
        if (pane->text() != text) pane->setText(text);
    }
}

QString CStatusBar::IndicatorText(unsigned id) const {
    for (const auto& [paneId, pane] : m_indicators)
        if (paneId == id) return pane->text();
    return QString();
}

bool CStatusBar::IsWindowVisible() const { return m_pBar && !m_pBar->isHidden(); }
