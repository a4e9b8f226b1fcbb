#pragma once

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

// What a reader of the Graph pane would find cut short: a chart's texts
// that Qt Charts elided to fit ("1…", "⋮" for a title turned on its side),
// table cells and titles wider than their column or no whole row to see, a
// heading lower than its wrapped text. Each is given with where it is, for the failure message.

inline bool looksElided(const QString &text)
{
    return text.contains(QChar(0x2026)) || text.contains(QChar(0x22EE)) || text.contains(QLatin1String("..."));
}

inline QStringList cutShortChartTexts(const QGraphicsView *view)
{
    QStringList cut;
    if (!view->isVisible())
        return cut;
    for (const QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible())
            continue;
        QString text;
        if (const auto *rich = dynamic_cast<const QGraphicsTextItem *>(item))
            text = rich->toPlainText();
        else if (const auto *plain = dynamic_cast<const QGraphicsSimpleTextItem *>(item))
            text = plain->text();
        if (looksElided(text))
            cut.append(view->objectName() + QLatin1String(": ") + text);
    }
    return cut;
}

inline QStringList cutShortCells(const QTableWidget *table)
{
    // An item view leaves a frame margin and a pixel on each side of a text.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const QFontMetrics metrics(table->font());
    QStringList cut;
    // A row at least, whole, above the scroll bar.
    if (table->rowCount() > 0 && table->viewport()->height() < table->rowHeight(0))
        cut.append(QStringLiteral("rows in %1 px of a %2 px high table").arg(table->viewport()->height()).arg(table->height()));
    for (int column = 0; column < table->columnCount(); ++column) {
        const int width = table->columnWidth(column);
        const QTableWidgetItem *title = table->horizontalHeaderItem(column);
        if (title && table->horizontalHeader()->sectionSizeHint(column) > width)
            cut.append(QStringLiteral("title %1 '%2'").arg(column).arg(title->text()));
        for (int row = 0; row < table->rowCount(); ++row) {
            const QTableWidgetItem *item = table->item(row, column);
            if (item && metrics.horizontalAdvance(item->text()) + margins > width)
                cut.append(QStringLiteral("cell %1,%2 '%3' in %4 px").arg(row).arg(column).arg(item->text()).arg(width));
        }
    }
    return cut;
}

inline QStringList cutShortHeading(const QLabel *label)
{
    if (label->height() >= label->heightForWidth(label->width()))
        return {};
    return {QStringLiteral("heading '%1' in %2 x %3").arg(label->text()).arg(label->width()).arg(label->height())};
}
