/*
 * Looks up a tip's text by pointer position and formats the time that heads it.
 */
#include "ui/graph/HoverTip.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <cmath>

bool showHoverTip(QEvent *event, QWidget *widget, const std::function<QString(const QPoint &)> &textAt)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString text = textAt(help->pos());
    // An empty text takes down a tip left from an earlier position.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, widget);
    // Handled even without a text.
    return true;
}

QString hoverTimeText(const QDateTime &start, double seconds)
{
    // Rounded, not cut off: 1.2346 s is 1235 ms.
    const QDateTime at = start.addMSecs(qint64(std::llround(seconds * 1000)));
    return formatString(loadString(StringId::GraphTipTime),
                        {at.toString(QStringLiteral("hh:mm:ss")), QString::number(seconds, 'f', 1)});
}
