/*
 * Moves option values between the settings store and the settings record by walking the option
 * table, so neither direction has code for a single option. Loading settles each stored value by
 * its type before the record receives it. Saving writes the values one after another and syncs
 * once, after the last. The two host texts bypass the table and are read straight from the store.
 */
#include "settings/SettingsPersistence.h"

#include "settings/EditValueRules.h"
#include "settings/OptionTable.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsStore.h"

namespace {

// The option's stored value, settled as its type says. A number goes through
// the same rule as a number typed into its edit, so the record never holds a
// value its edit would not show.
QVariant settledValue(const Option &option, const SettingsStore &store)
{
    const QVariant fallback = option.defaultValue();
    if (option.type == OptionType::Text)
        return store.readString(option.group, option.key, fallback.toString());
    // A value that does not read as a number arrives here as the default and is then settled like
    // a stored one.
    const int stored = store.readInt(option.group, option.key, fallback.toInt());
    switch (option.type) {
    case OptionType::Number:
        return EditValueRules::settledEditValue(EditValueRules::editText(stored), option.limit);
    case OptionType::Interval:
        return EditValueRules::settledIntervalValue(EditValueRules::editText(stored), option.limit);
    case OptionType::Flag:
        return stored != 0;
    case OptionType::Choice:
        // The limit is itself a valid choice: with a limit of 3, a stored 3 is kept, while 4 and
        // -1 give the default.
        return stored >= 0 && stored <= option.limit ? QVariant(stored) : fallback;
    case OptionType::Text:
        break;
    }
    return fallback;
}

void writeValue(SettingsStore &store, const Option &option, const QVariant &value)
{
    if (option.type == OptionType::Text)
        store.writeString(option.group, option.key, value.toString());
    else
        store.writeInt(option.group, option.key, value.toInt());
}

} // namespace

void LoadSettings(ProbeSettings &settings, const SettingsStore &store)
{
    for (const Option &option : optionTable())
        option.setValue(settings, settledValue(option, store));
}

void SaveSettings(const ProbeSettings &settings, SettingsStore &store)
{
    // An option without a control ignores what the record holds, so a value set by hand in the
    // store is loaded once and then overwritten at the next save.
    for (const Option &option : optionTable())
        writeValue(store, option,
                   option.edit == OptionEdit::NoControl ? option.defaultValue() : option.value(settings));
    store.sync();
}

QString loadStartHostName(const SettingsStore &store)
{
    return store.readString(SettingsSection::MRU, SettingsValue::HostName, QString());
}

QString loadLastHost(const SettingsStore &store)
{
    return store.readString(SettingsSection::MRU, SettingsValue::Address, QString());
}

void saveLastHost(SettingsStore &store, const QString &hostBoxText)
{
    // Cuts at the first line feed; a text without one is stored whole.
    store.writeString(SettingsSection::MRU, SettingsValue::Address, hostBoxText.section(QLatin1Char('\n'), 0, 0));
    store.sync();
}
