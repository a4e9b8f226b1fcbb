#include "output/LookupReport.h"

#include "output/AddressTableRows.h"
#include "output/RtfEscape.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <algorithm>

namespace {

// A label row whose second cell is the name as a blue, underlined link.
QString linkRow(int labelId, const QByteArray &name, bool wide)
{
    const QString escaped = escapeRtf(QString::fromLocal8Bit(name));
    const QString link = formatString(loadString(StringId::LookupHyperlink), {escaped, escaped});
    return formatString(AddressTableRows::rowTemplate(StringId::LookupLinkRow, wide),
                        {loadString(labelId), link});
}

} // namespace

QStringList lookupReportRows(const platform::HostEntry &entry)
{
    // One IPv6 address widens the whole table, so its rows stay aligned.
    const bool wide = std::any_of(entry.addresses.cbegin(), entry.addresses.cend(),
                                  [](const platform::IpAddress &address) { return address.isV6(); });
    const auto rowTemplate = [wide](int stringId) { return AddressTableRows::rowTemplate(stringId, wide); };
    QStringList rows;
    rows.append(linkRow(StringId::LookupLabelOfficialName, entry.officialName, wide));

    if (!entry.addresses.isEmpty()) {
        const int labelId = entry.addresses.size() > 1 ? StringId::LookupLabelAddresses
                                                       : StringId::LookupLabelAddress;
        rows.append(formatString(rowTemplate(StringId::LookupFirstAddressRow),
                                 {loadString(labelId), entry.addresses.first().toString()}));
        // The further rows leave the label cell empty; their borders close the
        // label column at the bottom, or leave it open when alias rows follow.
        const int moreId = entry.aliases.isEmpty() ? StringId::LookupMoreAddressRow
                                                   : StringId::LookupMoreAddressBeforeAliasRow;
        for (qsizetype i = 1; i < entry.addresses.size(); ++i)
            rows.append(formatString(rowTemplate(moreId),
                                     {QString(), entry.addresses.at(i).toString()}));
    }

    for (const QByteArray &alias : entry.aliases)
        rows.append(linkRow(StringId::LookupLabelAlias, alias, wide));
    return rows;
}
