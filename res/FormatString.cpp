/*
 * Expands printf-style templates in one pass from left to right. forEachPiece() finds each '%',
 * has parsePlaceholder() check and split what follows, and hands plain text and conversions to two
 * callbacks; the public functions differ only in what their callbacks do. formatOne() turns an
 * argument into the type its conversion needs before snprintf() sees it, so a template that does
 * not match its arguments cannot make snprintf() read a wrong type. Results are appended to the
 * output and not to the template, so a '%' inside an argument stays text.
 */
#include "res/FormatString.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Width and precision are capped so that one conversion always fits the buffer below:
// the widest %f of a double has 309 integer digits.
constexpr int MaxFieldValue = 512;

// One parsed conversion. A width or precision of -1 means that none was given, which differs from
// 0: "%.0f" rounds to a whole number, "%f" prints six decimals.
struct Placeholder
{
    QString flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
    qsizetype end = 0; // index just past the conversion character
};

// Since '0' counts as a flag, leading zeros never reach the width: "%08d" gives flag "0" and width
// 8.
bool isFlag(QChar c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

// Reads a run of digits at pos; false when the value exceeds MaxFieldValue.
bool readNumber(const QString &format, qsizetype &pos, int &value)
{
    // Without digits the value stays 0, so "%.f" means precision 0, as in C.
    value = 0;
    // isDigit() also accepts digits of other scripts, for which the subtraction below would give
    // nonsense; the limit of 128 keeps to ASCII.
    while (pos < format.size() && format.at(pos).isDigit() && format.at(pos).unicode() < 128) {
        value = value * 10 + (format.at(pos).unicode() - u'0');
        // Tested after each digit, so value never grows past 5129 (512 * 10 + 9) and cannot
        // overflow, however long the run is.
        if (value > MaxFieldValue)
            return false;
        ++pos;
    }
    return true;
}

// Parses the conversion that starts with the '%' at start. False when there is none.
bool parsePlaceholder(const QString &format, qsizetype start, Placeholder &placeholder)
{
    qsizetype pos = start + 1;
    // A space is a flag too, so "50% done" holds a %d conversion with the flag " ".
    while (pos < format.size() && isFlag(format.at(pos)))
        placeholder.flags += format.at(pos++);
    if (pos < format.size() && format.at(pos).isDigit() && format.at(pos).unicode() < 128) {
        if (!readNumber(format, pos, placeholder.width))
            return false;
    }
    if (pos < format.size() && format.at(pos) == u'.') {
        ++pos;
        if (!readNumber(format, pos, placeholder.precision))
            return false;
    }
    // Length modifiers are skipped and not stored: numbers reach snprintf() as int, unsigned int
    // or double, and an "ll" passed on would make it read the wrong size.
    while (pos < format.size()
           && (format.at(pos) == u'h' || format.at(pos) == u'l' || format.at(pos) == u'L'))
        ++pos;
    if (pos >= format.size())
        return false;
    static constexpr char16_t conversions[] = u"diuxXfFeEgGs%";
    const QChar c = format.at(pos);
    if (c.unicode() >= 128 || !QStringView(conversions).contains(c))
        return false;
    placeholder.conversion = static_cast<char>(c.unicode());
    placeholder.end = pos + 1;
    return true;
}

// printf's own formatting for one number, through a format we build from checked parts.
template <typename T>
QString formatNumber(const Placeholder &placeholder, char conversion, T value)
{
    // Flags "-", width 8, precision 2 and conversion 'f' give "%-8.2f". The type of value must fit
    // the conversion, which the callers ensure by their casts.
    QByteArray cFormat = "%" + placeholder.flags.toLatin1();
    if (placeholder.width >= 0)
        cFormat += QByteArray::number(placeholder.width);
    if (placeholder.precision >= 0)
        cFormat += '.' + QByteArray::number(placeholder.precision);
    cFormat += conversion;

    // 1536 characters. The longest result, the largest negative double under "%.512f", takes 823:
    // a sign, 309 digits, the point and 512 decimals.
    std::array<char, 2 * MaxFieldValue + 512> buffer{};
    const int written = std::snprintf(buffer.data(), buffer.size(), cFormat.constData(), value);
    if (written < 0)
        return {};
    return QString::fromLatin1(buffer.data(), qMin<qsizetype>(written, buffer.size() - 1));
}

// Pads with spaces even under the flag '0'. Precision cuts before the width is filled: "%-5.2s"
// with "abc" gives "ab" and three spaces. Lengths count UTF-16 units.
QString padString(const Placeholder &placeholder, QString text, bool applyPrecision)
{
    if (applyPrecision && placeholder.precision >= 0 && text.size() > placeholder.precision)
        text.truncate(placeholder.precision);
    if (placeholder.width > text.size()) {
        const QString padding(placeholder.width - text.size(), u' ');
        text = placeholder.flags.contains(u'-') ? text + padding : padding + text;
    }
    return text;
}

// A double under an integer conversion, as a C cast would give it, but defined for
// every input: out-of-range values and NaN give 0.
qint64 doubleToInteger(double value)
{
    // The limit lies just below 2^63 (about 9.22e18), beyond which the cast would be undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return 0;
    return static_cast<qint64>(value);
}

QString naturalText(const FormatArg::Value &value)
{
    if (const auto *u = std::get_if<quint32>(&value))
        return QString::number(*u);
    if (const auto *d = std::get_if<qint32>(&value))
        return QString::number(*d);
    // %g keeps six significant digits: 0.5 prints as "0.5", 1234567.0 as "1.23457e+06".
    if (const auto *f = std::get_if<double>(&value))
        return formatNumber(Placeholder{}, 'g', *f);
    return std::get<QString>(value);
}

QString formatOne(const Placeholder &placeholder, const FormatArg::Value &value)
{
    if (placeholder.conversion == 's')
        return padString(placeholder, naturalText(value), true);
    // Precision is not applied, as it was meant for a number: "%.2f" with "abc" prints "abc", not
    // "ab". Past this point the value is a number, so std::get<double>() below cannot throw.
    if (const auto *text = std::get_if<QString>(&value))
        return padString(placeholder, *text, false);

    switch (placeholder.conversion) {
    case 'd':
    case 'i': {
        qint32 number = 0;
        if (const auto *u = std::get_if<quint32>(&value))
            number = static_cast<qint32>(*u);
        else if (const auto *d = std::get_if<qint32>(&value))
            number = *d;
        else
            number = static_cast<qint32>(static_cast<quint32>(doubleToInteger(std::get<double>(value))));
        return formatNumber(placeholder, 'd', static_cast<int>(number));
    }
    case 'u':
    case 'x':
    case 'X': {
        quint32 number = 0;
        if (const auto *u = std::get_if<quint32>(&value))
            number = *u;
        else if (const auto *d = std::get_if<qint32>(&value))
            number = static_cast<quint32>(*d);
        else
            number = static_cast<quint32>(doubleToInteger(std::get<double>(value)));
        return formatNumber(placeholder, placeholder.conversion, static_cast<unsigned int>(number));
    }
    // The floating-point conversions; 's' has returned above and '%' is handled in forEachPiece().
    // A double holds every 32-bit integer exactly.
    default: {
        double number = 0.0;
        if (const auto *u = std::get_if<quint32>(&value))
            number = *u;
        else if (const auto *d = std::get_if<qint32>(&value))
            number = *d;
        else
            number = std::get<double>(value);
        return formatNumber(placeholder, placeholder.conversion, number);
    }
    }
}

// Walks `format` as formatString() reads it: `literal` gets each stretch that
// is copied (a "%%" as its percent sign), `conversion` each conversion with
// its index and its argument (null when none is left).
template <typename Literal, typename Conversion>
void forEachPiece(const QString &format, std::span<const FormatArg> args, Literal literal, Conversion conversion)
{
    auto nextArg = args.begin();
    int index = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const qsizetype percent = format.indexOf(u'%', pos);
        if (percent < 0) {
            literal(QStringView(format).mid(pos));
            break;
        }
        literal(QStringView(format).mid(pos, percent - pos));

        Placeholder placeholder;
        if (!parsePlaceholder(format, percent, placeholder)) {
            literal(QStringView(u"%"));
            // Only the '%' is consumed, and the scan resumes right after it: "%q%d" yields "%",
            // then "q", then a %d conversion.
            pos = percent + 1;
            continue;
        }
        pos = placeholder.end;
        // Takes neither an argument nor an index; flags and width are dropped, so "%5%" also gives
        // a single "%".
        if (placeholder.conversion == '%') {
            literal(QStringView(u"%"));
            continue;
        }
        // Once the arguments run out, every further conversion gets null, but the index still
        // advances.
        const FormatArg *arg = nextArg == args.end() ? nullptr : &*nextArg++;
        conversion(index++, placeholder, arg);
    }
}

} // namespace

QString formatString(const QString &format, std::span<const FormatArg> args)
{
    QString result;
    result.reserve(format.size() + 16 * qsizetype(args.size()));
    forEachPiece(
        format, args, [&](QStringView text) { result += text; },
        [&](int, const Placeholder &placeholder, const FormatArg *arg) {
            if (arg)
                result += formatOne(placeholder, arg->value());
        });
    return result;
}

QString formatString(const QString &format, std::span<const FormatArg> args, QStringList &pieces)
{
    QString result;
    result.reserve(format.size() + 16 * qsizetype(args.size()));
    pieces.clear();
    pieces.reserve(qsizetype(args.size()));
    forEachPiece(
        format, args, [&](QStringView text) { result += text; },
        [&](int, const Placeholder &placeholder, const FormatArg *arg) {
            // An empty entry is added even without an argument, so that pieces[i] belongs to the
            // conversion that markConversions() numbers i.
            pieces.append(arg ? formatOne(placeholder, arg->value()) : QString());
            result += pieces.constLast();
        });
    return result;
}

QString markConversions(const QString &format, const std::function<QString(int index)> &marker)
{
    QString result;
    result.reserve(format.size());
    // No arguments are needed, as only the index is used: "%d of %s" with a marker that returns
    // "[index]" becomes "[0] of [1]".
    forEachPiece(
        format, {}, [&](QStringView text) { result += text; },
        [&](int index, const Placeholder &, const FormatArg *) { result += marker(index); });
    return result;
}

QString formatString(const QString &format, std::initializer_list<FormatArg> args)
{
    // The span only borrows the list's array, which lives until the caller's full expression ends;
    // the returned string keeps nothing of it.
    return formatString(format, std::span<const FormatArg>(args.begin(), args.size()));
}
