/*
 * Runs exports from the command line without a window. RunExportCommand has Parse turn the
 * arguments into a CCommandLine, and Run has PlanJobs turn that into a list of jobs, then loads
 * each input, renders it per job and writes the bytes. A wrong command line is thrown as
 * CUsageError and caught in RunExportCommand before any drawing is read. A drawing that then fails
 * to load, render or be written is reported through Fail and turns the exit status to 1, while the
 * remaining inputs go on. Run relies on PlanJobs putting the jobs of one input next to each other.
 */
#include "app/ExportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DrawingExport.h"
#include "app/PdfExport.h"
#include "app/SvgExport.h"
#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/SafeFile.h"
#include "framework/core/Services.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "import/SvgImporter.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr double kBaseDpi = 96.0;
/// Largest side of an image the command line renders: beyond it the offscreen
/// framebuffer or the memory for its pixels gives out.
constexpr int kMaxImageSide = 16384;
constexpr std::size_t kStdinChunk = std::size_t(1) << 16;
/// As large as a drawing file may be.
constexpr std::size_t kMaxInputBytes = std::size_t(1) << 30;
// Stands for standard input among the inputs and for standard output as an output.
const char* const kStdio = "-";

/// One line, whatever the message holds.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

/// A usage error: one line naming what is wrong, then the usage line; status 2.
struct CUsageError {
    std::string message;
};

/// A failure of one export; status 1.
void Fail(const std::string& message) { std::fprintf(stderr, "zarvo: %s\n", OneLine(message).c_str()); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

struct CTypeInfo {
    ExportFormat format;
    const char* name;
    const char* extension;
};
// One row per format, which TypeNamed, TypeOfPath and Info all search. Info falls back to the
// first row, so a format without a row would pass as PNG.
constexpr CTypeInfo kTypes[] = {{ExportFormat::Png, "png", ".png"},
                                {ExportFormat::Svg, "svg", ".svg"},
                                {ExportFormat::Pdf, "pdf", ".pdf"}};

std::optional<ExportFormat> TypeNamed(const std::string& name) {
    for (const CTypeInfo& t : kTypes)
        if (name == t.name) return t.format;
    return std::nullopt;
}

const CTypeInfo& Info(ExportFormat format) {
    for (const CTypeInfo& t : kTypes)
        if (t.format == format) return t;
    return kTypes[0];
}

/// The type an output's extension names, in any letter case.
std::optional<ExportFormat> TypeOfPath(const std::string& path) {
    // Only the last extension counts, with its dot: "plan.v2.SVG" gives ".svg". "-" has none, so
    // standard output never names a type by itself.
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const CTypeInfo& t : kTypes)
        if (ext == t.extension) return t.format;
    return std::nullopt;
}

/// What the command line asks for, once parsed.
struct CCommandLine {
    bool help = false;
    bool version = false;
    std::vector<std::string> inputs;
    /// --export-png OUT and its kin: an output of a fixed type each.
    std::vector<std::pair<ExportFormat, std::string>> fixedOutputs;
    std::optional<std::string> filename;
    std::vector<ExportFormat> types;
    std::optional<double> width, height, dpi, opacity;
    std::optional<COLORREF> background;
    std::string backgroundText;
    int requests = 0;  ///< options and inputs given, to tell whether help stands alone

    // Sizes, resolution and background only modify an export and do not ask for one, so -w alone
    // is not enough.
    bool Exports() const { return !fixedOutputs.empty() || filename || !types.empty(); }
};

// Reads the whole of value or throws. from_chars stops at the first character that does not fit,
// so "96px" is caught by comparing the end pointer; it also accepts "inf" and "nan", which
// isfinite refuses. With positive set, 0 is refused as well, since it would give a scale of 0.
double Number(const std::string& option, const std::string& value, bool positive) {
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (result.ec != std::errc() || result.ptr != value.data() + value.size() || !std::isfinite(number) ||
        (positive && !(number > 0)))
        throw CUsageError{"Option " + option + " takes " + (positive ? "a positive number" : "a number") +
                          ", not " + Quoted(value)};
    return number;
}

/// Reads the arguments; a wrong one throws CUsageError.
CCommandLine Parse(int argc, char** argv) {
    CCommandLine line;
    struct CValued {
        const char* shortName;
        const char* longName;
    };
    // Options that take a value, by their short and long names.
    static const CValued kValued[] = {{nullptr, "--export-png"}, {nullptr, "--export-svg"},
                                      {nullptr, "--export-pdf"}, {nullptr, "--export-type"},
                                      {"-o", "--export-filename"}, {"-w", "--export-width"},
                                      {"-h", "--export-height"}, {"-d", "--export-dpi"},
                                      {"-b", "--export-background"}, {"-y", "--export-background-opacity"}};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before any option: a lone "-", an empty argument and everything after "--" are
        // inputs even where they would look like options.
        if (optionsEnded || arg == kStdio || arg.empty() || arg[0] != '-') {
            line.inputs.push_back(arg);
            ++line.requests;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        ++line.requests;
        if (arg == "-?" || arg == "--help") {
            line.help = true;
            continue;
        }
        if (arg == "-V" || arg == "--version") {
            line.version = true;
            continue;
        }
        // --opt=value, --opt value, -o value and -ovalue.
        std::string name = arg;
        // Unset means no value was attached to the option. An attached empty one, as in "-o=", is
        // set and empty, and does not take the next argument.
        std::optional<std::string> value;
        const bool isLong = arg.rfind("--", 0) == 0;
        if (isLong) {
            // The first '=' splits, so a value may hold more of them: "--export-filename=a=b.png"
            // names "a=b.png".
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(arg[2] == '=' ? 3 : 2);
        }
        const CValued* option = nullptr;
        for (const CValued& v : kValued)
            if ((v.shortName && name == v.shortName) || name == v.longName) option = &v;
        if (!option) throw CUsageError{"Unknown option " + Quoted(arg)};
        const std::string longName = option->longName;
        if (!value) {
            if (i + 1 >= argc) throw CUsageError{"Option " + name + " needs a value"};
            // The next argument is taken whatever it starts with, which lets "-o -" name standard
            // output, and ++i keeps it from being read again as an input.
            value = argv[++i];
        }
        if (longName == "--export-png" || longName == "--export-svg" || longName == "--export-pdf") {
            // The dereference holds because all three suffixes are names in kTypes; another
            // --export-TYPE option needs its row there.
            const ExportFormat format = *TypeNamed(longName.substr(std::strlen("--export-")));
            line.fixedOutputs.emplace_back(format, *value);
        } else if (longName == "--export-type") {
            std::size_t start = 0;
            // With <= the loop still runs when start equals the size, so an empty value or a
            // trailing comma, as in "png,", yields an empty type and is refused. For "png,svg"
            // start goes from 0 to 4, past the comma at 3.
            while (start <= value->size()) {
                const auto comma = value->find(',', start);
                const std::string type = value->substr(start, comma == std::string::npos ? std::string::npos
                                                                                          : comma - start);
                const auto format = TypeNamed(type);
                if (!format) throw CUsageError{"Unknown export type " + Quoted(type) + "; the types are png, svg, pdf"};
                line.types.push_back(*format);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (longName == "--export-filename") {
            if (line.filename) throw CUsageError{"Option " + name + " is given twice"};
            line.filename = *value;
        } else if (longName == "--export-width") {
            line.width = Number(name, *value, true);
        } else if (longName == "--export-height") {
            line.height = Number(name, *value, true);
        } else if (longName == "--export-dpi") {
            line.dpi = Number(name, *value, true);
        } else if (longName == "--export-background") {
            COLORREF colour = 0;
            if (!ParseSvgColour(*value, colour)) throw CUsageError{"Option " + name + " takes a colour, not " + Quoted(*value)};
            line.background = colour;
            line.backgroundText = *value;
        } else if (longName == "--export-background-opacity") {
            const double opacity = Number(name, *value, false);
            // Inkscape's scale: 0..1, or 0..255 when above 1.
            line.opacity = opacity > 1.0 ? opacity / 255.0 : opacity;
            // 128 becomes about 0.502 and 255 becomes 1; 300 comes to 1.18 and is refused, as is
            // anything negative.
            if (*line.opacity < 0 || *line.opacity > 1)
                throw CUsageError{"Option " + name + " takes an opacity from 0 to 1, not " + Quoted(*value)};
        }
    }
    return line;
}

/// One file to write: which input, where, as what.
struct CJob {
    std::string input;
    std::string output;  ///< "-" for standard output
    ExportFormat format;
};

// Three forms of command, tried in this order: fixed outputs, one named output, and types written
// beside each input. The first two take exactly one input. Contradictions are thrown here, before
// anything is read or written.
std::vector<CJob> PlanJobs(const CCommandLine& line) {
    if (line.inputs.empty()) throw CUsageError{"The export needs a drawing to read"};
    std::vector<CJob> jobs;
    if (!line.fixedOutputs.empty()) {
        if (line.filename || !line.types.empty())
            throw CUsageError{"--export-png, --export-svg and --export-pdf do not combine with -o or --export-type"};
        if (line.inputs.size() != 1) throw CUsageError{"--export-png, --export-svg and --export-pdf take one drawing"};
        for (const auto& [format, out] : line.fixedOutputs) {
            // Only an extension of another export type is a contradiction; "out.img" or "-" names
            // none and passes.
            const auto named = TypeOfPath(out);
            if (named && *named != format)
                throw CUsageError{"The output " + Quoted(out) + " is named as " + Info(*named).name +
                                  " but asked for as " + Info(format).name};
            jobs.push_back({line.inputs.front(), out, format});
        }
        return jobs;
    }
    if (line.filename) {
        if (line.inputs.size() != 1) throw CUsageError{"-o names one output, for one drawing"};
        if (line.types.size() > 1) throw CUsageError{"-o names one output, for one export type"};
        const auto named = TypeOfPath(*line.filename);
        // --export-type comes first and the extension fills in without it: "-o plan.pdf" alone
        // makes a PDF, while "-o -" alone is refused, as "-" has no extension.
        std::optional<ExportFormat> format = line.types.empty() ? named : std::optional(line.types.front());
        if (!format) {
            throw CUsageError{*line.filename == kStdio
                                  ? std::string("Standard output needs --export-type")
                                  : "The output " + Quoted(*line.filename) +
                                        " has no extension of an export type; add .png, .svg or .pdf, or --export-type"};
        }
        if (named && *named != *format)
            throw CUsageError{"The output " + Quoted(*line.filename) + " is named as " + Info(*named).name +
                              " but --export-type asks for " + Info(*format).name};
        jobs.push_back({line.inputs.front(), *line.filename, *format});
        return jobs;
    }
    // The jobs of one input are pushed side by side, which is what lets Run load it once. "a.zrv"
    // and "b.zrv" with "png,pdf" give a.png, a.pdf, b.png, b.pdf.
    for (const std::string& input : line.inputs) {
        if (input == kStdio) throw CUsageError{"A drawing read from standard input needs -o"};
        for (ExportFormat format : line.types) {
            std::filesystem::path out(input);
            // Replaces the last extension or adds one: "dir/plan.zrv" and "dir/plan" both give
            // "dir/plan.png".
            out.replace_extension(Info(format).extension);
            jobs.push_back({input, out.string(), format});
        }
    }
    return jobs;
}

// Collects standard input until its end, when read returns 0. On failure bytes holds what had
// arrived so far, and problem says why.
bool ReadStdin(std::vector<std::uint8_t>& bytes, std::string& problem) {
    bytes.clear();
    std::vector<std::uint8_t> chunk(kStdinChunk);
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = DescribeError(errno);
            return false;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
        // Checked after each chunk, so the data passes the limit by no more than one chunk;
        // exactly 1 GiB is still accepted.
        if (bytes.size() > kMaxInputBytes) {
            problem = "it is larger than 1 GiB, the limit";
            return false;
        }
    }
}

/// Loads a Zarvo drawing or an SVG into `doc`; false with the message printed.
bool Load(const std::string& input, CZarvoDoc& doc) {
    const std::string shown = input == kStdio ? "standard input" : Quoted(input);
    std::vector<std::uint8_t> bytes;
    std::string problem;
    const bool read = input == kStdio ? ReadStdin(bytes, problem) : ReadFileWhole(input, bytes, problem);
    if (!read) {
        Fail("Cannot open " + shown + ": " + problem + ".");
        return false;
    }
    CDrawingContents contents;
    // The bytes decide, not the name, so an SVG from standard input or under another extension is
    // recognised too.
    if (CSvgImporter::LooksLikeSvg(bytes)) {
        // An SVG drawn elsewhere is exported as Zarvo reads it: the shapes it can hold.
        CSvgImporter importer;
        if (!importer.Import(bytes)) {
            Fail("Cannot open " + shown + ": " + importer.Problem() + ".");
            return false;
        }
        contents = std::move(importer.Contents());
    } else {
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        // Nobody is asked: a file with records that cannot be read is not exported, as a
        // cautious user's No would have it.
        CZarvoDoc::ReadDrawing(ar, contents, [](const std::string&) { return false; });
        if (ar.Failed()) {
            Fail("Cannot open " + shown + ": " + (ar.FailReason().empty() ? "the file is damaged" : ar.FailReason()) +
                 ".");
            return false;
        }
    }
    // Shapes that cannot be drawn and data a save would drop are told, and the export goes on.
    if (const std::string notice = CZarvoDoc::LoadNotice(contents); !notice.empty()) Fail(shown + ": " + notice);
    // Nothing is cleared first: doc is expected to be newly made, as Run's is for each input.
    doc.SetCanvas(contents.width, contents.height);
    doc.SetBackground(contents.background, contents.transparent);
    doc.InsertShapesAtFront(contents.frontToBack);
    return true;
}

/// The scale that -w, -h and -d ask for; one pixel per canvas unit without them.
bool ScaleFor(const CCommandLine& line, const CZarvoDoc& doc, double& scale, std::string& problem) {
    // Later lines override earlier ones: -w beats -h, and either beats -d. For a 640 x 480
    // drawing, -d 192 and -w 1280 both give 2.
    scale = 1.0;
    if (line.dpi) scale = *line.dpi / kBaseDpi;
    if (line.width) scale = *line.width / doc.m_nWidth;
    if (line.height && !line.width) scale = *line.height / doc.m_nHeight;
    // Width has set the scale and height is only checked, with a pixel of slack for rounding. 640
    // x 480 with -w 1280 comes to 960, so -h 961 passes and -h 962 does not.
    if (line.width && line.height && std::abs(scale * doc.m_nHeight - *line.height) > 1.0) {
        problem = "-w and -h must keep the drawing's proportions (" + std::to_string(doc.m_nWidth) + " x " +
                  std::to_string(doc.m_nHeight) + ")";
        return false;
    }
    if (std::max(doc.m_nWidth, doc.m_nHeight) * scale > kMaxImageSide) {
        problem = "the image would be larger than " + std::to_string(kMaxImageSide) + " pixels a side, the limit";
        return false;
    }
    return true;
}

/// Paints the background that -b and -y ask for under the drawing's pixels, which are
/// fully opaque where a shape painted and clear elsewhere.
void PaintBackground(DrawingPixels& pixels, COLORREF colour, double opacity) {
    const auto alpha = std::uint8_t(std::lround(opacity * 255.0));
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        // Clear alpha is the only sign that no shape painted here, so this must run on pixels
        // rendered with a transparent background.
        if (pixels.rgba[i + 3] != 0) continue;
        pixels.rgba[i] = GetRValue(colour);
        pixels.rgba[i + 1] = GetGValue(colour);
        pixels.rgba[i + 2] = GetBValue(colour);
        pixels.rgba[i + 3] = alpha;
    }
    pixels.opaque = alpha == 255;
}

bool Render(const CCommandLine& line, CZarvoDoc& doc, ExportFormat format, std::vector<std::uint8_t>& bytes,
            std::string& problem) {
    double scale = 1.0;
    // SVG output is not scaled, so for it -w, -h and -d are neither applied nor checked.
    if (format != ExportFormat::Svg && !ScaleFor(line, doc, scale, problem)) return false;
    // Either option is enough. -y alone keeps the drawing's own colour, and -b alone is fully
    // opaque, even over a drawing marked transparent.
    const bool paints = line.background || line.opacity;
    const COLORREF colour = line.background.value_or(doc.m_crBackground);
    const double opacity = line.opacity.value_or(1.0);
    if (format == ExportFormat::Png) {
        // The background is painted after the shapes, under them.
        const COLORREF paper = doc.m_crBackground;
        const bool transparent = doc.m_bTransparent;
        // Rendered transparent so that untouched pixels come out clear, which is how
        // PaintBackground finds them.
        if (paints) doc.SetBackground(paper, true);
        DrawingPixels pixels;
        const bool rendered = RenderDrawingOffscreen(doc, scale, pixels, problem);
        // Put back before the result is looked at, because Run uses the same doc for the input's
        // next format, after a failure too.
        doc.SetBackground(paper, transparent);
        if (!rendered) return false;
        if (paints) PaintBackground(pixels, colour, opacity);
        if (!EncodePng(pixels, bytes, problem)) return false;
        // The resolution grows with the scale, so the picture keeps its printed size: 640 units at
        // scale 2 are 1280 pixels at 192 dpi, still 6.67 inches.
        AddPngResolution(bytes, kBaseDpi * scale);
        return true;
    }
    if (format == ExportFormat::Pdf) {
        PdfOptions options;
        options.scale = scale;
        if (paints) {
            options.background = colour;
            options.backgroundOpacity = opacity;
        }
        return DrawingToPdf(doc, options, bytes, problem);
    }
    // Unlike for PNG, the change stays in doc. Later formats of the same input compute the same
    // colour from it, as line does not change.
    if (paints) doc.SetBackground(colour, opacity <= 0.0);
    const std::string svg = DrawingToSvg(doc);
    bytes.assign(svg.begin(), svg.end());
    return true;
}

// Device and inode together identify a file, so other spellings of a path, symbolic links and hard
// links are all seen through.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int Run(const CCommandLine& line) {
    const std::vector<CJob> jobs = PlanJobs(line);
    // An output that is an input would destroy the drawing before it is read: nothing is
    // written at all then.
    for (const CJob& job : jobs) {
        struct stat out {};
        if (job.output == kStdio || ::stat(job.output.c_str(), &out) != 0) continue;
        // Each output is compared with all inputs, not just its own: "a.zrv a.svg" with the type
        // svg would write a.svg from a.zrv over the second input.
        for (const std::string& input : line.inputs) {
            struct stat in {};
            if (input != kStdio && ::stat(input.c_str(), &in) == 0 && SameFile(in, out)) {
                Fail("Cannot write " + Quoted(job.output) + ": it is the drawing " + Quoted(input) +
                     " itself, which would be lost.");
                return kExitFailure;
            }
        }
    }
    // The renderer starts while the first drawing is read; it is joined on every way out.
    struct CJoinedThread {
        std::thread thread;
        // Destroying a std::thread that is still joinable ends the program, so the join also has
        // to happen when an exception leaves Run.
        ~CJoinedThread() {
            if (thread.joinable()) thread.join();
        }
    };
    const bool drawsPixels =
        std::any_of(jobs.begin(), jobs.end(), [](const CJob& job) { return job.format == ExportFormat::Png; });
    const CJoinedThread display{drawsPixels ? COffscreenGLBinding::StartDisplay() : std::thread()};
    int status = kExitSuccess;
    // With a.png, a.pdf, b.png, the first round loads a and the inner loop moves i to 1; the next
    // round starts at 2 and loads b.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const CJob& job = jobs[i];
        // Several outputs of one input read it once.
        CZarvoDoc doc;
        if (!Load(job.input, doc)) {
            // The input's other jobs are skipped with it, so the message appears once and the next
            // input still gets its turn.
            status = kExitFailure;
            while (i + 1 < jobs.size() && jobs[i + 1].input == job.input) ++i;
            continue;
        }
        for (;;) {
            const CJob& each = jobs[i];
            std::vector<std::uint8_t> bytes;
            std::string problem;
            if (!Render(line, doc, each.format, bytes, problem)) {
                Fail("Cannot export " + Quoted(each.input) + ": " + problem + ".");
                status = kExitFailure;
            } else if (each.output == kStdio) {
                // The flush brings out errors that buffering would hide, such as a full disk,
                // while they can still change the status.
                if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
                    Fail("Cannot write to standard output: " + DescribeError(errno) + ".");
                    status = kExitFailure;
                }
            } else {
                int error = 0;
                if (!WriteFileSafely(each.output, bytes, error)) {
                    Fail("Cannot write " + Quoted(each.output) + ": " + DescribeError(error) + ".");
                    status = kExitFailure;
                }
            }
            // Ends the group at the last job or where the input changes; paths are compared as
            // text.
            if (i + 1 >= jobs.size() || jobs[i + 1].input != job.input) break;
            ++i;
        }
    }
    return status;
}

}  // namespace

const char* ZarvoVersion() { return ZARVO_VERSION; }

void PrintUsage() {
    // The text is a printf format: its one %s takes the note about PDF, and a literal percent sign
    // would have to be doubled.
    std::printf(
        "Usage: zarvo [FILE]\n"
        "       zarvo FILE... --export-type=TYPE[,TYPE...] [OPTIONS]\n"
        "       zarvo FILE -o OUT [OPTIONS]\n"
        "       zarvo --export-png OUT.png FILE   (also --export-svg, --export-pdf)\n"
        "       zarvo -? | --help | -V | --version\n"
        "\n"
        "FILE is a Zarvo drawing (.zrv) or an SVG image (.svg, .svgz); - reads standard input.\n"
        "Without an export option the editor opens FILE.\n"
        "\n"
        "  --export-type=TYPES       write FILE.png, FILE.svg or FILE.pdf beside each FILE\n"
        "                            (png, svg, pdf, separated by commas)\n"
        "  -o, --export-filename OUT write OUT, of the type its extension names (or\n"
        "                            --export-type's); - writes to standard output\n"
        "  --export-png OUT.png FILE write the drawing FILE as the PNG image OUT.png (RGBA when\n"
        "                            its background is transparent), without a window or display\n"
        "  --export-svg OUT.svg FILE write the drawing FILE as the SVG image OUT.svg\n"
        "  --export-pdf OUT.pdf FILE write the drawing FILE as a one-page vector PDF%s\n"
        "  -w, --export-width N      the PNG or PDF N pixels wide, in proportion\n"
        "  -h, --export-height N     the PNG or PDF N pixels high, in proportion\n"
        "  -d, --export-dpi N        N pixels per inch; 96 is one pixel per canvas pixel\n"
        "  -b, --export-background C paint the background in the colour C (#rrggbb, a name)\n"
        "  -y, --export-background-opacity A   the background's opacity, 0 to 1\n"
        "  -?, --help                show this help\n"
        "  -V, --version             show the version\n"
        "  --                        what follows is files, even if it starts with -\n"
        "\n"
        "Options take their value as --opt=value or --opt value. The exit status is 0 when\n"
        "every file was written, 1 when one failed and 2 for a wrong command line.\n",
        PdfAvailable() ? "" : " (not in this build)");
}

void PrintUsageLine() {
    std::fprintf(stderr, "Usage: zarvo [FILE] | FILE... --export-type=png,svg,pdf | FILE -o OUT | --help | "
                         "--version\n");
}

// True as soon as one argument before "--" starts with a dash and is not "-" itself, so --help and
// misspelt options count as well. "plan.zrv" alone or "-- -plan.zrv" gives false.
bool IsExportCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (!arg.empty() && arg[0] == '-' && arg != kStdio) return true;
    }
    return false;
}

// CUsageError is the only exception caught; it comes from Parse, PlanJobs or the two checks here
// and ends in the message, the usage line and kExitUsage.
int RunExportCommand(int argc, char** argv) {
    try {
        const CCommandLine line = Parse(argc, argv);
        if (line.help || line.version) {
            // Help and the version answer only when they are all that is asked.
            if (line.requests != 1) throw CUsageError{std::string(line.help ? "--help" : "--version") +
                                                      " stands alone; it does not combine with other arguments"};
            if (line.help) PrintUsage();
            else std::printf("zarvo %s\n", ZarvoVersion());
            return kExitSuccess;
        }
        if (!line.Exports()) throw CUsageError{"These options need an export: -o, --export-type or --export-png"};
        return Run(line);
    } catch (const CUsageError& error) {
        Fail(error.message + ".");
        PrintUsageLine();
        return kExitUsage;
    }
}
