/*
 * Answers the tool tip events of registered controls itself, so that a tip can be refreshed and
 * wrapped at the moment it shows. addTool enters a control in the table and installs the event
 * filter; setStateText installs none, so a control needs addTool as well. The filter looks the
 * control up, stores the state text if there is one, and shows a wrapped copy.
 */
#include "ui/options/PaneToolTips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStringList>
#include <QToolTip>
#include <QWidget>

PaneToolTips::PaneToolTips(QWidget *pane)
    : QObject(pane)
{
}

void PaneToolTips::addTool(QWidget *control, const QString &text)
{
    m_tools[control].text = text;
    control->setToolTip(text);
    control->installEventFilter(this);
    // Without this, a later widget at the same address would find the old entry.
    connect(control, &QObject::destroyed, this, [this, control] { m_tools.remove(control); });
}

void PaneToolTips::setStateText(QWidget *control, std::function<QString()> stateText)
{
    m_tools[control].stateText = std::move(stateText);
}

QString PaneToolTips::toolText(const QWidget *control) const
{
    return m_tools.value(control).text;
}

bool PaneToolTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto tool = m_tools.find(watched);
    if (tool == m_tools.end())
        return false;
    auto *control = static_cast<QWidget *>(watched);
    if (tool->stateText) {
        tool->text = tool->stateText();
        control->setToolTip(tool->text);
    }
    const auto *help = static_cast<QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(), wrapToWidth(tool->text, QFontMetrics(QToolTip::font()), MaxWidth),
                       control);
    // Ends the event here; passed on, the widget would show its own unwrapped tip.
    return true;
}

QString PaneToolTips::wrapToWidth(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) <= maxWidth) {
            lines.append(line);
            continue;
        }
        // Greedy: as many words as fit, the blank that ends a line dropped.
        // Blanks at the start of the text's line stay.
        const QStringList words = line.split(QLatin1Char(' '));
        QString current = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString candidate = current + QLatin1Char(' ') + words.at(i);
            // No break is made while only leading blanks are collected, so an indent stays with
            // its first word. With room for 5 equally wide characters, "aa bb cc" gives "aa bb"
            // and "cc".
            if (!current.trimmed().isEmpty() && metrics.horizontalAdvance(candidate) > maxWidth) {
                lines.append(current);
                current = words.at(i);
            } else {
                current = candidate;
            }
        }
        lines.append(current);
    }
    return lines.join(QLatin1Char('\n'));
}
