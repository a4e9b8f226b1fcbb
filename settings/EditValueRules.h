#pragma once

#include <QString>

#include <optional>

// The rules by which the number edits of the option panes keep their values
// in range. They work on the edit's text, so the same rules apply to typing,
// to the spin buttons and to values put into the edits when the settings are
// loaded.
namespace EditValueRules {

// The edit's text read as a signed 32-bit integer; 0 for an empty text, a
// text that is not a number, or one outside the 32-bit range.
int readEditInt(const QString &text);

// ClampEditValue's decision for a value read from an edit with the range 1
// to `maximum`: the value to write back into the edit, or nothing when the
// value may stay. Compared as an unsigned 32-bit number, so every negative
// value counts as too large and becomes the maximum; 0 becomes 1.
std::optional<int> clampedEditValue(int value, int maximum);

// The value an edit with the range 1 to `maximum` ends up holding when its
// text is `text`: the text's value after ClampEditValue.
int settledEditValue(const QString &text, int maximum);

// The interval edit keeps at most two characters: a longer text is cut to
// its last two. The text returned is what the edit must show, or nothing
// when it may stay.
std::optional<QString> cutIntervalText(const QString &text);

// The value the interval edit ends up holding when its text is `text`: cut
// to two characters, then 1 to `maximum` as above.
int settledIntervalValue(const QString &text, int maximum);

// How an edit shows a stored number.
inline QString editText(int value)
{
    return QString::number(value);
}

} // namespace EditValueRules
