#include "engine/LookupReport.h"

#include "engine/HostText.h"
#include "output/ResultWriter.h"
#include "output/RtfEscape.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

// A label row whose second cell is the name as a blue, underlined link.
QString linkRow(int labelId, const QByteArray &name)
{
    const QString escaped = escapeRtf(QString::fromLocal8Bit(name));
    const QString link = formatString(loadString(StringId::LookupHyperlink), {escaped, escaped});
    return formatString(loadString(StringId::LookupLinkRow), {loadString(labelId), link});
}

} // namespace

QStringList lookupReportRows(const platform::HostEntry &entry)
{
    QStringList rows;
    rows.append(linkRow(StringId::LookupLabelOfficialName, entry.officialName));

    if (!entry.addresses.isEmpty()) {
        const int labelId = entry.addresses.size() > 1 ? StringId::LookupLabelAddresses
                                                       : StringId::LookupLabelAddress;
        rows.append(formatString(loadString(StringId::LookupFirstAddressRow),
                                 {loadString(labelId), HostText::dottedAddress(entry.addresses.first())}));
        // The further rows leave the label cell empty; their borders close the
        // label column at the bottom, or leave it open when alias rows follow.
        const int moreId = entry.aliases.isEmpty() ? StringId::LookupMoreAddressRow
                                                   : StringId::LookupMoreAddressBeforeAliasRow;
        for (qsizetype i = 1; i < entry.addresses.size(); ++i)
            rows.append(formatString(loadString(moreId),
                                     {QString(), HostText::dottedAddress(entry.addresses.at(i))}));
    }

    for (const QByteArray &alias : entry.aliases)
        rows.append(linkRow(StringId::LookupLabelAlias, alias));
    return rows;
}

void WriteLookupReport(ResultWriter &writer, const platform::HostEntry &entry)
{
    for (const QString &row : lookupReportRows(entry))
        writer.AppendResult(row, QString(), 0);
}
