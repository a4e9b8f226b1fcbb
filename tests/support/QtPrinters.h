#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable Qt strings in GoogleTest failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The value and its type: an int 1 and a bool true are not the same here.
inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << value.typeName() << ' ' << value.toString().toStdString();
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *out << ']';
}

inline void PrintTo(const QSize &size, std::ostream *out)
{
    *out << size.width() << 'x' << size.height();
}

// Also for the text streamed into a failure message.
inline std::ostream &operator<<(std::ostream &out, const QRect &rect)
{
    return out << rect.width() << 'x' << rect.height() << '+' << rect.x() << '+' << rect.y();
}

inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << rect;
}
