// The SVG importer: what each SVG construct becomes, what is left out and said, and the
// refusals with their reasons.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "import/SvgImporter.h"
#include "shapes/EllipseShape.h"

namespace {

// Feeds SVG bytes to the importer and compares what comes out with expected text, sizes, colours
// or a part of the reason for a refusal. Svg wraps a body in a root element, and Bytes views the
// text without copying it, so the string must outlive the Import call. Describe turns the imported
// shapes into text, which lets a table case be just an input and a string. Further tables hold the
// summaries of what was left out and the refusals, some of them short inputs that expand
// enormously. The last tests cover gzip, telling SVG from drawings, and files in the test data
// folder.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The body goes in as it stands, unescaped. `size` replaces all the root's size attributes, so an
// empty string makes an image that states no size; the default gives a canvas of 100 x 50. The
// xlink namespace is declared for the bodies that use xlink:href.
std::string Svg(const std::string& body, const std::string& size = "width=\"100\" height=\"50\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + size + ">" +
           body + "</svg>";
}

const char* KindName(int kind) {
    switch (kind) {
    case SHAPE_LINE: return "line";
    case SHAPE_POLYLINE: return "polyline";
    case SHAPE_RECTANGLE: return "rect";
    case SHAPE_POLYGON: return "polygon";
    case SHAPE_ELLIPSE: return "ellipse";
    }
    // An unexpected kind shows up as "?" in the compared text, so the case fails with a readable
    // difference.
    return "?";
}

std::string Hex(COLORREF c) {
    // Six digits and the terminator need seven chars.
    char text[8];
    // A COLORREF keeps red in its lowest byte, so printing the number itself would give the digits
    // in blue, green, red order; the accessors put red first, as SVG writes it.
    std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Rounds to two decimals and drops what says nothing: 10.50 becomes "10.5" and 100.00 becomes
// "100". The format always writes a decimal point, which stops the loop before it can eat the
// zeros of the whole part.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value prints as "-0.00" and is cut down to "-0"; the sign is rounding noise
    // and would break the comparison.
    return s == "-0" ? "0" : s;
}

/// One line per shape, bottom first: kind, fill style and colour, outline colour and
/// width, then the vertices (an ellipse's by centre, half axes and angle).
std::string Describe(const CDrawingContents& contents) {
    std::string out;
    // The list starts with the topmost shape, so walking it backwards gives the order in which the
    // SVG drew them.
    for (auto it = contents.frontToBack.rbegin(); it != contents.frontToBack.rend(); ++it) {
        const CShape& s = **it;
        static const char* const kStyles[] = {"empty", "solid", "texture"};
        // The clamp keeps the index inside the table whatever style the shape holds: 7 would read
        // as "texture".
        out += std::string(KindName(s.m_nKind)) + " " + kStyles[std::clamp(s.m_nFillStyle, 0, 2)];
        if (s.m_nFillStyle != FILL_EMPTY) out += " " + Hex(s.m_crFill);
        out += " / " + Hex(s.m_crBorder) + " w" + Number(s.m_fLineWidth);
        if (s.m_nKind == SHAPE_ELLIPSE) {
            // An ellipse is held as the four corners of its box, in order around it. Corners 0 and
            // 2 are opposite, so their mean is the centre; half of side 0-1 and half of side 0-3
            // are the half axes. Lengths are taken with hypot because the box may be turned. A
            // circle of radius 10 has sides of 20 and prints "r10,10".
            const CPointF c0 = *s.m_vertices.GetAt(0), c1 = *s.m_vertices.GetAt(1), c2 = *s.m_vertices.GetAt(2),
                          c3 = *s.m_vertices.GetAt(3);
            out += " c" + Number((c0.x + c2.x) / 2) + "," + Number((c0.y + c2.y) / 2) + " r" +
                   Number(std::hypot(c1.x - c0.x, c1.y - c0.y) / 2) + "," +
                   Number(std::hypot(c3.x - c0.x, c3.y - c0.y) / 2) + " a" + Number(s.m_dAngle);
        } else {
            // The vertices already lie in their turned places; the angle is extra information the
            // shape keeps. The comparison with 0 is exact, so even a leftover too small to print
            // shows up, as " a0".
            if (s.m_dAngle != 0) out += " a" + Number(s.m_dAngle);
            out += " [";
            // The count is read from the shape, so a vertex too many or too few changes the text.
            for (int i = 0; i < s.m_vertices.GetCount(); ++i)
                out += (i ? " " : "") + Number(s.m_vertices.GetAt(i)->x) + "," + Number(s.m_vertices.GetAt(i)->y);
            out += "]";
        }
        out += "\n";
    }
    return out;
}

struct ShapeCase {
    const char* name;
    std::string svg;
    std::string shapes;  ///< Describe's text
};

class SvgShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SvgShapes, BecomeZarvoShapes) {
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import(Bytes(GetParam().svg))) << importer.Problem();
    // The whole text is compared, so the number and order of shapes count too. In "Rect", y 5 to
    // 15 becomes canvas y 45 to 35, hence [10,35 30,35 30,45 10,45]. Without a stroke the same x
    // range 10 to 30 becomes 10.5 to 29.5. The two line cases pin the widths: a stroke of 9 comes
    // out as 5 and one of 0.5 as 1.
    EXPECT_EQ(Describe(importer.Contents()), GetParam().shapes);
}

// The canvas is 100 x 50 and y grows upward: SVG (x, y) is canvas (x, 50 - y). A shape
// filled without a stroke has its edges half a pixel in, where its outline covers them.
INSTANTIATE_TEST_SUITE_P(
    Elements, SvgShapes,
    ::testing::Values(
        ShapeCase{"Rect", Svg("<rect x=\"10\" y=\"5\" width=\"20\" height=\"10\" fill=\"#f00\" stroke=\"blue\" "
                              "stroke-width=\"2\"/>"),
                  "rect solid ff0000 / 0000ff w2 [10,35 30,35 30,45 10,45]\n"},
        ShapeCase{"RectWithoutStrokeTakesItsFillForTheOutline",
                  Svg("<rect x=\"10\" y=\"5\" width=\"20\" height=\"10\" fill=\"rgb(0,128,0)\"/>"),
                  "rect solid 008000 / 008000 w1 [10.5,35.5 29.5,35.5 29.5,44.5 10.5,44.5]\n"},
        ShapeCase{"RectTurnedARightAngleStaysARect",
                  Svg("<rect width=\"20\" height=\"10\" transform=\"translate(50 10) rotate(90)\"/>"),
                  "rect solid 000000 / 000000 w1 a90 [40.5,39.5 40.5,20.5 49.5,20.5 49.5,39.5]\n"},
        ShapeCase{"RectTurnedThirtyDegreesKeepsItsAngle",
                  Svg("<rect width=\"20\" height=\"10\" fill=\"red\" transform=\"translate(50 25) rotate(-30)\"/>"),
                  "rect solid ff0000 / ff0000 w1 a30 [55.18,17.02 71.64,26.52 67.14,34.32 50.68,24.82]\n"},
        ShapeCase{"SkewedRectIsAPolygon",
                  Svg("<rect width=\"20\" height=\"10\" transform=\"skewX(45)\"/>"),
                  "polygon solid 000000 / 000000 w1 [10.21,40.5 28.79,40.5 19.79,49.5 1.21,49.5]\n"},
        ShapeCase{"Line", Svg("<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"20\" stroke=\"#123456\" stroke-width=\"9\"/>"),
                  "line empty / 123456 w5 [0,50 10,30]\n"},
        ShapeCase{"PolylineIgnoresAFillItCannotHold",
                  Svg("<polyline points=\"0,0 10,10 20,0\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>"),
                  "polyline empty / 000000 w1 [0,50 10,40 20,50]\n"},
        ShapeCase{"Polygon", Svg("<polygon points=\"0,0 10,10 20,0\" fill=\"yellow\" stroke=\"currentColor\" "
                                 "color=\"#0000ff\"/>"),
                  "polygon solid ffff00 / 0000ff w1 [0,50 10,40 20,50]\n"},
        ShapeCase{"FilledOpenPathIsClosed", Svg("<path d=\"M0 0 L10 10 L20 0\"/>"),
                  "polygon solid 000000 / 000000 w1 [1.21,49.5 10,40.71 18.79,49.5]\n"},
        ShapeCase{"UnfilledClosedPathIsAnEmptyPolygon",
                  Svg("<path d=\"m0 0 h10 v10 z\" fill=\"none\" stroke=\"red\"/>"),
                  "polygon empty / ff0000 w1 [0,50 10,50 10,40]\n"},
        ShapeCase{"TwoSubpathsAreTwoShapes",
                  Svg("<path d=\"M0 0 L10 0 M20 0 L30 0 L30 10\" fill=\"none\" stroke=\"red\"/>"),
                  "line empty / ff0000 w1 [0,50 10,50]\npolyline empty / ff0000 w1 [20,50 30,50 30,40]\n"},
        ShapeCase{"EvenOddHoleStaysOnePolygon",
                  Svg("<path fill-rule=\"evenodd\" d=\"M0 0 H30 V30 H0 Z M10 10 H20 V20 H10 Z\"/>"),
                  "polygon solid 000000 / 000000 w1 [0.5,49.5 9.5,40.5 20.5,40.5 20.5,29.5 9.5,29.5 9.5,40.5 0.5,49.5 29.5,49.5 29.5,20.5 0.5,20.5]\n"},
        ShapeCase{"NonzeroHoleJoinsByTheShortestSeam",
                  Svg("<path d=\"M0 0 H30 V30 H0 Z M2 2 V28 H28 V2 Z\"/>"), "polygon solid 000000 / 000000 w1 [0.5,49.5 1.5,48.5 1.5,21.5 28.5,21.5 28.5,48.5 1.5,48.5 0.5,49.5 29.5,49.5 29.5,20.5 0.5,20.5]\n"},
        ShapeCase{"IslandsOfOnePathAreShapesOfTheirOwn",
                  Svg("<path fill-rule=\"evenodd\" d=\"M0 0 H10 V10 H0 Z M20 0 H30 V10 H20 Z\"/>"), "rect solid 000000 / 000000 w1 [0.5,49.5 9.5,49.5 9.5,40.5 0.5,40.5]\n"
                  "rect solid 000000 / 000000 w1 [20.5,49.5 29.5,49.5 29.5,40.5 20.5,40.5]\n"},
        ShapeCase{"IslandInAHoleIsAShapeOfItsOwn",
                  Svg("<path fill-rule=\"evenodd\" d=\"M0 0 H30 V30 H0 Z M5 5 H25 V25 H5 Z M10 10 H20 V20 H10 Z\"/>"),
                  "polygon solid 000000 / 000000 w1 [0.5,49.5 4.5,45.5 25.5,45.5 25.5,24.5 4.5,24.5 4.5,45.5 0.5,49.5 29.5,49.5 "
                  "29.5,20.5 0.5,20.5]\nrect solid 000000 / 000000 w1 [10.5,39.5 19.5,39.5 19.5,30.5 10.5,30.5]\n"},
        ShapeCase{"FigureAboutTheOutlinesSizeMovesInLess",
                  Svg("<rect x=\"4\" y=\"4\" width=\"1\" height=\"1\"/>"), "rect solid 000000 / 000000 w1 [4.25,45.25 4.75,45.25 4.75,45.75 4.25,45.75]\n"},
        ShapeCase{"Circle", Svg("<circle cx=\"50\" cy=\"25\" r=\"10\" fill=\"none\" stroke=\"black\"/>"),
                  "ellipse empty / 000000 w1 c50,25 r10,10 a0\n"},
        ShapeCase{"RotatedEllipseStaysAnEllipse",
                  Svg("<ellipse cx=\"0\" cy=\"0\" rx=\"20\" ry=\"10\" transform=\"translate(50 25) rotate(-30)\"/>"),
                  "ellipse solid 000000 / 000000 w1 c50,25 r19.5,9.5 a30\n"},
        ShapeCase{"GroupTransformAndInheritedPaint",
                  Svg("<g fill=\"#00ff00\" stroke=\"#ff00ff\" transform=\"scale(2)\"><rect width=\"5\" height=\"5\" "
                      "stroke-width=\"1.5\"/></g>"),
                  "rect solid 00ff00 / ff00ff w3 [0,40 10,40 10,50 0,50]\n"},
        ShapeCase{"StyleAttributeWinsOverPresentationAttribute",
                  Svg("<rect width=\"5\" height=\"5\" fill=\"red\" style=\"fill: #0000ff; stroke: none\"/>"),
                  "rect solid 0000ff / 0000ff w1 [0.5,45.5 4.5,45.5 4.5,49.5 0.5,49.5]\n"},
        ShapeCase{"StyleSheetTypeRuleWinsOverPresentationAttribute",
                  Svg("<style>rect { fill: red; stroke: blue }</style><rect width=\"5\" height=\"5\" fill=\"green\"/>"),
                  "rect solid ff0000 / 0000ff w1 [0,45 5,45 5,50 0,50]\n"},
        ShapeCase{"StyleAttributeWinsOverStyleSheet",
                  Svg("<style>rect{fill:red;stroke:blue}</style><rect width=\"5\" height=\"5\" style=\"fill:#0f0\"/>"),
                  "rect solid 00ff00 / 0000ff w1 [0,45 5,45 5,50 0,50]\n"},
        ShapeCase{"ClassRuleWinsOverTypeRuleInAnyOrder",
                  Svg("<style>.a{fill:#00f} rect{fill:red;stroke:black}</style>"
                      "<rect class=\" b  a\" width=\"5\" height=\"5\"/>"),
                  "rect solid 0000ff / 000000 w1 [0,45 5,45 5,50 0,50]\n"},
        ShapeCase{"RulesThatAreNotServedArePassedOver",
                  Svg("<style><![CDATA[/* rect{fill:red} */ g rect{fill:red} #r{fill:red} @media print{rect{fill:red}} "
                      "@import url(x.css); path, rect {stroke:#0f0}]]></style><rect id=\"r\" fill=\"blue\" "
                      "width=\"5\" height=\"5\"/>"),
                  "rect solid 0000ff / 00ff00 w1 [0,45 5,45 5,50 0,50]\n"},
        ShapeCase{"UseCopiesWithItsOffset",
                  Svg("<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><use xlink:href=\"#r\" x=\"10\" y=\"0\"/>"),
                  "rect solid 000000 / 000000 w1 [10.5,45.5 14.5,45.5 14.5,49.5 10.5,49.5]\n"},
        ShapeCase{"UseOfItselfCopiesNothing", Svg("<g id=\"g\"><use xlink:href=\"#g\"/></g>"), ""},
        ShapeCase{"ViewBoxScalesToTheSize",
                  Svg("<rect width=\"5\" height=\"5\"/>", "width=\"100\" height=\"50\" viewBox=\"0 0 10 5\""),
                  "rect solid 000000 / 000000 w1 [0.5,0.5 49.5,0.5 49.5,49.5 0.5,49.5]\n"},
        ShapeCase{"HiddenAndInvisibleShapesAreNotMade",
                  Svg("<rect width=\"5\" height=\"5\" display=\"none\"/><g visibility=\"hidden\"><rect width=\"5\" "
                      "height=\"5\"/></g><rect width=\"5\" height=\"5\" fill=\"none\"/>"),
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SvgCurves, StayWithinAQuarterPixelOfTheCurve) {
    CSvgImporter importer;
    // The second element is half an ellipse given as an arc, from (10, 25) over the top to (90,
    // 25).
    ASSERT_TRUE(importer.Import(Bytes(Svg("<circle cx=\"50\" cy=\"25\" r=\"20\"/><path d=\"M10 25 A40 20 0 0 1 "
                                           "90 25\" fill=\"none\" stroke=\"black\"/>"))));
    ASSERT_EQ(importer.Contents().frontToBack.size(), 2u);
    // The arc is drawn last, so it is the topmost shape and comes first in the list.
    const CShape& arc = *importer.Contents().frontToBack.front();
    EXPECT_EQ(arc.m_nKind, SHAPE_POLYLINE);
    // Makes sure there is a real run of chords to measure; the loop would pass over a list of few
    // vertices with little to check.
    ASSERT_GT(arc.m_vertices.GetCount(), 8);
    // The upper half of the ellipse about canvas (50, 25) with half axes 40 and 20: each
    // vertex on it, and each chord's middle within the flatness of it.
    auto off = [](double x, double y) {
        // Dividing by the half axes turns the ellipse into a unit circle, where every point of the
        // curve has distance 1 from the centre. The rest is scaled back by the shorter half axis:
        // the arc's top is (50, 45), and the point (50, 44) gives v = 0.95 and so 1 pixel.
        const double u = (x - 50) / 40, v = (y - 25) / 20;
        return std::abs(std::sqrt(u * u + v * v) - 1) * 20;  // about the distance in pixels
    };
    for (int i = 0; i < arc.m_vertices.GetCount(); ++i) {
        const CPointF p = *arc.m_vertices.GetAt(i);
        EXPECT_LT(off(p.x, p.y), 0.05) << i;
        // The first vertex has no chord before it. A chord strays furthest from its arc near the
        // middle, so that is the point tested.
        if (i > 0) {
            const CPointF q = *arc.m_vertices.GetAt(i - 1);
            EXPECT_LT(off((p.x + q.x) / 2, (p.y + q.y) / 2), kSvgFlatness) << i;
        }
    }
}

TEST(SvgCanvas, SizeComesFromWidthAndHeightOrTheViewBoxAndLargeOnesFit) {
    struct Case {
        std::string size;
        int width, height;
    };
    // CSS sets an inch at 96 pixels, so 1in by 0.5in is 96 x 48. Percentages give no size of their
    // own and the viewBox decides. 4096 x 1024 is halved to 2048 x 512, which keeps its
    // proportions, and an image that states nothing gets 300 x 150.
    for (const Case& c : {Case{"width=\"64\" height=\"48\"", 64, 48}, Case{"viewBox=\"0 0 16 8\"", 16, 8},
                          Case{"width=\"100%\" height=\"100%\" viewBox=\"0 0 30 20\"", 30, 20},
                          Case{"width=\"1in\" height=\"0.5in\"", 96, 48},
                          Case{"width=\"4096\" height=\"1024\"", 2048, 512}, Case{"", 300, 150}}) {
        CSvgImporter importer;
        ASSERT_TRUE(importer.Import(Bytes(Svg("", c.size)))) << c.size << ": " << importer.Problem();
        EXPECT_EQ(importer.Contents().width, c.width) << c.size;
        EXPECT_EQ(importer.Contents().height, c.height) << c.size;
        // With no shape covering the canvas there is no paper colour to take.
        EXPECT_TRUE(importer.Contents().transparent) << c.size;
    }
}

TEST(SvgCanvas, ARectCoveringTheCanvasAtTheBottomIsThePaper) {
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import(
        Bytes(Svg("<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#336699\"/><rect width=\"1\" height=\"1\"/>"))));
    EXPECT_FALSE(importer.Contents().transparent);
    EXPECT_EQ(importer.Contents().background, RGB(0x33, 0x66, 0x99));
    // The covering rect has become the background and is no longer a shape; only the small one
    // remains.
    EXPECT_EQ(importer.Contents().frontToBack.size(), 1u);
}

struct LeftOutCase {
    const char* name;
    std::string body;
    std::string summary;
};

class SvgLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(SvgLeftOut, IsCountedInOneMessage) {
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import(Bytes(Svg(GetParam().body)))) << importer.Problem();
    // The exact text pins the wording, the singular and plural forms and the order of the kinds.
    // In "TextAndImages" the tspan inside a text is not counted, so two text elements are reported
    // and not three. In the gradient case "h" has no stops and is still drawn, through its link to
    // "g".
    EXPECT_EQ(importer.Summary(), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SvgLeftOut,
    ::testing::Values(
        LeftOutCase{"Nothing", "<rect width=\"1\" height=\"1\"/>", "Imported 1 shape."},
        LeftOutCase{"TextAndImages",
                    "<text>a<tspan>b</tspan></text><text>c</text><image xlink:href=\"x.png\" width=\"1\" height=\"1\"/>"
                    "<rect width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\"/>",
                    "Imported 2 shapes; left out 2 text elements, 1 image."},
        LeftOutCase{"GradientInItsFirstColour",
                    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff8000\"/><stop offset=\"1\" "
                    "stop-color=\"blue\"/></linearGradient><linearGradient id=\"h\" xlink:href=\"#g\"/></defs>"
                    "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/><rect width=\"1\" height=\"1\" fill=\"url(#h)\"/>",
                    "Imported 2 shapes; left out 2 gradients (drawn in their first colour)."},
        LeftOutCase{"EffectsAndOpacity",
                    "<rect width=\"1\" height=\"1\" filter=\"url(#f)\" clip-path=\"url(#c)\" style=\"mask:url(#m)\"/>"
                    "<path d=\"M0 0 L1 1\" stroke=\"red\" marker-end=\"url(#k)\" opacity=\"0.5\"/>",
                    "Imported 2 shapes; left out 1 filter, 1 mask, 1 clip path (ignored), 1 marker, 1 opacity (drawn "
                    "opaque)."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SvgLeftOut, GradientColourIsItsFirstStop) {
    CSvgImporter importer;
    // The gradient stands outside defs, and its stop gives the colour in a style attribute and has
    // no offset; all three must still lead to the colour.
    ASSERT_TRUE(importer.Import(Bytes(Svg("<radialGradient id=\"g\"><stop style=\"stop-color:#102030\"/></radialGradient>"
                                          "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>"))));
    ASSERT_EQ(importer.Contents().frontToBack.size(), 1u);
    EXPECT_EQ(importer.Contents().frontToBack[0]->m_crFill, RGB(0x10, 0x20, 0x30));
}

TEST(SvgLeftOut, ThousandsAreGrouped) {
    std::string body;
    // A count above 999 is needed for a separator to appear.
    for (int i = 0; i < 1204; ++i) body += "<rect width=\"1\" height=\"1\"/>";
    CSvgImporter importer;
    // Text elements count as left out even when they are empty.
    ASSERT_TRUE(importer.Import(Bytes(Svg(body + "<text/><text/><text/>"))));
    EXPECT_EQ(importer.Summary(), "Imported 1,204 shapes; left out 3 text elements.");
}

struct RefusalCase {
    const char* name;
    std::string svg;
    std::string problem;  ///< a part of the reason
};

class SvgRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SvgRefused, SaysWhyAndKeepsNothing) {
    CSvgImporter importer;
    EXPECT_FALSE(importer.Import(Bytes(GetParam().svg)));
    EXPECT_NE(importer.Problem().find(GetParam().problem), std::string::npos) << importer.Problem();
    // The reason must fit on one line.
    EXPECT_EQ(importer.Problem().find('\n'), std::string::npos) << importer.Problem();
    // Some inputs are refused only after part of them was read; none of that part may be left in
    // the contents.
    EXPECT_TRUE(importer.Contents().frontToBack.empty());
}

// Well formed at any depth, so that nothing but the nesting can be the cause of a refusal. The
// root element adds one more level to `depth`.
std::string Nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<g>";
    for (int i = 0; i < depth; ++i) s += "</g>";
    return Svg(s);
}

// a0 is ten characters and each entity after it names the one before ten times, so a9 stands for
// 10 to the power of 10 characters, written in less than a kilobyte.
std::string EntityBomb() {
    std::string dtd = "<!DOCTYPE svg [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i) {
        dtd += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) dtd += "&a" + std::to_string(i - 1) + ";";
        dtd += "\">";
    }
    // The document type has to come before the root element. The entities only expand where
    // something refers to them, here in an attribute.
    return dtd + "]>" + Svg("<rect id=\"&a9;\"/>");
}

/// Every use copies the one before ten times: ten levels make ten billion rectangles.
std::string UseBomb() {
    // Within defs nothing is drawn, so the groups cost nothing until the last use asks for u10.
    std::string body = "<defs><rect id=\"u0\" width=\"1\" height=\"1\"/>";
    for (int i = 1; i <= 10; ++i) {
        body += "<g id=\"u" + std::to_string(i) + "\">";
        // Each group refers only to the level below it, so there is no cycle to detect; only
        // counting the copies can stop this one.
        for (int j = 0; j < 10; ++j) body += "<use xlink:href=\"#u" + std::to_string(i - 1) + "\"/>";
        body += "</g>";
    }
    return Svg(body + "</defs><use xlink:href=\"#u10\"/>");
}

/// Curves flatten into many vertices from few bytes: each of these into thousands.
std::string ManyVertices() {
    std::string d = "M0 0";
    // Each curve adds 21 bytes of text, some 21,000 in all, and has to yield over 4,000 vertices
    // on average to pass the limit of 4,000,000. The coordinates of ten million do that, as a
    // curve so large needs very many chords to stay within the flatness.
    for (int i = 0; i < 1000; ++i) d += " C0 1e7 1e7 1e7 1e7 0";
    return Svg("<path fill=\"none\" stroke=\"red\" d=\"" + d + "\"/>");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SvgRefused,
    ::testing::Values(RefusalCase{"Malformed", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<g>\n</svg>", "line 3: "},
                      RefusalCase{"Empty", "", "line"},
                      RefusalCase{"NotSvg", "<html><body/></html>", "not an SVG image"},
                      RefusalCase{"TooDeep", Nested(300), "deeper than 256 levels"},
                      RefusalCase{"EntityBomb", EntityBomb(), "entities"},
                      RefusalCase{"ExternalEntity",
                                  "<!DOCTYPE svg [<!ENTITY e SYSTEM \"/etc/passwd\">]>" + Svg("<rect id=\"&e;\"/>"),
                                  "outside the file"},
                      RefusalCase{"UseBomb", UseBomb(), "more than 1,000,000 elements"},
                      RefusalCase{"TooManyVertices", ManyVertices(), "more than 4,000,000 vertices"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SvgRefused, FilesOverTheSizeLimitAreNotParsed) {
    // One byte over the limit, the smallest size that must be refused.
    std::string big(kMaxSvgBytes + 1, ' ');
    // Four characters replace four, so the length stays the same. The start looks like SVG, which
    // leaves the size as the only ground for the refusal.
    big.replace(0, 4, "<svg");
    CSvgImporter importer;
    EXPECT_FALSE(importer.Import(Bytes(big)));
    EXPECT_EQ(importer.Problem(), "it is larger than 64 MiB, the limit");
}

std::string Gzip(const std::string& text) {
    // compressBound allows for zlib's own short wrapper; the 32 spare bytes cover the longer gzip
    // header and trailer. With room for the worst case, a single deflate call with Z_FINISH
    // completes the stream.
    std::string out(compressBound(uLong(text.size())) + 32, '\0');
    // The zeroed struct leaves the allocator fields null, which makes zlib use its default
    // allocator; they must be set before deflateInit2.
    z_stream z{};
    // Adding 16 to the window bits asks for a gzip wrapper instead of the zlib one.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // zlib's input pointer is not const unless configured so, but deflate only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its worst-case size to the bytes really written, since what follows a
    // gzip stream could be read as more data.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(SvgCompressed, SvgzReadsAsItsTextAndABombIsRefused) {
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import(Bytes(Gzip(Svg("<rect width=\"1\" height=\"1\"/>")))));
    EXPECT_EQ(importer.Contents().frontToBack.size(), 1u);
    // The compressed content is a plain "x", so the gzip header alone is enough for the sniffing;
    // whether an SVG is inside is found out by Import.
    EXPECT_TRUE(CSvgImporter::LooksLikeSvg(Bytes(Gzip("x"))));

    // A run of spaces shrinks to a small fraction, so the compressed bytes are far below the limit
    // and the check has to come during or after decompression. The message differs from the one
    // for a large plain file.
    EXPECT_FALSE(importer.Import(Bytes(Gzip(std::string(kMaxSvgBytes + 1, ' ')))));
    EXPECT_EQ(importer.Problem(), "it is larger than 64 MiB once decompressed, the limit");
    std::string cut = Gzip(Svg(""));
    // Half a gzip stream must fail as a whole, not be read as a shorter text.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(importer.Import(Bytes(cut)));
}

TEST(SvgSniffing, TellsSvgFromZarvoDrawings) {
    struct Case {
        std::string start;
        bool svg;
    };
    // A 60-pixel wide drawing starts with '<' too.
    for (const Case& c : {Case{"<?xml version=\"1.0\"?>", true}, Case{"\xEF\xBB\xBF  \n<svg", true},
                          Case{"<!-- made elsewhere -->", true}, Case{"<!DOCTYPE svg>", true},
                          Case{std::string("<\0\0\0\x30\0\0\0", 8), false}, Case{"", false}}) {
        // The character '<' has the value 60, so the first byte alone cannot decide; in the
        // drawing it is followed by zero bytes. That start is built with an explicit length,
        // because a plain literal would end at its first zero. The byte order mark and blanks
        // before "<svg" must be skipped.
        EXPECT_EQ(CSvgImporter::LooksLikeSvg(Bytes(c.start)), c.svg) << c.start;
    }
}

}  // namespace

namespace {

TEST(SvgFixture, RingGradientUseAndTextReadAsTheirShapes) {
    std::ifstream in(std::string(ZARVO_TEST_DATA) + "/ring-evenodd-and-gradient.svg", std::ios::binary);
    // Read in binary and unchanged. A missing file gives an empty text, which Import refuses, so
    // the next assertion catches it.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import(Bytes(text))) << importer.Problem();
    EXPECT_EQ(importer.Contents().width, 64);
    EXPECT_EQ(importer.Contents().height, 48);
    std::vector<int> kinds;
    // Backwards through the list is bottom first, which puts the kinds in drawing order.
    for (auto it = importer.Contents().frontToBack.rbegin(); it != importer.Contents().frontToBack.rend(); ++it)
        kinds.push_back((*it)->m_nKind);
    // The ring is one polygon, its hole and all; the rounded rect of the use is flattened.
    EXPECT_EQ(kinds, (std::vector<int>{SHAPE_POLYGON, SHAPE_ELLIPSE, SHAPE_POLYLINE, SHAPE_POLYGON}));
    // The last entry is the bottom shape, the ring.
    EXPECT_EQ(importer.Contents().frontToBack.back()->m_crFill, RGB(0x34, 0x65, 0xa4));
    EXPECT_EQ(importer.Summary(), "Imported 4 shapes; left out 1 text element, 1 gradient (drawn in its first colour).");
}

}  // namespace

namespace {

/// Inputs the fuzzer found faults with: each reads, or is refused with a reason.
TEST(SvgFixture, FuzzFindingsReadOrAreRefusedWithAReason) {
    int seen = 0;
    // A missing folder makes the iterator throw, which GoogleTest reports as a failure.
    for (const auto& entry : std::filesystem::directory_iterator(ZARVO_TEST_DATA)) {
        const std::string name = entry.path().filename().string();
        // The folder holds other test files too; a new finding joins the test just by being named
        // "fuzz-….svg".
        if (!name.starts_with("fuzz-") || !name.ends_with(".svg")) continue;
        ++seen;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CSvgImporter importer;
        // Either outcome passes, as these files need not be valid; only a refusal without a reason
        // fails, besides a crash.
        if (!importer.Import(Bytes(text))) {
            EXPECT_FALSE(importer.Problem().empty()) << name;
        }
    }
    // Without this the test would pass having read nothing, for instance if the files were
    // renamed.
    EXPECT_GT(seen, 0);
}

}  // namespace
