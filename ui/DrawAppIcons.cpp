// Draws the program's icon into an icon theme folder at build time:
//   reruza_draw_app_icons DIR   writes DIR/<n>x<n>/apps/reruza.png for every size.
// The same drawing as the window's icon; shapes only, so no display is needed.

#include "ui/AppIcon.h"

#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int size : AppIcon::Sizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = root.filePath(folder + QStringLiteral("/reruza.png"));
        if (!root.mkpath(folder) || !AppIcon::image(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
