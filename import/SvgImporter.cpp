// Boost.Parameter's default arity is below the number of policies the traversal takes.
#define BOOST_PARAMETER_MAX_ARITY 16

#include "import/SvgImporter.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <svgpp/policy/xml/libxml2.hpp>
#include <svgpp/svgpp.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"

namespace {

namespace tag = svgpp::tag;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
/// What a browser shows of an SVG that gives no size at all.
constexpr double kDefaultWidth = 300.0;
constexpr double kDefaultHeight = 150.0;
constexpr float kMinWidth = 1.0f;
constexpr float kMaxWidth = 5.0f;
/// Most segments one curve is cut into: more would not show at any canvas size.
constexpr int kMaxCurveSegments = 4096;
/// Longest chain of gradients that take their stops from one another.
constexpr int kMaxGradientLinks = 16;
/// How far the corners of a rectangle may be from right angles, in canvas pixels.
constexpr double kRightAngleSlack = 1e-3;
constexpr std::uint8_t kGzipMagic0 = 0x1f;
constexpr std::uint8_t kGzipMagic1 = 0x8b;
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr std::size_t kInflateChunk = std::size_t(1) << 16;
constexpr std::size_t kSniffBytes = 512;
const char* const kTexturePrefix = "texture-";
constexpr std::size_t kTextureHexDigits = 6;

/// A refusal during the traversal; its text is the whole reason.
struct CRefusal {
    std::string reason;
};

std::string Thousands(std::int64_t n) {
    std::string digits = std::to_string(n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(std::size_t(at), ",");
    return digits;
}

/// An affine map [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
using Matrix = std::array<double, 6>;

/// `m` after `n`: points go through `n` first.
Matrix Multiply(const Matrix& m, const Matrix& n) {
    return {m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3],
            m[1] * n[2] + m[3] * n[3], m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]};
}

struct Point {
    double x = 0;
    double y = 0;
};

Point Apply(const Matrix& m, double x, double y) { return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]}; }

double Length(double x, double y) { return std::hypot(x, y); }

COLORREF FromRgb(int rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

/// A fill or stroke as the SVG gives it.
struct Paint {
    enum Kind { None, Colour, Current, Server };
    Kind kind = None;
    int rgb = 0;
    std::string server;  ///< the local id of a gradient or pattern
    Kind fallbackKind = None;
    int fallbackRgb = 0;
    bool hasFallback = false;
};

/// The part of the document the traversal shares: ids, limits, the shapes made so far.
struct CImportState {
    std::unordered_map<std::string, xmlNode*> ids;
    std::vector<ShapePtr> bottomToTop;
    std::vector<const xmlNode*> useStack;
    std::set<std::string> gradients;
    std::set<std::string> patterns;
    CSvgLeftOut leftOut;
    svgpp::factory::length::unitless<> lengthFactory;
    std::int64_t elements = 0;
    std::int64_t vertices = 0;
    int depth = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    std::optional<COLORREF> background;

    void CountVertices(std::size_t n) {
        vertices += std::int64_t(n);
        if (vertices > kMaxSvgVertices)
            throw CRefusal{"its shapes hold more than " + Thousands(kMaxSvgVertices) + " vertices, the limit"};
    }
};

/// The error policy of a reader that keeps going: an unknown element or attribute, or a
/// value that does not parse, is skipped, as browsers skip them.
template <class Context>
struct CLenientErrors {
    using context_type = Context;
    template <class... A>
    static bool unknown_element(const Context&, A&&...) { return true; }
    template <class... A>
    static bool unknown_attribute(const Context&, A&&...) { return true; }
    template <class... A>
    static bool unexpected_attribute(const Context&, A&&...) { return true; }
    template <class... A>
    static bool required_attribute_not_found(const Context&, A&&...) { return true; }
    template <class... A>
    static bool parse_failed(const Context&, A&&...) { return true; }
    template <class... A>
    static bool unexpected_element(const Context&, A&&...) { return true; }
    template <class... A>
    static bool negative_value(const Context&, A&&...) { return true; }
    using intercepted_exception_type = boost::exception;
    template <class XMLElement>
    static bool add_element_info(intercepted_exception_type&, const XMLElement&) { throw; }
};

template <class T>
concept PaintTag = std::same_as<T, tag::attribute::fill> || std::same_as<T, tag::attribute::stroke>;
template <class T>
concept LeftOutTag = std::same_as<T, tag::attribute::filter> || std::same_as<T, tag::attribute::mask> ||
                     std::same_as<T, tag::attribute::clip_path> || std::same_as<T, tag::attribute::marker_start> ||
                     std::same_as<T, tag::attribute::marker_mid> || std::same_as<T, tag::attribute::marker_end>;

/// One context per element, on the stack: it starts from its parent's (the inherited
/// properties and the transform) and turns a shape element into Zarvo shapes when the
/// element ends, once all its attributes are known whatever their order.
class CSvgContext {
public:
    enum class Role { Structure, Shape, Use };

    CSvgContext(CImportState& state, const Matrix& root) : m_state(&state), m_ctm(root) {
        m_fill.kind = Paint::Colour;  // SVG fills black unless told otherwise
    }
    /// A child starts from its parent; what SVG does not inherit starts afresh.
    CSvgContext(const CSvgContext& parent)
        : m_state(parent.m_state),
          m_ctm(parent.m_ctm),
          m_fill(parent.m_fill),
          m_stroke(parent.m_stroke),
          m_color(parent.m_color),
          m_strokeWidth(parent.m_strokeWidth),
          m_fillOpacity(parent.m_fillOpacity),
          m_strokeOpacity(parent.m_strokeOpacity),
          m_evenOdd(parent.m_evenOdd),
          m_invisible(parent.m_invisible) {
        if (parent.m_role == Role::Use) {
            m_referenceWidth = parent.m_useWidth;
            m_referenceHeight = parent.m_useHeight;
        }
    }
    CSvgContext& operator=(const CSvgContext&) = delete;

    // Elements.
    template <class ElementTag>
    void on_enter_element(ElementTag) {
        if constexpr (boost::mpl::has_key<svgpp::traits::shape_elements, ElementTag>::type::value)
            m_role = Role::Shape;
        else if constexpr (std::same_as<ElementTag, tag::element::use_>)
            m_role = Role::Use;
        if (++m_state->elements > kMaxSvgElements)
            throw CRefusal{"it makes more than " + Thousands(kMaxSvgElements) + " elements, the limit"};
        if (++m_state->depth > kMaxSvgDepth)
            throw CRefusal{"its elements nest deeper than " + std::to_string(kMaxSvgDepth) + " levels, the limit"};
    }
    void on_exit_element();

    // Transforms and viewports: every one joins the current matrix.
    void transform_matrix(const boost::array<double, 6>& t) {
        m_ctm = Multiply(m_ctm, Matrix{t[0], t[1], t[2], t[3], t[4], t[5]});
    }
    void set_viewport(double, double, double, double) {}
    void set_viewbox_size(double, double) {}
    void get_reference_viewport_size(double& width, double& height) {
        if (m_referenceWidth) width = *m_referenceWidth;
        if (m_referenceHeight) height = *m_referenceHeight;
    }
    void disable_rendering() { m_hidden = true; }

    using length_factory_type = svgpp::factory::length::unitless<>;
    const length_factory_type& length_factory() const { return m_state->lengthFactory; }

    // Path data, already absolute, with arcs and quadratic curves as cubic ones.
    void path_move_to(double x, double y, tag::coordinate::absolute) {
        m_ops.push_back({Op::Move, {x, y}});
        m_start = m_current = {x, y};
    }
    void path_line_to(double x, double y, tag::coordinate::absolute) {
        m_ops.push_back({Op::Line, {x, y}});
        m_current = {x, y};
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              tag::coordinate::absolute) {
        m_ops.push_back({Op::Cubic, {x1, y1, x2, y2, x, y}});
        m_current = {x, y};
    }
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool large, bool sweep, double x, double y,
                                tag::coordinate::absolute);
    void path_close_subpath() {
        m_ops.push_back({Op::Close, {}});
        m_current = m_start;
    }
    void path_exit() {}

    // Basic shapes that keep their own kind.
    void set_rect(double x, double y, double width, double height) { m_rect = {x, y, width, height}; }
    void set_rect(double x, double y, double width, double height, double, double) {
        set_rect(x, y, width, height);
    }
    void set_ellipse(double cx, double cy, double rx, double ry) { m_ellipse = {cx, cy, rx, ry}; }
    void set_circle(double cx, double cy, double r) { set_ellipse(cx, cy, r, r); }

    // Paint.
    template <PaintTag T>
    void set(T t, tag::value::none) { Solid(PaintOf(t), Paint::None, 0); }
    template <PaintTag T>
    void set(T t, tag::value::currentColor) { Solid(PaintOf(t), Paint::Current, 0); }
    template <PaintTag T>
    void set(T t, int rgb) { Solid(PaintOf(t), Paint::Colour, rgb); }
    template <PaintTag T>
    void set(T t, int rgb, tag::skip_icc_color) { Solid(PaintOf(t), Paint::Colour, rgb); }
    template <PaintTag T>
    void set(T, tag::value::inherit) {}
    /// A paint in another file is never fetched: it paints nothing.
    template <PaintTag T, class IRI>
    void set(T t, const IRI&) { Solid(PaintOf(t), Paint::None, 0); }
    template <PaintTag T, class IRI, class Fallback>
    void set(T t, const IRI&, Fallback fallback) { FallbackOnly(PaintOf(t), fallback); }
    template <PaintTag T, class IRI>
    void set(T t, const IRI&, int rgb, tag::skip_icc_color) { Solid(PaintOf(t), Paint::Colour, rgb); }
    template <PaintTag T, class IRI>
    void set(T t, tag::iri_fragment, const IRI& fragment) { Server(PaintOf(t), fragment); }
    template <PaintTag T, class IRI, class Fallback>
    void set(T t, tag::iri_fragment, const IRI& fragment, Fallback fallback) {
        Paint& paint = Server(PaintOf(t), fragment);
        SetFallback(paint, fallback);
    }
    template <PaintTag T, class IRI>
    void set(T t, tag::iri_fragment, const IRI& fragment, int rgb, tag::skip_icc_color) {
        Paint& paint = Server(PaintOf(t), fragment);
        SetFallback(paint, rgb);
    }

    void set(tag::attribute::color, int rgb) { m_color = rgb; }
    void set(tag::attribute::color, int rgb, tag::skip_icc_color) { m_color = rgb; }
    void set(tag::attribute::color, tag::value::inherit) {}
    void set(tag::attribute::stroke_width, double width) { m_strokeWidth = width; }
    void set(tag::attribute::stroke_width, tag::value::inherit) {}
    void set(tag::attribute::fill_rule, tag::value::evenodd) { m_evenOdd = true; }
    void set(tag::attribute::fill_rule, tag::value::nonzero) { m_evenOdd = false; }
    void set(tag::attribute::fill_rule, tag::value::inherit) {}
    void set(tag::attribute::display, tag::value::none) { m_hidden = true; }
    template <class V>
    void set(tag::attribute::display, V) {}
    void set(tag::attribute::visibility, tag::value::visible) { m_invisible = false; }
    void set(tag::attribute::visibility, tag::value::hidden) { m_invisible = true; }
    void set(tag::attribute::visibility, tag::value::collapse) { m_invisible = true; }
    void set(tag::attribute::visibility, tag::value::inherit) {}
    void set(tag::attribute::opacity, double value) { m_opacity = value; }
    void set(tag::attribute::fill_opacity, double value) { m_fillOpacity = value; }
    void set(tag::attribute::stroke_opacity, double value) { m_strokeOpacity = value; }
    template <class T>
        requires std::same_as<T, tag::attribute::opacity> || std::same_as<T, tag::attribute::fill_opacity> ||
                 std::same_as<T, tag::attribute::stroke_opacity>
    void set(T, tag::value::inherit) {}
    /// Filters, masks, clip paths and markers are left out; the user hears how many.
    template <LeftOutTag T>
    void set(T, tag::value::none) {}
    template <LeftOutTag T>
    void set(T, tag::value::inherit) {}
    template <LeftOutTag T, class... A>
    void set(T t, A&&...) { NoteLeftOut(t); }

    // A use: where its copy goes, and what it copies.
    template <class IRI>
    void set(tag::attribute::xlink::href, tag::iri_fragment, const IRI& fragment) {
        m_useTarget.assign(boost::begin(fragment), boost::end(fragment));
    }
    template <class IRI>
    void set(tag::attribute::xlink::href, const IRI&) {}  // another file is never read
    void set(tag::attribute::x, double value) { m_useX = value; }
    void set(tag::attribute::y, double value) { m_useY = value; }
    void set(tag::attribute::width, double value) { m_useWidth = value; }
    void set(tag::attribute::height, double value) { m_useHeight = value; }

    bool Hidden() const { return m_hidden || m_opacity <= 0.0; }

private:
    struct Op {
        enum Kind { Move, Line, Cubic, Close };
        Kind kind;
        std::array<double, 6> p;
    };
    struct Subpath {
        std::vector<Point> points;
        bool closed = false;
    };

    Paint& PaintOf(tag::attribute::fill) { return m_fill; }
    Paint& PaintOf(tag::attribute::stroke) { return m_stroke; }
    static void Solid(Paint& paint, Paint::Kind kind, int rgb) {
        paint = Paint{};
        paint.kind = kind;
        paint.rgb = rgb;
    }
    template <class IRI>
    static Paint& Server(Paint& paint, const IRI& fragment) {
        paint = Paint{};
        paint.kind = Paint::Server;
        paint.server.assign(boost::begin(fragment), boost::end(fragment));
        return paint;
    }
    static void SetFallback(Paint& paint, tag::value::none) { paint.hasFallback = true; }
    static void SetFallback(Paint& paint, tag::value::currentColor) {
        paint.hasFallback = true;
        paint.fallbackKind = Paint::Current;
    }
    static void SetFallback(Paint& paint, int rgb) {
        paint.hasFallback = true;
        paint.fallbackKind = Paint::Colour;
        paint.fallbackRgb = rgb;
    }
    template <class Fallback>
    static void FallbackOnly(Paint& paint, Fallback fallback) {
        Paint only;
        SetFallback(only, fallback);
        Solid(paint, only.fallbackKind, only.fallbackRgb);
    }
    void NoteLeftOut(tag::attribute::filter) { ++m_state->leftOut.filters; }
    void NoteLeftOut(tag::attribute::mask) { ++m_state->leftOut.masks; }
    void NoteLeftOut(tag::attribute::clip_path) { ++m_state->leftOut.clipPaths; }
    template <class T>
    void NoteLeftOut(T) { ++m_state->leftOut.markers; }

    /// What a paint comes to: a colour, or nothing; `texture` for Zarvo's own pattern.
    std::optional<COLORREF> Resolve(const Paint& paint, bool& texture);
    bool FirstStopColour(const xmlNode* gradient, int& rgb) const;

    void EmitShape();
    void EmitEllipse();
    void EmitRect();
    void EmitPath();
    /// A path filled but not stroked: its rings grouped into figures, each an outer ring
    /// with the holes in it, drawn as one polygon each. False when the path is too large
    /// to group, and the caller joins it as it stands.
    bool EmitFilledFigures(const std::vector<Subpath>& subpaths);
    std::vector<Subpath> Flatten() const;
    /// Makes one shape from canvas points and adds it on top; false when nothing shows.
    void AddPolygonal(std::vector<Point> points, bool closed);
    void Finish(const ShapePtr& shape);
    void ExpandUse();

    CImportState* m_state;
    Matrix m_ctm;
    Paint m_fill;
    Paint m_stroke;
    int m_color = 0;
    double m_strokeWidth = 1.0;
    double m_fillOpacity = 1.0;
    double m_strokeOpacity = 1.0;
    double m_opacity = 1.0;
    bool m_evenOdd = false;
    bool m_invisible = false;
    bool m_hidden = false;
    Role m_role = Role::Structure;

    std::vector<Op> m_ops;
    Point m_start, m_current;
    std::optional<std::array<double, 4>> m_rect;
    std::optional<std::array<double, 4>> m_ellipse;

    std::string m_useTarget;
    double m_useX = 0;
    double m_useY = 0;
    std::optional<double> m_useWidth;
    std::optional<double> m_useHeight;
    std::optional<double> m_referenceWidth;
    std::optional<double> m_referenceHeight;

    // Resolved at the shape's end.
    std::optional<COLORREF> m_fillColour;
    std::optional<COLORREF> m_strokeColour;
    bool m_texture = false;
};

/// Content of a hidden element is not walked at all.
template <class Context>
struct CTraversalControl {
    static bool proceed_to_element_content(Context& context) { return !context.Hidden(); }
    static bool proceed_to_next_child(Context&) { return true; }
    template <class XMLElement>
    static bool process_child(Context&, XMLElement&) { return true; }
};

/// A child context on the stack that learns which element it is for.
template <class ElementTag>
class CChildContext : boost::noncopyable {
public:
    using type = CSvgContext;
    template <class ParentContext, class XMLElement>
    CChildContext(ParentContext& parent, const XMLElement&) : m_context(parent) {
        m_context.on_enter_element(ElementTag());
    }
    type& get() { return m_context; }
    void on_exit_element() { m_context.on_exit_element(); }

private:
    CSvgContext m_context;
};

struct CChildContexts {
    template <class ParentContext, class ElementTag>
    struct apply {
        using type = CChildContext<ElementTag>;
    };
};

/// Rectangles keep their kind unless rounded; circles and ellipses stay ellipses; the
/// rest becomes path data.
struct CBasicShapes {
    using convert_to_path = boost::mpl::set5<tag::element::rect, tag::element::line, tag::element::polyline,
                                             tag::element::polygon, tag::element::path>;
    using collect_attributes = boost::mpl::set3<tag::element::rect, tag::element::circle, tag::element::ellipse>;
    static const bool convert_only_rounded_rect_to_path = true;
};

/// Absolute coordinates, no shorthands, quadratic curves as cubic ones; arcs come as
/// they are, so that degenerate ones are checked before they are converted.
struct CPathForm {
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

using ProcessedElements =
    boost::mpl::set11<tag::element::svg, tag::element::g, tag::element::a, tag::element::use_, tag::element::path,
                      tag::element::rect, tag::element::circle, tag::element::ellipse, tag::element::line,
                      tag::element::polyline, tag::element::polygon>;
using ReferencedElements = boost::mpl::insert<ProcessedElements, tag::element::symbol>::type;

using StyleAttributes =
    boost::mpl::set<tag::attribute::transform, tag::attribute::fill, tag::attribute::stroke, tag::attribute::color,
                    tag::attribute::stroke_width, tag::attribute::fill_rule, tag::attribute::display,
                    tag::attribute::visibility, tag::attribute::opacity, tag::attribute::fill_opacity,
                    tag::attribute::stroke_opacity, tag::attribute::filter, tag::attribute::mask,
                    tag::attribute::clip_path, tag::attribute::marker_start, tag::attribute::marker_mid,
                    tag::attribute::marker_end,
                    boost::mpl::pair<tag::element::use_, tag::attribute::xlink::href>>::type;
using ProcessedAttributes = boost::mpl::fold<
    boost::mpl::protect<
        boost::mpl::joint_view<svgpp::traits::shapes_attributes_by_element, svgpp::traits::viewport_attributes>>,
    StyleAttributes, boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type;

/// Viewport attributes are read first, so the viewport's transform comes before the
/// element's content.
struct CAttributeOrder : svgpp::policy::attribute_traversal::default_policy {
    using get_priority_attributes_by_element = boost::mpl::if_<
        boost::mpl::has_key<boost::mpl::set<tag::element::svg, tag::element::symbol>, boost::mpl::_1>,
        boost::mpl::vector<tag::attribute::x, tag::attribute::y, tag::attribute::width, tag::attribute::height,
                           tag::attribute::viewBox, tag::attribute::preserveAspectRatio,
                           svgpp::notify_context<tag::event::after_viewport_attributes>>::type,
        boost::mpl::empty_sequence>;
};

using Traversal =
    svgpp::document_traversal<svgpp::processed_elements<ProcessedElements>,
                              svgpp::processed_attributes<ProcessedAttributes>,
                              svgpp::viewport_policy<svgpp::policy::viewport::as_transform>,
                              svgpp::context_factories<CChildContexts>,
                              svgpp::basic_shapes_policy<CBasicShapes>,
                              svgpp::path_policy<CPathForm>,
                              svgpp::length_policy<svgpp::policy::length::forward_to_method<CSvgContext>>,
                              svgpp::error_policy<CLenientErrors<CSvgContext>>,
                              svgpp::document_traversal_control_policy<CTraversalControl<CSvgContext>>,
                              svgpp::attribute_traversal_policy<CAttributeOrder>>;

void CSvgContext::path_elliptical_arc_to(double rx, double ry, double rotation, bool large, bool sweep, double x,
                                         double y, tag::coordinate::absolute) {
    const Point from = m_current;
    rx = std::abs(rx);
    ry = std::abs(ry);
    const bool finite = std::isfinite(rx) && std::isfinite(ry) && std::isfinite(rotation) && std::isfinite(x) &&
                        std::isfinite(y) && std::isfinite(from.x) && std::isfinite(from.y);
    // An arc without a radius, or to where it starts, is a straight line (or nothing).
    if (!finite || rx == 0 || ry == 0 || (from.x == x && from.y == y)) {
        path_line_to(x, y, tag::coordinate::absolute());
        return;
    }
    const double angle = rotation * kPi / 180.0;
    double cx = 0, cy = 0, theta1 = 0, theta2 = 0;
    svgpp::arc_endpoint_to_center(from.x, from.y, x, y, rx, ry, angle, large, sweep, cx, cy, theta1, theta2);
    if (sweep && theta2 < theta1) theta2 += 2 * kPi;
    if (!sweep && theta2 > theta1) theta2 -= 2 * kPi;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(theta2) ||
        !std::isfinite(rx) || !std::isfinite(ry)) {
        path_line_to(x, y, tag::coordinate::absolute());
        return;
    }
    using ArcToBezier = svgpp::arc_to_bezier<double>;
    ArcToBezier curves(cx, cy, rx, ry, angle, ArcToBezier::circle_angle_tag(), theta1, theta2,
                       ArcToBezier::max_angle_tag(), kPi / 2);
    const std::size_t before = m_ops.size();
    for (ArcToBezier::iterator it(curves); !it.eof(); it.advance())
        path_cubic_bezier_to(it.p1x(), it.p1y(), it.p2x(), it.p2y(), it.p3x(), it.p3y(), tag::coordinate::absolute());
    // The arc ends exactly where the path data says, whatever the rounding.
    m_current = {x, y};
    if (m_ops.size() > before) {
        m_ops.back().p[4] = x;
        m_ops.back().p[5] = y;
    }
}

void CSvgContext::on_exit_element() {
    --m_state->depth;
    if (Hidden()) return;
    if (m_role == Role::Shape) EmitShape();
    if (m_role == Role::Use) ExpandUse();
    if (m_opacity < 1.0 && (m_role != Role::Structure || m_opacity > 0.0)) ++m_state->leftOut.opacities;
}

void CSvgContext::ExpandUse() {
    const auto found = m_state->ids.find(m_useTarget);
    if (found == m_state->ids.end()) return;
    xmlNode* target = found->second;
    // A use that reaches itself again would copy for ever.
    if (std::find(m_state->useStack.begin(), m_state->useStack.end(), target) != m_state->useStack.end()) return;
    m_state->useStack.push_back(target);
    m_ctm = Multiply(m_ctm, Matrix{1, 0, 0, 1, m_useX, m_useY});
    Traversal::load_referenced_element<svgpp::referencing_element<tag::element::use_>,
                                       svgpp::expected_elements<svgpp::traits::reusable_elements>,
                                       svgpp::processed_elements<ReferencedElements>>::load(target, *this);
    m_state->useStack.pop_back();
}

/// Reads a stop's colour through SVG++, from its attribute or its style alike.
struct CStopContext {
    int rgb = 0;
    void on_enter_element(tag::element::stop) {}
    void on_exit_element() {}
    void set(tag::attribute::stop_color, int value) { rgb = value; }
    void set(tag::attribute::stop_color, int value, tag::skip_icc_color) { rgb = value; }
    template <class V>
    void set(tag::attribute::stop_color, V) {}
};

using StopTraversal =
    svgpp::document_traversal<svgpp::processed_elements<boost::mpl::set1<tag::element::stop>>,
                              svgpp::processed_attributes<boost::mpl::set1<tag::attribute::stop_color>>,
                              svgpp::error_policy<CLenientErrors<CStopContext>>>;

std::string LocalName(const xmlNode* node) {
    const char* name = reinterpret_cast<const char*>(node->name);
    return name ? name : "";
}

const xmlChar* Attribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* a = node->properties; a; a = a->next)
        if (a->name && std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0 && a->children &&
            a->children->type == XML_TEXT_NODE)
            return a->children->content;
    return nullptr;
}

bool CSvgContext::FirstStopColour(const xmlNode* gradient, int& rgb) const {
    for (int link = 0; gradient && link < kMaxGradientLinks; ++link) {
        for (xmlNode* child = gradient->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || LocalName(child) != "stop") continue;
            CStopContext stop;
            StopTraversal::load_expected_element(child, stop, tag::element::stop());
            rgb = stop.rgb;
            return true;
        }
        // A gradient without stops takes those of the one it names.
        const xmlChar* href = Attribute(gradient, "href");
        if (!href || href[0] != '#') return false;
        const auto found = m_state->ids.find(reinterpret_cast<const char*>(href) + 1);
        gradient = found == m_state->ids.end() ? nullptr : found->second;
    }
    return false;
}

std::optional<COLORREF> CSvgContext::Resolve(const Paint& paint, bool& texture) {
    texture = false;
    switch (paint.kind) {
    case Paint::None:
        return std::nullopt;
    case Paint::Colour:
        return FromRgb(paint.rgb);
    case Paint::Current:
        return FromRgb(m_color);
    case Paint::Server:
        break;
    }
    const auto found = m_state->ids.find(paint.server);
    if (found != m_state->ids.end()) {
        const std::string kind = LocalName(found->second);
        if (kind == "linearGradient" || kind == "radialGradient") {
            int rgb = 0;
            m_state->gradients.insert(paint.server);
            if (FirstStopColour(found->second, rgb)) return FromRgb(rgb);
            return std::nullopt;
        }
        // Zarvo's own texture comes back as the texture of its colour.
        if (kind == "pattern" && paint.server.rfind(kTexturePrefix, 0) == 0 &&
            paint.server.size() == std::strlen(kTexturePrefix) + kTextureHexDigits) {
            unsigned rgb = 0;
            const char* digits = paint.server.data() + std::strlen(kTexturePrefix);
            const auto parsed = std::from_chars(digits, digits + kTextureHexDigits, rgb, 16);
            if (parsed.ec == std::errc() && parsed.ptr == digits + kTextureHexDigits) {
                texture = true;
                return FromRgb(int(rgb));
            }
        }
        if (kind == "pattern") m_state->patterns.insert(paint.server);
    }
    if (!paint.hasFallback || paint.fallbackKind == Paint::None) return std::nullopt;
    return FromRgb(paint.fallbackKind == Paint::Current ? m_color : paint.fallbackRgb);
}

double SignedArea(const std::vector<Point>& points) {
    double area = 0;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        area += points[j].x * points[i].y - points[i].x * points[j].y;
    return area / 2;
}

/// How many times the rings wind round `p`, anticlockwise counted up.
int Winding(const std::vector<const std::vector<Point>*>& rings, Point p) {
    int winding = 0;
    for (const std::vector<Point>* ring : rings) {
        const std::vector<Point>& r = *ring;
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const Point a = r[j], b = r[i];
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
            if (a.y > p.y && b.y <= p.y && side < 0) --winding;
        }
    }
    return winding;
}

/// Points of a ring closer than this, in canvas pixels, are one point to an offset.
constexpr double kMergeDistance = 1e-3;
/// Longest a corner of a ring moves when the ring is offset, in offsets.
constexpr double kInsetMitreLimit = 4.0;

/// Moves every point of a ring `distance` to the left of its direction of travel (to the
/// right where negative), each corner along its bisector. A corner sharper than the
/// mitre limit moves less, so a spike is not thrown far out.
void OffsetRing(std::vector<Point>& ring, double distance) {
    // Points that all but coincide (a curve that closes a rounding error from where it
    // began) make an edge with no trustworthy direction: they merge first.
    std::vector<Point> kept;
    kept.reserve(ring.size());
    for (const Point& p : ring)
        if (kept.empty() || Length(p.x - kept.back().x, p.y - kept.back().y) > kMergeDistance) kept.push_back(p);
    while (kept.size() > 1 && Length(kept.back().x - kept.front().x, kept.back().y - kept.front().y) <= kMergeDistance)
        kept.pop_back();
    if (kept.size() < 3) return;
    ring = std::move(kept);
    const std::size_t n = ring.size();
    std::vector<Point> normals(n);  // of the edge from point i to point i + 1
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = ring[i], b = ring[(i + 1) % n];
        const double length = Length(b.x - a.x, b.y - a.y);
        normals[i] = length > 0 ? Point{-(b.y - a.y) / length, (b.x - a.x) / length} : Point{};
    }
    std::vector<Point> moved(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point in = normals[(i + n - 1) % n], out = normals[i];
        const double dot = in.x * out.x + in.y * out.y;
        Point m{in.x + out.x, in.y + out.y};
        // The mitre is 1 / cos(turn / 2) long: (n1 + n2) / (1 + n1.n2).
        const double along = Length(m.x, m.y);
        if (along > 0) {
            const double mitre = std::min(1.0 / std::max(std::sqrt(std::max(0.0, (1.0 + dot) / 2)), 1e-9), kInsetMitreLimit);
            m = {m.x / along * mitre, m.y / along * mitre};
        }
        moved[i] = {ring[i].x + m.x * distance, ring[i].y + m.y * distance};
    }
    ring = std::move(moved);
}

/// Without a stroke, Zarvo still draws an outline, in the fill colour and kMinWidth wide,
/// centred on the edge: moving the edge half that width into the fill keeps the painted
/// area the SVG's.
constexpr double kFillOutlineInset = kMinWidth / 2.0;
/// Least half axis an ellipse keeps once moved in: a thinner one draws as its outline.
constexpr double kThinnestAxis = 1e-2;
/// How far a ring moves in: half the outline, but no more than its area over its
/// perimeter (a quarter of a square's side, half a long bar's width), so that a
/// figure about the outline's size does not shrink to a point that draws nothing.
double FillInset(const std::vector<Point>& ring) {
    double perimeter = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        perimeter += Length(ring[i].x - ring[j].x, ring[i].y - ring[j].y);
    return perimeter > 0 ? std::min(kFillOutlineInset, std::abs(SignedArea(ring)) / perimeter) : 0.0;
}

/// How far beside an edge the fill rule is asked which side is painted, in canvas pixels.
constexpr double kSideProbe = 1e-3;
/// Most point-against-edge steps one path may take to sort its rings into figures; a
/// path with more is joined as it stands.
constexpr double kMaxFigureWork = double(1 << 25);

void CSvgContext::EmitShape() {
    if (m_invisible) return;
    m_fillColour = m_fillOpacity > 0.0 ? Resolve(m_fill, m_texture) : std::nullopt;
    bool strokeTexture = false;
    m_strokeColour = m_strokeOpacity > 0.0 && m_strokeWidth > 0.0 ? Resolve(m_stroke, strokeTexture) : std::nullopt;
    if (!m_fillColour && !m_strokeColour) return;
    if ((m_fillColour && m_fillOpacity < 1.0) || (m_strokeColour && m_strokeOpacity < 1.0))
        ++m_state->leftOut.opacities;
    if (m_ellipse) EmitEllipse();
    else if (m_rect) EmitRect();
    else EmitPath();
}

void CSvgContext::Finish(const ShapePtr& shape) {
    const bool filled = m_fillColour.has_value() && shape->m_nKind != SHAPE_LINE && shape->m_nKind != SHAPE_POLYLINE;
    if (filled) {
        shape->m_crFill = *m_fillColour;
        shape->m_nFillStyle = m_texture ? FILL_TEXTURE : FILL_SOLID;
    } else {
        shape->m_nFillStyle = FILL_EMPTY;
    }
    // Without a stroke the outline takes the fill's colour, so the shape keeps its size.
    shape->m_crBorder = m_strokeColour ? *m_strokeColour : *m_fillColour;
    double width = kMinWidth;
    if (m_strokeColour) width = m_strokeWidth * std::sqrt(std::abs(m_ctm[0] * m_ctm[3] - m_ctm[1] * m_ctm[2]));
    shape->m_fLineWidth = std::clamp(float(width), kMinWidth, kMaxWidth);
    shape->m_nVertexCount = shape->m_vertices.GetCount();
    shape->RecalcBounds();
    shape->RebuildRegion();
    m_state->bottomToTop.push_back(shape);
}

void CSvgContext::EmitEllipse() {
    const auto [cx, cy, rx, ry] = *m_ellipse;
    if (!(rx > 0.0) || !(ry > 0.0)) return;
    // The image of a circle under the matrix M diag(rx, ry) is the ellipse whose axes
    // are that matrix's singular vectors, scaled by its singular values.
    const double a = m_ctm[0] * rx, b = m_ctm[2] * ry, c = m_ctm[1] * rx, d = m_ctm[3] * ry;
    const double e = (a + d) / 2, f = (a - d) / 2, g = (c + b) / 2, h = (c - b) / 2;
    const double q = std::hypot(e, h), r = std::hypot(f, g);
    double major = q + r, minor = std::abs(q - r);
    if (!m_strokeColour) {
        major = std::max(major - kFillOutlineInset, kThinnestAxis);
        minor = std::max(minor - kFillOutlineInset, kThinnestAxis);
    }
    const double angle = (std::atan2(g, f) + std::atan2(h, e)) / 2;
    const Point centre = Apply(m_ctm, cx, cy);
    if (!std::isfinite(major) || !std::isfinite(angle) || !std::isfinite(centre.x) || !std::isfinite(centre.y))
        return;
    ShapePtr shape = CreateShape(SHAPE_ELLIPSE);
    if (!shape) return;
    auto* ellipse = static_cast<CEllipseShape*>(shape.get());
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    auto corner = [&](double u, double v) {
        return CPointF{float(centre.x + u * major * cosA - v * minor * sinA),
                       float(centre.y + u * major * sinA + v * minor * cosA)};
    };
    ellipse->m_vertices.Assign({corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)});
    ellipse->m_dAngle = angle * kDegreesPerRadian;
    ellipse->m_nSegments = kEllipseSegments;
    m_state->CountVertices(4);
    Finish(shape);
}

void CSvgContext::EmitRect() {
    const auto [x, y, w, h] = *m_rect;
    if (!(w > 0.0) || !(h > 0.0)) return;
    // From the bottom-left corner as the canvas has it, the way a drawn one goes.
    std::vector<Point> corners{Apply(m_ctm, x, y + h), Apply(m_ctm, x + w, y + h), Apply(m_ctm, x + w, y),
                               Apply(m_ctm, x, y)};
    // The paper: a plain rectangle under everything that covers the whole canvas.
    const bool plain = m_fillColour && !m_strokeColour && !m_texture && m_fillOpacity >= 1.0 && m_opacity >= 1.0;
    if (plain && m_state->bottomToTop.empty() && !m_state->background) {
        const double W = m_state->canvasWidth, H = m_state->canvasHeight;
        auto near = [](Point p, double px, double py) { return std::abs(p.x - px) < 1e-6 && std::abs(p.y - py) < 1e-6; };
        if (near(corners[0], 0, 0) && near(corners[1], W, 0) && near(corners[2], W, H) && near(corners[3], 0, H)) {
            m_state->background = *m_fillColour;
            return;
        }
    }
    if (m_fillColour && !m_strokeColour)
        OffsetRing(corners, SignedArea(corners) > 0 ? FillInset(corners) : -FillInset(corners));
    AddPolygonal(std::move(corners), true);
}

std::vector<CSvgContext::Subpath> CSvgContext::Flatten() const {
    std::vector<Subpath> subpaths;
    Point start, current;
    bool open = false;
    auto add = [&](Point p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        auto& points = subpaths.back().points;
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y) return;
        m_state->CountVertices(1);
        points.push_back(p);
    };
    auto begin = [&](Point p) {
        subpaths.push_back({});
        open = true;
        start = p;
        add(p);
    };
    for (const Op& op : m_ops) {
        if (op.kind == Op::Move) {
            begin(Apply(m_ctm, op.p[0], op.p[1]));
            current = start;
            continue;
        }
        if (op.kind == Op::Close) {
            if (open) subpaths.back().closed = true;
            open = false;
            current = start;
            continue;
        }
        // Drawing on after a close starts a new subpath where the last one began.
        if (!open) begin(current);
        if (op.kind == Op::Line) {
            current = Apply(m_ctm, op.p[0], op.p[1]);
            add(current);
            continue;
        }
        const Point p0 = current, p1 = Apply(m_ctm, op.p[0], op.p[1]), p2 = Apply(m_ctm, op.p[2], op.p[3]),
                    p3 = Apply(m_ctm, op.p[4], op.p[5]);
        // Chords of n equal steps stray at most |f''| / (8 n^2), and |f''| <= 6 times
        // the larger second difference of the control points.
        const double dd = std::max(Length(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                                   Length(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
        const double steps = std::ceil(std::sqrt(0.75 * dd / kSvgFlatness));
        const int n = std::isfinite(steps) ? std::clamp(int(std::min(steps, double(kMaxCurveSegments))), 1,
                                                        kMaxCurveSegments)
                                           : 1;
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            add({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
        }
        current = p3;
    }
    for (Subpath& s : subpaths)
        if (s.points.size() > 1 && s.points.front().x == s.points.back().x && s.points.front().y == s.points.back().y) {
            s.points.pop_back();
            s.closed = true;
        }
    return subpaths;
}


bool CSvgContext::EmitFilledFigures(const std::vector<Subpath>& subpaths) {
    std::vector<const std::vector<Point>*> rings;
    std::size_t vertices = 0;
    for (const Subpath& s : subpaths)
        if (s.points.size() >= 3 && SignedArea(s.points) != 0) {
            rings.push_back(&s.points);
            vertices += s.points.size();
        }
    if (rings.empty()) return true;
    if (double(rings.size()) * double(vertices) * 3 > kMaxFigureWork) return false;
    auto painted = [&](Point p) {
        const int w = Winding(rings, p);
        return m_evenOdd ? (w & 1) != 0 : w != 0;
    };
    // Each ring is an outer edge of the fill (painted inside, not outside), the edge of
    // a hole (the reverse), or no edge at all; asked beside its longest side.
    struct Ring {
        std::vector<Point> points;
        double area = 0;
        bool hole = false;
        std::vector<std::size_t> holes;
    };
    std::vector<Ring> figures;
    for (const std::vector<Point>* ring : rings) {
        const std::vector<Point>& r = *ring;
        std::size_t longest = 0;
        double longestLength = -1;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const Point a = r[i], b = r[(i + 1) % r.size()];
            const double length = Length(b.x - a.x, b.y - a.y);
            if (length > longestLength) {
                longestLength = length;
                longest = i;
            }
        }
        const Point a = r[longest], b = r[(longest + 1) % r.size()];
        const double area = SignedArea(r);
        // Inside an anticlockwise ring is to the left of its edges.
        const double toInside = area > 0 ? kSideProbe : -kSideProbe;
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const Point left{-(b.y - a.y) / longestLength, (b.x - a.x) / longestLength};
        const bool inside = painted({mid.x + left.x * toInside, mid.y + left.y * toInside});
        const bool outside = painted({mid.x - left.x * toInside, mid.y - left.y * toInside});
        if (!inside && !outside) continue;
        figures.push_back({r, area, !inside && outside, {}});
    }
    // A hole belongs to the smallest outer ring round it.
    for (std::size_t h = 0; h < figures.size(); ++h) {
        if (!figures[h].hole) continue;
        std::optional<std::size_t> owner;
        for (std::size_t o = 0; o < figures.size(); ++o) {
            if (figures[o].hole || (owner && std::abs(figures[o].area) >= std::abs(figures[*owner].area))) continue;
            if (Winding({&figures[o].points}, figures[h].points.front()) != 0) owner = o;
        }
        if (owner) figures[*owner].holes.push_back(h);
    }
    for (Ring& figure : figures) {
        // The fill is inside an outer ring and outside a hole.
        const bool fillOnLeft = (figure.area > 0) != figure.hole;
        const double inset = FillInset(figure.points);
        OffsetRing(figure.points, fillOnLeft ? inset : -inset);
    }
    for (Ring& figure : figures) {
        if (figure.hole) continue;
        std::vector<Point> joined = std::move(figure.points);
        // Each hole joins at the nearest pair of points, by a seam there and back that the
        // even-odd fill does not see and that mostly runs inside the fill.
        for (std::size_t h : figure.holes) {
            const std::vector<Point>& hole = figures[h].points;
            std::size_t at = 0, from = 0;
            double nearest = std::numeric_limits<double>::infinity();
            // Too many pairs to try: the hole's first point alone looks for its nearest.
            const std::size_t tried = double(joined.size()) * double(hole.size()) > kMaxFigureWork ? 1 : hole.size();
            for (std::size_t i = 0; i < joined.size(); ++i)
                for (std::size_t j = 0; j < tried; ++j) {
                    const double d = Length(joined[i].x - hole[j].x, joined[i].y - hole[j].y);
                    if (d < nearest) {
                        nearest = d;
                        at = i;
                        from = j;
                    }
                }
            std::vector<Point> piece;
            piece.reserve(hole.size() + 2);
            piece.insert(piece.end(), hole.begin() + std::ptrdiff_t(from), hole.end());
            piece.insert(piece.end(), hole.begin(), hole.begin() + std::ptrdiff_t(from) + 1);
            piece.push_back(joined[at]);
            m_state->CountVertices(2);
            joined.insert(joined.begin() + std::ptrdiff_t(at) + 1, piece.begin(), piece.end());
        }
        AddPolygonal(std::move(joined), true);
    }
    return true;
}

void CSvgContext::EmitPath() {
    std::vector<Subpath> subpaths = Flatten();
    std::erase_if(subpaths, [](const Subpath& s) { return s.points.size() < 2; });
    if (subpaths.empty()) return;
    const bool filled = m_fillColour.has_value();
    if (filled && !m_strokeColour && EmitFilledFigures(subpaths)) return;
    std::size_t areas = 0;
    if (filled && subpaths.size() > 1) {
        for (const Subpath& s : subpaths) areas += s.points.size() > 2 ? 1 : 0;
    }
    if (areas > 1) {
        // Holes: under even-odd, or where the parts turn both ways under nonzero, the
        // parts are one figure. Zarvo fills even-odd, so one polygon can hold them,
        // joined by seams that go there and back; an outline would show the seams.
        bool both = false;
        const double first = SignedArea(subpaths.front().points);
        for (const Subpath& s : subpaths) both = both || (SignedArea(s.points) > 0) != (first > 0);
        if ((m_evenOdd || both) && !m_strokeColour) {
            std::vector<Point> joined;
            const Point anchor = subpaths.front().points.front();
            for (std::size_t k = 0; k < subpaths.size(); ++k) {
                const auto& points = subpaths[k].points;
                if (points.size() < 3) continue;
                joined.insert(joined.end(), points.begin(), points.end());
                joined.push_back(points.front());
                if (k > 0) joined.push_back(anchor);
            }
            joined.pop_back();
            m_state->CountVertices(joined.size());
            AddPolygonal(std::move(joined), true);
            return;
        }
        if (m_evenOdd || both) ++m_state->leftOut.splitPaths;
    }
    for (Subpath& s : subpaths) AddPolygonal(std::move(s.points), s.closed || filled);
}

/// True when the four points are a rectangle: opposite sides equal, corners square.
bool IsRectangle(const std::vector<Point>& p) {
    if (p.size() != 4) return false;
    const double e0x = p[1].x - p[0].x, e0y = p[1].y - p[0].y, e1x = p[2].x - p[1].x, e1y = p[2].y - p[1].y;
    const double e2x = p[3].x - p[2].x, e2y = p[3].y - p[2].y, e3x = p[0].x - p[3].x, e3y = p[0].y - p[3].y;
    const double l0 = Length(e0x, e0y), l1 = Length(e1x, e1y);
    if (!(l0 > 0) || !(l1 > 0)) return false;
    return Length(e0x + e2x, e0y + e2y) < kRightAngleSlack && Length(e1x + e3x, e1y + e3y) < kRightAngleSlack &&
           std::abs(e0x * e1x + e0y * e1y) / l1 < kRightAngleSlack;
}

void CSvgContext::AddPolygonal(std::vector<Point> points, bool closed) {
    if (points.size() < 2) return;
    if (closed && points.size() == 2) closed = false;
    if (!closed && !m_strokeColour) return;  // an open line with no stroke shows nothing
    int kind = closed ? SHAPE_POLYGON : (points.size() == 2 ? SHAPE_LINE : SHAPE_POLYLINE);
    double angle = 0;
    if (closed && IsRectangle(points)) {
        kind = SHAPE_RECTANGLE;
        // A rectangle's angle is that of its first side, within a half turn.
        angle = std::atan2(points[1].y - points[0].y, points[1].x - points[0].x) * kDegreesPerRadian;
        if (angle > 90) angle -= 180;
        if (angle <= -90) angle += 180;
        if (std::abs(angle) < 1e-9) angle = 0;
    }
    if (points.size() > std::size_t(kMaxShapeVertices))
        throw CRefusal{"one of its shapes holds more than " + Thousands(kMaxShapeVertices) + " vertices, the limit"};
    ShapePtr shape = CreateShape(kind);
    if (!shape) return;
    std::vector<CPointF> vertices;
    vertices.reserve(points.size());
    for (const Point& p : points) vertices.push_back({float(p.x), float(p.y)});
    shape->m_vertices.Assign(std::move(vertices));
    shape->m_bClosed = closed;
    shape->m_dAngle = angle;
    Finish(shape);
}

// ---------------------------------------------------------------------------------------
// The document as a whole.

/// The root's own size: width, height and viewBox, read by SVG++ before anything else.
struct CSizeProbe {
    std::optional<double> width, height;
    std::optional<std::array<double, 4>> viewBox;
    svgpp::factory::length::unitless<> factory;
    using length_factory_type = svgpp::factory::length::unitless<>;
    const length_factory_type& length_factory() const { return factory; }
    void on_enter_element(tag::element::svg) {}
    void on_exit_element() {}
    void set(tag::attribute::width, double v) { width = v; }
    void set(tag::attribute::height, double v) { height = v; }
    void set(tag::attribute::viewBox, double x, double y, double w, double h) { viewBox = {x, y, w, h}; }
};

using SizeTraversal = svgpp::document_traversal<
    svgpp::processed_elements<boost::mpl::set1<tag::element::svg>>,
    svgpp::processed_attributes<boost::mpl::set3<tag::attribute::width, tag::attribute::height, tag::attribute::viewBox>>,
    svgpp::length_policy<svgpp::policy::length::forward_to_method<CSizeProbe>>,
    svgpp::error_policy<CLenientErrors<CSizeProbe>>>;

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void SetUpLibXml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Nothing outside the bytes given is ever read: no DTD, no entity, no network.
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

/// The parser's reason, in words a user reads; the limits each by name.
std::string XmlProblem(const xmlError* error) {
    if (!error) return "it is not a well-formed XML document";
    const std::string message = Trimmed(error->message);
    const std::string line = "line " + std::to_string(error->line) + ": ";
    if (message.find("Excessive depth") != std::string::npos)
        return line + "its elements nest deeper than " + std::to_string(kMaxSvgDepth) + " levels, the limit";
    if (error->code == XML_ERR_ENTITY_LOOP || message.find("amplification") != std::string::npos)
        return line + "its entities expand beyond any sensible size, and are not read";
    if (message.find("external entity") != std::string::npos || error->code == XML_ERR_UNDECLARED_ENTITY ||
        error->code == XML_WAR_UNDECLARED_ENTITY)
        return line + "it refers to an entity outside the file, which is never read";
    return line + message;
}

bool Gunzip(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out, std::string& problem) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
        problem = "it could not be decompressed";
        return false;
    }
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t done = out.size();
        if (done > kMaxSvgBytes) break;
        out.resize(done + kInflateChunk);
        z.next_out = out.data() + done;
        z.avail_out = uInt(kInflateChunk);
        status = inflate(&z, Z_NO_FLUSH);
        out.resize(done + kInflateChunk - z.avail_out);
        // Concatenated members are one file, as gzip itself reads them.
        if (status == Z_STREAM_END && z.avail_in > 0) status = inflateReset(&z);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (out.size() > kMaxSvgBytes) {
        problem = "it is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MiB once decompressed, the limit";
        return false;
    }
    if (status != Z_STREAM_END && status != Z_OK) {
        problem = "its compressed data is damaged";
        return false;
    }
    return true;
}

/// One rule of a style sheet that this reader serves: a type selector (`rect`) or a
/// class selector (`.bold`), with its declarations as they stand.
struct CStyleRule {
    std::string element;  ///< empty for a class rule
    std::string className;
    std::string declarations;
    int Specificity() const { return element.empty() ? kClassSpecificity : kTypeSpecificity; }
    static constexpr int kTypeSpecificity = 1;
    static constexpr int kClassSpecificity = 10;
};

std::string_view TrimmedView(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool IsName(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

/// Reads the rules of a style sheet that name one element type or one class; the rest
/// (combinators, ids, attributes, at-rules and what they hold) is passed over. The
/// declarations themselves are left to SVG++, which reads them as it reads `style`.
void ReadStyleRules(std::string text, std::vector<CStyleRule>& rules) {
    for (std::size_t open = text.find("/*"); open != std::string::npos; open = text.find("/*", open)) {
        const std::size_t close = text.find("*/", open + 2);
        text.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t brace = text.find_first_of("{;", at);
        if (brace == std::string::npos) break;
        const std::string_view prelude = TrimmedView(std::string_view(text).substr(at, brace - at));
        if (text[brace] == ';') {  // an at-rule without a block, such as @import
            at = brace + 1;
            continue;
        }
        // The block runs to its matching brace, nested blocks and all.
        std::size_t end = brace + 1;
        for (int depth = 1; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        const std::string_view body = std::string_view(text).substr(brace + 1, end - brace - 1);
        at = end + 1;
        if (prelude.starts_with("@") || body.find('{') != std::string_view::npos) continue;
        std::size_t from = 0;
        while (from <= prelude.size()) {
            std::size_t comma = prelude.find(',', from);
            if (comma == std::string_view::npos) comma = prelude.size();
            const std::string_view selector = TrimmedView(prelude.substr(from, comma - from));
            if (selector.starts_with(".") && IsName(selector.substr(1)))
                rules.push_back({"", std::string(selector.substr(1)), std::string(body)});
            else if (IsName(selector))
                rules.push_back({std::string(selector), "", std::string(body)});
            from = comma + 1;
        }
    }
}

/// Lays the style sheets' rules under each element's own `style`, in the cascade's
/// order: presentation attributes, then the sheet by specificity and order, then the
/// element's `style`, each later one winning as SVG++ reads them.
void ApplyStyleSheets(xmlNode* root, const std::vector<const xmlNode*>& sheets) {
    std::vector<CStyleRule> rules;
    for (const xmlNode* sheet : sheets) {
        const xmlChar* type = Attribute(sheet, "type");
        if (type && std::strcmp(reinterpret_cast<const char*>(type), "text/css") != 0) continue;
        std::string text;
        for (const xmlNode* child = sheet->children; child; child = child->next)
            if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
                text += reinterpret_cast<const char*>(child->content);
        ReadStyleRules(std::move(text), rules);
    }
    if (rules.empty()) return;
    std::stable_sort(rules.begin(), rules.end(),
                     [](const CStyleRule& a, const CStyleRule& b) { return a.Specificity() < b.Specificity(); });
    for (xmlNode* node = root; node;) {
        if (node->type == XML_ELEMENT_NODE) {
            const std::string name = LocalName(node);
            std::vector<std::string> classes;
            if (const xmlChar* list = Attribute(node, "class")) {
                std::string_view rest = reinterpret_cast<const char*>(list);
                while (!(rest = TrimmedView(rest)).empty()) {
                    const std::size_t space = rest.find_first_of(" \t\r\n\f");
                    classes.emplace_back(rest.substr(0, space));
                    rest.remove_prefix(space == std::string_view::npos ? rest.size() : space);
                }
            }
            std::string style;
            for (const CStyleRule& rule : rules) {
                const bool match = rule.element.empty()
                                       ? std::find(classes.begin(), classes.end(), rule.className) != classes.end()
                                       : rule.element == name;
                if (match) style += rule.declarations + ";";
            }
            if (!style.empty()) {
                if (const xmlChar* own = Attribute(node, "style")) style += reinterpret_cast<const char*>(own);
                xmlSetProp(node, reinterpret_cast<const xmlChar*>("style"),
                           reinterpret_cast<const xmlChar*>(style.c_str()));
            }
        }
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node && !node->next && node != root) node = node->parent;
        if (!node || node == root) break;
        node = node->next;
    }
}

}  // namespace

bool CSvgLeftOut::Any() const {
    return texts || images || gradients || patterns || filters || masks || clipPaths || markers || opacities ||
           splitPaths;
}

bool CSvgImporter::LooksLikeSvg(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == kGzipMagic0 && bytes[1] == kGzipMagic1) return true;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kSniffBytes));
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
        text.remove_prefix(1);
    return text.starts_with("<?xml") || text.starts_with("<svg") || text.starts_with("<!--") ||
           text.starts_with("<!DOCTYPE");
}

std::string CSvgImporter::Summary() const {
    const std::int64_t shapes = std::int64_t(m_contents.frontToBack.size());
    std::string text = "Imported " + Thousands(shapes) + (shapes == 1 ? " shape" : " shapes");
    std::vector<std::string> parts;
    auto part = [&](std::int64_t n, const char* one, const char* many, const char* note = "") {
        if (n > 0) parts.push_back(Thousands(n) + " " + (n == 1 ? one : many) + note);
    };
    part(m_leftOut.texts, "text element", "text elements");
    part(m_leftOut.images, "image", "images");
    part(m_leftOut.gradients, "gradient", "gradients", m_leftOut.gradients == 1 ? " (drawn in its first colour)"
                                                                                   : " (drawn in their first colour)");
    part(m_leftOut.patterns, "pattern", "patterns");
    part(m_leftOut.filters, "filter", "filters");
    part(m_leftOut.masks, "mask", "masks");
    part(m_leftOut.clipPaths, "clip path", "clip paths", " (ignored)");
    part(m_leftOut.markers, "marker", "markers");
    part(m_leftOut.opacities, "opacity", "opacities", " (drawn opaque)");
    part(m_leftOut.splitPaths, "path with holes", "paths with holes", " (split into its parts)");
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "; left out " : ", ") + parts[i];
    return text + ".";
}

bool CSvgImporter::Import(std::span<const std::uint8_t> bytes) {
    m_contents = {};
    m_leftOut = {};
    m_problem.clear();
    if (bytes.size() > kMaxSvgBytes) {
        m_problem = "it is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MiB, the limit";
        return false;
    }
    std::vector<std::uint8_t> inflated;
    if (bytes.size() >= 2 && bytes[0] == kGzipMagic0 && bytes[1] == kGzipMagic1) {
        if (!Gunzip(bytes, inflated, m_problem)) return false;
        bytes = inflated;
    }

    SetUpLibXml();
    std::unique_ptr<xmlParserCtxt, XmlCtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        m_problem = "there is not enough memory to read it";
        return false;
    }
    // No XML_PARSE_HUGE: libxml2 keeps its own depth and entity limits. No NOENT, no
    // DTDLOAD: entities outside the file are never fetched.
    constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlCtxtReadMemory(ctxt.get(), reinterpret_cast<const char*>(bytes.data()),
                                                              int(bytes.size()), nullptr, nullptr, kOptions));
    if (!doc) {
        m_problem = XmlProblem(xmlCtxtGetLastError(ctxt.get()));
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || LocalName(root) != "svg") {
        m_problem = "it is an XML document but not an SVG image";
        return false;
    }

    CImportState state;
    // One walk ahead: the ids that use and paint refer to, the element count, and what
    // is left out as a whole element.
    std::int64_t elements = 0;
    std::vector<const xmlNode*> styleSheets;
    for (xmlNode* node = root; node;) {
        if (node->type == XML_ELEMENT_NODE) {
            if (++elements > kMaxSvgElements) {
                m_problem = "it holds more than " + Thousands(kMaxSvgElements) + " elements, the limit";
                return false;
            }
            const std::string name = LocalName(node);
            if (name == "text") ++m_leftOut.texts;
            if (name == "image") ++m_leftOut.images;
            if (name == "style") styleSheets.push_back(node);
            if (const xmlChar* id = Attribute(node, "id")) state.ids.emplace(reinterpret_cast<const char*>(id), node);
        }
        // Text elements are left out whole, so their content is not walked.
        if (node->children && node->type == XML_ELEMENT_NODE && LocalName(node) != "text") {
            node = node->children;
            continue;
        }
        while (node && !node->next && node != root) node = node->parent;
        if (!node || node == root) break;
        node = node->next;
    }

    if (!styleSheets.empty()) ApplyStyleSheets(root, styleSheets);

    CSizeProbe probe;
    // A percentage of nothing is not a size: it gives NaN, and the viewBox decides.
    probe.factory.set_viewport_size(std::nan(""), std::nan(""));
    SizeTraversal::load_document(root, probe);
    auto usable = [](const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0; };
    const bool haveBox = probe.viewBox && (*probe.viewBox)[2] > 0 && (*probe.viewBox)[3] > 0;
    double width = kDefaultWidth, height = kDefaultHeight;
    if (usable(probe.width) && usable(probe.height)) {
        width = *probe.width;
        height = *probe.height;
    } else if (haveBox) {
        const double boxW = (*probe.viewBox)[2], boxH = (*probe.viewBox)[3];
        width = usable(probe.width) ? *probe.width : usable(probe.height) ? *probe.height * boxW / boxH : boxW;
        height = usable(probe.height) ? *probe.height : width * boxH / boxW;
    } else if (usable(probe.width)) {
        width = *probe.width;
    } else if (usable(probe.height)) {
        height = *probe.height;
    }
    // Larger drawings are scaled down to fit the largest canvas.
    const double scale = std::min(1.0, double(kMaxCanvasSize) / std::max(width, height));
    state.canvasWidth = std::clamp(int(std::lround(width * scale)), kMinCanvasSize, kMaxCanvasSize);
    state.canvasHeight = std::clamp(int(std::lround(height * scale)), kMinCanvasSize, kMaxCanvasSize);
    state.lengthFactory.set_viewport_size(width, height);

    // SVG's y grows down from the top; the canvas's grows up from the bottom.
    const Matrix root_matrix{scale, 0, 0, -scale, 0, double(state.canvasHeight)};
    try {
        CSvgContext context(state, root_matrix);
        Traversal::load_document(root, context);
    } catch (const CRefusal& refusal) {
        m_problem = refusal.reason;
        return false;
    } catch (const std::bad_alloc&) {
        m_problem = "there is not enough memory to read it";
        return false;
    } catch (const std::exception& e) {
        m_problem = Trimmed(e.what());
        return false;
    }

    m_leftOut.gradients = std::int64_t(state.gradients.size());
    m_leftOut.patterns = std::int64_t(state.patterns.size());
    m_leftOut.filters += state.leftOut.filters;
    m_leftOut.masks += state.leftOut.masks;
    m_leftOut.clipPaths += state.leftOut.clipPaths;
    m_leftOut.markers += state.leftOut.markers;
    m_leftOut.opacities += state.leftOut.opacities;
    m_leftOut.splitPaths += state.leftOut.splitPaths;
    m_contents.width = state.canvasWidth;
    m_contents.height = state.canvasHeight;
    m_contents.transparent = !state.background;
    m_contents.background = state.background.value_or(RGB(255, 255, 255));
    m_contents.frontToBack.assign(state.bottomToTop.rbegin(), state.bottomToTop.rend());
    return true;
}

namespace {

/// Takes the one colour that the parser hands over.
struct CColourValue {
    std::optional<int> rgb;
    void set(tag::attribute::color, int value) { rgb = value; }
    void set(tag::attribute::color, int value, tag::skip_icc_color) { rgb = value; }
    template <class V>
    void set(tag::attribute::color, V) {}
};

}  // namespace

bool ParseSvgColour(const std::string& text, COLORREF& colour) {
    CColourValue value;
    const bool parsed =
        svgpp::value_parser<tag::type::color, svgpp::error_policy<CLenientErrors<CColourValue>>>::parse(
            tag::attribute::color(), value, boost::iterator_range<const char*>(text.data(), text.data() + text.size()),
            tag::source::attribute());
    if (!parsed || !value.rgb) return false;
    colour = FromRgb(*value.rgb);
    return true;
}
