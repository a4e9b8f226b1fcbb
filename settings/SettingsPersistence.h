#pragma once

#include <QString>

class SettingsStore;
struct ProbeSettings;

// Value names of the "Options" and "MRU" sections: one for each option of
// the table (settings/Options.def), named as the option.
namespace SettingsValue {
#define RERUZA_OPTION(name, member, group, key, ...) inline const QString name = QStringLiteral(key);
#include "settings/Options.def"
#undef RERUZA_OPTION
// "MRU": the host box text at the last close, and the start-up host text.
inline const QString Address = QStringLiteral("Address");
inline const QString HostName = QStringLiteral("HostName");
} // namespace SettingsValue

// Reads every option of the table into the settings record, in the table's
// order; a missing or unreadable value gives the option's default. A stored
// value is settled as its type says (OptionType): a number outside its range
// as its option edit would settle it (9000 packets become 5000, a time-out of
// 0 becomes 1, an interval of 150 keeps its last two digits), a flag counts
// as on when it is not 0, a choice this version does not know is the
// default, a ping data text longer than the edit's typing limit is used
// whole. Runs at frame creation, before the option panes show the record, and
// again after a settings import.
void LoadSettings(ProbeSettings &settings, const SettingsStore &store);

// Writes every option of the table from the settings record, numbers as
// integers, flags as 0 or 1, texts as strings, then syncs the store. An
// option no control shows ("StartTask") is written as its default. Runs once
// at close, after the running operations have ended.
void SaveSettings(const ProbeSettings &settings, SettingsStore &store);

// "MRU"/"HostName": the host text the controller starts with (m_strHost),
// read at frame creation; empty when not stored. Nothing writes it.
QString loadStartHostName(const SettingsStore &store);

// "MRU"/"Address": the host box text of the last close (m_strLastHost).
QString loadLastHost(const SettingsStore &store);
// Stores the host box text at close: its first line, exactly as typed,
// blanks included.
void saveLastHost(SettingsStore &store, const QString &hostBoxText);
