#pragma once

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <variant>

// One argument of formatString(): an unsigned or signed 32-bit number, a double or a
// string. Only these types convert implicitly, so a 64-bit or size_t value must be cast
// on purpose instead of being narrowed behind the caller's back.
class FormatArg
{
public:
    FormatArg(quint32 value) : m_value(value) { }
    FormatArg(qint32 value) : m_value(value) { }
    FormatArg(double value) : m_value(value) { }
    FormatArg(const QString &value) : m_value(value) { }
    FormatArg(const char16_t *value) : m_value(QString::fromUtf16(value)) { }
    FormatArg(QLatin1String value) : m_value(QString(value)) { }
    FormatArg(const char *utf8) : m_value(QString::fromUtf8(utf8)) { }

    using Value = std::variant<quint32, qint32, double, QString>;
    const Value &value() const { return m_value; }

private:
    Value m_value;
};
