#pragma once

#include "settings/OptionTable.h"

#include <QString>
#include <QVariant>

// A value of the option's type, within its range, other than its default:
// what a test gives every option of the table to see the values travel.
// Numbers and choices take their limit (their lowest value where the limit
// is the default), flags the other state, texts one with the characters the
// store file escapes (ASCII only, so that a test can type it).
inline QVariant otherValue(const Option &option)
{
    const QVariant initial = option.defaultValue();
    switch (option.type) {
    case OptionType::Number:
    case OptionType::Interval:
    case OptionType::Choice:
        if (initial.toInt() != option.limit)
            return option.limit;
        return option.type == OptionType::Choice ? 0 : 1;
    case OptionType::Flag:
        return !initial.toBool();
    case OptionType::Text:
        return QStringLiteral("%1 = 100% \"changed\"; [x] \\ #").arg(option.key);
    }
    return initial;
}

// "Packets" for the option's failure messages.
inline std::string nameOf(const Option &option)
{
    return option.key.toStdString();
}
