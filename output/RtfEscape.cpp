#include "output/RtfEscape.h"

#include <algorithm>

namespace {

// RTF's \uN takes a signed 16-bit decimal: units above 32767 are written
// negative. The "?" after it is the fallback character that a reader honouring
// the default \uc1 skips.
QByteArray unicodeEscape(char16_t unit)
{
    return "\\u" + QByteArray::number(static_cast<int>(static_cast<qint16>(unit))) + '?';
}

} // namespace

QString escapeRtf(const QString &text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += u'\\';
            out += ch;
        } else if (unit < 0x20 && unit != u'\t') {
            out += QLatin1String("\\'");
            out += QLatin1Char(hexDigits[unit >> 4]);
            out += QLatin1Char(hexDigits[unit & 0xf]);
        } else if (unit > 0x7f) {
            out += QLatin1String(unicodeEscape(unit));
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray rtfTo8Bit(const QString &fragment)
{
    // Output is ASCII but for a host name or a reply's data: the ASCII runs
    // go over in one conversion each.
    const QStringView text(fragment);
    if (std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0x7f; }))
        return fragment.toLatin1();
    QByteArray out;
    out.reserve(fragment.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit <= 0x7f)
            continue;
        out += text.mid(runStart, i - runStart).toLatin1();
        out += unicodeEscape(unit);
        runStart = i + 1;
    }
    out += text.mid(runStart).toLatin1();
    return out;
}
