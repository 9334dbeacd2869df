// Paste follows the desktop clipboard: once another program owns it, Paste takes what
// that program offers or nothing, and is grey when nothing there can be pasted. The other
// program is this test binary started again as a clipboard owner.
#include "gui/ShellFixture.h"
#include "gui/DrawingBytes.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

#include "framework/core/Archive.h"
#include "shapes/ShapeFactory.h"

namespace {

constexpr const char* kOwnerType = "ZARVO_TEST_CLIPBOARD_TYPE";
constexpr const char* kOwnerBytes = "ZARVO_TEST_CLIPBOARD_BYTES";
constexpr const char* kOwnerReady = "ZARVO_TEST_CLIPBOARD_READY";
constexpr int kOwnerWaitMs = 10000;
constexpr int kOwnerLifeMs = 60000;
const QString kShapesType = QString::fromLatin1(kShapesMimeType);

/// The other program: puts one form on the clipboard, says so by a file, and keeps the
/// clipboard until it is ended or loses it.
TEST(DISABLED_ClipboardOwner, Run) {
    const char* type = std::getenv(kOwnerType);
    const char* bytesPath = std::getenv(kOwnerBytes);
    const char* ready = std::getenv(kOwnerReady);
    ASSERT_TRUE(type && bytesPath && ready);
    QFile in(QString::fromLocal8Bit(bytesPath));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    auto* data = new QMimeData;
    data->setData(QString::fromLocal8Bit(type), in.readAll());
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->ownsClipboard(); }, kOwnerWaitMs));
    QFile(QString::fromLocal8Bit(ready)).open(QIODevice::WriteOnly);
    // Either end is fine: ended by the test, or the clipboard was taken.
    (void)QTest::qWaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, kOwnerLifeMs);
}

struct OfferCase {
    const char* name;
    const char* mimeType;
    QByteArray bytes;
    bool pasteEnabled;
    int pasted;  ///< shapes Ctrl+V adds
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class DesktopClipboard : public Shell, public ::testing::WithParamInterface<OfferCase> {
protected:
    void TearDown() override {
        if (m_owner.state() != QProcess::NotRunning) {
            m_owner.kill();
            m_owner.waitForFinished();
        }
        Shell::TearDown();
    }
    /// Starts the other program with its offer and waits until it owns the clipboard.
    bool OfferFromAnotherProgram(const char* mimeType, const QByteArray& bytes) {
        const QString bytesPath = WriteFile(QStringLiteral("offer.bin"), bytes);
        const QString ready = m_dir.filePath(QStringLiteral("owner-ready"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kOwnerType, QString::fromLatin1(mimeType));
        env.insert(kOwnerBytes, bytesPath);
        env.insert(kOwnerReady, ready);
        m_owner.setProcessEnvironment(env);
        m_owner.setProcessChannelMode(QProcess::MergedChannels);
        m_owner.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_ClipboardOwner.Run"});
        if (!m_owner.waitForStarted()) return false;
        // Ready once this process sees the offer itself: the toolkit learns of a new owner
        // in steps, and may list the formats of an earlier one for a moment.
        const QString type = QString::fromLatin1(mimeType);
        return QTest::qWaitFor(
            [&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                return QFile::exists(ready) && !QGuiApplication::clipboard()->ownsClipboard() && data &&
                       data->hasFormat(type) && data->hasFormat(kShapesType) == (type == kShapesType);
            },
            kOwnerWaitMs);
    }

    QProcess m_owner;
};

TEST_P(DesktopClipboard, PasteTakesWhatAnotherProgramOffersAndNeverTheOldCopy) {
    const OfferCase& c = GetParam();
    // The clipboard belongs to the test process, whose earlier tests may have copied.
    QGuiApplication::clipboard()->clear();
    AppClipboard().Clear();
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    DrawRectangle({100, 100}, {200, 160});
    ASSERT_TRUE(Command(ID_EDIT_SELECT_ALL));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));  // nothing copied yet
    ASSERT_TRUE(Command(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));

    ASSERT_TRUE(OfferFromAnotherProgram(c.mimeType, c.bytes)) << m_owner.readAll().toStdString();
    EXPECT_EQ(Enabled(ID_EDIT_PASTE), c.pasteEnabled);
    const int before = doc->m_shapes.GetCount();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(doc->m_shapes.GetCount(), before + c.pasted);
}

INSTANTIATE_TEST_SUITE_P(Offers, DesktopClipboard,
                         ::testing::Values(OfferCase{"Text", "text/plain", QByteArray("some words"), false, 0},
                                           OfferCase{"ShapesOfAnotherZarvo", "application/x-zarvo-shapes",
                                                     DrawingOfLines(2), true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
