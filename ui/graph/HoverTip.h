#pragma once

#include <QString>

#include <functional>

class QDateTime;
class QEvent;
class QPoint;
class QWidget;

// Answers a tool-tip event of `widget` with the text `textAt` gives for the
// pointer's position (the widget's coordinates): shown, or hidden where it
// gives none. False for any other event, which the caller handles.
bool showHoverTip(QEvent *event, QWidget *widget, const std::function<QString(const QPoint &)> &textAt);

// A tip's first line for a moment `seconds` after `start`: its clock time
// and the seconds since the start.
QString hoverTimeText(const QDateTime &start, double seconds);
