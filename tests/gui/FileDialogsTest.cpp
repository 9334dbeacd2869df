// The open and save dialogs: which files they offer, and the name a drawing is saved under.
#include "gui/ShellFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Answers the editor's real file dialogs from script steps and checks the filters they offer, the
// file name a drawing ends up with, and the question asked before a file is replaced. One
// parameterized test only looks at the dialogs and rejects them; another saves under a typed name
// and inspects the folder, the title and the path. The last test chains three steps over one save:
// type a name, refuse the replacement, leave the dialog. The list here is the Save As offer, and
// its first entry is the expected preselection for both dialogs.
const QStringList kOfferedFilters{"Zarvo drawings (*.zrv)", "All files (*)"};

/// Answers the file dialog with a name typed into its name box, as Enter would.
ModalScript::Step AnswerFileDialog(const QString& directory, const QString& typed) {
    // The strings are captured by value because the step runs later, when the dialog appears, and
    // the arguments may be temporaries that are gone by then.
    return [directory, typed](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Sets the folder first, so that a bare typed name is resolved inside it.
        dialog->setDirectory(directory);
        // Finds the name box by the object name Qt gives it in its own dialog; a native platform
        // dialog has no such child widget.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        // QFileDialog's accept() checks the name and asks about replacing a file.
        static_cast<QDialog*>(dialog)->accept();
    };
}

struct OfferCase {
    const char* what;
    unsigned command;
    // Save As needs an active drawing to work on, while Open is tested with none.
    bool needsDocument;
    QStringList offered;
};

class FileDialogOffer : public Shell, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(FileDialogOffer, ZarvoDrawingsFirstThenAllFiles) {
    const OfferCase c = GetParam();
    Start();
    if (c.needsDocument) {
        ASSERT_NE(NewDrawing(), nullptr);
    }
    QStringList filters;
    QString selected;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        // The filters are copied out before this, and rejecting means that nothing is opened or
        // written.
        dialog->reject();
    });
    ASSERT_TRUE(Command(c.command));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(filters, c.offered);
    // Open offers three filters and Save As two, yet both must start on the drawings filter.
    EXPECT_EQ(selected, kOfferedFilters.front());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, FileDialogOffer,
                         ::testing::Values(OfferCase{"Open", ID_FILE_OPEN, false,
                                                     {"Zarvo drawings (*.zrv)", "SVG images (*.svg *.svgz)",
                                                      "All files (*)"}},
                                           OfferCase{"SaveAs", ID_FILE_SAVE_AS, true, kOfferedFilters}),
                         [](const auto& info) { return std::string(info.param.what); });

struct SaveNameCase {
    const char* typed;
    const char* saved;  ///< the file name the drawing gets
};

class SaveName : public Shell, public ::testing::WithParamInterface<SaveNameCase> {};

TEST_P(SaveName, GetsTheDrawingExtensionOnlyWhenItHasNone) {
    const SaveNameCase c = GetParam();
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ModalScript script;
    script.Then(AnswerFileDialog(m_dir.path(), QString::fromUtf8(c.typed)));
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS));
    EXPECT_TRUE(script.Done());
    const QString saved = m_dir.filePath(QString::fromUtf8(c.saved));
    EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    // Compares the whole folder listing, so a stray second file, such as "drawing" beside
    // "drawing.zrv", fails the test too.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.saved)});
    // Title and path must both carry the final name: typing "drawing" gives "drawing.zrv" in each.
    EXPECT_EQ(ActiveDoc()->GetTitle(), c.saved);
    EXPECT_EQ(QFileInfo(QString::fromStdString(ActiveDoc()->GetPathName())).fileName().toStdString(), c.saved);
}

// An existing suffix of any kind counts as an extension, so "plan.v2" stays as typed and only
// "drawing" gains ".zrv".
INSTANTIATE_TEST_SUITE_P(Cases, SaveName,
                         ::testing::Values(SaveNameCase{"drawing", "drawing.zrv"},
                                           SaveNameCase{"drawing.zrv", "drawing.zrv"},
                                           SaveNameCase{"drawing.bak", "drawing.bak"},
                                           SaveNameCase{"plan.v2", "plan.v2"}));

// The extension is added before the dialog looks for a file to replace: a name typed
// without it must still ask before an existing drawing of that name is overwritten.
TEST_F(Shell, SaveWithoutExtensionAsksBeforeReplacingTheDrawing) {
    const QByteArray kept = EmptyDrawing();
    const QString existing = WriteFile("drawing.zrv", kept);
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    // The rectangle makes the new drawing differ from the file on disk, so an overwrite would show
    // in the bytes compared below.
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QString asked;
    ModalScript script;
    script.Then(AnswerFileDialog(m_dir.path(), QStringLiteral("drawing")));
    script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        asked = box->text();
        // No returns to the file dialog and does not end the save, which is why a third step is
        // needed to close it.
        box->button(QMessageBox::No)->click();
    });
    script.Then([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
    // A drawing without a path makes plain Save ask for a name, so this command leads to the file
    // dialog as well.
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(asked.contains(QStringLiteral("drawing.zrv"))) << asked.toStdString();
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
    // The abandoned save must leave the drawing as it was: still without a path and still
    // modified.
    EXPECT_TRUE(ActiveDoc()->GetPathName().empty());
    EXPECT_TRUE(ActiveDoc()->IsModified());
}

}  // namespace
