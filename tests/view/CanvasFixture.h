#pragma once
// A document of 640 x 480 with one view in an 800 x 600 client area and the scripted
// desktop, without any window: events go in as button flags and canvas points (turned
// into client points here), commands by number.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "resources/ResourceIds.h"
#include "shapes/ShapeFactory.h"
#include "support/ScriptedServices.h"
#include "view/ZarvoView.h"

class CanvasFixture : public ::testing::Test {
public:
    static constexpr int kClientWidth = 800;
    static constexpr int kClientHeight = 600;
    static constexpr int kCanvasWidth = 640;
    static constexpr int kCanvasHeight = 480;

    CanvasFixture() {
        // The clipboard is the process's: each test starts with an empty one.
        AppClipboard().Clear();
        doc = std::make_unique<CZarvoDoc>();
        doc->SetNewCanvas(kCanvasWidth, kCanvasHeight);
        doc->OnNewDocument();
        view = OpenView();
    }
    ~CanvasFixture() override {
        view.reset();
        other.reset();
        doc.reset();
        AppClipboard().Clear();
    }

    std::unique_ptr<CZarvoView> OpenView() {
        auto v = std::make_unique<CZarvoView>();
        doc->AddView(v.get());
        // The resize places the canvas, with or without a GL context.
        v->OnSize(0, kClientWidth, kClientHeight);
        return v;
    }

    CZarvoView& V(CZarvoView* v) { return v ? *v : *view; }
    /// Where the view draws a canvas point, at its zoom and scroll offset.
    POINT Client(int cx, int cy, CZarvoView* v = nullptr) {
        const CCanvasPoint c = V(v).Transform().CanvasToClient({double(cx), double(cy)});
        return {int(std::floor(c.x)), int(std::floor(c.y))};
    }

    void LDown(int cx, int cy, unsigned flags = MK_LBUTTON, CZarvoView* v = nullptr) {
        V(v).OnLButtonDown(flags, Client(cx, cy, v));
    }
    void LMove(int cx, int cy, unsigned flags = MK_LBUTTON, CZarvoView* v = nullptr) {
        V(v).OnMouseMove(flags, Client(cx, cy, v));
    }
    void LUp(int cx, int cy, unsigned flags = 0, CZarvoView* v = nullptr) {
        V(v).OnLButtonUp(flags, Client(cx, cy, v));
    }
    void Click(int cx, int cy, unsigned flags = MK_LBUTTON, CZarvoView* v = nullptr) {
        LDown(cx, cy, flags, v);
        LUp(cx, cy, flags & ~MK_LBUTTON, v);
    }
    void Drag(int x0, int y0, int x1, int y1, CZarvoView* v = nullptr) {
        LDown(x0, y0, MK_LBUTTON, v);
        LMove(x1, y1, MK_LBUTTON, v);
        LUp(x1, y1, 0, v);
    }
    void Cmd(unsigned id, CZarvoView* v = nullptr) { EXPECT_TRUE(V(v).OnCmdMsg(id)) << "command " << id; }

    /// Draws with a tool through the mouse: press at the first point, the middle points
    /// as right clicks (vertices of polylines and polygons), release at the last.
    ShapePtr Draw(unsigned tool, const std::vector<POINT>& points, CZarvoView* v = nullptr) {
        Cmd(tool, v);
        LDown(points.front().x, points.front().y, MK_LBUTTON, v);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            LMove(points[i].x, points[i].y, MK_LBUTTON, v);
            V(v).OnRButtonDown(MK_LBUTTON | MK_RBUTTON, Client(points[i].x, points[i].y, v));
            V(v).OnRButtonUp(MK_LBUTTON, Client(points[i].x, points[i].y, v));
        }
        LMove(points.back().x, points.back().y, MK_LBUTTON, v);
        LUp(points.back().x, points.back().y, 0, v);
        return doc->m_shapes.GetHead();
    }
    ShapePtr DrawRect(int x0, int y0, int x1, int y1, CZarvoView* v = nullptr) {
        return Draw(ID_TOOL_RECTANGLE, {{x0, y0}, {x1, y1}}, v);
    }

    /// A finished shape built from `points` as the mouse would give them, put at the head
    /// of the document without any record.
    ShapePtr Place(int kind, const std::vector<POINT>& points) {
        ShapePtr s = CreateShape(kind);
        for (POINT p : points) s->AddPoint(p.x, p.y);
        s->RecalcBounds();
        s->RebuildRegion();
        doc->InsertShapeAtFront(s);
        return s;
    }
    ShapePtr PlaceRect(int x0, int y0, int x1, int y1) { return Place(SHAPE_RECTANGLE, {{x0, y0}, {x1, y1}}); }

    static std::vector<CShape*> Shapes(const CShapeList& list) {
        std::vector<CShape*> out;
        for (const ShapePtr& s : list) out.push_back(s.get());
        return out;
    }
    static std::vector<int> Kinds(const ActionStack& stack) {
        std::vector<int> out;
        for (const auto& r : stack) out.push_back(r->m_nKind);
        return out;
    }

    ScriptedServices services;
    std::unique_ptr<CZarvoDoc> doc;
    std::unique_ptr<CZarvoView> view;
    std::unique_ptr<CZarvoView> other;  ///< a second window on the same document, when a test opens one
};
