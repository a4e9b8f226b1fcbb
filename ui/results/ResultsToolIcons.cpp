/*
 * Draws the toolbar images with painter commands on a 16-unit grid. Each icon function hands a
 * paint routine to one shared helper, which runs it once per resolution and collects the pixmaps
 * in a QIcon. The routines draw in grid units and know nothing of the scale. Within a routine
 * later shapes cover earlier ones, so the drawing order matters.
 */
#include "ui/results/ResultsToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

constexpr int iconSize = 16;
const QColor ink(40, 40, 40);
const QColor paper(255, 255, 255);

QIcon drawn(const std::function<void(QPainter &)> &paint)
{
    QIcon icon;
    // Gives pixmaps of 16 and 32 pixels; the painter's scale makes a routine's coordinate 8 land
    // on pixel 16 in the larger one.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(iconSize * scale, iconSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(QPen(ink, 1.0));
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The fill is opaque and hides what lies beneath. The brush is reset afterwards so that shapes
// drawn next stay hollow.
void page(QPainter &painter, const QRectF &rect)
{
    painter.setBrush(paper);
    painter.drawRect(rect);
    painter.setBrush(Qt::NoBrush);
}

} // namespace

namespace ResultsToolIcons {

QIcon cut()
{
    return drawn([](QPainter &p) {
        // Coordinates ending in .5 centre a one-unit pen on a pixel, which keeps straight lines
        // sharp under antialiasing.
        p.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10));
        p.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
    });
}

QIcon copy()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(1.5, 1.5, 8, 10));
        // Drawn second so that it covers the lower right part of the first sheet.
        page(p, QRectF(6.5, 4.5, 8, 10));
        for (const qreal y : {7.5, 9.5, 11.5})
            p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
    });
}

QIcon selectAll()
{
    return drawn([](QPainter &p) {
        QPen dashed(ink, 1.0, Qt::DotLine);
        p.setPen(dashed);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // Back to a solid pen, or the text lines would be dotted like the frame.
        p.setPen(QPen(ink, 1.0));
        for (const qreal y : {5.5, 8.5, 11.5})
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
    });
}

QIcon clearAll()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(2.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(200, 30, 30), 2.0));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QIcon undo()
{
    return drawn([](QPainter &p) {
        QPainterPath arc;
        arc.moveTo(4, 6.5);
        arc.cubicTo(9, 2.5, 15, 5, 12.5, 12.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6));
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(1.5, 6.5);
        head.lineTo(6.5, 3);
        head.lineTo(6.5, 10);
        head.closeSubpath();
        // Without a pen the arrow head keeps its exact outline instead of growing by half the
        // arc's 1.6 stroke.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(head);
    });
}

QIcon print()
{
    return drawn([](QPainter &p) {
        page(p, QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        // Comes last: this sheet starts at 10.5, above the grey body's lower edge at 12.5, and
        // must cover it.
        page(p, QRectF(4.5, 10.5, 7, 4));
    });
}

} // namespace ResultsToolIcons
