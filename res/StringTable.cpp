#include "res/StringTable.h"

#include "res/StringTableParser.h"

#include <QFile>
#include <QHash>
#include <QtDebug>

// Registers the compiled-in resource even when the linker would otherwise drop the
// object that holds it (static library). Must be called outside any namespace.
static void initStringResource()
{
    Q_INIT_RESOURCE(reruza_strings);
}

namespace {

QHash<int, QString> readTable()
{
    initStringResource();
    QFile file(QStringLiteral(":/strings.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("string table: cannot open :/strings.txt: %s", qPrintable(file.errorString()));
        return {};
    }
    QStringList errors;
    QHash<int, QString> table = parseStringTable(QString::fromUtf8(file.readAll()), &errors);
    for (const QString &error : std::as_const(errors))
        qWarning("string table: %s", qPrintable(error));
    return table;
}

const QHash<int, QString> &table()
{
    // A function-local static is initialised exactly once, also under concurrent first calls.
    static const QHash<int, QString> strings = readTable();
    return strings;
}

} // namespace

QString loadString(int id)
{
    const auto it = table().constFind(id);
    if (it == table().constEnd()) {
        qWarning("string table: no string with id %d", id);
        return {};
    }
    return it.value();
}

bool hasString(int id)
{
    return table().contains(id);
}
