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
#include "framework/core/Services.h"

namespace {

constexpr int kAnswerBits = 8;

/// Answers the load's go-on question from the script byte, one bit a question.
class CAnswerFromInput {
public:
    explicit CAnswerFromInput(std::uint8_t script) : m_nScript(script) {}
    bool Answer() {
        const bool yes = (m_nScript >> (m_nAsked % kAnswerBits)) & 1U;
        ++m_nAsked;
        return yes;
    }

private:
    std::uint8_t m_nScript;
    int m_nAsked = 0;
};

/// The reader has no user: any message box it opened would be a finding.
class CNoMessageBoxes : public IMessageBoxService {
public:
    int MessageBox(CWnd*, const std::string&, const std::string&, unsigned) override {
        std::fprintf(stderr, "document reader: opened a message box\n");
        __builtin_trap();
    }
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
    static CNoMessageBoxes noBoxes;
    AfxServices().messageBox = &noBoxes;
    CAnswerFromInput answers(data[0]);

    // The same bytes as shapes another process put on the clipboard: never a question
    // (there is no one to ask), and whatever loads answers hit tests.
    {
        CShapeList pasted;
        std::string problem;
        if (ShapesFromBytes(std::span<const std::uint8_t>(data + 1, size - 1), pasted, problem)) {
            for (const ShapePtr& shape : pasted) {
                shape->RebuildRegion();
                shape->HitTest(0, 0);
            }
        }
    }

    CZarvoDoc doc;
    doc.SetGoOnQuestion([&answers](const std::string&) { return answers.Answer(); });
    CArchive ar{std::span<const std::uint8_t>(data + 1, size - 1)};
    doc.Serialize(ar);
    if (ar.Failed()) {
        AfxResetServices();
        return 0;
    }
    HitTestEverything(doc);

    const std::vector<std::uint8_t> saved = Store(doc);
    CZarvoDoc again;
    CArchive reread{std::span<const std::uint8_t>(saved)};
    again.Serialize(reread);
    // Asked nothing: what the editor saved never needs the question.
    if (reread.Failed()) Finding("a saved document does not load again");
    if (Store(again) != saved) Finding("a saved document changes when loaded and saved again");
    AfxResetServices();
    return 0;
}
