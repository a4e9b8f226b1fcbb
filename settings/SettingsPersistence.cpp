/*
 * Carries the "Options" values between the store and a ProbeSettings record, and the two host
 * texts of "MRU" between the store and plain strings. On loading, numbers and flags pass through
 * small helpers that turn what is stored into a usable value, with a default-constructed record
 * supplying the fallbacks. Saving does not check ranges, so the limits take effect on the next
 * load. Both directions share the names in SettingsValue, and each save ends with a sync.
 */
#include "settings/SettingsPersistence.h"

#include "engine/ProbeSettings.h"
#include "settings/EditValueRules.h"
#include "settings/SettingsStore.h"

namespace {

using namespace SettingsValue;
const QString &Options = SettingsSection::Options;

// The record's own defaults are the defaults of the stored values.
const ProbeSettings &defaults()
{
    // Built on the first call and shared from then on; being const, it cannot pick up values from
    // a load.
    static const ProbeSettings record;
    return record;
}

int readInt(const SettingsStore &store, const QString &name, int fallback)
{
    return store.readInt(Options, name, fallback);
}

// A stored 2 or -1 counts as on, while a text that is no number, such as "true", makes readInt
// return the fallback.
bool readFlag(const SettingsStore &store, const QString &name, bool fallback)
{
    return store.readInt(Options, name, fallback ? 1 : 0) != 0;
}

// A stored number goes through the same rule as a number typed into its
// edit, so the record never holds a value its edit would not show.
int readEditValue(const SettingsStore &store, const QString &name, int fallback, int maximum)
{
    // The fallback takes the same path as a stored number, so a default outside the range would be
    // changed too.
    const int stored = readInt(store, name, fallback);
    return EditValueRules::settledEditValue(EditValueRules::editText(stored), maximum);
}

void writeFlag(SettingsStore &store, const QString &name, bool on)
{
    store.writeInt(Options, name, on ? 1 : 0);
}

} // namespace

void LoadSettings(ProbeSettings &settings, const SettingsStore &store)
{
    // Fallbacks come from here and not from what `settings` already holds, so loading again resets
    // a value missing from the store to its default.
    const ProbeSettings &fallback = defaults();
    // A stored empty text is a valid value and is kept; the default steps in for a missing one.
    settings.setPingData(store.readString(Options, PingString, fallback.pingData()));
    settings.m_nPackets = readEditValue(store, Packets, fallback.m_nPackets, SettingsRange::MaxPackets);
    settings.m_nTimeout = readEditValue(store, Timeout, fallback.m_nTimeout, SettingsRange::MaxTimeout);
    settings.m_nHops = readEditValue(store, Hops, fallback.m_nHops, SettingsRange::MaxHops);
    settings.m_bVerbose = readFlag(store, Verbose, fallback.m_bVerbose);
    settings.m_bStatistics = readFlag(store, Statistics, fallback.m_bStatistics);
    // Tested as equal to 1 by the workers, so any stored "on" becomes 1.
    settings.m_bBeep = readFlag(store, Beep, fallback.m_bBeep != 0) ? 1 : 0;
    settings.m_bDontFragment = readFlag(store, Fragment, fallback.m_bDontFragment);
    settings.m_bShowReturnedData = readFlag(store, RetData, fallback.m_bShowReturnedData);
    settings.m_bTraceDNS = readFlag(store, TraceDNS, fallback.m_bTraceDNS);
    settings.m_fastTrace = readFlag(store, FastTrace, fallback.m_fastTrace);
    settings.m_bTraceContinuous = readFlag(store, TraceContinuous, fallback.m_bTraceContinuous);
    settings.m_nGraphMinutes =
        readEditValue(store, GraphMinutes, fallback.m_nGraphMinutes, SettingsRange::MaxGraphMinutes);
    settings.m_bAutoSort = readFlag(store, AutoSort, fallback.m_bAutoSort);
    settings.m_bContinuous = readFlag(store, ContPing, fallback.m_bContinuous);
    // The interval has its own rule: 150 becomes 50 here, not the maximum 99.
    settings.m_nContInterval = EditValueRules::settledIntervalValue(
        EditValueRules::editText(readInt(store, ContPingInterval, fallback.m_nContInterval)),
        SettingsRange::MaxContInterval);
    settings.m_bLogging = readFlag(store, LogCheck, fallback.m_bLogging);
    settings.setLogPath(store.readString(Options, LogString, fallback.logPath()));
    settings.m_bWarnDelete = readFlag(store, WarnCurrent, fallback.m_bWarnDelete);
    settings.m_nPurgeResultsMB =
        readEditValue(store, PurgeStatus, fallback.m_nPurgeResultsMB, SettingsRange::MaxPurgeResultsMB);
    settings.m_nPurgeLogMB = readEditValue(store, PurgeLog, fallback.m_nPurgeLogMB, SettingsRange::MaxPurgeLogMB);
    settings.m_bStartTask = readFlag(store, StartTask, fallback.m_bStartTask);
    // A value this version does not know is Automatic.
    const int ipVersion = readInt(store, IpVersionValue, fallback.m_nIpVersion);
    // The test relies on Automatic being the lowest enumerator and V6Only the highest. One added
    // above V6Only would load as Automatic until this bound is moved.
    settings.m_nIpVersion = ipVersion >= int(IpVersion::Automatic) && ipVersion <= int(IpVersion::V6Only)
        ? ipVersion
        : int(IpVersion::Automatic);
}

void SaveSettings(const ProbeSettings &settings, SettingsStore &store)
{
    store.writeString(Options, PingString, settings.pingData());
    // Written as it stands: a record holding 9000 packets stores 9000, and the next load makes it
    // 5000.
    store.writeInt(Options, Packets, settings.m_nPackets);
    store.writeInt(Options, Timeout, settings.m_nTimeout);
    writeFlag(store, Verbose, settings.m_bVerbose);
    writeFlag(store, Statistics, settings.m_bStatistics);
    writeFlag(store, Beep, settings.m_bBeep != 0);
    writeFlag(store, Fragment, settings.m_bDontFragment);
    writeFlag(store, RetData, settings.m_bShowReturnedData);
    writeFlag(store, TraceDNS, settings.m_bTraceDNS);
    writeFlag(store, FastTrace, settings.m_fastTrace);
    writeFlag(store, TraceContinuous, settings.m_bTraceContinuous);
    store.writeInt(Options, GraphMinutes, settings.m_nGraphMinutes);
    writeFlag(store, AutoSort, settings.m_bAutoSort);
    store.writeInt(Options, Hops, settings.m_nHops);
    writeFlag(store, ContPing, settings.m_bContinuous);
    store.writeInt(Options, ContPingInterval, settings.m_nContInterval);
    store.writeString(Options, LogString, settings.logPath());
    writeFlag(store, LogCheck, settings.m_bLogging);
    writeFlag(store, WarnCurrent, settings.m_bWarnDelete);
    store.writeInt(Options, PurgeStatus, settings.m_nPurgeResultsMB);
    store.writeInt(Options, PurgeLog, settings.m_nPurgeLogMB);
    // The record's m_bStartTask is ignored, so a stored 1 that was loaded does not survive this
    // save.
    writeFlag(store, StartTask, false);
    store.writeInt(Options, IpVersionValue, settings.m_nIpVersion);
    // Comes last so that one sync covers the whole set. No result is returned; a failed write
    // shows in the store's status().
    store.sync();
}

QString loadStartHostName(const SettingsStore &store)
{
    // The empty fallback makes a missing value and a stored empty text look the same to the
    // caller.
    return store.readString(SettingsSection::MRU, HostName, QString());
}

QString loadLastHost(const SettingsStore &store)
{
    return store.readString(SettingsSection::MRU, Address, QString());
}

void saveLastHost(SettingsStore &store, const QString &hostBoxText)
{
    // "a\nb" is stored as "a", a text without a line break is stored whole, and one that starts
    // with a line break is stored as empty.
    store.writeString(SettingsSection::MRU, Address, hostBoxText.section(QLatin1Char('\n'), 0, 0));
    store.sync();
}
