/*
 * Measures the heading, the chart and the table first, makes an image large enough for all three,
 * then paints them from top to bottom. Layout is in logical units throughout; the chart's device
 * pixel ratio only scales the image's pixel size. The same facts are attached to the finished
 * image as text.
 */
#include "ui/graph/ChartPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal Padding = 6;
constexpr qreal ColumnGap = 14;

// The statistics as tab-separated text, for the PNG's text chunk.
QString tsv(const ChartPicture &picture)
{
    QString text = picture.titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList &row : picture.rows)
        text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}
} // namespace

QImage paintChartPicture(const ChartPicture &picture, const QPixmap &chart, const QFont &font)
{
    // The pixmap's size is in device pixels: 1200 across at a ratio of 2 is 600 units of layout.
    const qreal ratio = chart.devicePixelRatio();
    const QSizeF chartSize = QSizeF(chart.size()) / ratio;
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF headingMetrics(bold);
    const QFontMetricsF metrics(font);

    // Each column as wide as its widest cell or its (bold) title: nothing
    // is cut short.
    QList<qreal> widths(picture.titles.size(), 0);
    for (qsizetype column = 0; column < widths.size(); ++column) {
        widths[column] = headingMetrics.horizontalAdvance(picture.titles[column]);
        // A row may be shorter than the titles; its absent cells do not count towards the width.
        for (const QStringList &row : picture.rows)
            if (column < row.size())
                widths[column] = std::max(widths[column], metrics.horizontalAdvance(row[column]));
    }
    qreal tableWidth = 0;
    for (qreal width : widths)
        tableWidth += width + ColumnGap;
    const qreal width = std::max({chartSize.width(), tableWidth + 2 * Padding,
                                  headingMetrics.horizontalAdvance(picture.heading) + 2 * Padding});
    const qreal headingHeight = headingMetrics.height() + 2 * Padding;
    const qreal line = metrics.height();
    const qreal tableHeight = picture.titles.isEmpty() ? 0 : line * qreal(1 + picture.rows.size()) + 2 * Padding;
    const qreal height = headingHeight + chartSize.height() + tableHeight;

    // Rounded up, so that a fraction of a pixel at the right or bottom edge is not lost: 450.75
    // becomes 451.
    QImage image(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_RGB32);
    // Set before the painter opens, which then takes logical coordinates.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(QRectF(Padding, Padding, width - 2 * Padding, headingMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, picture.heading);
    painter.drawPixmap(QPointF(0, headingHeight), chart);

    qreal y = headingHeight + chartSize.height() + Padding;
    // Each call moves y down one line, so rows must be drawn in order, titles first. Cells beyond
    // the last title are not drawn.
    const auto drawRow = [&](const QStringList &cells) {
        qreal x = Padding;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            painter.drawText(QRectF(x, y, widths[column], line), Qt::AlignLeft | Qt::AlignVCenter,
                             column < cells.size() ? cells[column] : QString());
            x += widths[column] + ColumnGap;
        }
        y += line;
    };
    painter.setFont(bold);
    drawRow(picture.titles);
    painter.setFont(font);
    for (const QStringList &row : picture.rows)
        drawRow(row);
    // Ended before the image is changed again and returned.
    painter.end();

    image.setText(QStringLiteral("Title"), picture.heading);
    image.setText(QStringLiteral("Host"), picture.host);
    image.setText(QStringLiteral("Address"), picture.address);
    image.setText(QStringLiteral("Date"), picture.date);
    image.setText(QStringLiteral("Statistics"), tsv(picture));
    return image;
}
