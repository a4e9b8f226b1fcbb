#pragma once

#include "output/TextStyle.h"
#include "platform/NetworkInfo.h"

#include <QList>
#include <QString>

// The socket layer's lines: the blue start-up line and the "About Your
// Winsock" report, made from its start-up record.
namespace SocketLayerLines {

struct Line {
    QString text; // finished RTF fragment
    TextStyle style = TextStyle::Plain;
};

// The record's description, escaped, then two blanks and "started OK.".
QString startedLine(const platform::StartupRecord &record);
// The six lines of the "About Your Winsock" report, with their styles.
QList<Line> informationLines(const platform::StartupRecord &record);

} // namespace SocketLayerLines
