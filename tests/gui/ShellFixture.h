#pragma once
// Drives the real editor in this process: the application object, its main window and
// document windows, with real key and mouse events. Modal windows are answered by a
// script that acts on each new modal window as it appears.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZarvoApp.h"
#include "document/ZarvoDoc.h"
#include "framework/core/RecentFileList.h"
#include "framework/core/Services.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/ViewWidget.h"
#include "resources/Resources.h"
#include "shapes/Shape.h"
#include "view/ZarvoView.h"

inline constexpr int kPollMs = 10;
inline constexpr int kSettleMs = 50;

/// Acts on modal windows: each step runs once when a modal window other than the one the
/// previous step saw is on top (a message box over a dialog, the dialog again after it).
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript() {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ModalScript& Then(Step step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    bool Done() const { return m_steps.empty(); }

private:
    void Poll() {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == m_last || m_steps.empty()) return;
        m_last = top;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // A step may open a further modal window; run it outside this timer so that the
        // timer can go on polling inside that window's loop.
        QPointer<QWidget> target(top);
        QTimer::singleShot(0, [step = std::move(step), target] {
            if (target) step(target);
        });
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
};

inline QLineEdit* Edit(QWidget* dialog, unsigned id) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
}

inline QPushButton* Button(QWidget* dialog, unsigned id) {
    return dialog->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
}

inline void TypeInto(QWidget* dialog, unsigned id, const QString& text) {
    QLineEdit* edit = Edit(dialog, id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

/// Types `path` into a file dialog's name box and confirms it. The confirmation is the
/// dialog's own accept (which checks the name and asks about replacing), not Enter: the
/// name box's completer may pop up on a busy machine and take the key.
inline void TypeFileName(QWidget* w, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name) {
        // Some other window came up: close it, so the test fails instead of waiting forever.
        ADD_FAILURE() << "expected the file dialog, got " << w->metaObject()->className();
        if (auto* other = qobject_cast<QDialog*>(w)) other->reject();
        else w->close();
        return;
    }
    // The whole name at once: typed key by key, the completer and the dialog's own
    // directory changes race with the keys when the machine is busy.
    name->setFocus();
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}

inline void Settle() {
    QCoreApplication::processEvents();
    QTest::qWait(kSettleMs);
}

inline QByteArray EmptyDrawing() {
    return QByteArray::fromHex("80020000" "E0010000" "00000000" "FFFFFF00" "01");
}

/// A fresh application per test, started by Start(); every shell test derives from it.
class Shell : public ::testing::Test {
protected:
    void Start(std::vector<std::string> args = {}) {
        // Each test starts with no recent files, whatever the tests before it opened.
        const QString recent = QString::fromStdString(CRecentFileList::DefaultPath());
        if (QFileInfo(recent).isDir()) QDir(recent).removeRecursively();
        QFile::remove(recent);
        m_app = std::make_unique<CZarvoApp>();
        m_app->SetCommandLine(std::move(args));
        m_bStarted = m_app->InitInstance();
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd.get());
        if (m_frame && m_bStarted) {
            // Keys reach the frame's accelerators only while it is the active window.
            m_frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        }
        Settle();
    }
    void TearDown() override {
        if (m_app) m_app->ShutDown();
        m_app.reset();
        Settle();
    }

    /// A key press on the main window, as the user gives it: the window is active then.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, key, mods);
        Settle();
    }
    /// Runs a command as its key or menu item would: only when it is enabled.
    bool Command(unsigned id) {
        QAction* action = m_frame->CommandAction(id);
        m_frame->UpdateAction(id);
        if (!action->isEnabled()) return false;
        action->trigger();
        Settle();
        return true;
    }
    bool Enabled(unsigned id) {
        m_app->RunIdlePass();
        return m_frame->CommandAction(id)->isEnabled();
    }
    /// File New with the size dialog answered by Enter.
    CZarvoDoc* NewDrawing() {
        ModalScript script;
        script.Then(PressEnter);
        Command(ID_FILE_NEW);
        return ActiveDoc();
    }
    CZarvoDoc* ActiveDoc() const { return dynamic_cast<CZarvoDoc*>(m_frame->GetActiveDocument()); }
    CZarvoView* ActiveView() const { return dynamic_cast<CZarvoView*>(m_frame->GetActiveView()); }
    CViewWidget* ActiveViewWidget() const {
        CMDIChildWnd* child = m_frame->MDIGetActive();
        return child ? child->ViewWidget() : nullptr;
    }
    bool ObjectsBarShown() const { return m_frame->m_objectsBar.IsWindowVisible(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    /// A client point of the view for a canvas point (x right, y up from the canvas's corner).
    QPoint ClientOf(int x, int y) const {
        const CZarvoView* view = ActiveView();
        return QPoint(view->m_rcCanvas.left + x, ActiveViewWidget()->height() - (view->m_rcCanvas.bottom + y));
    }
    void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
        Settle();
    }
    CShape* DrawRectangle(QPoint canvasFrom, QPoint canvasTo) {
        EXPECT_TRUE(Command(ID_TOOL_RECTANGLE));
        Drag(ActiveViewWidget(), ClientOf(canvasFrom.x(), canvasFrom.y()), ClientOf(canvasTo.x(), canvasTo.y()));
        CZarvoDoc* doc = ActiveDoc();
        return doc && doc->m_shapes.GetCount() > 0 ? doc->m_shapes.GetHead().get() : nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CZarvoApp> m_app;
    CMainFrame* m_frame = nullptr;
    bool m_bStarted = false;
};
