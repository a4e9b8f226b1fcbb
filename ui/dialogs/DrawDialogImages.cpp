// Build tool: draws the images of the HTML dialogs into the folder given as
// its one argument. The build compiles them in with the pages (qrc
// :/dialogs/images/). Shapes only, no text, so no fonts and no display are
// needed while building.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void antialiased(QImage &image, const std::function<void(QPainter &)> &draw)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
}

// A disc with a light spot at the upper left, as the desktop draws its
// message icons.
void drawDisc(QPainter &painter, QRectF disc, QColor light, QColor dark, QColor rim)
{
    QRadialGradient fill(disc.center(), disc.width() / 2,
                         QPointF(disc.left() + disc.width() * 0.35, disc.top() + disc.height() * 0.3));
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    painter.setBrush(fill);
    painter.setPen(QPen(rim, 1.2));
    painter.drawEllipse(disc);
}

// 9040: blue disc with a white "i".
QImage informationImage()
{
    QImage image = canvas(32, 32);
    antialiased(image, [](QPainter &p) {
        drawDisc(p, QRectF(1.5, 1.5, 29, 29), QColor(110, 175, 250), QColor(20, 80, 175), QColor(15, 55, 130));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
        p.drawRoundedRect(QRectF(13.8, 13, 4.4, 12.5), 1.2, 1.2);
    });
    return image;
}

// 9041: yellow triangle with a black "!".
QImage warningImage()
{
    QImage image = canvas(32, 32);
    antialiased(image, [](QPainter &p) {
        QPainterPath triangle;
        triangle.moveTo(16, 2.5);
        triangle.lineTo(30.5, 28.5);
        triangle.lineTo(1.5, 28.5);
        triangle.closeSubpath();
        QLinearGradient fill(0, 2, 0, 29);
        fill.setColorAt(0, QColor(255, 236, 120));
        fill.setColorAt(1, QColor(245, 190, 20));
        p.setBrush(fill);
        p.setPen(QPen(QColor(150, 105, 0), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 20));
        QPainterPath bar;
        bar.moveTo(14.2, 10.5);
        bar.lineTo(17.8, 10.5);
        bar.lineTo(16.9, 20.5);
        bar.lineTo(15.1, 20.5);
        bar.closeSubpath();
        p.drawPath(bar);
        p.drawEllipse(QPointF(16, 24.2), 1.9, 1.9);
    });
    return image;
}

// 9042: red disc with a white cross.
QImage errorImage()
{
    QImage image = canvas(32, 32);
    antialiased(image, [](QPainter &p) {
        drawDisc(p, QRectF(1.5, 1.5, 29, 29), QColor(250, 120, 110), QColor(185, 20, 20), QColor(130, 10, 10));
        p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    });
    return image;
}

// A button face: a light vertical gradient in a rounded frame. The
// buttons stretch it with a border image, so the corners (4 pixels) stay
// sharp at every button width; the caption is the button's own text.
QImage faceImage(QColor top, QColor bottom, QColor frame)
{
    QImage image = canvas(40, 23);
    antialiased(image, [&](QPainter &p) {
        QLinearGradient fill(0, 0, 0, 23);
        fill.setColorAt(0, top);
        fill.setColorAt(0.5, top.darker(104));
        fill.setColorAt(1, bottom);
        p.setBrush(fill);
        p.setPen(QPen(frame, 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, 39, 22), 3, 3);
    });
    return image;
}

// The pages' body background: the horizontal gradient from #e5dfd9 to
// #ffffff as a strip one pixel high, which the dialogs stretch to the
// page's width and the page tiles downwards.
QImage bodyGradientImage()
{
    QImage image(256, 1, QImage::Format_RGB32);
    const QColor from(0xe5, 0xdf, 0xd9);
    for (int x = 0; x < image.width(); ++x) {
        const double t = double(x) / (image.width() - 1);
        image.setPixelColor(x, 0,
                            QColor::fromRgbF(from.redF() + (1 - from.redF()) * t,
                                             from.greenF() + (1 - from.greenF()) * t,
                                             from.blueF() + (1 - from.blueF()) * t));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const struct {
        const char *name;
        QImage image;
    } images[] = {
        {"status-information.png", informationImage()},
        {"status-warning.png", warningImage()},
        {"status-error.png", errorImage()},
        {"face.png", faceImage(QColor(255, 255, 255), QColor(205, 217, 234), QColor(96, 125, 165))},
        {"face-hover.png", faceImage(QColor(255, 255, 250), QColor(250, 222, 180), QColor(200, 120, 40))},
        {"body-gradient.png", bodyGradientImage()},
    };
    for (const auto &entry : images) {
        const QString path = folder.filePath(QString::fromLatin1(entry.name));
        if (!entry.image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
