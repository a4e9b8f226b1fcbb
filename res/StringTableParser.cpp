/*
 * Turns the string table's text into a map from id to text in one pass over its lines.
 * parseStringTable collects the lines of one entry at a time in a PendingEntry; the next line that
 * begins with '@', or the end of the input, has finishEntry check the entry and move it into the
 * map. Faults are added to the caller's error list, if there is one, and the pass goes on.
 */
#include "res/StringTableParser.h"

namespace {

struct PendingEntry
{
    int id = 0;
    QString name;
    QStringList lines;
    bool open = false;
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "@<id> <Name>": an id of 1 to 9 digits without a leading zero, one blank, a PascalCase
// name of ASCII letters and digits, nothing after it.
bool parseEntryLine(QStringView line, int &id, QString &name)
{
    qsizetype pos = 1;
    while (pos < line.size() && isAsciiDigit(line.at(pos)))
        ++pos;
    const QStringView digits = line.mid(1, pos - 1);
    // Nine digits at most keep the id at 999999999 or less, so toInt() below cannot overflow.
    // Refusing a leading zero also rules out the id 0.
    if (digits.isEmpty() || digits.size() > 9 || digits.startsWith(u'0'))
        return false;
    if (pos >= line.size() || line.at(pos) != u' ')
        return false;
    const QStringView nameView = line.mid(pos + 1);
    if (nameView.isEmpty() || nameView.front() < u'A' || nameView.front() > u'Z')
        return false;
    for (QChar c : nameView) {
        if (!isAsciiLetterOrDigit(c))
            return false;
    }
    id = digits.toInt();
    name = nameView.toString();
    return true;
}

void report(QStringList *errors, const QString &message)
{
    if (errors)
        errors->append(message);
}

void finishEntry(PendingEntry &entry, QHash<int, QString> &table, QStringList *errors)
{
    if (!entry.open)
        return;
    entry.open = false;
    QString text = entry.lines.join(u'\n');
    // A single blank line joins to an empty text and is reported like an entry without lines; two
    // blank lines join to one line feed and are kept.
    if (text.isEmpty()) {
        report(errors, QStringLiteral("entry %1 %2 has no text").arg(entry.id).arg(entry.name));
        return;
    }
    if (table.contains(entry.id)) {
        report(errors, QStringLiteral("id %1 used again for %2").arg(entry.id).arg(entry.name));
        return;
    }
    table.insert(entry.id, std::move(text));
}

} // namespace

QHash<int, QString> parseStringTable(QStringView text, QStringList *errors)
{
    QHash<int, QString> table;
    PendingEntry entry;
    QList<QStringView> lines = text.split(u'\n');
    // The line feed that ends the file ends the last text line; it is no empty line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    bool skippingBrokenEntry = false; // the text lines under a malformed entry line
    int lineNumber = 0;
    for (QStringView line : std::as_const(lines)) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.startsWith(u'@')) {
            if (entry.open)
                entry.lines.append(line.toString());
            else if (!skippingBrokenEntry)
                report(errors, QStringLiteral("line %1: text outside an entry").arg(lineNumber));
            continue;
        }
        // This must come before parseEntryLine, which writes the next id and name into the same
        // entry. A comment line ends the entry too, so text below it is outside any entry.
        finishEntry(entry, table, errors);
        skippingBrokenEntry = false;
        if (line.startsWith(u"@#"))
            continue;
        if (!parseEntryLine(line, entry.id, entry.name)) {
            report(errors, QStringLiteral("line %1: malformed entry line '%2'").arg(lineNumber).arg(line));
            skippingBrokenEntry = true;
            continue;
        }
        entry.lines.clear();
        entry.open = true;
    }
    finishEntry(entry, table, errors);
    return table;
}
