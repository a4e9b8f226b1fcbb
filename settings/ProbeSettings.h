#pragma once

#include "settings/OptionTypes.h"

#include <QString>

// The option values every operation reads, one member per row of the option
// table (settings/Options.def) with its default. Numbers and flags are
// atomics and the texts are LockedText because running workers read them
// while the UI thread's option handlers change them.
struct ProbeSettings {
#define RERUZA_OPTION(name, member, group, key, type, initial, ...) OptionStorage<OptionType::type> member{initial};
#include "settings/Options.def"
#undef RERUZA_OPTION

    QString pingData() const { return m_strPingData.load(); }
    void setPingData(const QString &data) { m_strPingData.store(data); }
    QString logPath() const { return m_strLogPath.load(); }
    void setLogPath(const QString &path) { m_strLogPath.store(path); }

    // The 64-character product banner sent as echo data by default.
    static QString defaultPingData();
    // The log file's name until the user picks another ("ZtPlog.rtf").
    static QString defaultLogPath();
};
