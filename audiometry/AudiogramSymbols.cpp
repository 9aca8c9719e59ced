/*
 * Draws the audiogram marks and the legend that explains them, as outlines appended to paths the
 * caller owns; nothing is cleared here, so several calls can gather in one path.
 * audiogramSymbolPath rounds centre and size, lets addMark draw the shape for the row, ear and
 * masking, and uses the point addMark returns to attach the no-response arrow. audiogramLegendPath
 * lays out its table and draws its samples through the same audiogramSymbolPath, so a changed
 * shape shows up in the legend too. No state is kept between calls.
 */
#include "audiometry/AudiogramSymbols.h"

#include "audiometry/AudiometryTables.h"
#include "common/TextLayout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QSizeF>

#include <initializer_list>

namespace {

// The first point only starts the line, so the list must hold at least one; a closed shape has to
// repeat its first point at the end.
void addPolyline(QPainterPath *path, std::initializer_list<QPointF> points)
{
    auto it = points.begin();
    path->moveTo(*it);
    for (++it; it != points.end(); ++it)
        path->lineTo(*it);
}

// The radius is one unit less than s: for s = 6 the circle spans 10 units where the cross spans
// 12.
void addAirCircle(QPainterPath *path, double x, double y, double s)
{
    path->addEllipse(QRectF(x - (s - 1), y - (s - 1), 2 * (s - 1), 2 * (s - 1)));
}

void addAirCross(QPainterPath *path, double x, double y, double s)
{
    addPolyline(path, {{x + s, y - s}, {x - s, y + s}});
    addPolyline(path, {{x - s, y - s}, {x + s, y + s}});
}

// Drawn in one stroke from the upper right: the first arc turns counterclockwise over the left
// side to the centre (x, y), the second clockwise over the right side to the bottom. They join
// because the upper box ends at the y where the lower one begins; the opposite sweep signs make
// the bend.
void addLetterS(QPainterPath *path, double x, double y, double s)
{
    path->moveTo(x + s - 3, y - s + 1);
    path->lineTo(x, y - s + 1);
    path->arcTo(QRectF(x - s + 2, y - s + 1, 2 * (s - 2), s - 1), 90, 180);
    path->arcTo(QRectF(x - s + 2, y, 2 * (s - 2), s - 1), 90, -180);
    path->lineTo(x - s + 3, y + s - 1);
}

void addLetterU(QPainterPath *path, double x, double y, double s)
{
    // The arc's box is centred on (x, y), so the half turn leaves the left stem at y, passes the
    // bottom at y + s and meets the right stem at y again.
    path->moveTo(x - s + 1, y - s);
    path->lineTo(x - s + 1, y);
    path->arcTo(QRectF(x - s + 1, y - s, 2 * (s - 1), 2 * s), 180, 180);
    path->lineTo(x + s - 1, y - s);
}

// Adds the mark and returns where its no-response arrow starts.
QPointF addMark(QPainterPath *path, double x, double y, double s, int row, bool isLeft, bool masked)
{
    // Arrows point to the lower left for the right ear and to the lower right for the left, so the
    // start is mostly the mark's corner on that side. Unmasked bone marks start at the lower open
    // end of their angle instead, and the unmasked S at its lower left end for both ears.
    switch (row) {
    case RowAir:
        if (!isLeft && !masked) {
            addAirCircle(path, x, y, s);
            return {x - s + 2, y + s - 2};
        }
        if (!isLeft) {
            addPolyline(path, {{x, y - s}, {x - s, y + s}, {x + s, y + s}, {x, y - s}});
            return {x - s, y + s};
        }
        if (!masked) {
            addAirCross(path, x, y, s);
            return {x + s, y + s};
        }
        path->addRect(QRectF(x - s, y - s, 2 * s, 2 * s));
        return {x + s + 1, y + s};
    case RowBone:
        if (!isLeft && !masked) {
            addPolyline(path, {{x + s - 2, y - s}, {x - s + 2, y}, {x + s - 2, y + s}});
            return {x + s - 2, y + s};
        }
        if (!isLeft) {
            addPolyline(
                path,
                {{x + s - 2, y - s}, {x - s + 2, y - s}, {x - s + 2, y + s}, {x + s - 2, y + s}});
            return {x - s + 1, y + s};
        }
        if (!masked) {
            addPolyline(path, {{x - s + 2, y - s}, {x + s - 2, y}, {x - s + 2, y + s}});
            return {x - s + 2, y + s};
        }
        addPolyline(
            path, {{x - s + 2, y - s}, {x + s - 2, y - s}, {x + s - 2, y + s}, {x - s + 2, y + s}});
        return {x + s - 1, y + s};
    case RowSoundField:
        if (!masked) {
            addLetterS(path, x, y, s);
            return {x - s + 3, y + s};
        }
        if (!isLeft) {
            addAirCircle(path, x, y, s);
            addPolyline(path, {{x + s, y - s}, {x - s, y + s}});
            return {x - s, y + s};
        }
        addAirCross(path, x, y, s);
        addPolyline(path, {{x, y - s}, {x - s, y}});
        addPolyline(path, {{x + s, y}, {x, y + s}});
        return {x + s, y + s};
    case RowMcl: {
        // The left ear's M is one unit wider on each side.
        const double w = isLeft ? s : s - 1;
        addPolyline(path,
                    {{x - w, y + s}, {x - w, y - s}, {x, y + s}, {x + w, y - s}, {x + w, y + s}});
        // This row gets no arrow, so the point is only a filler that the caller must not use.
        return {};
    }
    default:
        addLetterU(path, x, y, s);
        return {};
    }
}

void addNoResponseArrow(QPainterPath *path, QPointF start, bool isLeft)
{
    // For a start of (10, 10) the left ear's tip is (13, 13) with barbs to (13, 11) and (11, 13);
    // the right ear mirrors this in x.
    const double dir = isLeft ? 1 : -1;
    const QPointF tip = start + QPointF(3 * dir, 3);
    addPolyline(path, {start, tip});
    addPolyline(path, {tip, tip + QPointF(0, -2)});
    addPolyline(path, {tip, tip + QPointF(-2 * dir, 0)});
}

QString legendText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

void audiogramSymbolPath(QPainterPath *path, double size, double x, double y, int row, bool isLeft,
                         bool masked, bool response)
{
    if (row < RowAir || row > RowUcl)
        return;
    // Comfort and discomfort levels are never measured with masking.
    if (row >= RowMcl && masked)
        return;
    const double s = roundHalfUp(size);
    const double cx = roundHalfUp(x);
    const double cy = roundHalfUp(y);
    const QPointF arrowStart = addMark(path, cx, cy, s, row, isLeft, masked);
    // Relies on the order of the row values: air, bone and sound field come before the two rows
    // for which addMark returns no real start point.
    if (row <= RowSoundField && !response)
        addNoResponseArrow(path, arrowStart, isLeft);
}

void audiogramLegendPath(QSizeF *size, bool isLeft, bool compact, QPainterPath *gridPath,
                         QPainterPath *textPath, QPainterPath *markPath, QPointF origin, int width,
                         const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double h = 1.5 * metrics.height();
    const int rows = compact ? 3 : 4;
    const double X = origin.x() + 22;
    const double Y = origin.y() + 2;
    const double w = width - 44;
    const double lw = metrics.horizontalAdvance(legendText("无响应")) + 5;
    const double u = (w - lw) / 8;
    // Borders are cut to whole pixels, each from the unrounded u so that errors do not add up: X +
    // lw = 67 and u = 40.5 give 67, 107, 148, 188.
    auto edge = [&](int k) { return static_cast<double>(static_cast<int>(X + lw + k * u)); };
    const double bottom = Y + rows * h;

    gridPath->addRect(QRectF(X, Y, w, rows * h));
    // Stops at column 6 because the last two heads are two rows high.
    addPolyline(gridPath, {{X, Y + h}, {X + lw + 6 * u, Y + h}});
    for (int r = 2; r < rows; ++r)
        addPolyline(gridPath, {{X, Y + r * h}, {X + w, Y + r * h}});
    addPolyline(gridPath, {{X + lw, Y}, {X + lw, bottom}});
    for (int k : {2, 4, 6, 7})
        addPolyline(gridPath, {{edge(k), Y}, {edge(k), bottom}});
    // These borders split air, bone and sound field into without and with masking, so they begin
    // below the shared head.
    for (int k : {1, 3, 5})
        addPolyline(gridPath, {{edge(k), Y + h}, {edge(k), bottom}});

    auto addText = [&](double x, double y, double cellWidth, double cellHeight, const char *text) {
        addPathTextCenterRaised(*textPath, QRectF(x, y, cellWidth, cellHeight), font,
                                legendText(text));
    };
    addText(X, Y, lw, h, isLeft ? "左" : "右");
    addText(X, Y + h, lw, h, "掩蔽");
    addText(X, Y + 2 * h, lw, h, "响应");
    if (!compact)
        addText(X, Y + 3 * h, lw, h, "无响应");
    const char *const heads[] = {"气导", "骨导", "声场"};
    for (int k = 0; k < 3; ++k) {
        addText(edge(2 * k), Y, 2 * u, h, heads[k]);
        addText(edge(2 * k), Y + h, u, h, "无");
        addText(edge(2 * k + 1), Y + h, u, h, "有");
    }
    addText(edge(6), Y, u, 2 * h, "舒适阈");
    addText(edge(7), Y, u, 2 * h, "不适阈");

    // A mark reaches this far to each side of its centre, so it fills about half of the cell's
    // smaller dimension.
    const double markSize = 0.25 * qMin(u, h);
    // The order must follow the columns laid out above, as k picks both the cell and its border.
    const struct {
        int row;
        bool masked;
    } cells[] = {{RowAir, false},        {RowAir, true},        {RowBone, false}, {RowBone, true},
                 {RowSoundField, false}, {RowSoundField, true}, {RowMcl, false},  {RowUcl, false}};
    const double responseY = Y + 2.5 * h;
    const double noResponseY = Y + 3.5 * h;
    for (int k = 0; k < 8; ++k) {
        const double cx = edge(k) + u / 2;
        audiogramSymbolPath(markPath, markSize, cx, responseY, cells[k].row, isLeft,
                            cells[k].masked, true);
        if (compact)
            continue;
        if (cells[k].row <= RowSoundField) {
            audiogramSymbolPath(markPath, markSize, cx, noResponseY, cells[k].row, isLeft,
                                cells[k].masked, false);
        } else {
            // The last two columns have no no-response mark; a dash fills their cell.
            addPolyline(markPath,
                        {{edge(k) + markSize, noResponseY}, {edge(k) + u - markSize, noResponseY}});
        }
    }
    *size = QSizeF(width, rows * h + 4);
}
