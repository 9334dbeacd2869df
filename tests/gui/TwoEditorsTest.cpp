// Two editors on one file: a save over a file someone else changed asks first, an open
// of a file another editor has open says so, and a change on disk is noticed once.
#include "gui/ShellFixture.h"
#include "gui/DrawingBytes.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <unistd.h>

#include "framework/core/Archive.h"
#include "framework/core/RecoveryStore.h"
#include "framework/qt/StatusBar.h"
#include "shapes/ShapeFactory.h"

namespace {

// Drives the application's shell through saving, opening and closing while the test itself plays
// the second editor, either by replacing the file on disk or by publishing an open file through a
// second recovery store. Questions are modal, so a test queues its answers in a ModalScript before
// the command that raises them, and afterwards Done() tells whether they came. The save tests
// start from OpenAndEdit, which leaves an unsaved rectangle in the document and the file's path in
// m_path. Outcomes are read from the file's bytes, the modified flag, the caption and the status
// bar.
constexpr int kNoticeWaitMs = 5000;

/// Clicks the button of a question that reads `text`, after noting the question.
ModalScript::Step Answer(const QString& text, QString* question) {
    // The step runs later, when the dialog appears: the text is copied into it, but `question`
    // stays a plain pointer and must outlive the script.
    return [text, question](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A dialog of another kind is closed after the failure is noted, since one left open would
        // block the command that raised it.
        if (!box) {
            ADD_FAILURE() << "expected a question, got " << w->metaObject()->className();
            w->close();
            return;
        }
        if (question) *question = box->text();
        // Labels are compared exactly, so a mnemonic ampersand or three dots in place of the
        // ellipsis would not match.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
        box->reject();
    };
}

/// Puts a new file in place of `path` by a rename, as a careful editor saves.
void SaveElsewhere(const QString& path, const QByteArray& bytes) {
    // The temporary file lies in the same folder because rename cannot cross file systems.
    const QString temp = path + QStringLiteral(".part");
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the buffered bytes, so the file is whole before it takes over the name.
    f.close();
    // The system's rename replaces an existing target in one step, which QFile::rename refuses to
    // do. A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(::rename(temp.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts with the document's own reader. A failed read gives -1, which no real count equals, so
// damaged bytes are not taken for an empty drawing.
int ShapesIn(const QByteArray& bytes) {
    CArchive ar{std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              std::size_t(bytes.size()))};
    CDrawingContents contents;
    CZarvoDoc::ReadDrawing(ar, contents, nullptr);
    return ar.Failed() ? -1 : int(contents.frontToBack.size());
}

class TwoEditors : public Shell {
protected:
    /// Opens a drawing of one line and adds a rectangle: an unsaved edit.
    CZarvoDoc* OpenAndEdit() {
        m_path = WriteFile(QStringLiteral("shared.zrv"), DrawingOfLines(1));
        Start({m_path.toStdString()});
        CZarvoDoc* doc = ActiveDoc();
        // ASSERT needs a function returning void, so this one records the failure and returns
        // null; callers must check the pointer.
        EXPECT_NE(doc, nullptr);
        if (!doc) return nullptr;
        // From here the file holds one shape and the document two, so a count of 2 in the file
        // shows that the save took place.
        DrawRectangle({200, 200}, {300, 260});
        EXPECT_TRUE(doc->IsModified());
        return doc;
    }
    // Needs an active document window, as the pointer is used unchecked.
    QString Caption() const { return m_frame->MDIGetActive()->windowTitle(); }

    QString m_path;
};

TEST_F(TwoEditors, SavingAFileNobodyElseChangedAsksNothing) {
    CZarvoDoc* doc = OpenAndEdit();
    ASSERT_NE(doc, nullptr);
    ModalScript script;
    // An answer is queued although none should be needed: an unwanted question would then be
    // cancelled and make Done() true, rather than leave the test waiting.
    script.Then(Answer(QStringLiteral("Cancel"), nullptr));
    EXPECT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_FALSE(script.Done());  // no question came
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ShapesIn(ReadBytes(m_path)), 2);
}

struct ConflictCase {
    const char* answer;
    int shapesInFile;      ///< after the answer: the other editor's 2, or our 2 (line and rectangle)
    bool fromOtherEditor;  ///< the file still holds the other editor's bytes
    bool savedAs;          ///< our drawing went to another file
};
// GoogleTest finds this overload by the argument's type and prints the answer instead of the
// struct's raw bytes.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.answer; }

class SaveConflict : public TwoEditors, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(SaveConflict, AsksBeforeReplacingWhatAnotherEditorSaved) {
    const ConflictCase& c = GetParam();
    CZarvoDoc* doc = OpenAndEdit();
    ASSERT_NE(doc, nullptr);
    // The other editor adds a line and saves first.
    const QByteArray theirs = DrawingOfLines(2);
    // Must follow OpenAndEdit, so that the document was read from the file as it was before this
    // change.
    SaveElsewhere(m_path, theirs);

    const QString copy = m_dir.filePath(QStringLiteral("mine.zrv"));
    QString question;
    QStringList buttons;
    ModalScript script;
    script.Then([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
        Answer(QString::fromUtf8(c.answer), &question)(w);
    });
    // Only "Save As…" leads on to a file dialog. Queued for the other answers, this step would
    // never run and Done() would stay false.
    if (c.savedAs) script.Then([&](QWidget* w) { TypeFileName(w, copy); });
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(script.Done());

    EXPECT_TRUE(question.contains(QStringLiteral("shared.zrv"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("changed"))) << question.toStdString();
    // Sorting makes the comparison independent of the order in which the platform lays out its
    // buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Overwrite"),
                                    QString::fromUtf8("Save As\u2026")}));
    // Both editors' drawings hold two shapes, so the count cannot show that their file was left
    // alone; the bytes can.
    if (c.fromOtherEditor) {
        EXPECT_EQ(ReadBytes(m_path), theirs);
    }
    EXPECT_EQ(ShapesIn(ReadBytes(m_path)), c.shapesInFile);
    const bool saved = std::string(c.answer) != "Cancel";
    EXPECT_EQ(doc->IsModified(), !saved);
    if (c.savedAs) {
        EXPECT_EQ(ShapesIn(ReadBytes(copy)), 2);
        EXPECT_EQ(QFileInfo(QString::fromStdString(doc->GetPathName())).fileName(), QStringLiteral("mine.zrv"));
    } else {
        EXPECT_FALSE(QFileInfo::exists(copy));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveConflict,
                         ::testing::Values(ConflictCase{"Cancel", 2, true, false},
                                           ConflictCase{"Overwrite", 2, false, false},
                                           ConflictCase{"Save As\u2026", 2, true, true}),
                         [](const auto& info) {
                             // Test names may not hold spaces or punctuation, so "Save As…"
                             // becomes "SaveAs". The cast matters because isalpha is undefined for
                             // negative chars, such as the ellipsis's bytes where char is signed.
                             std::string name = info.param.answer;
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char ch) { return !std::isalpha(static_cast<unsigned char>(ch)); }),
                                        name.end());
                             return name;
                         });

TEST_F(TwoEditors, AChangeOnDiskIsToldOnceInTheCaptionAndTheStatusBar) {
    CZarvoDoc* doc = OpenAndEdit();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Caption().contains(QStringLiteral("changed on disk")));
    SaveElsewhere(m_path, DrawingOfLines(2));
    // The notice arrives through the event loop; this returns as soon as the caption changes and
    // gives up after 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Caption().contains(QStringLiteral("changed on disk")); }, kNoticeWaitMs))
        << Caption().toStdString();
    const QString notice = m_frame->m_statusBar.MessageText();
    EXPECT_TRUE(notice.contains(QStringLiteral("shared.zrv")) && notice.contains(QStringLiteral("changed")))
        << notice.toStdString();
    // Said once: a second change does not say it again.
    m_frame->m_statusBar.SetMessageText(QStringLiteral("Ready"));
    SaveElsewhere(m_path, DrawingOfLines(3));
    // That nothing happens cannot be waited for as a condition, so a fixed time passes before
    // looking.
    QTest::qWait(kSettleMs * 4);
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), QStringLiteral("Ready"));

    // Overwriting on purpose makes the file ours again: the note goes.
    ModalScript script;
    script.Then(Answer(QStringLiteral("Overwrite"), nullptr));
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(script.Done());
    Settle();
    EXPECT_FALSE(Caption().contains(QStringLiteral("changed on disk"))) << Caption().toStdString();
}

struct OpenElsewhereCase {
    const char* answer;
    bool opens;
};
void PrintTo(const OpenElsewhereCase& c, std::ostream* os) { *os << c.answer; }

class OpenElsewhere : public Shell, public ::testing::WithParamInterface<OpenElsewhereCase> {};

TEST_P(OpenElsewhere, SaysSoAndOpensOnlyWhenAskedTo) {
    const OpenElsewhereCase& c = GetParam();
    const QString path = WriteFile(QStringLiteral("busy.zrv"), EmptyDrawing());
    // canonicalFilePath is empty for a missing file, so the file has to be written first.
    const std::string canonical = QFileInfo(path).canonicalFilePath().toStdString();
    Start();
    // Another editor's session in the same recovery folder has the file open.
    CRecoveryStore other(CRecoveryStore::DefaultFolder());
    ASSERT_TRUE(other.Open()) << other.Problem();
    other.PublishOpenFiles({canonical});

    QString question;
    ModalScript script;
    script.Then(Answer(QString::fromUtf8(c.answer), &question));
    CDocument* doc = m_app->GetDocManager()->OpenDocumentFile(path.toStdString());
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(question.contains(QStringLiteral("busy.zrv")) && question.contains(QStringLiteral("another Zarvo")))
        << question.toStdString();
    EXPECT_EQ(doc != nullptr, c.opens);
    EXPECT_EQ(ActiveDoc() != nullptr, c.opens);
    // This editor tells the others what it opened.
    EXPECT_EQ(other.OpenElsewhere(canonical).empty(), !c.opens);
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenElsewhere,
                         ::testing::Values(OpenElsewhereCase{"Cancel", false}, OpenElsewhereCase{"Open Anyway", true}),
                         [](const auto& info) { return std::string(info.param.opens ? "OpenAnyway" : "Cancel"); });

TEST_F(Shell, AFileNoOtherEditorHasOpenOpensWithoutAQuestionAndIsToldWhenClosed) {
    const QString path = WriteFile(QStringLiteral("free.zrv"), EmptyDrawing());
    const std::string canonical = QFileInfo(path).canonicalFilePath().toStdString();
    Start({path.toStdString()});
    ASSERT_NE(ActiveDoc(), nullptr);
    CRecoveryStore other(CRecoveryStore::DefaultFolder());
    ASSERT_TRUE(other.Open());
    EXPECT_FALSE(other.OpenElsewhere(canonical).empty());
    // Closing the document must also withdraw its published entry, which the second store sees
    // without being reopened.
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_TRUE(other.OpenElsewhere(canonical).empty());
}

}  // namespace
