#pragma once

#include "settings/OptionTypes.h"

#include <QString>
#include <QVariant>

#include <span>
#include <variant>

struct ProbeSettings;

// Every option of the table (settings/Options.def), by its name.
enum class OptionId {
#define RERUZA_OPTION(name, ...) name,
#include "settings/Options.def"
#undef RERUZA_OPTION
};

using OptionMember = std::variant<std::atomic<int> ProbeSettings::*, std::atomic<bool> ProbeSettings::*,
                                  LockedText ProbeSettings::*>;

// One row of the option table as the program reads it at run time: the load,
// the save and the export go through these, so none of them names an option.
// Values pass as QVariant: an int for numbers and choices, a bool for flags,
// a QString for texts. Plain data; the accessors are as thread-safe as the
// member they reach.
struct Option {
    OptionId id;
    QString group;
    QString key;
    OptionType type;
    int limit;
    OptionExport exported;
    OptionEdit edit;
    OptionMember member;

    // "Options/Packets": the key in a QSettings and in the export file.
    QString path() const { return group + QLatin1Char('/') + key; }

    QVariant value(const ProbeSettings &settings) const;
    void setValue(ProbeSettings &settings, const QVariant &value) const;
    // The member's value in a new record.
    QVariant defaultValue() const;
};

// The table's rows in their order.
std::span<const Option> optionTable();
const Option &option(OptionId id);
