/*
 * Paints the icon at a given pixel size and collects one pixmap per listed size into a QIcon.
 * Positions scale with the size, while line widths and the dot have a minimum that keeps them
 * visible when small.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

QImage AppIcon::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, so it has to be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF disc(size * 0.03, size * 0.03, size * 0.94, size * 0.94);
    QRadialGradient gradient(disc.center(), disc.width() / 2, QPointF(size * 0.35, size * 0.3));
    gradient.setColorAt(0, QColor(90, 170, 255));
    gradient.setColorAt(1, QColor(16, 70, 160));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(10, 40, 100), qMax(1.0, size / 32.0)));
    painter.drawEllipse(disc);

    // The echo: a source point low on the left and three arcs spreading out.
    const QPointF source(size * 0.3, size * 0.7);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    const qreal dot = qMax(1.5, size * 0.07);
    painter.drawEllipse(source, dot, dot);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, qMax(1.0, size * 0.065), Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: each arc runs
    // from 5 to 85 degrees, up and right.
    for (int ring = 1; ring <= 3; ++ring) {
        const qreal radius = size * 0.16 * ring;
        painter.drawArc(QRectF(source.x() - radius, source.y() - radius, 2 * radius, 2 * radius),
                        5 * 16, 80 * 16);
    }
    painter.end();
    return image;
}

QIcon AppIcon::icon()
{
    QIcon icon;
    for (int size : Sizes)
        icon.addPixmap(QPixmap::fromImage(image(size)));
    return icon;
}
