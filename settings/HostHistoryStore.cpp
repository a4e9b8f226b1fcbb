/*
 * Keeps the remembered hosts as values of one settings section, converting between host texts and
 * value names. Remembering or forgetting a host goes through removeNamesMatching, which decodes
 * each stored name before comparing, so spellings that differ only in case count as one host. The
 * public functions that change the store end with sync().
 */
#include "settings/HostHistoryStore.h"

#include "settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

namespace HostHistoryStore {
namespace {

const QString &Section = SettingsSection::HostNames;
const QString EmptyName = QStringLiteral("%");

struct Escape {
    QChar character;
    QLatin1String code;
};
// "%" first when encoding, so that the codes of the others stay intact.
constexpr Escape Escapes[] = {
    {u'%', QLatin1String("%25")},
    {u'/', QLatin1String("%2F")},
    {u'\\', QLatin1String("%5C")},
};

void removeNamesMatching(SettingsStore &store, const QString &host)
{
    for (const QString &name : store.valueNames(Section)) {
        if (decodeName(name).compare(host, Qt::CaseInsensitive) == 0)
            store.removeValue(Section, name);
    }
}

} // namespace

QString encodeName(const QString &host)
{
    if (host.isEmpty())
        return EmptyName;
    QString name;
    name.reserve(host.size());
    for (QChar c : host) {
        const auto escape = std::find_if(std::begin(Escapes), std::end(Escapes),
                                         [c](const Escape &e) { return e.character == c; });
        if (escape != std::end(Escapes))
            name += escape->code;
        else
            name += c;
    }
    return name;
}

QString decodeName(const QString &name)
{
    // This cannot clash with a host that is a real percent sign, which encodeName writes as "%25".
    if (name == EmptyName)
        return QString();
    QString host;
    host.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QStringView rest = QStringView(name).mid(i, 3);
        const auto escape = std::find_if(std::begin(Escapes), std::end(Escapes), [rest](const Escape &e) {
            return rest.compare(e.code, Qt::CaseInsensitive) == 0;
        });
        if (escape != std::end(Escapes)) {
            host += escape->character;
            // The loop's own step skips the third character. Decoded text is not read again, so
            // "%252F" gives "%2F" and not "/".
            i += 2;
        } else {
            // A "%" that starts no code (a name written by another program)
            // stays as it is.
            host += name.at(i);
        }
    }
    return host;
}

QStringList loadHosts(const SettingsStore &store)
{
    QStringList hosts;
    for (const QString &name : store.valueNames(Section)) {
        // The limit applies to the decoded name: 99 slashes take 297 characters in the store and
        // still pass.
        if (decodeName(name).size() > MaxNameLength)
            break;
        hosts.append(store.readString(Section, name, QString()));
    }
    return hosts;
}

void rememberHost(SettingsStore &store, const QString &host)
{
    // Without this, using "HOST" after "host" could leave two values for one host.
    removeNamesMatching(store, host);
    store.writeString(Section, encodeName(host), host);
    store.sync();
}

void forgetHost(SettingsStore &store, const QString &host)
{
    removeNamesMatching(store, host);
    store.sync();
}

void forgetAllHosts(SettingsStore &store)
{
    store.removeSection(Section);
    store.removeSection(SettingsSection::MRU);
    store.sync();
}

} // namespace HostHistoryStore
