#include "output/AddressTableRows.h"

#include "res/StringTable.h"

#include <QRegularExpression>

namespace AddressTableRows {

namespace {

// Cell boundaries (twips) from the end of the address column on move right
// by this much: 39 characters of IPv6 text need about twice the width of a
// dotted quad's cell.
constexpr int AddressColumnEnd = 3000;
constexpr int ExtraWidth = 3000;

} // namespace

QString widened(const QString &rowTemplate)
{
    static const QRegularExpression boundary(QStringLiteral(R"(\\cellx(\d+))"));
    QString result;
    qsizetype copied = 0;
    for (auto it = boundary.globalMatch(rowTemplate); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int position = match.captured(1).toInt();
        if (position < AddressColumnEnd)
            continue;
        result += QStringView(rowTemplate).mid(copied, match.capturedStart(1) - copied);
        result += QString::number(position + ExtraWidth);
        copied = match.capturedEnd(1);
    }
    result += QStringView(rowTemplate).mid(copied);
    return result;
}

QString rowTemplate(int stringId, bool wide)
{
    const QString row = loadString(stringId);
    return wide ? widened(row) : row;
}

} // namespace AddressTableRows
