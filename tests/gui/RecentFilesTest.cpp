// File > Recent Files: what opening and saving put there, reopening from it, and what
// a missing file or a damaged list does.
#include "gui/ShellFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "framework/core/RecentFileList.h"

namespace {

// Checks the Recent Files submenu against the list kept on disk. The helpers write or read that
// file directly, and Shown opens the File menu the way a user would and reports what the submenu
// then offers. Tests either open and save real documents and look at the result, or store a list
// first and act on its entries. A stored list is written after Start and still shows up, because
// opening the File menu brings the entries up to date.
class RecentFiles : public Shell {
protected:
    QMenu* FileMenu() const {
        for (QAction* a : m_frame->menuBar()->actions())
            if (a->menu() && a->text() == "&File") return a->menu();
        return nullptr;
    }
    QMenu* RecentMenu() const {
        QMenu* file = FileMenu();
        if (!file) return nullptr;
        for (QAction* a : file->actions())
            if (a->menu() && a->text() == "Recent &Files") return a->menu();
        return nullptr;
    }
    /// What the submenu shows once the File menu opens: grey, or its visible entries.
    QStringList Shown() {
        QMenu* file = FileMenu();
        QMenu* recent = RecentMenu();
        // Gives a missing menu its own answer, so it cannot be mistaken for a grey one.
        if (!file || !recent) return {"no menu"};
        emit file->aboutToShow();
        if (!recent->menuAction()->isEnabled()) return {"grey"};
        QStringList out;
        // Hidden entries are skipped, so only the slots in use are reported. A visible but
        // disabled entry is marked, which makes it differ from the expected text.
        for (QAction* a : recent->actions())
            if (a->isVisible()) out << a->text() + (a->isEnabled() ? "" : " (grey)");
        return out;
    }
    void StoreList(const std::vector<std::string>& files) {
        const QString path = QString::fromStdString(CRecentFileList::DefaultPath());
        // The folder may not exist yet, and QFile does not create it. The file is flushed and
        // closed when `f` goes out of scope, before the caller opens the menu.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(CRecentFileList::Format(files)));
    }
    std::vector<std::string> StoredList() {
        // A fresh list object reads the file itself, so the result is what was saved and not what
        // the running application holds in memory.
        CRecentFileList list(CRecentFileList::DefaultPath());
        list.Load();
        return list.Files();
    }
    // The number doubles as the mnemonic: entry 1 for /x/a.zrv reads "&1 /x/a.zrv".
    static QString Entry(int number, const QString& path) { return QStringLiteral("&%1 %2").arg(number).arg(path); }
};

TEST_F(RecentFiles, GreyUntilAFileIsOpenedThenListsItNewestFirst) {
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    const QString b = WriteFile("b.zrv", EmptyDrawing());
    Start();
    EXPECT_EQ(Shown(), QStringList{"grey"});
    ASSERT_NE(m_app->OpenDocumentFile(a.toStdString()), nullptr);
    EXPECT_EQ(Shown(), QStringList{Entry(1, a)});
    ASSERT_NE(m_app->OpenDocumentFile(b.toStdString()), nullptr);
    // The second file takes number 1 and pushes the first down to 2. The stored list below must
    // have the same order.
    EXPECT_EQ(Shown(), QStringList({Entry(1, b), Entry(2, a)}));
    EXPECT_EQ(StoredList(), (std::vector<std::string>{b.toStdString(), a.toStdString()}));
}

TEST_F(RecentFiles, AnEntryReopensItsFile) {
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    Start();
    StoreList({a.toStdString()});
    ASSERT_EQ(Shown(), QStringList{Entry(1, a)});
    ASSERT_TRUE(Command(ID_FILE_MRU_FILE1));
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetPathName(), a.toStdString());
}

TEST_F(RecentFiles, SaveAsPutsTheNewNameFirst) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    const QString saved = m_dir.filePath("saved.zrv");
    ModalScript script;
    // Queued before the command, because the file dialog is modal and has to be answered while the
    // command runs.
    script.Then([&](QWidget* w) { TypeFileName(w, saved); });
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Shown(), QStringList{Entry(1, saved)});
}

TEST_F(RecentFiles, AMissingFileIsSaidAndTakenOffTheList) {
    const QString kept = WriteFile("kept.zrv", EmptyDrawing());
    // Only the path is made up here; no file is written, so opening the entry must fail.
    const QString gone = m_dir.filePath("gone.zrv");
    Start();
    StoreList({gone.toStdString(), kept.toStdString()});
    ASSERT_EQ(Shown(), QStringList({Entry(1, gone), Entry(2, kept)}));
    QString said;
    ModalScript script;
    script.Then([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) said = box->text();
        // Return dismisses the message box so that the command can finish.
        QTest::keyClick(w, Qt::Key_Return);
    });
    ASSERT_TRUE(Command(ID_FILE_MRU_FILE1));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(said.contains(gone) && said.contains("cannot be found")) << said.toStdString();
    EXPECT_EQ(ActiveDoc(), nullptr);
    // The remaining file moves up from number 2 to 1, and the removal has to reach the stored list
    // as well as the menu.
    EXPECT_EQ(Shown(), QStringList{Entry(1, kept)});
    EXPECT_EQ(StoredList(), std::vector<std::string>{kept.toStdString()});
}

TEST_F(RecentFiles, ADamagedListIsEmptyAndTheNextOpenReplacesIt) {
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    Start();
    const QString store = QString::fromStdString(CRecentFileList::DefaultPath());
    QDir().mkpath(QFileInfo(store).path());
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("zarvo-recent 1\n\x01\x02 junk\n"));
    // Closed explicitly because `f` lives until the end of the test, and the bytes must be on disk
    // before the menu reads them.
    f.close();
    EXPECT_EQ(Shown(), QStringList{"grey"});
    ASSERT_NE(m_app->OpenDocumentFile(a.toStdString()), nullptr);
    EXPECT_EQ(Shown(), QStringList{Entry(1, a)});
}

TEST_F(RecentFiles, AmpersandInANameIsShownAsItIs) {
    const QString odd = WriteFile("r&d.zrv", EmptyDrawing());
    Start();
    StoreList({odd.toStdString()});
    QString doubled = odd;
    // Qt takes a single ampersand in an action text as a mnemonic marker, so r&d.zrv has to appear
    // as r&&d.zrv. The whole path is doubled, since a folder name could contain one too.
    doubled.replace("&", "&&");
    EXPECT_EQ(Shown(), QStringList{Entry(1, doubled)});
}

// A list that cannot be written is said once in the status bar; the file opens anyway.
TEST_F(RecentFiles, AListThatCannotBeWrittenIsSaidInTheStatusBar) {
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    Start();
    const QString store = QString::fromStdString(CRecentFileList::DefaultPath());
    ASSERT_TRUE(QDir().mkpath(store));  // a folder where the list should be
    ASSERT_NE(m_app->OpenDocumentFile(a.toStdString()), nullptr);
    m_app->RunIdlePass();
    EXPECT_TRUE(m_frame->m_statusBar.MessageText().contains(store)) << m_frame->m_statusBar.MessageText().toStdString();
    // Frees the path again, so that a list file can be written there later.
    QDir(store).removeRecursively();
}

}  // namespace
