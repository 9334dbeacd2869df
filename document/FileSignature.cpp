/*
 * Names the kind of a file from its leading bytes. Fixed prefixes are tried first, then RIFF
 * containers by their inner kind, and only then whether the bytes read as text, which is split
 * further into SVG, web page, XML and plain text. An empty result means that nothing matched, and
 * the drawing reader then goes on to read the file as a drawing.
 */
#include "document/FileSignature.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// The magic carries its own length, since several signatures hold zero bytes that would end a C
// string early.
struct Signature {
    std::string_view magic;
    const char* kind;
};

using namespace std::string_view_literals;

// Fixed prefixes, longest first where one extends another.
constexpr std::array kSignatures = {
    Signature{"\x89PNG\r\n\x1a\n"sv, "a PNG image"},
    Signature{"\xFF\xD8\xFF"sv, "a JPEG image"},
    Signature{"GIF87a"sv, "a GIF image"},
    Signature{"GIF89a"sv, "a GIF image"},
    Signature{"BM"sv, "a BMP image"},
    Signature{"II*\0"sv, "a TIFF image"},
    Signature{"MM\0*"sv, "a TIFF image"},
    Signature{"\0\0\1\0"sv, "an icon"},
    Signature{"%PDF-"sv, "a PDF document"},
    Signature{"%!PS"sv, "a PostScript document"},
    Signature{"PK\3\4"sv, "a ZIP archive"},
    Signature{"PK\5\6"sv, "a ZIP archive"},
    Signature{"\x1F\x8B"sv, "a gzip archive"},
    Signature{"7z\xBC\xAF\x27\x1C"sv, "a 7-Zip archive"},
    Signature{"\x7F" "ELF"sv, "a program"},
    Signature{"OggS"sv, "an Ogg media file"},
    Signature{"ID3"sv, "an MP3 audio file"},
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kRiffKindOffset = 8;
constexpr std::size_t kRiffHeader = 12;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

/// Text as far as it goes: no control bytes but the usual white space.
bool LooksLikeText(std::string_view text) {
    // Bytes from 0x80 up pass, so UTF-8 and other 8-bit encodings count as text; a single zero
    // byte is enough to refuse.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return byte >= kFirstPrintable ? byte != kDelete : (c == '\t' || c == '\n' || c == '\r' || c == '\f');
    });
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

std::string ForeignFileKind(std::span<const std::uint8_t> head) {
    std::string_view text(reinterpret_cast<const char*>(head.data()), std::min(head.size(), kSignatureBytes));
    for (const Signature& s : kSignatures)
        if (StartsWith(text, s.magic)) return s.kind;
    // All 12 header bytes must be there for the four at offset 8 to be complete; a RIFF file of
    // another kind falls through to the text test.
    if (StartsWith(text, "RIFF") && text.size() >= kRiffHeader) {
        const std::string_view kind = text.substr(kRiffKindOffset, 4);
        if (kind == "WEBP") return "a WebP image";
        if (kind == "WAVE") return "a WAV audio file";
        if (kind == "AVI ") return "an AVI video";
    }
    if (StartsWith(text, kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    if (!LooksLikeText(text)) return {};
    const std::size_t first = text.find_first_not_of(" \t\r\n\f");
    // Text of white space alone has no first character and ends as a text file.
    if (first != std::string_view::npos && text[first] == '<') {
        if (ContainsNoCase(text, "<svg")) return "an SVG image";
        if (ContainsNoCase(text, "<html") || ContainsNoCase(text, "<!doctype html")) return "a web page";
        return "an XML document";
    }
    return "a text file";
}
