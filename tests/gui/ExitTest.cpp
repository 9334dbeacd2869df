// Exit with modified drawings: one question for all of them when there are several.
#include "gui/ShellFixture.h"

#include <QMessageBox>

namespace {

// Sends the exit command with modified drawings open, answers the modal boxes through queued
// script steps, and then checks which documents are still open and what the files on disk hold.
// The parameterized test runs one body for three answers over two named files; the other two tests
// cover a single modified drawing and a drawing without a name. Files begin as EmptyDrawing()
// bytes, so a difference from those bytes shows that a save took place. Steps are queued before
// the command, since the boxes appear while it is being handled.
enum class Answer { SaveAll, DiscardAll, Cancel };

// The two outcomes are separate because discarding closes the drawings without writing them, while
// cancelling does neither.
struct ExitCase {
    const char* name;
    Answer answer;
    bool closed;  ///< the editor closed its drawings
    bool saved;   ///< both files hold the new rectangle
};

class ExitWithSeveral : public Shell, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitWithSeveral, AsksOnceAndDoesWhatTheAnswerSays) {
    const ExitCase& c = GetParam();
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    const QString b = WriteFile("b.zrv", EmptyDrawing());
    Start();
    for (const QString& path : {a, b}) {
        // The opened file becomes the active document, so the rectangle on the next line modifies
        // this one; after the loop both drawings have unsaved changes.
        ASSERT_NE(m_app->OpenDocumentFile(path.toStdString()), nullptr);
        ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    }
    QStringList questions;
    QStringList buttons;
    ModalScript script;
    // The step captures by reference, so the lists and the case must outlive the script; they are
    // declared before it and so destroyed after it.
    script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        questions << box->text();
        const QString wanted = c.answer == Answer::SaveAll ? "Save All" : c.answer == Answer::DiscardAll ? "Discard All" : "Cancel";
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            // The text can carry an '&' that marks the keyboard mnemonic, which is removed before
            // comparing.
            buttons << button->text().remove('&');
            if (button->text().remove('&') == wanted) chosen = button;
        }
        ASSERT_NE(chosen, nullptr);
        chosen->click();
    });
    // Any further question would be a fault; it is recorded and cancelled.
    script.Then([&](QWidget* w) {
        questions << QString::fromLatin1(w->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    });
    Command(ID_APP_EXIT);
    // Keeps the event loop running after the command, so that a late second question would still
    // reach the second step and be recorded.
    QTest::qWait(4 * kSettleMs);
    // An ASSERT inside a step leaves only that step, so the list is checked here before front() is
    // used on it.
    ASSERT_GE(questions.size(), 1);
    EXPECT_EQ(questions.size(), 1) << questions.join(" | ").toStdString();
    EXPECT_TRUE(questions.front().contains("a.zrv") && questions.front().contains("b.zrv")) << questions.front().toStdString();
    // Button order in a message box varies with the platform style, so the names are compared in
    // sorted order.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancel", "Discard All", "Save All"}));
    EXPECT_EQ(m_app->GetDocManager()->Documents().empty(), c.closed);
    for (const QString& path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // For SaveAll both files must differ from the empty drawing; for the other two answers
        // both must still equal it.
        EXPECT_EQ(f.readAll() != EmptyDrawing(), c.saved) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitWithSeveral,
                         ::testing::Values(ExitCase{"SaveAll", Answer::SaveAll, true, true},
                                           ExitCase{"DiscardAll", Answer::DiscardAll, true, false},
                                           ExitCase{"Cancel", Answer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One modified drawing among unmodified ones gets its own question, as before.
TEST_F(Shell, ExitWithOneModifiedDrawingAsksAboutThatDrawing) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    // Only the second, active drawing gets a rectangle, which is why the question names Zarvo2 and
    // not the first one.
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QString question;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        question = box->text();
        // Cancel stops the exit, so the unmodified drawing has to stay open too, giving two
        // documents below.
        box->button(QMessageBox::Cancel)->click();
    });
    Command(ID_APP_EXIT);
    EXPECT_EQ(question, "Save changes to Zarvo2?");
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 2u);
}

// Save All with a drawing that has no name yet asks for one; cancelling that keeps the
// editor open, and the drawing saved before it stays saved.
TEST_F(Shell, SaveAllAsksANameForAnUntitledDrawingAndItsCancelStopsTheExit) {
    const QString a = WriteFile("a.zrv", EmptyDrawing());
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(a.toStdString()), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QStringList seen;
    ModalScript script;
    script.Then([&](QWidget* w) {
        seen << QString::fromLatin1(w->metaObject()->className());
        for (QAbstractButton* button : qobject_cast<QMessageBox*>(w)->buttons())
            if (button->text().remove('&') == "Save All") button->click();
    });
    script.Then([&](QWidget* w) {
        seen << QString::fromLatin1(w->metaObject()->className());
        // Rejecting the file dialog leaves the untitled drawing without a path, and that ends the
        // whole exit.
        qobject_cast<QDialog*>(w)->reject();
    });
    Command(ID_APP_EXIT);
    QTest::qWait(2 * kSettleMs);
    // The class names show the order: one question for all, then one name dialog. The drawing that
    // already has a path is saved without a dialog.
    EXPECT_EQ(seen, QStringList({"QMessageBox", "QFileDialog"}));
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 2u);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes have changed, so a.zrv was written although the exit was given up later.
    EXPECT_NE(f.readAll(), EmptyDrawing());
}

}  // namespace
