/*
 * Reads an edit's text as a number and brings it into the range 1 to a maximum; the interval
 * variant cuts the text first and then takes the same path.
 */
#include "settings/EditValueRules.h"

#include <limits>

namespace EditValueRules {

int readEditInt(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return 0;
    return int(value);
}

std::optional<int> clampedEditValue(int value, int maximum)
{
    // With maximum 99, -1 compares as 4294967295 and yields 99.
    if (quint32(value) > quint32(maximum))
        return maximum;
    if (value == 0)
        return 1;
    return std::nullopt;
}

int settledEditValue(const QString &text, int maximum)
{
    const int value = readEditInt(text);
    return clampedEditValue(value, maximum).value_or(value);
}

std::optional<QString> cutIntervalText(const QString &text)
{
    if (text.size() > 2)
        return text.right(2);
    return std::nullopt;
}

int settledIntervalValue(const QString &text, int maximum)
{
    // The cut comes before the number is read: "100" becomes "00", reads as 0 and settles at 1.
    return settledEditValue(cutIntervalText(text).value_or(text), maximum);
}

} // namespace EditValueRules
