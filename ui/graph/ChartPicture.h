#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QPixmap;

// The Graph pane's export: one picture that says what it shows, so that it
// stands on its own in a report or a ticket. A heading (the target and the
// date) above the chart as the pane shows it and the statistics table under
// it, painted; the same facts also as the PNG's text chunks (Title, Host,
// Address, Date, Statistics), for a program that reads them. Any thread.
struct ChartPicture {
    QString heading; // one line: host, address, start
    QString host;
    QString address;
    QString date; // ISO 8601, the run's start
    QStringList titles;
    QList<QStringList> rows;
};

// Paints `picture` around `chart` (device pixels, as grabbed) in `font`.
QImage paintChartPicture(const ChartPicture &picture, const QPixmap &chart, const QFont &font);
