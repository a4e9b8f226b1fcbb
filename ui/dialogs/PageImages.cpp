/*
 * Maps message kinds and button states to fixed resource paths, and turns a status image's path
 * into a URL for HTML pages.
 */
#include "ui/dialogs/PageImages.h"

namespace PageImages {

QString statusImagePath(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral(":/dialogs/images/status-information.png");
    case MessageKind::Warning: return QStringLiteral(":/dialogs/images/status-warning.png");
    case MessageKind::Error: return QStringLiteral(":/dialogs/images/status-error.png");
    }
    // Reached by a kind that has no case above.
    return QString();
}

QString statusImageUrl(MessageKind kind)
{
    const QString path = statusImagePath(kind);
    // ":/dialogs/..." becomes "qrc:/dialogs/...". An empty path stays empty, so callers can test
    // for it.
    return path.isEmpty() ? path : QStringLiteral("qrc") + path;
}

QString facePath()
{
    return QStringLiteral(":/dialogs/images/face.png");
}

QString hoverFacePath()
{
    return QStringLiteral(":/dialogs/images/face-hover.png");
}

QString bodyGradientPath()
{
    return QStringLiteral(":/dialogs/images/body-gradient.png");
}

} // namespace PageImages
