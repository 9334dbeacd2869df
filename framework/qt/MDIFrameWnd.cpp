/*
 * Builds the main window from its menu and accelerator resources and routes commands among the
 * active document window, the frame and the application. CommandAction keeps one action per
 * command id, shared by menus and keys; a trigger has UpdateAction ask for the current state
 * before RouteCommand looks for a taker. The document windows live in the MDI area, and m_pActive
 * remembers the last one activated, which decides the menu bar, the caption and who is asked
 * first. LoadFrame comes before other use, since it makes that area. An idle pass keeps command
 * states, modified marks and the idle text current.
 */
#include "framework/qt/MDIFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimerEvent>
#include <algorithm>

#include "framework/core/CmdTarget.h"
#include "framework/core/Document.h"
#include "framework/core/View.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/MultiDocTemplate.h"
#include "framework/qt/ResourceImages.h"
#include "framework/qt/StatusBar.h"
#include "framework/qt/ToolBar.h"
#include "framework/qt/WinApp.h"
#include "resources/Resources.h"

namespace {

// Qt hands out a number no other registered event uses, which lets event() cast to CNoticeEvent on
// the type alone.
const QEvent::Type kNoticeType = static_cast<QEvent::Type>(QEvent::registerEventType());
const char* const kTitleSeparator = " - ";
// Nine, so that a single digit can serve as the access key of each listed window.
constexpr int kMaxWindowListEntries = 9;
// Pixels added to the title bar height to make one cascade step.
constexpr int kCascadeGap = 4;

// Carries a window message and its two parameters through Qt's event queue; event() unpacks it
// into OnWndMsg.
class CNoticeEvent : public QEvent {
public:
    CNoticeEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(kNoticeType), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    unsigned m_message;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Spells the accelerator in Qt's portable form, which does not depend on the desktop's language:
// Ctrl and Shift with the key "S" give "Ctrl+Shift+S".
QKeySequence KeyOf(const Accelerator& a) {
    QString text;
    if (a.modifiers & Accelerator::Ctrl) text += QStringLiteral("Ctrl+");
    if (a.modifiers & Accelerator::Shift) text += QStringLiteral("Shift+");
    if (a.modifiers & Accelerator::Alt) text += QStringLiteral("Alt+");
    text += QString::fromStdString(a.key);
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}

enum class ExitChoice { SaveAll, DiscardAll, Cancel };

/// One question for all the modified drawings at once, before any drawing's own.
ExitChoice AskSaveAll(const std::vector<CDocument*>& modified, QWidget* parent) {
    QString names;
    for (const CDocument* doc : modified) names += QStringLiteral("\n    ") + QString::fromStdString(doc->GetTitle());
    // The names are filled in last, so a title that contains something like "%1" is not taken for
    // a placeholder.
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)),
                    QStringLiteral("%1 drawings have unsaved changes:%2\n\nSave them all before closing?")
                        .arg(modified.size())
                        .arg(names),
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("&Save All"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard All"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    // Escape and the box's close button count as Cancel, and whatever is neither Save All nor
    // Discard All ends as Cancel below, so no edits are lost by dismissing the question.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return ExitChoice::SaveAll;
    if (box.clickedButton() == discard) return ExitChoice::DiscardAll;
    return ExitChoice::Cancel;
}

// Returns 0 for an action without a command id, such as a separator or an entry of the window
// list. Callers skip those, so 0 cannot serve as a command.
unsigned CommandOf(const QAction* action) {
    const QVariant v = action->property("zarvoCommand");
    return v.isValid() ? v.toUInt() : 0;
}

}  // namespace

CMDIFrameWnd::CMDIFrameWnd() : m_host(this) {
    SetHost(&m_host);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The host is a member and goes before the base class does, so the base has to let go of it first.
CMDIFrameWnd::~CMDIFrameWnd() { SetHost(nullptr); }

// Lets other code make the event without knowing its class. The caller owns the result until it
// posts it; Qt's queue deletes a posted event.
QEvent* CMDIFrameWnd::NewNoticeEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return new CNoticeEvent(message, wParam, lParam);
}

bool CMDIFrameWnd::LoadFrame(unsigned id) {
    setWindowTitle(QString::fromStdString(LoadString(id)));
    setWindowIcon(CResourceImages::Icon(id));
    // Made before the menus and commands, because the handlers mapped below use the area without
    // testing it.
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { OnSubWindowActivated(w); });

    if (const MenuResource* menu = FindMenu(id)) BuildMenus(*menu, m_mainMenus);
    // One command may have several accelerators, so a key is added to those the action already
    // has. A command found in no menu gets its action here, and its key works all the same.
    for (const Accelerator& a : AcceleratorTable(id)) {
        QAction* action = CommandAction(a.command);
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(KeyOf(a));
        action->setShortcuts(keys);
    }
    ShowMenus(m_mainMenus);

    // The frame's own commands: the status bar and the document windows.
    MapCommand(ID_VIEW_STATUS_BAR, [this] {
        if (m_pStatusBarCtl && m_pStatusBarCtl->Bar()) m_pStatusBarCtl->Bar()->setVisible(!m_pStatusBarCtl->IsWindowVisible());
    });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI& ui) {
        ui.Enable(m_pStatusBarCtl != nullptr);
        ui.SetCheck(m_pStatusBarCtl && m_pStatusBarCtl->IsWindowVisible() ? 1 : 0);
    });
    // Window commands are enabled only while a document window is active.
    auto needsChild = [this](CCmdUI& ui) { ui.Enable(MDIGetActive() != nullptr); };
    MapCommand(ID_WINDOW_NEW, [this] { NewWindow(); });
    MapUpdate(ID_WINDOW_NEW, needsChild);
    MapCommand(ID_WINDOW_CASCADE, [this] { Cascade(); });
    MapUpdate(ID_WINDOW_CASCADE, needsChild);
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { m_pMdiArea->tileSubWindows(); });
    MapUpdate(ID_WINDOW_TILE_HORZ, needsChild);
    MapCommand(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });
    MapUpdate(ID_WINDOW_ARRANGE, needsChild);

    // Runs last, when the area, the menus and the frame's commands exist for it to build on. An
    // answer of -1 stops the frame from being made.
    if (OnCreate() == -1) return false;
    OnUpdateFrameTitle();
    return true;
}

// Finds or makes the single action of a command. Since menus and accelerators share it, one
// UpdateAction call changes the state wherever the command appears. The tip serves as its text
// until BuildMenu puts the menu's wording there.
QAction* CMDIFrameWnd::CommandAction(unsigned id) {
    auto it = m_actions.find(id);
    if (it != m_actions.end()) return it->second;
    auto* action = new QAction(this);
    action->setProperty("zarvoCommand", id);
    const QString tip = QString::fromStdString(CommandTip(id));
    action->setText(tip);
    action->setToolTip(tip);
    action->setStatusTip(QString::fromStdString(CommandPrompt(id)));
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] {
        // A drag in progress ends first, as its release would, so that the command sees
        // (and its enabling counts) the finished edit. Escape cancels it instead, and
        // Backspace takes back a vertex of the shape being drawn by clicks.
        if (id != ID_CANCEL_GESTURE && id != ID_SHAPE_BACK)
            if (CMDIChildWnd* child = MDIGetActive())
                if (CView* view = child->GetActiveView()) view->FinishGesture();
        // The state may be older than the last change: ask again, as a key press would.
        if (UpdateAction(id)) RouteCommand(id);
    });
    // The frame holds the action itself, so its shortcut keeps working while the menu bar shows a
    // set of menus without it.
    addAction(action);
    m_actions.emplace(id, action);
    return action;
}

// Builds a menu and, by recursion, its submenus. An action's text is shared, so when two menus
// word the same command differently, the one built last wins. The grayed and checked flags are
// only a starting state, which UpdateAction replaces.
QMenu* CMDIFrameWnd::BuildMenu(const MenuResource& resource) {
    auto* menu = new QMenu(QString::fromStdString(resource.text), this);
    for (const MenuResource& item : resource.items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (!item.items.empty()) {
            menu->addMenu(BuildMenu(item));
        } else {
            QAction* action = CommandAction(item.id);
            action->setText(QString::fromStdString(item.text));
            action->setEnabled(!item.grayed);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            menu->addAction(action);
        }
    }
    // States are asked for just before the menu opens, so it never waits for the idle pass to be
    // right.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowIdleMessage(); });
    // The window menu is known by its commands, not by its title; the last one built receives the
    // window list.
    const bool isWindowMenu = std::any_of(resource.items.begin(), resource.items.end(), [](const MenuResource& m) {
        return m.id == ID_WINDOW_NEW || m.id == ID_WINDOW_CASCADE;
    });
    if (isWindowMenu) m_pWindowMenu = menu;
    // A recent-files menu holds nothing but recent-file commands. The test for emptiness matters
    // because all_of is true for an empty list.
    const bool isRecentMenu = !resource.items.empty() &&
                              std::all_of(resource.items.begin(), resource.items.end(), [](const MenuResource& m) {
                                  return m.id >= ID_FILE_MRU_FILE1 && m.id <= ID_FILE_MRU_LAST_SHOWN;
                              });
    if (isRecentMenu) {
        m_recentMenus.push_back(menu);
        // Stays disabled until RefreshRecentMenu finds a file to list.
        menu->menuAction()->setEnabled(false);
    }
    return menu;
}

void CMDIFrameWnd::BuildMenus(const MenuResource& resource, std::vector<QMenu*>& out) {
    for (const MenuResource& top : resource.items) out.push_back(BuildMenu(top));
}

void CMDIFrameWnd::SetDocumentMenu(const MenuResource* menu) {
    // Resources are compared by address, so asking again for the current menu costs nothing and
    // does not rebuild it.
    if (!menu || menu == m_pDocMenuResource) return;
    m_pDocMenuResource = menu;
    m_docMenus.clear();
    BuildMenus(*menu, m_docMenus);
    // If the main menus are showing, the new ones wait until OnSubWindowActivated finds an active
    // document window.
    if (m_bDocMenuShown) ShowMenus(m_docMenus);
}

void CMDIFrameWnd::ShowMenus(const std::vector<QMenu*>& menus) {
    // The menus stay owned by the frame; the bar only lists them.
    menuBar()->clear();
    for (QMenu* m : menus) menuBar()->addMenu(m);
    // The address tells the two sets apart, so callers must pass the member itself; a copy of
    // m_docMenus would be taken for the main menus.
    m_bDocMenuShown = (&menus == &m_docMenus);
}

// Recent-file submenus are refreshed while their parent opens, because their own enabled state
// shows in the parent before they are opened themselves. The plain commands follow, and the window
// list comes last.
void CMDIFrameWnd::UpdateMenu(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu(); sub && std::find(m_recentMenus.begin(), m_recentMenus.end(), sub) != m_recentMenus.end())
            RefreshRecentMenu(sub);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || action->menu()) continue;
        if (const unsigned id = CommandOf(action)) UpdateAction(id);
    }
    if (menu == m_pWindowMenu) FillWindowList();
}

void CMDIFrameWnd::FillWindowList() {
    // The list is rebuilt at each opening, so the separator and entries of the last time go first.
    for (QAction* a : m_windowListActions) {
        m_pWindowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const auto children = ChildFrames();
    if (children.empty()) return;
    m_windowListActions.push_back(m_pWindowMenu->addSeparator());
    CMDIChildWnd* active = MDIGetActive();
    int n = 0;
    for (CMDIChildWnd* child : children) {
        // Windows past the ninth are left out, even when one of them is the active window.
        if (++n > kMaxWindowListEntries) break;
        QAction* a = m_pWindowMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(child->Caption()));
        a->setCheckable(true);
        a->setChecked(child == active);
        // The window may be gone by the time the entry is chosen; the pointer is then null and the
        // click does nothing.
        QPointer<QMdiSubWindow> target(child);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) m_pMdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.push_back(a);
    }
}

// Reloads the list before asking, then hides the entries that have no file. The submenu is enabled
// when at least one entry is left.
void CMDIFrameWnd::RefreshRecentMenu(QMenu* menu) {
    if (CWinApp* app = AfxGetApp()) app->ReloadRecentFileList();
    bool any = false;
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandOf(action);
        if (!id) continue;
        const bool listed = UpdateAction(id);
        action->setVisible(listed);
        any = any || listed;
    }
    menu->menuAction()->setEnabled(any);
}

// Asks the command route for the state and copies it to the shared action. A command nobody
// answers for is disabled. The result tells the trigger handler whether to run the command, and
// RefreshRecentMenu whether the entry is listed.
bool CMDIFrameWnd::UpdateAction(unsigned id) {
    QAction* action = CommandAction(id);
    CCmdUI ui(id);
    const bool answered = RouteUpdate(ui);
    const bool enabled = answered && ui.m_bEnabled;
    action->setEnabled(enabled);
    // A checked command shows its mark in a menu and its button held down on a bar.
    const bool checkable = ui.m_nCheck != 0;
    if (action->isCheckable() != checkable) action->setCheckable(checkable);
    if (checkable) action->setChecked(true);
    if (ui.m_bTextSet) action->setText(QString::fromStdString(ui.m_strText));
    return enabled;
}

// A second update for the same id replaces the first. These come before all others in RouteUpdate,
// even the active view's.
void CMDIFrameWnd::MapFrameUpdate(unsigned id, std::function<void(CCmdUI&)> update) {
    m_frameUpdates[id] = std::move(update);
}

// The active document window and its view come first, then the frame, then the application; the
// first to take the command ends the search. False means nobody did.
bool CMDIFrameWnd::RouteCommand(unsigned id) {
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->RouteCommand(id)) return true;
    if (CCmdTarget::OnCmdMsg(id)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id);
}

bool CMDIFrameWnd::RouteUpdate(CCmdUI& ui) {
    auto own = m_frameUpdates.find(ui.m_nID);
    if (own != m_frameUpdates.end()) {
        // Enabled beforehand, so an update that sets only a check mark or text leaves the command
        // usable.
        ui.m_bEnabled = true;
        own->second(ui);
        return true;
    }
    if (CMDIChildWnd* child = MDIGetActive())
        if (child->RouteUpdate(ui)) return true;
    if (CCmdTarget::OnUpdateCmdMsg(ui)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnUpdateCmdMsg(ui);
}

// Refreshes what may have changed without a notice. UpdateAction finds the existing entry for each
// id, so the map does not grow while it is walked.
void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    for (const auto& [id, action] : m_actions) UpdateAction(id);
    if (m_pStatusBarCtl) {
        m_pStatusBarCtl->UpdateIndicators();
        // A prompt under the pointer stays; the idle text follows what the window does.
        if (m_pStatusBarCtl->MessageText().toStdString() == m_strIdleShown) ShowIdleMessage();
    }
    // The document windows are marked before the frame, which copies its state from the active
    // one.
    for (CMDIChildWnd* child : ChildFrames()) child->UpdateModifiedMark();
    CMDIChildWnd* active = MDIGetActive();
    const bool modified = active && active->isWindowModified();
    if (isWindowModified() != modified && windowTitle().contains(QStringLiteral("[*]"))) setWindowModified(modified);
}

void CMDIFrameWnd::SetStatusBar(CStatusBar* bar) {
    m_pStatusBarCtl = bar;
    // What the bar starts with is the idle text the idle pass may replace.
    m_strIdleShown = bar ? bar->MessageText().toStdString() : std::string();
}

std::string CMDIFrameWnd::IdleMessage() const { return LoadString(AFX_IDS_IDLEMESSAGE); }

void CMDIFrameWnd::ShowIdleMessage() {
    // Remembered so that the idle pass can tell its own text from a command's prompt, and replaces
    // only the former.
    m_strIdleShown = IdleMessage();
    SetMessageText(m_strIdleShown);
}

void CMDIFrameWnd::Cascade() {
    // Qt's own cascade sizes each window to its smallest, which leaves bare title bars.
    std::vector<CMDIChildWnd*> windows;
    // Minimised windows keep their place.
    for (CMDIChildWnd* child : ChildFrames())
        if (!child->isMinimized()) windows.push_back(child);
    if (windows.empty()) return;
    CMDIChildWnd* active = MDIGetActive();
    const QSize area = m_pMdiArea->viewport()->size();
    // Smaller windows where the default size would push the last one past the area, so
    // that every title bar stays in view below the next window's.
    const int count = int(windows.size());
    int n = 0;
    for (CMDIChildWnd* child : windows) {
        if (child->isMaximized()) child->showNormal();
        // One step is a title bar plus the gap. With a step of 28, ten windows and an area of 1000
        // by 700, nine steps take 252 off each side, leaving room for 748 by 448. A default of 750
        // by 525 is cut to that, and the tenth window, at offset 252, ends exactly at the area's
        // edge.
        const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child) + kCascadeGap;
        const QSize room = area - QSize(step, step) * (count - 1);
        const QSize size = child->DefaultSize().boundedTo(area).boundedTo(room).expandedTo(child->minimumSizeHint());
        // As many places as fit before a window would reach past the area; then round again.
        const int places = std::max(1, std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step) + 1);
        const int offset = (n % places) * step;
        child->setGeometry(offset, offset, size.width(), size.height());
        child->raise();
        ++n;
    }
    // The loop left the last window on top, so the one that was active is raised again.
    if (active && !active->isMinimized()) {
        active->raise();
        m_pMdiArea->setActiveSubWindow(active);
    }
}

// Lists the living document windows in the order they were made, which gives each a steady number
// in the window menu. Windows being destroyed are left out, and before LoadFrame the list is
// empty.
std::vector<CMDIChildWnd*> CMDIFrameWnd::ChildFrames() const {
    std::vector<CMDIChildWnd*> out;
    if (!m_pMdiArea) return out;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* child = dynamic_cast<CMDIChildWnd*>(w);
        if (child && !child->IsDestroying()) out.push_back(child);
    }
    return out;
}

// The remembered window counts only while ChildFrames still lists it; otherwise Qt's current one
// is tried under the same test. This way commands never reach a window that is being destroyed.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    const auto children = ChildFrames();
    if (auto* active = dynamic_cast<CMDIChildWnd*>(m_pActive.data()))
        if (std::find(children.begin(), children.end(), active) != children.end()) return active;
    if (m_pMdiArea)
        if (auto* current = dynamic_cast<CMDIChildWnd*>(m_pMdiArea->currentSubWindow()))
            if (std::find(children.begin(), children.end(), current) != children.end()) return current;
    return nullptr;
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
    // The next cascade position: one title bar further down and right per window.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child) + kCascadeGap;
    // Counted before the window is added, so the first window lands at offset 0. Past the last
    // place that fits, the positions start again from the corner.
    const int n = int(ChildFrames().size());
    const QSize area = m_pMdiArea->viewport()->size();
    const QSize outer = child->size();
    const int places = std::max(1, std::min((area.width() - outer.width()) / step, (area.height() - outer.height()) / step) + 1);
    m_pMdiArea->addSubWindow(child);
    child->move((n % places) * step, (n % places) * step);
}

// Called after the window has left the area. If it was the active one, the window used most
// recently before it takes over.
void CMDIFrameWnd::OnChildDestroyed(CMDIChildWnd* child) {
    if (m_pActive == child) {
        m_pActive = nullptr;
        QMdiSubWindow* next = nullptr;
        // Qt lists the most recently activated window last, so the loop keeps overwriting `next`
        // and ends with that one.
        for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder)) {
            auto* c = dynamic_cast<CMDIChildWnd*>(w);
            if (c && c != child && !c->IsDestroying()) next = w;
        }
        if (next) {
            // Set here as well, so that commands already go to the new window before Qt reports
            // the activation.
            m_pActive = next;
            m_pMdiArea->setActiveSubWindow(next);
        }
    }
    // Runs even when another window was active: with the last document window gone, this brings
    // back the main menus and the plain caption.
    OnSubWindowActivated(nullptr);
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* window) {
    // A null window only means the frame lost the focus; the last document window stays
    // the active one for commands and menus.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(window))
        if (!child->IsDestroying()) m_pActive = window;
    const bool haveDoc = MDIGetActive() != nullptr;
    // The menu bar is rebuilt only when the kind of menus has to change, not at every switch
    // between documents.
    if (haveDoc && !m_docMenus.empty() && !m_bDocMenuShown) ShowMenus(m_docMenus);
    if (!haveDoc && m_bDocMenuShown) ShowMenus(m_mainMenus);
    OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle() {
    QString title = QString::fromStdString(LoadString(AFX_IDS_APP_TITLE));
    CMDIChildWnd* child = MDIGetActive();
    // The child's caption carries the modified-state placeholder, and so does this one.
    if (child) title += kTitleSeparator + child->windowTitle();
    // Kept before it is set: a maximised window that answers the change with its own
    // bracketed caption is then put back by changeEvent, even in the middle of this call.
    m_strTitle = title;
    setWindowTitle(title);
    // Follows the title, which holds the placeholder only when there is a child.
    if (child) setWindowModified(child->isWindowModified());
}

void CMDIFrameWnd::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // A maximised document window appends its own caption in brackets; the frame's
    // caption already names the document, so it is put back.
    if (e->type() == QEvent::WindowTitleChange && !m_bSettingTitle && !m_strTitle.isEmpty() &&
        windowTitle() != m_strTitle) {
        // Setting the title sends another title change at once; the flag keeps that one from being
        // answered again.
        m_bSettingTitle = true;
        setWindowTitle(m_strTitle);
        m_bSettingTitle = false;
    }
}

void CMDIFrameWnd::NewWindow() {
    CMDIChildWnd* child = MDIGetActive();
    if (!child || !child->GetDocTemplate() || !child->GetActiveDocument()) return;
    child->GetDocTemplate()->CreateNewWindow(child->GetActiveDocument());
}

void CMDIFrameWnd::ArrangeIcons() {
    // Minimised windows line up along the bottom edge, left to right.
    int x = 0;
    const int bottom = m_pMdiArea->viewport()->height();
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized()) continue;
        // Three icons 160 wide stand at 0, 160 and 320.
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

void CMDIFrameWnd::ShowControlBar(CToolBar* bar, bool show) {
    if (bar && bar->Bar()) bar->Bar()->setVisible(show);
}

void CMDIFrameWnd::SetMessageText(const std::string& text) {
    if (m_pStatusBarCtl) m_pStatusBarCtl->SetMessageText(QString::fromStdString(text));
}

// Qt chooses its own timer ids, so the map leads from Qt's id back to the caller's, which OnTimer
// expects. Returns the caller's id, or 0 when no timer could be started.
unsigned CMDIFrameWnd::SetTimer(unsigned id, unsigned elapseMs) {
    const int qtId = startTimer(int(elapseMs), Qt::PreciseTimer);
    if (qtId == 0) return 0;
    m_timers[qtId] = id;
    return id;
}

bool CMDIFrameWnd::OnWndMsg(unsigned, std::uintptr_t, std::intptr_t) { return false; }

bool CMDIFrameWnd::event(QEvent* e) {
    if (e->type() == kNoticeType) {
        auto* n = static_cast<CNoticeEvent*>(e);
        OnWndMsg(n->m_message, n->m_wParam, n->m_lParam);
        // The event is used up here, whatever OnWndMsg answered.
        return true;
    }
    if (e->type() == QEvent::StatusTip) {
        // An item without a prompt shows an empty pane while it is under the pointer;
        // "Ready" comes back when nothing is.
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const bool overItem = popup && popup->activeAction() && !popup->activeAction()->isSeparator();
        if (!tip.isEmpty() || overItem) SetMessageText(tip.toStdString());
        else ShowIdleMessage();
        return true;
    }
    return QMainWindow::event(e);
}

void CMDIFrameWnd::timerEvent(QTimerEvent* e) {
    auto it = m_timers.find(e->timerId());
    // Timers not started by SetTimer belong to Qt or the base class and are passed on.
    if (it == m_timers.end()) {
        QMainWindow::timerEvent(e);
        return;
    }
    OnTimer(it->second);
}

// True when the program may close. Two or more modified documents get one common question; with
// one or none, SaveAllModified asks in its usual way.
bool CMDIFrameWnd::CloseFrame() {
    CWinApp* app = AfxGetApp();
    CDocManager* docs = app ? app->GetDocManager() : nullptr;
    if (!docs) return true;
    std::vector<CDocument*> modified;
    for (CDocument* doc : docs->Documents())
        if (doc->IsModified()) modified.push_back(doc);
    if (modified.size() > 1) {
        switch (AskSaveAll(modified, this)) {
        case ExitChoice::Cancel: return false;
        // Nothing is saved, and the documents are closed below without another question.
        case ExitChoice::DiscardAll: break;
        case ExitChoice::SaveAll:
            // A drawing without a name asks for one; cancelling that stops the exit, and
            // what was saved until then stays saved.
            for (CDocument* doc : modified)
                if (!docs->DoFileSave(doc)) return false;
            break;
        }
    } else if (!docs->SaveAllModified()) {
        return false;
    }
    // Reached only after the questions are settled, so a cancelled exit leaves all documents open.
    docs->CloseAllDocuments();
    return true;
}

void CMDIFrameWnd::closeEvent(QCloseEvent* e) {
    if (!CloseFrame()) {
        e->ignore();
        return;
    }
    e->accept();
    // The application is told only once the close is certain, with the documents already closed.
    if (CWinApp* app = AfxGetApp()) app->OnMainWindowClosed();
}
