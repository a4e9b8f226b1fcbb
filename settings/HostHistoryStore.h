#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The remembered hosts in the settings store: section "Host Names/IP
// Addresses", one value per host whose name and text are both the host
// text. Value names are compared without regard to case, as the registry
// compares them.
//
// QSettings takes "/" and "\" in a value name for group separators, so the
// name is stored encoded: "%", "/" and "\" become "%25", "%2F" and "%5C",
// and the empty host text is stored under the name "%". Every other
// character (including "=", "[" and non-ASCII ones) is left to QSettings,
// which keeps it exactly. The value's text is the host text unchanged.
namespace HostHistoryStore {

// Longest value name enumerated; a longer one ends the enumeration, as it
// would with a name buffer of 100 characters.
constexpr int MaxNameLength = 99;

QString encodeName(const QString &host);
QString decodeName(const QString &name);

// The host texts in the store's order: for each value the text stored under
// it (empty when it holds none), up to the first value whose decoded name is
// longer than MaxNameLength.
QStringList loadHosts(const SettingsStore &store);

// Writes the value for `host`, replacing any value whose name equals it
// without regard to case; synced at once.
void rememberHost(SettingsStore &store, const QString &host);
// Deletes the values whose name equals `host` without regard to case;
// synced at once.
void forgetHost(SettingsStore &store, const QString &host);
// Deletes the whole section and the "MRU" section; synced at once.
void forgetAllHosts(SettingsStore &store);

} // namespace HostHistoryStore
