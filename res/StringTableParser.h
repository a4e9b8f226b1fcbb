#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Reads the text of res/strings.txt into id -> text. The format is described at the head
// of that file: "@<id> <Name>" starts an entry, "@#" is a comment, every other line
// belongs to the entry above it, lines are joined with '\n', carriage returns dropped.
// Malformed entry lines, text before the first entry, empty texts and repeated ids are
// reported in errors (when given) and skipped, with the text under a malformed entry
// line; the first text of a repeated id is kept.
QHash<int, QString> parseStringTable(QStringView text, QStringList *errors = nullptr);
