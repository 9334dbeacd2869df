// libFuzzer entry for the document reader.
//
// Input layout: byte 0 scripts the answers to the "continue loading?" question (bit i is
// the answer to the i-th question: 1 Yes, 0 No); the remaining bytes are the file. A
// reproducer minus its first byte is therefore a document file that can go straight into
// tests/data.
//
// Besides what the sanitizers catch, every document that loads must survive a save and a
// second load unchanged: storing it, reading that back and storing again gives the same
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/ShapeClipboard.h"
#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "framework/core/Services.h"

namespace {

constexpr unsigned kButtonMask = 0xF;
constexpr int kAnswerBits = 8;

/// Answers Yes/No boxes from the script byte and everything else with OK, silently.
class CAnswerFromInput : public IMessageBoxService {
public:
    explicit CAnswerFromInput(std::uint8_t script) : m_nScript(script) {}
    int MessageBox(CWnd*, const std::string&, const std::string&, unsigned type) override {
        if ((type & kButtonMask) != MB_YESNO) return IDOK;
        const bool yes = (m_nScript >> (m_nAsked % kAnswerBits)) & 1U;
        ++m_nAsked;
        return yes ? IDYES : IDNO;
    }
    std::size_t Asked() const { return std::size_t(m_nAsked); }

private:
    std::uint8_t m_nScript;
    int m_nAsked = 0;
};

/// Drops the notices a load posts; the stand-in queue would keep them for the whole run.
class CDiscardNotices : public CFrameTarget {
public:
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

std::vector<std::uint8_t> Store(CZarvoDoc& doc) {
    CArchive ar;
    doc.Serialize(ar);
    return ar.Bytes();
}

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "document reader: %s\n", what);
    __builtin_trap();
}

/// Asks every loaded shape the questions the view asks, at points derived from its own
/// bounds, so that extreme geometry from a file meets the hit tests too.
void HitTestEverything(CZarvoDoc& doc) {
    const RECT canvas{0, 0, doc.m_nWidth, doc.m_nHeight};
    for (const ShapePtr& shape : doc.m_shapes) {
        const POINT lo = ToInt(shape->m_ptBoundsMin);
        const POINT hi = ToInt(shape->m_ptBoundsMax);
        (void)shape->HitTest(lo.x, lo.y);
        (void)shape->HitTest(hi.x, hi.y);
        (void)shape->HitTestHandle(lo.x, lo.y);
        (void)shape->HitTestRect(canvas);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static CDiscardNotices notices;
    AfxSetMainTarget(&notices);
    CAnswerFromInput answers(data[0]);
    AfxServices().messageBox = &answers;

    // The same bytes as shapes another process put on the clipboard: never a question,
    // and whatever loads answers hit tests.
    {
        CShapeList pasted;
        std::string problem;
        const std::size_t before = answers.Asked();
        if (ShapesFromBytes(std::span<const std::uint8_t>(data + 1, size - 1), pasted, problem)) {
            for (const ShapePtr& shape : pasted) {
                shape->RebuildRegion();
                shape->HitTest(0, 0);
            }
        }
        if (answers.Asked() != before) Finding("clipboard data asked the user a question");
    }

    CZarvoDoc doc;
    CArchive ar{std::span<const std::uint8_t>(data + 1, size - 1)};
    doc.Serialize(ar);
    if (ar.Failed() || doc.m_bLoadAbandoned) {
        AfxResetServices();
        return 0;
    }
    HitTestEverything(doc);

    const std::vector<std::uint8_t> saved = Store(doc);
    CZarvoDoc again;
    CArchive reread{std::span<const std::uint8_t>(saved)};
    again.Serialize(reread);
    if (reread.Failed() || again.m_bLoadAbandoned) Finding("a saved document does not load again");
    if (Store(again) != saved) Finding("a saved document changes when loaded and saved again");
    AfxResetServices();
    return 0;
}
