#include "app/ChildFrame.h"

#include <QFileDialog>
#include <QPainter>
#include <algorithm>

#include "app/DrawingExport.h"
#include "app/DrawingImport.h"
#include "document/ZarvoDoc.h"
#include "framework/qt/QtWindowHost.h"
#include "resources/Resources.h"
#include "view/ZarvoView.h"

namespace {

/// The largest side a page's image is rendered at; a page needing more is scaled up from it.
constexpr int kMaxPageImageSide = 8192;
constexpr int kRgbaBytes = 4;

/// The drawing's image with a transparent background composited on white paper.
QImage OnPaper(const DrawingPixels& pixels) {
    const QImage picture(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * kRgbaBytes,
                         QImage::Format_RGBA8888);
    QImage paper(picture.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    // Pixels are fully opaque or fully clear: each is the drawing's exactly, or the paper.
    QPainter(&paper).drawImage(0, 0, picture);
    return paper;
}

}  // namespace

CChildFrame::CChildFrame() {
    MapCommand(ID_FILE_EXPORT, [this] { OnFileExport(); });
    MapCommand(ID_FILE_IMPORT, [this] { OnFileImport(); });
}

bool CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszName = "Hola";
    cs.cx = kWidth;
    cs.cy = kHeight;
    return CMDIChildWnd::PreCreateWindow(cs);
}

QImage CChildFrame::PageImage() {
    const auto* doc = dynamic_cast<const CZarvoDoc*>(GetActiveDocument());
    if (!doc) return CMDIChildWnd::PageImage();
    DrawingPixels pixels;
    std::string problem;
    if (!RenderDrawingOffscreen(*doc, 1.0, pixels, problem)) return QImage();
    return OnPaper(pixels);
}

QImage CChildFrame::PageImageAtSize(QSize target) {
    const auto* doc = dynamic_cast<const CZarvoDoc*>(GetActiveDocument());
    if (!doc || doc->m_nWidth <= 0 || doc->m_nHeight <= 0 || target.isEmpty()) return PageImage();
    // The drawing is drawn again at the page's own resolution, its outlines widened with
    // it, rather than an image of screen pixels enlarged.
    const double fit = std::min(double(target.width()) / doc->m_nWidth, double(target.height()) / doc->m_nHeight);
    const double cap = double(kMaxPageImageSide) / std::max(doc->m_nWidth, doc->m_nHeight);
    DrawingPixels pixels;
    std::string problem;
    if (!RenderDrawingOffscreen(*doc, std::min(fit, cap), pixels, problem)) return PageImage();
    return OnPaper(pixels);
}

void CChildFrame::OnFileExport() {
    const auto* doc = dynamic_cast<const CZarvoDoc*>(GetActiveDocument());
    std::string path;
    ExportFormat format = ExportFormat::Png;
    if (!doc || !AskExportPath(this, *doc, path, format)) return;
    std::string problem;
    if (!ExportDrawing(*doc, path, format, problem)) ReportExportFailure(this, problem);
}

void CChildFrame::OnFileImport() {
    auto* view = dynamic_cast<CZarvoView*>(GetActiveView());
    if (!view) return;
    const QString path = QFileDialog::getOpenFileName(CQtWindowHost::ParentFor(this), QStringLiteral("Import"),
                                                      QString(), QString::fromLatin1(kSvgOpenFilter));
    if (path.isEmpty()) return;
    ImportSvgFile(this, *view, path.toStdString());
}
