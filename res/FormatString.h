#pragma once

#include "res/FormatArg.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <initializer_list>
#include <span>

// printf-style formatting of the string table's templates, on wide strings.
//
// Conversions: %d %i (signed 32-bit), %u %x %X (unsigned 32-bit), %f %F %e %E %g %G
// (double), %s (string), %% (a percent sign). Flags "-+ #0", a field width and a
// precision are honoured as printf does; length modifiers (h, l, ll, L) are accepted and
// ignored. Everything else, including a '%' that starts no valid conversion, and every
// backslash and brace of RTF, is copied unchanged.
//
// Arguments are used in order. A conversion without an argument left prints nothing.
// A mismatched argument never fails: numbers convert between the numeric kinds as a C
// cast would (a negative signed value under %u prints as its 32-bit two's complement), a
// number under %s prints in its natural form, a string under a numeric conversion prints
// as the string. Surplus arguments are ignored. Arguments are never re-read as formats.
QString formatString(const QString &format, std::span<const FormatArg> args);
QString formatString(const QString &format, std::initializer_list<FormatArg> args);

// The same, and in `pieces` what it put in place of each conversion, in
// order: one entry per conversion, empty where no argument was left.
QString formatString(const QString &format, std::span<const FormatArg> args, QStringList &pieces);

// `format` with every conversion replaced by `marker(index)` (from 0) and each
// "%%" by its percent sign: the shape formatString() fills.
QString markConversions(const QString &format, const std::function<QString(int index)> &marker);
